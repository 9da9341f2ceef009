// scene/record_codec: plain records nested inside a component's fields, written inline in
// content (the level catalogue is a list of such records holding object references).
//
//   struct Levels { HB_INLINE_RECORD; std::vector<std::string> TasksDescription; Ref<SceneObject>
//   StartCutCam; }; HB_TYPE(Levels) { t.field("TasksDescription", &Levels::TasksDescription); ... }
//
// Unknown members are errors, like component fields; references resolve within the scene file.
#pragma once

#include "engine/scene/field_codec.h"
#include "engine/scene/registry.h"

#include <type_traits>

// Marks a struct as an inline record (a member type alias, no storage).
#define HB_INLINE_RECORD using hbInlineRecord = void

namespace hb {

template <class T>
concept InlineRecord = requires {
    typename T::hbInlineRecord;
};

template <InlineRecord T>
struct FieldCodec<T> {
    static bool read(const Json& j, T& out, FieldContext& cx) {
        const TypeInfo* ti = TypeRegistry::get().find<T>();
        if (!ti) {
            cx.error = "record type is not registered";
            return false;
        }
        if (!j.is_object()) {
            cx.error = "expected an object of " + ti->name + " fields";
            return false;
        }
        for (auto& [k, v] : j.items()) {
            const FieldInfo* f = ti->field(k);
            if (!f) {
                cx.error = ti->name + " has no field '" + k + "'";
                return false;
            }
            if (!f->read(&out, v, cx)) {
                cx.error = ti->name + "." + k + ": " + cx.error;
                return false;
            }
        }
        return true;
    }
    static Json write(const T& v) {
        const TypeInfo* ti = TypeRegistry::get().find<T>();
        Json o = Json::object();
        if (ti)
            for (auto& f : ti->fields)
                o[f.name] = f.write(&v);
        return o;
    }
    static void remap(T& v, const RemapTable& t) {
        if (const TypeInfo* ti = TypeRegistry::get().find<T>())
            for (auto& f : ti->fields)
                if (f.remap) f.remap(&v, t);
    }
};

} // namespace hb
