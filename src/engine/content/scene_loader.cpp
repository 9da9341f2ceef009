#include "engine/content/scene_loader.h"

#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace hb {
namespace {

constexpr int kMaxTemplateDepth = 12;

// Shifts every {"ref": n} inside V by OFFSET so template ids stay local to their instance.
void shiftRefs(Json& v, int64_t offset) {
    if (v.is_object()) {
        if (v.size() == 1 && v.contains("ref") && v["ref"].is_number_integer()) {
            v["ref"] = v["ref"].get<int64_t>() + offset;
            return;
        }
        for (auto& [k, x] : v.items())
            shiftRefs(x, offset);
    } else if (v.is_array()) {
        for (auto& x : v)
            shiftRefs(x, offset);
    }
}

void shiftTemplate(Json& obj, int64_t offset) {
    if (!obj.is_object()) return;
    if (obj.contains("id") && obj["id"].is_number_integer()) obj["id"] = obj["id"].get<int64_t>() + offset;
    if (obj.contains("components")) shiftRefs(obj["components"], offset);
    if (obj.contains("children") && obj["children"].is_array())
        for (auto& c : obj["children"])
            shiftTemplate(c, offset);
}

// Merges an instance's settings into a template object (props, components by type, children).
void mergeInto(Json& base, const Json& over) {
    for (auto& [k, v] : over.items()) {
        if (k == "template" || k == "overrides") continue;
        if (k == "components" && v.is_array()) {
            if (!base.contains("components") || !base["components"].is_array())
                base["components"] = Json::array();
            for (auto& c : v) {
                bool merged = false;
                if (c.is_object() && c.contains("type"))
                    for (auto& bc : base["components"])
                        if (bc.is_object() && bc.value("type", "") == c["type"]) {
                            for (auto& [fk, fv] : c.items())
                                bc[fk] = fv;
                            merged = true;
                            break;
                        }
                if (!merged) base["components"].push_back(c);
            }
        } else if (k == "children" && v.is_array()) {
            if (!base.contains("children") || !base["children"].is_array()) base["children"] = Json::array();
            for (auto& c : v)
                base["children"].push_back(c);
        } else {
            base[k] = v;
        }
    }
}

Json* childByPath(Json& obj, std::string_view path) {
    Json* cur = &obj;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string part(path.substr(0, slash));
        Json* next = nullptr;
        if (cur->contains("children") && (*cur)["children"].is_array())
            for (auto& c : (*cur)["children"])
                if (c.is_object() && c.value("name", "") == part) {
                    next = &c;
                    break;
                }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return cur;
}

} // namespace

SceneLoader::~SceneLoader() = default;

bool SceneLoader::prepare(const std::string& file) {
    std::string err;
    auto text = readContentFile(file, &err);
    if (!text) {
        error_ = err;
        return false;
    }
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        error_ = file + ": not valid JSON";
        return false;
    }
    return prepare(doc, file);
}

bool SceneLoader::prepare(const Json& doc, const std::string& file) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error_ = file + ": expected an object with an \"objects\" array";
        return false;
    }
    for (auto& o : doc["objects"])
        if (!expand(o, file, 0, -1, "", 0)) return false;
    return true;
}

bool SceneLoader::expand(const Json& objIn, const std::string& file, int64_t idOffset, int parent,
                         const std::string& parentPath, int depth) {
    if (!objIn.is_object()) {
        error_ = file + ": object under '" + parentPath + "': expected a JSON object";
        return false;
    }
    Json obj = objIn;
    std::string objFile = file;
    if (obj.contains("template")) {
        const std::string where =
            parentPath.empty() ? obj.value("name", "?") : parentPath + "/" + obj.value("name", "?");
        if (!obj["template"].is_string()) {
            error_ = file + ": object '" + where + "': field 'template': expected a content path";
            return false;
        }
        if (depth >= kMaxTemplateDepth) {
            error_ = file + ": object '" + where + "': field 'template': templates nest too deep (a cycle?)";
            return false;
        }
        const std::string tfile = obj["template"].get<std::string>();
        std::string err;
        auto text = readContentFile(tfile, &err);
        if (!text) {
            error_ = file + ": object '" + where + "': field 'template': " + err;
            return false;
        }
        Json tdoc = Json::parse(*text, nullptr, false);
        if (tdoc.is_discarded() || !tdoc.is_object() || !tdoc.contains("object") ||
            !tdoc["object"].is_object()) {
            error_ = tfile + ": expected an object with an \"object\" member";
            return false;
        }
        Json base = tdoc["object"];
        const int64_t offset = nextOffset_;
        nextOffset_ += int64_t(1) << 32;
        shiftTemplate(base, offset);
        // Nested templates inside the template expand against the template's own file.
        mergeInto(base, obj);
        if (obj.contains("overrides")) {
            if (!obj["overrides"].is_object()) {
                error_ =
                    file + ": object '" + where + "': field 'overrides': expected an object of child paths";
                return false;
            }
            for (auto& [path, over] : obj["overrides"].items()) {
                Json* target = childByPath(base, path);
                if (!target || !over.is_object()) {
                    error_ = file + ": object '" + where + "': field 'overrides': no child '" + path +
                             "' in " + tfile;
                    return false;
                }
                mergeInto(*target, over);
            }
        }
        if (base.contains("template")) {
            Json inner = base;
            return expand(inner, tfile, 0, parent, parentPath, depth + 1);
        }
        obj = std::move(base);
        objFile = tfile;
    }
    Node n;
    n.parent = parent;
    n.file = file == objFile ? file : objFile;
    n.path = (parentPath.empty() ? "" : parentPath + "/") + obj.value("name", std::string("GameObject"));
    if (obj.contains("id")) {
        if (!obj["id"].is_number_integer()) {
            error_ = n.file + ": object '" + n.path + "': field 'id': expected an integer";
            return false;
        }
        n.id = obj["id"].get<int64_t>() + idOffset;
    }
    Json children = obj.contains("children") ? obj["children"] : Json::array();
    obj.erase("children");
    n.json = std::move(obj);
    const int index = int(nodes_.size());
    const std::string path = n.path;
    nodes_.push_back(std::move(n));
    if (!children.is_array()) {
        error_ = file + ": object '" + path + "': field 'children': expected an array";
        return false;
    }
    for (auto& c : children)
        if (!expand(c, objFile, idOffset, index, path, c.contains("template") ? depth + 1 : depth))
            return false;
    return true;
}

bool SceneLoader::fail(const Node& n, const std::string& what) {
    error_ = n.file + ": object '" + n.path + "': " + what;
    return false;
}

float SceneLoader::progress() const {
    if (nodes_.empty()) return finished_ ? 1.0f : 0.0f;
    return float(built_) / float(nodes_.size());
}

bool SceneLoader::createObject(Node& n) {
    const Json& j = n.json;
    auto* o = new SceneObject();
    o->staged_ = true;
    std::unique_ptr<SceneObject> owned(o);
    n.object = o;
    o->name = j.value("name", std::string("GameObject"));
    FieldContext cx;
    if (j.contains("name") && !j["name"].is_string()) return fail(n, "field 'name': expected a string");
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) return fail(n, "field 'tag': expected a string");
        o->setTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        int layer = -1;
        if (l.is_string())
            layer = layerFromName(l.get<std::string>());
        else if (l.is_number_integer())
            layer = l.get<int>();
        if (layer < 0 || layer > 31) return fail(n, "field 'layer': unknown layer " + l.dump());
        o->setLayer(layer);
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) return fail(n, "field 'active': expected true or false");
        o->activeSelf_ = j["active"].get<bool>();
    }
    if (j.contains("position") && !FieldCodec<Vec3>::read(j["position"], o->transform.localPosition, cx))
        return fail(n, "field 'position': " + cx.error);
    if (j.contains("rotation") && !FieldCodec<Quat>::read(j["rotation"], o->transform.localRotation, cx))
        return fail(n, "field 'rotation': " + cx.error);
    if (j.contains("scale") && !FieldCodec<Vec3>::read(j["scale"], o->transform.localScale, cx))
        return fail(n, "field 'scale': " + cx.error);
    if (n.id >= 0) {
        if (byId_.count(n.id)) return fail(n, "field 'id': id " + std::to_string(n.id) + " is used twice");
        byId_[n.id] = o;
    }
    if (j.contains("components")) {
        if (!j["components"].is_array()) return fail(n, "field 'components': expected an array");
        for (auto& c : j["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return fail(n, "field 'components': each component needs a \"type\"");
            const std::string type = c["type"].get<std::string>();
            const TypeInfo* ti = TypeRegistry::get().find(type);
            if (!ti || !ti->isBehaviour || !ti->createBehaviour)
                return fail(n, "component '" + type + "': unknown component type");
            auto b = ti->createBehaviour();
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean())
                    return fail(n, "component '" + type + "' field 'enabled': expected true or false");
                b->setEnabled(c["enabled"].get<bool>());
            }
            o->addComponent(std::move(b));
        }
    }
    if (n.parent < 0) {
        roots_.push_back(std::move(owned));
    } else {
        SceneObject* p = nodes_[n.parent].object;
        o->parent_ = p;
        p->children_.push_back(std::move(owned));
    }
    return true;
}

bool SceneLoader::readFields(Node& n) {
    const Json& j = n.json;
    if (!j.contains("components")) return true;
    FieldContext cx;
    cx.objectById = [this](int64_t id) -> SceneObject* {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    };
    size_t index = 0;
    for (auto& c : j["components"]) {
        Behaviour* b = n.object->components()[index++].get();
        const TypeInfo* ti = b->typeInfo();
        for (auto& [key, value] : c.items()) {
            if (key == "type" || key == "enabled") continue;
            const TypeInfo* owner = nullptr;
            const FieldInfo* fi = ti->findField(key, &owner);
            if (!fi) return fail(n, "component '" + ti->name + "' has no field '" + key + "'");
            cx.error.clear();
            if (!fi->read(owner->fromBehaviour(b), value, cx))
                return fail(n, "component '" + ti->name + "' field '" + key + "': " + cx.error);
        }
    }
    return true;
}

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
    for (auto& n : nodes_)
        if (!readFields(n)) return false;
    finished_ = true;
    return true;
}

std::vector<std::unique_ptr<SceneObject>> SceneLoader::takeRoots() {
    return std::move(roots_);
}

} // namespace hb
