/*
 * Turns scene JSON into a tree of staged objects in two stages. prepare() expands the document and
 * the template files it uses into the flat list nodes_, each parent ahead of its children. build()
 * then creates objects in list order and reads component fields only after the last object exists,
 * so a reference may point forward. Each template copy has its ids shifted into a range of its
 * own, which lets the single map byId_ serve the whole scene. The first fault fills error_, after
 * which build() refuses to run; otherwise takeRoots() hands the result over.
 */
#include "engine/content/scene_loader.h"

#include "engine/content/content.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <array>
#include <utility>

namespace hb {
namespace {

// Stops a template that uses itself, directly or through others. Uses at template depths 0 to 11
// are expanded; one at depth 12 fails the load.
constexpr int kMaxTemplateDepth = 12;
// Ids are local to their file: each template use adds its own multiple of 2^32, so a file's ids
// must stay below that.
constexpr int64_t kIdSpan = int64_t(1) << 32;

// "children" and "template" are missing because expansion takes them out before readObjectFields()
// checks keys against this list. "overrides" goes only together with "template", so on an object
// that uses no template it fails as an unknown field.
constexpr std::array<std::string_view, 9> kObjectFields = {
    "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components"};

// 0 and 4294967295 pass; -1, 4294967296 and 7.0 do not. The unsigned case is compared as unsigned,
// so a number beyond the int64 range cannot turn into a small or negative one first.
bool isLocalId(const Json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() < uint64_t(kIdSpan);
    if (v.is_number_integer()) return v.get<int64_t>() >= 0 && v.get<int64_t>() < kIdSpan;
    return false;
}

// An object with a second member beside "ref", or with a "ref" that is not an integer, is plain
// data: it is neither shifted nor range-checked, and is left to the reader of the field.
bool isRef(const Json& v) {
    return v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_number_integer();
}

// Moves every {"ref": n} inside V into the id range of OFFSET, so a template's references stay
// inside its copy. A reference that no id of a file could match is reported in BAD (a huge id
// would otherwise land on an object of another template copy).
bool scopeRefs(Json& v, int64_t offset, std::string& bad) {
    if (isRef(v)) {
        Json& r = v["ref"];
        if (!isLocalId(r)) {
            bad = dumpCompact(r);
            return false;
        }
        // Uses the same offset as the ids in scopeTemplate(), so pairs still match: in the first
        // copy {"ref": 12} becomes 4294967296 + 12 = 4294967308.
        r = r.get<int64_t>() + offset;
        return true;
    }
    if (v.is_object()) {
        for (auto& [k, x] : v.items())
            if (!scopeRefs(x, offset, bad)) return false;
    } else if (v.is_array()) {
        for (auto& x : v)
            if (!scopeRefs(x, offset, bad)) return false;
    }
    return true;
}

// The same check for a scene file's own references, which keep their numbers.
bool checkRefs(const Json& v, std::string& bad) {
    if (isRef(v)) {
        if (isLocalId(v["ref"])) return true;
        bad = dumpCompact(v["ref"]);
        return false;
    }
    if (v.is_object() || v.is_array())
        for (const Json& x : v)
            if (!checkRefs(x, bad)) return false;
    return true;
}

// Looks up a member without throwing whatever OBJ holds.
const Json* member(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
Json* member(Json& obj, std::string_view key) {
    return const_cast<Json*>(member(std::as_const(obj), key));
}

// False when either side has no usable type, so a malformed component matches nothing. mergeInto()
// then appends it, and createComponents() reports it.
bool sameType(const Json& a, const Json& b) {
    const Json* ta = member(a, "type");
    const Json* tb = member(b, "type");
    return ta && tb && ta->is_string() && tb->is_string() && *ta == *tb;
}

// Merges an instance's settings into a template object (props, components by type, children).
// A list of the wrong kind on either side is left for the object's own checks to report.
void mergeInto(Json& base, const Json& over) {
    for (auto& [k, v] : over.items()) {
        // Skipping these keeps BASE's own "template" and "overrides". A template whose root is
        // itself a template use therefore still expands when expandOwned() reaches it.
        if (k == "template" || k == "overrides") continue;
        Json* mine = member(base, k);
        if (k == "components" && v.is_array() && (!mine || mine->is_array())) {
            if (!mine) mine = &(base[k] = Json::array());
            for (const Json& c : v) {
                // The first component of the same type takes the settings field by field: {"type":
                // "Cat", "speed": 3} changes the speed and leaves the other fields alone. An entry
                // without a match is appended. Since a match is always preferred, a use cannot add
                // a second component of a type the list already holds.
                Json* match = nullptr;
                for (Json& bc : *mine)
                    if (sameType(bc, c)) {
                        match = &bc;
                        break;
                    }
                if (match && c.is_object())
                    for (auto& [fk, fv] : c.items())
                        (*match)[fk] = fv;
                else
                    mine->push_back(c);
            }
        } else if (k == "children" && v.is_array() && (!mine || mine->is_array())) {
            // Children are appended even when a name is already present. To change a child the
            // template has, a use goes through "overrides".
            if (!mine) mine = &(base[k] = Json::array());
            for (const Json& c : v)
                mine->push_back(c);
        } else {
            // Everything else is replaced whole, so a use that gives "position" must give all of
            // it.
            base[k] = v;
        }
    }
}

// The child of OBJ at PATH ("Body/Tail") by names; nullptr when there is none.
Json* childByPath(Json& obj, std::string_view path) {
    Json* cur = &obj;
    // For "Body/Tail" the first round finds "Body" and leaves "Tail", and the second leaves an
    // empty path, which ends the loop. An empty path yields OBJ itself. Among siblings of the same
    // name the first one wins.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        Json* next = nullptr;
        if (Json* children = member(*cur, "children"); children && children->is_array())
            for (Json& c : *children)
                if (const Json* n = member(c, "name");
                    n && n->is_string() && n->get_ref<const std::string&>() == part) {
                    next = &c;
                    break;
                }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return cur;
}

std::string joinPath(const std::string& parent, std::string_view name) {
    return parent.empty() ? std::string(name) : parent + "/" + std::string(name);
}

} // namespace

namespace {

// Reads and parses a content file with the engine's nesting limit.
bool readDocument(const std::string& file, Json& out, std::string& error) {
    auto text = readContentFile(file, &error);
    if (!text) return false;
    JsonParse parsed = parseJson(*text);
    if (!parsed.ok()) {
        error = file + ": " + parsed.error;
        return false;
    }
    out = std::move(*parsed.value);
    return true;
}

// An object's name for messages: its own, or its place in the list when it has none usable.
std::string nameForPath(const Json& obj, size_t index) {
    const Json* n = member(obj, "name");
    return n && n->is_string() ? n->get<std::string>() : "[" + std::to_string(index) + "]";
}

// Gives a template's ids and references the id range of its copy (OFFSET). The template file's
// own ids must be local ids; anything else is left for the object checks to report.
bool scopeTemplate(Json& obj, int64_t offset, const std::string& path, std::string& error) {
    if (!obj.is_object()) return true;
    for (auto& [key, value] : obj.items()) {
        // Children are handled by the recursion below, because scopeRefs() shifts references but
        // not ids, and because each child needs its own path in messages.
        if (key == "children") continue;
        if (key == "id") {
            if (!value.is_number_integer()) continue;
            if (!isLocalId(value)) {
                error = "object '" + path + "': field 'id': expected a whole number from 0 to 4294967295";
                return false;
            }
            // The result no longer passes isLocalId(), so an object must go through here once
            // only.
            value = value.get<int64_t>() + offset;
            continue;
        }
        std::string bad;
        if (!scopeRefs(value, offset, bad)) {
            error =
                "object '" + path + "': field '" + key + "': reference " + bad + " is not an id of this file";
            return false;
        }
    }
    if (Json* children = member(obj, "children"); children && children->is_array()) {
        size_t i = 0;
        for (Json& c : *children) {
            if (!scopeTemplate(c, offset, joinPath(path, nameForPath(c, i)), error)) return false;
            ++i;
        }
    }
    return true;
}

} // namespace

// Defined here, where SceneObject is complete: the header only declares the class, and destroying
// roots_ needs its full definition. Roots that were not taken are freed with the loader.
SceneLoader::~SceneLoader() = default;

bool SceneLoader::prepare(const std::string& file) {
    Json doc;
    if (!readDocument(file, doc, error_)) return false;
    return prepare(doc, file);
}

// Expects a fresh loader, since nothing here clears nodes_, nextOffset_ or error_. An empty
// "objects" array is valid and makes the next build() finish at once.
bool SceneLoader::prepare(const Json& doc, const std::string& file) {
    const Json* objects = member(doc, "objects");
    if (!objects || !objects->is_array()) {
        error_ = file + ": expected an object with an \"objects\" array";
        return false;
    }
    size_t index = 0;
    for (const Json& o : *objects)
        if (!expand(o, Place{file, -1, "", index++, 0, 1})) return false;
    return true;
}

// Fills error_, which also makes failed() true, and returns false so that a caller can report and
// leave in one statement.
bool SceneLoader::failAt(const std::string& file, const std::string& path, const std::string& what) {
    error_ = file + ": object '" + path + "': " + what;
    return false;
}

// Runs before an object is used, both as written and again after a template merge. WHERE is set
// first because the messages need it. Once this passes, "name" is either absent or a string, which
// addNode() relies on.
bool SceneLoader::checkPlace(const Json& obj, const Place& at, std::string& where) {
    where = joinPath(at.parentPath, nameForPath(obj, at.index));
    if (!obj.is_object()) return failAt(at.file, where, "expected a JSON object");
    if (const Json* n = member(obj, "name"); n && !n->is_string())
        return failAt(at.file, where, "field 'name': expected a string");
    if (at.objectDepth > kMaxObjectDepth)
        return failAt(at.file, where,
                      "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    return true;
}

// Leaves OBJ untouched, since the document may belong to the caller of prepare(). It either
// follows the template use or copies the object's own fields into a node.
bool SceneLoader::expand(const Json& obj, const Place& at) {
    std::string where;
    if (!checkPlace(obj, at, where)) return false;
    const bool isUse = member(obj, "template") != nullptr;
    // Only for depth 0: ids and references inside a template copy are already shifted past 2^32
    // and would fail these checks.
    if (at.templateDepth == 0) {
        // The scene file's own ids and references keep their numbers; one out of range could
        // only land on an object of a template copy.
        if (const Json* id = member(obj, "id"); id && !isLocalId(*id))
            return failAt(at.file, where, "field 'id': expected a whole number from 0 to 4294967295");
        // A plain object's children are checked when expand() reaches them at depth 0. The
        // children of a template use are merged into the copy and expanded at depth 1, where this
        // block is skipped, so their references are checked here.
        for (auto& [key, value] : obj.items()) {
            std::string bad;
            if ((key != "children" || isUse) && !checkRefs(value, bad))
                return failAt(at.file, where,
                              "field '" + key + "': reference " + bad + " is not an id of this file");
        }
    }
    if (isUse) return expandTemplate(obj, at, where);
    // "children" is passed on as a pointer into the source instead of being copied, so a deep tree
    // does not have its subtrees copied again at every level.
    Json own = Json::object();
    for (auto& [key, value] : obj.items())
        if (key != "children") own[key] = value;
    return addNode(std::move(own), member(obj, "children"), at);
}

// The counterpart of expand() for a merged template copy, which nobody else needs: its fields are
// moved instead of copied.
bool SceneLoader::expandOwned(Json&& obj, const Place& at) {
    std::string where;
    if (!checkPlace(obj, at, where)) return false;
    if (member(obj, "template")) return expandTemplate(obj, at, where);
    // Holds the list while addNode() walks it, because OBJ itself is moved into the node.
    Json children;
    if (Json* c = member(obj, "children")) {
        children = std::move(*c);
        obj.erase("children");
    }
    return addNode(std::move(obj), children.is_null() ? nullptr : &children, at);
}

// Reads the template file, shifts its ids, lays the use's settings and then its overrides on top,
// and expands the result in the place of the use. Both callers have already checked that USE has a
// "template" member.
bool SceneLoader::expandTemplate(const Json& use, const Place& at, const std::string& where) {
    const Json& path = use["template"];
    if (!path.is_string()) return failAt(at.file, where, "field 'template': expected a content path");
    if (at.templateDepth >= kMaxTemplateDepth)
        return failAt(at.file, where, "field 'template': templates nest too deep (a cycle?)");
    const std::string tfile = path.get<std::string>();
    Json tdoc;
    std::string err;
    if (!readDocument(tfile, tdoc, err)) return failAt(at.file, where, "field 'template': " + err);
    Json* root = member(tdoc, "object");
    if (!root || !root->is_object()) {
        error_ = tfile + ": expected an object with an \"object\" member";
        return false;
    }
    Json base = std::move(*root);
    // Every use takes a fresh range, even when two uses name the same file: the first copy starts
    // at 2^32, the second at 2 * 2^32. The range from 0 stays with the scene file.
    const int64_t offset = nextOffset_;
    nextOffset_ += kIdSpan;
    // Must come before the merge. The settings in USE belong to the file that wrote the use and
    // already carry that file's numbers, so shifting them too would break references from a use to
    // objects around it.
    if (!scopeTemplate(base, offset, nameForPath(base, 0), err)) {
        error_ = tfile + ": " + err;
        return false;
    }
    mergeInto(base, use);
    if (const Json* overrides = member(use, "overrides")) {
        if (!overrides->is_object())
            return failAt(at.file, where, "field 'overrides': expected an object of child paths");
        for (auto& [child, settings] : overrides->items()) {
            if (!settings.is_object())
                return failAt(at.file, where,
                              "field 'overrides': '" + child + "' needs an object of settings");
            // The lookup runs after the merge, so it also finds children that the use added.
            // Templates used further down are not expanded yet: such a child is found by the name
            // written at its use, and the settings merged there pass on into its template later.
            Json* target = childByPath(base, child);
            if (!target)
                return failAt(at.file, where, "field 'overrides': no child '" + child + "' in " + tfile);
            mergeInto(*target, settings);
        }
    }
    // The copy and everything inside it is read as part of the template's own file.
    Place inner = at;
    // Parent, sibling index and object depth stay as they were, because the copy replaces the use
    // and adds no level to the tree. Only messages switch to the template's file.
    inner.file = tfile;
    inner.templateDepth = at.templateDepth + 1;
    return expandOwned(std::move(base), inner);
}

// Appends one node and then expands its children, which puts every parent at a lower index than
// its children. createObject() depends on that order.
bool SceneLoader::addNode(Json&& own, const Json* children, const Place& at) {
    Node n;
    n.parent = at.parent;
    n.file = at.file;
    const Json* name = member(own, "name");
    n.path = joinPath(at.parentPath, name ? name->get<std::string>() : std::string("GameObject"));
    if (const Json* id = member(own, "id")) {
        // Ids were checked while still local (scene objects above, templates as they were scoped).
        if (!id->is_number_integer())
            return failAt(n.file, n.path, "field 'id': expected a whole number from 0 to 4294967295");
        n.id = id->get<int64_t>();
    }
    // NAME and ID point into OWN, so they must not be used after this move.
    n.json = std::move(own);
    const int index = int(nodes_.size());
    // Copied because N is moved into the list, and because expanding the children can reallocate
    // nodes_, which rules out keeping a reference to the element.
    const std::string path = n.path;
    nodes_.push_back(std::move(n));
    if (!children) return true;
    if (!children->is_array()) return failAt(at.file, path, "field 'children': expected an array");
    Place below{at.file, index, path, 0, at.templateDepth, at.objectDepth + 1};
    for (const Json& c : *children) {
        if (!expand(c, below)) return false;
        ++below.index;
    }
    return true;
}

bool SceneLoader::fail(const Node& n, const std::string& what) {
    return failAt(n.file, n.path, what);
}

// Counts created objects only. The empty case avoids 0/0. If reading the component fields fails
// afterwards, this stays at 1 while failed() is true.
float SceneLoader::progress() const {
    if (nodes_.empty()) return finished_ ? 1.0f : 0.0f;
    return float(built_) / float(nodes_.size());
}

// Sets what the JSON gives and leaves the object's defaults for the rest. "id" and "components"
// are accepted as keys here but handled by addNode() and createComponents().
bool SceneLoader::readObjectFields(Node& n, SceneObject& o) {
    const Json& j = n.json;
    for (auto& [key, value] : j.items())
        if (std::find(kObjectFields.begin(), kObjectFields.end(), key) == kObjectFields.end())
            return fail(n, "field '" + key + "': objects have no such field");
    FieldContext cx;
    std::string text;
    if (const Json* name = member(j, "name")) {
        if (!name->is_string()) return fail(n, "field 'name': expected a string");
        o.name = name->get<std::string>();
    }
    if (const Json* tag = member(j, "tag")) {
        if (!tag->is_string()) return fail(n, "field 'tag': expected a string");
        o.setTag(tag->get<std::string>());
    }
    // The layer may be a name or a number. An unknown name and an unreadable number both end up as
    // -1, so the one range test below catches every bad value.
    if (const Json* l = member(j, "layer")) {
        int32_t layer = -1;
        if (l->is_string())
            layer = layerFromName(l->get<std::string>());
        else if (!readInt(j, "layer", layer))
            layer = -1;
        if (layer < 0 || layer > 31) return fail(n, "field 'layer': unknown layer " + dumpCompact(*l));
        o.setLayer(layer);
    }
    if (const Json* active = member(j, "active")) {
        if (!active->is_boolean()) return fail(n, "field 'active': expected true or false");
        o.activeSelf_ = active->get<bool>();
    }
    if (const Json* v = member(j, "position");
        v && !FieldCodec<Vec3>::read(*v, o.transform.localPosition, cx))
        return fail(n, "field 'position': " + cx.error);
    if (const Json* v = member(j, "rotation");
        v && !FieldCodec<Quat>::read(*v, o.transform.localRotation, cx))
        return fail(n, "field 'rotation': " + cx.error);
    if (const Json* v = member(j, "scale"); v && !FieldCodec<Vec3>::read(*v, o.transform.localScale, cx))
        return fail(n, "field 'scale': " + cx.error);
    return true;
}

// Creates the components with nothing but their enabled flag. Their other fields may refer to
// objects that do not exist yet and wait for readFields().
bool SceneLoader::createComponents(Node& n, SceneObject& o) {
    const Json* list = member(n.json, "components");
    if (!list) return true;
    if (!list->is_array()) return fail(n, "field 'components': expected an array");
    for (const Json& c : *list) {
        const Json* typeName = member(c, "type");
        if (!typeName || !typeName->is_string())
            return fail(n, "field 'components': each component needs a \"type\"");
        const std::string& type = typeName->get_ref<const std::string&>();
        const TypeInfo* ti = TypeRegistry::get().find(type);
        // A registered type that is no behaviour, or that has no factory, gets the same message as
        // an unregistered one.
        if (!ti || !ti->isBehaviour || !ti->createBehaviour)
            return fail(n, "component '" + type + "': unknown component type");
        auto b = ti->createBehaviour();
        if (const Json* enabled = member(c, "enabled")) {
            if (!enabled->is_boolean())
                return fail(n, "component '" + type + "' field 'enabled': expected true or false");
            b->setEnabled(enabled->get<bool>());
        }
        // One component per list entry, in list order: readFields() pairs the two lists by index.
        o.addComponent(std::move(b));
    }
    return true;
}

bool SceneLoader::createObject(Node& n) {
    auto* o = new SceneObject();
    o->staged_ = true;
    // Frees the object on each early return below. n.object, and byId_ once filled, then still
    // hold its address, but build() does nothing more after an error, so they are not read again.
    std::unique_ptr<SceneObject> owned(o);
    n.object = o;
    o->name = "GameObject";
    if (!readObjectFields(n, *o)) return false;
    // -1 means the object has no id. A repeat can be reported with the number written in the file,
    // since the remainder undoes the shift: 4294967303 % 4294967296 = 7.
    if (n.id >= 0) {
        if (byId_.count(n.id))
            return fail(n, "field 'id': id " + std::to_string(n.id % kIdSpan) + " is used twice");
        byId_[n.id] = o;
    }
    if (!createComponents(n, *o)) return false;
    // Attached last, so an object that failed never becomes part of the tree. The parent has a
    // lower index and has therefore been built already.
    if (n.parent < 0) {
        roots_.push_back(std::move(owned));
    } else {
        SceneObject* p = nodes_[n.parent].object;
        o->parent_ = p;
        p->children_.push_back(std::move(owned));
    }
    return true;
}

// Runs once all objects are in byId_, which lets a component refer to an object that comes later
// in the file.
bool SceneLoader::readFields(Node& n) {
    const Json* list = member(n.json, "components");
    if (!list) return true;
    FieldContext cx;
    cx.objectById = [this](int64_t id) -> SceneObject* {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    };
    size_t index = 0;
    for (const Json& c : *list) {
        // Relies on createComponents() having added exactly one component per entry in the same
        // order. It also made sure that each entry is an object with a "type".
        Behaviour* b = n.object->components()[index++].get();
        const TypeInfo* ti = b->typeInfo();
        for (auto& [key, value] : c.items()) {
            if (key == "type" || key == "enabled") continue;
            // findField() also reports the type the field belongs to, and the component is
            // converted to that type before the field's reader gets the pointer.
            const TypeInfo* owner = nullptr;
            const FieldInfo* fi = ti->findField(key, &owner);
            if (!fi) return fail(n, "component '" + ti->name + "' has no field '" + key + "'");
            // CX is shared by all fields of this object, so text left by an earlier one must not
            // show up in the next message.
            cx.error.clear();
            if (!fi->read(owner->fromBehaviour(b), value, cx))
                return fail(n, "component '" + ti->name + "' field '" + key + "': " + cx.error);
        }
    }
    return true;
}

// Returns false only on failure. A call that stops at maxObjects returns true while finished() is
// still false, so a caller spreading the work over frames has to test finished().
bool SceneLoader::build(int maxObjects) {
    if (failed()) return false;
    if (finished_) return true;
    int made = 0;
    while (built_ < nodes_.size() && (maxObjects <= 0 || made < maxObjects)) {
        if (!createObject(nodes_[built_])) return false; // the half-made object is already freed
        ++built_;
        ++made;
    }
    if (built_ < nodes_.size()) return true;
    // The call that creates the last object also reads the fields of all objects in one go;
    // maxObjects does not split this part.
    for (auto& n : nodes_)
        if (!readFields(n)) return false;
    finished_ = true;
    return true;
}

// Ownership goes to the caller and a second call yields an empty list. nodes_ and byId_ keep plain
// pointers to objects the loader no longer owns.
std::vector<std::unique_ptr<SceneObject>> SceneLoader::takeRoots() {
    return std::move(roots_);
}

} // namespace hb
