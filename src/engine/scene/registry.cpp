/*
 * Builds the table of registered types on demand and answers look-ups in it by name or C++ type.
 * Registrations wait as callbacks until a query runs them through insert(), which raises a
 * generation number. Field and method searches climb from a type through baseType(), whose cached
 * answer holds only while that number is unchanged. The rest converts values: text to method
 * arguments, behaviours to JSON dumps, and JSON to colours and object references, with failures
 * explained in the context's error text.
 */
#include "engine/scene/registry.h"

#include "engine/log/log.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/scene/resolver.h"

#include <charconv>
#include <cstdlib>

namespace hb {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Follows a single chain: the first entry of bases that is registered wins, and later ones are not
// searched. A null answer is cached too. The cache starts at generation 0 and the registry at 1,
// so the first call does a real look-up.
const TypeInfo* TypeInfo::baseType() const {
    const TypeRegistry& r = TypeRegistry::get();
    const uint64_t now = r.generation();
    if (baseCacheGeneration == now) return baseCache;
    baseCache = nullptr;
    for (const std::type_index& b : bases)
        if (const TypeInfo* t = r.find(b)) {
            baseCache = t;
            break;
        }
    baseCacheGeneration = now;
    return baseCache;
}

// A null OTHER gives false, because the walk ends before null is compared.
bool TypeInfo::isA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->baseType())
        if (t == other) return true;
    return false;
}

bool TypeInfo::isA(std::string_view typeName) const {
    for (const TypeInfo* t = this; t; t = t->baseType())
        if (t->name == typeName) return true;
    return false;
}

// The most derived declaration wins. OWNER matters because the field's accessors cast a void
// pointer to the declaring type, so the pointer must come from that type's fromBehaviour. On a
// miss OWNER is left untouched.
const FieldInfo* TypeInfo::findField(std::string_view n, const TypeInfo** owner) const {
    for (const TypeInfo* t = this; t; t = t->baseType())
        if (const FieldInfo* f = t->field(n)) {
            if (owner) *owner = t;
            return f;
        }
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n, const TypeInfo** owner) const {
    for (const TypeInfo* t = this; t; t = t->baseType())
        if (const MethodInfo* m = t->method(n)) {
            if (owner) *owner = t;
            return m;
        }
    return nullptr;
}

bool MethodArg::parse(ArgKind kind, std::string_view text, MethodArg& out) {
    switch (kind) {
    case ArgKind::None:
        out = none();
        return text.empty();
    case ArgKind::Int: {
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole text must be consumed: "12" passes, while "12x", "+5" and out-of-range numbers
        // fail and leave OUT alone.
        if (ec != std::errc() || p != text.data() + text.size()) return false;
        out = ofInt(v);
        return true;
    }
    case ArgKind::Float: {
        // strtof needs a terminated string, which a string_view does not promise.
        std::string s(text);
        char* end = nullptr;
        const float v = std::strtof(s.c_str(), &end);
        // Empty text needs its own test, since END would then equal the end of the string and look
        // like a full parse.
        if (s.empty() || end != s.c_str() + s.size()) return false;
        out = ofFloat(v);
        return true;
    }
    case ArgKind::Bool:
        if (text == "true" || text == "True" || text == "1")
            out = ofBool(true);
        else if (text == "false" || text == "False" || text == "0")
            out = ofBool(false);
        else
            return false;
        return true;
    case ArgKind::String:
        out = ofString(std::string(text));
        return true;
    }
    return false;
}

TypeRegistry& TypeRegistry::get() {
    // Built on first use, so registrations from any source file can reach it during static
    // initialisation, whatever their order.
    static TypeRegistry r;
    return r;
}

// types_ owns the info through a unique_ptr, so the raw pointers in both maps stay valid when the
// vector grows.
void TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    TypeInfo* raw = info.get();
    byName_[raw->name] = raw;
    byType_[raw->type] = raw;
    types_.push_back(std::move(info));
    ++generation_;
}

void TypeRegistry::finalize() const {
    while (!pending_.empty()) {
        // The batch is moved out first, so a callback may register more types or query the
        // registry without disturbing this loop; new entries are taken on the next pass.
        auto batch = std::move(pending_);
        pending_.clear();
        for (auto& f : batch)
            f(const_cast<TypeRegistry&>(*this));
    }
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    finalize();
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
    finalize();
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

uint64_t TypeRegistry::generation() const {
    finalize();
    return generation_;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    finalize();
    std::vector<const TypeInfo*> v;
    for (auto& t : types_)
        v.push_back(t.get());
    return v;
}

bool callMethod(Behaviour& b, std::string_view name, const MethodArg& arg, Json* result) {
    const Binding bound = bindOn(b, name, MemberKind::method(arg.kind), "Call");
    return bound && bound.call(b, arg, result);
}

Json dumpFields(const Behaviour& b) {
    Json out = Json::object();
    for (const TypeInfo* t = b.typeInfo(); t; t = t->baseType()) {
        // Recomputed for each type, as a base's part may sit at a different address from the whole
        // object.
        void* self = t->fromBehaviour(const_cast<Behaviour*>(&b));
        for (auto& f : t->fields)
            if (!out.contains(f.name)) out[f.name] = f.write(self);
    }
    // Written last, so it replaces any registered field named "enabled".
    out["enabled"] = b.enabled();
    return out;
}

// Field codecs that need more than a header ------------------------------------------------------

bool FieldCodec<Color>::read(const Json& j, Color& o, FieldContext& cx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned v[4] = {0, 0, 0, 255};
            // One pass per hex pair: "#ff8000" gives 255, 128, 0 and keeps alpha at 255; nine
            // characters also set alpha.
            for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                auto [p, ec] = std::from_chars(s.data() + 1 + 2 * i, s.data() + 3 + 2 * i, v[i], 16);
                if (ec != std::errc() || p != s.data() + 3 + 2 * i) {
                    cx.error = "expected a colour \"#rrggbb\"";
                    return false;
                }
            }
            o = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
            return true;
        }
        cx.error = "expected a colour \"#rrggbb\" or [r, g, b, a]";
        return false;
    }
    // Alpha starts at 1, so [r, g, b] yields an opaque colour.
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
        if (!detail::readFloats(j, f, 3, cx)) return false;
    } else if (!detail::readFloats(j, f, 4, cx)) {
        cx.error = "expected a colour \"#rrggbb\" or [r, g, b, a]";
        return false;
    }
    o = {f[0], f[1], f[2], f[3]};
    return true;
}

// Null means failure, with the reason in cx.error.
SceneObject* readObjectRef(const Json& j, FieldContext& cx) {
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_number_integer()) {
        cx.error = "expected a reference {\"ref\": id}";
        return nullptr;
    }
    if (!cx.objectById) {
        cx.error = "references can only be read from scene content";
        return nullptr;
    }
    SceneObject* o = cx.objectById(j["ref"].get<int64_t>());
    if (!o) cx.error = "no object with id " + std::to_string(j["ref"].get<int64_t>()) + " in this file";
    return o;
}

Behaviour* findBehaviourByType(SceneObject* o, const std::function<bool(Behaviour*)>& isT) {
    for (auto& c : o->components())
        if (isT(c.get())) return c.get();
    return nullptr;
}

// A null entity becomes JSON null. The result is for dumps: it names a path, not the {"ref": id}
// form that readObjectRef accepts.
Json writeEntityRef(Entity* e) {
    if (!e) return nullptr;
    // Dumps show where a reference points and whether that object is showing, so scenarios can
    // wait on "Panel.active".
    if (auto* o = dynamic_cast<SceneObject*>(e))
        return Json{{"object", o->path()},
                    {"active", o->activeSelf()},
                    {"activeInHierarchy", o->activeInHierarchy()}};
    if (auto* b = dynamic_cast<Behaviour*>(e)) {
        const TypeInfo* t = b->typeInfo();
        return Json{{"object", b->object().path()}, {"type", t ? t->name : "?"}};
    }
    return nullptr;
}

} // namespace hb
