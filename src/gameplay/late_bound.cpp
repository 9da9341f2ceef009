#include "gameplay/late_bound.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace gameplay {

namespace {

bool isOfType(const hb::TypeInfo* t, std::string_view type) {
    return t && t->isA(type);
}

struct FoundField {
    const hb::FieldInfo* info = nullptr;
    void* self = nullptr;
};

FoundField findField(const hb::Behaviour& b, std::string_view name) {
    const hb::TypeInfo* t = b.typeInfo();
    const hb::TypeInfo* owner = nullptr;
    if (const hb::FieldInfo* f = t ? t->findField(name, &owner) : nullptr)
        return {f, owner->fromBehaviour(const_cast<hb::Behaviour*>(&b))};
    return {};
}

bool readInto(hb::Behaviour& b, std::string_view field, const hb::Json& value, hb::FieldContext& cx) {
    FoundField f = findField(b, field);
    if (!f.info) {
        hb::logDebug("'{}' has no field '{}'", b.name(), field);
        return false;
    }
    if (!f.info->read(f.self, value, cx)) {
        hb::logWarning("'{}'.{}: {}", b.name(), field, cx.error);
        return false;
    }
    return true;
}

} // namespace

hb::Behaviour* componentNamed(const hb::SceneObject* o, std::string_view type) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (c && isOfType(c->typeInfo(), type)) return c.get();
    return nullptr;
}

hb::Behaviour* instanceNamed(std::string_view type) {
    hb::Engine* e = hb::Engine::currentOrNull();
    return e ? e->findBehaviourByTypeName(type, true) : nullptr;
}

bool setField(hb::Behaviour& b, std::string_view field, const hb::Json& value) {
    hb::FieldContext cx;
    return readInto(b, field, value, cx);
}

bool setRefField(hb::Behaviour& b, std::string_view field, hb::SceneObject* target) {
    hb::FieldContext cx;
    cx.objectById = [target](int64_t) { return target; };
    return readInto(b, field, target ? hb::Json{{"ref", 1}} : hb::Json(nullptr), cx);
}

bool setRefListField(hb::Behaviour& b, std::string_view field,
                     const std::vector<hb::Ref<hb::SceneObject>>& list) {
    // Each item is written as {"ref": index}; a destroyed item stays a null entry.
    hb::Json items = hb::Json::array();
    for (size_t i = 0; i < list.size(); ++i)
        items.push_back(list[i] ? hb::Json{{"ref", int64_t(i)}} : hb::Json(nullptr));
    hb::FieldContext cx;
    cx.objectById = [&list](int64_t i) {
        return i >= 0 && size_t(i) < list.size() ? list[size_t(i)].get() : nullptr;
    };
    return readInto(b, field, items, cx);
}

hb::SceneObject* refField(const hb::Behaviour& b, std::string_view field) {
    FoundField f = findField(b, field);
    if (!f.info) {
        hb::logDebug("'{}' has no field '{}'", b.name(), field);
        return nullptr;
    }
    const hb::Json j = f.info->write(f.self);
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string()) return nullptr;
    return hb::engine().findByPath(j["object"].get<std::string>());
}

bool call(hb::Behaviour& b, std::string_view method) {
    const hb::TypeInfo* t = b.typeInfo();
    const bool known = t && t->findMethod(method) != nullptr;
    if (!known) {
        hb::logDebug("'{}' has no method '{}'", b.name(), method);
        return false;
    }
    return hb::callMethod(b, method, hb::MethodArg::none());
}

void setFieldObjectActive(std::string_view type, std::string_view field, bool on) {
    hb::Behaviour* b = instanceNamed(type);
    if (!b) {
        hb::logDebug("No {} in the scene: its {} stays as it is", type, field);
        return;
    }
    if (hb::SceneObject* o = refField(*b, field)) o->setActive(on);
}

} // namespace gameplay
