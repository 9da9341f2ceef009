/*
 * Each write turns its value into the JSON form that scene content uses and sends it through
 * readInto, so a late-bound field is decoded by its own NamedMember. References travel as small
 * local ids that mean something only to the objectById callback set up for that one call. Reading
 * goes the other way: the field is written out as JSON and the object is found again by its path.
 */
#include "gameplay/late_bound.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"

namespace gameplay {

namespace {

bool readInto(hb::Behaviour& b, const hb::NamedMember& f, const hb::Json& value, hb::FieldContext& cx) {
    if (!f) return false; // reported when it was resolved
    if (!f.readField(b, value, cx)) {
        hb::logWarning("{}: '{}'.{}: {}", f.site(), b.object().path(), f.memberName(), cx.error);
        return false;
    }
    return true;
}

} // namespace

bool setField(hb::Behaviour& b, const hb::NamedMember& f, const hb::Json& value) {
    hb::FieldContext cx;
    return readInto(b, f, value, cx);
}

// The id 1 is arbitrary, since the callback ignores it and returns target; a null target is
// written as JSON null instead.
bool setRefField(hb::Behaviour& b, const hb::NamedMember& f, hb::SceneObject* target) {
    hb::FieldContext cx;
    cx.objectById = [target](int64_t) { return target; };
    return readInto(b, f, target ? hb::Json{{"ref", 1}} : hb::Json(nullptr), cx);
}

bool setRefListField(hb::Behaviour& b, const hb::NamedMember& f,
                     const std::vector<hb::Ref<hb::SceneObject>>& list) {
    // Each item is written as {"ref": index}; a destroyed item stays a null entry.
    hb::Json items = hb::Json::array();
    // The index doubles as the id, so a list of A, a destroyed object and C becomes ref 0, null,
    // ref 2, and positions stay aligned with the source list.
    for (size_t i = 0; i < list.size(); ++i)
        items.push_back(list[i] ? hb::Json{{"ref", int64_t(i)}} : hb::Json(nullptr));
    hb::FieldContext cx;
    cx.objectById = [&list](int64_t i) {
        return i >= 0 && size_t(i) < list.size() ? list[size_t(i)].get() : nullptr;
    };
    return readInto(b, f, items, cx);
}

hb::SceneObject* refField(const hb::Behaviour& b, const hb::NamedMember& f) {
    const hb::Json j = f.writeField(b);
    // A field that does not serialize to an object with a string path gives nullptr.
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string()) return nullptr;
    return hb::engine().findByPath(j["object"].get<std::string>());
}

} // namespace gameplay
