// scene/field_codec: how a field's value is read from scene content, written for dumps and
// remapped when a template is copied. Specialise FieldCodec<T> beside a type to make it a
// registrable field type (modules do this for their asset handles).
#pragma once

#include "engine/scene/handle.h"
#include "engine/scene/math.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace hb {

using Json = nlohmann::json;
// Forward declarations are enough for this header; code that instantiates a codec for a behaviour
// Ref needs the full types, because dynamic_cast does.
class SceneObject;
class Behaviour;

// What a reader needs besides the value: the file's objects by id, and where errors go.
struct FieldContext {
    std::function<SceneObject*(int64_t id)> objectById; // null outside scene loading
    std::string error;                                  // set by a failing reader
};

// Maps original objects and behaviours to their copies while a template is instantiated.
struct RemapTable {
    std::unordered_map<uint64_t, Entity*> map; // key: handle index | generation << 32
    // Packs both halves of a handle so that a reused slot cannot match an older entry: index 5
    // with generation 2 gives 2 * 2^32 + 5 = 8589934597.
    static uint64_t key(Handle h) { return uint64_t(h.index) | (uint64_t(h.generation) << 32); }
    // Returns nullptr for anything that was not copied; callers then leave the reference as it is.
    Entity* find(Handle h) const {
        auto it = map.find(key(h));
        return it == map.end() ? nullptr : it->second;
    }
};

// Enable exists so that a specialisation can cover a whole family of types through enable_if, as
// the integer, enum and floating-point ones below do.
template <class T, class Enable = void>
struct FieldCodec; // no default: a field of an unknown type fails to compile

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

// False for anything but a finite number. OUT may already be overwritten when a non-finite value
// is refused, so use it only after a true result.
inline bool jsonNumber(const Json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out);
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool read(const Json& j, T& out, FieldContext& cx) {
        double d;
        // jsonNumber must come first, since d is unset until it succeeds. For uint8_t, 3.0 is
        // taken as 3, while 3.5 has a fraction and 300 exceeds 255, so both are refused instead of
        // being cut or wrapped.
        if (!jsonNumber(j, d) || d != std::floor(d) || d < double(std::numeric_limits<T>::min()) ||
            d > double(std::numeric_limits<T>::max())) {
            cx.error = "expected an integer";
            return false;
        }
        out = T(d);
        return true;
    }
    static Json write(const T& v) { return v; }
};

// Enums travel as their underlying number, not by name, so renumbering enumerators changes the
// meaning of existing content.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool read(const Json& j, T& out, FieldContext& cx) {
        using U = std::underlying_type_t<T>;
        // Reads into a separate integer so that OUT keeps its old value when the number is
        // refused.
        U u{};
        if (!FieldCodec<U>::read(j, u, cx)) return false;
        out = T(u);
        return true;
    }
    static Json write(const T& v) { return std::underlying_type_t<T>(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool read(const Json& j, T& out, FieldContext& cx) {
        double d;
        if (!jsonNumber(j, d)) {
            cx.error = "expected a number";
            return false;
        }
        out = T(d);
        return true;
    }
    // JSON has no infinity or NaN, so those are written as null, which read() above does not
    // accept back.
    static Json write(const T& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct FieldCodec<bool> {
    static bool read(const Json& j, bool& out, FieldContext& cx) {
        // Strict on purpose of type: 0, 1 and "true" are errors, not booleans.
        if (!j.is_boolean()) {
            cx.error = "expected true or false";
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static Json write(const bool& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static bool read(const Json& j, std::string& out, FieldContext& cx) {
        if (!j.is_string()) {
            cx.error = "expected a string";
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static Json write(const std::string& v) { return v; }
};

namespace detail {
// OUT must have room for N floats. Items are stored as they pass, so a failure can leave the first
// ones changed: [1, 2, "a"] sets x and y, then returns false.
inline bool readFloats(const Json& j, float* out, size_t n, FieldContext& cx) {
    if (!j.is_array() || j.size() != n) {
        cx.error = "expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        double d;
        if (!jsonNumber(j[i], d)) {
            cx.error = "expected an array of " + std::to_string(n) + " numbers";
            return false;
        }
        out[i] = float(d);
    }
    return true;
}
} // namespace detail

template <>
struct FieldCodec<Vec2> {
    // Passing &o.x treats the vector's members as consecutive floats, which the Vec3 and Vec4
    // codecs also rely on.
    static bool read(const Json& j, Vec2& o, FieldContext& cx) { return detail::readFloats(j, &o.x, 2, cx); }
    static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
    static bool read(const Json& j, Vec3& o, FieldContext& cx) { return detail::readFloats(j, &o.x, 3, cx); }
    static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> {
    static bool read(const Json& j, Vec4& o, FieldContext& cx) { return detail::readFloats(j, &o.x, 4, cx); }
    static Json write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations: three Euler degrees, or a quaternion [x, y, z, w].
template <>
struct FieldCodec<Quat> {
    static bool read(const Json& j, Quat& o, FieldContext& cx) {
        float f[4];
        // The array length picks the form: three items are Euler degrees, and everything else must
        // pass as a quaternion or gets the combined error message below.
        if (j.is_array() && j.size() == 3) {
            if (!detail::readFloats(j, f, 3, cx)) return false;
            o = quatFromEuler({f[0], f[1], f[2]});
            return true;
        }
        if (!detail::readFloats(j, f, 4, cx)) {
            cx.error = "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
            return false;
        }
        // The constructor takes w first while the content has it last, hence f[3] in front.
        // Normalising lets content be of any non-zero length: [0, 0, 0, 2] becomes the identity.
        o = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
        return true;
    }
    // Writes the Euler form whichever form was read. Angles come back in [0, 360), so a yaw of -90
    // is written as about 270.
    static Json write(const Quat& q) {
        Vec3 e = eulerFromQuat(q);
        return Json::array({e.x, e.y, e.z});
    }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static bool read(const Json& j, Color& o, FieldContext& cx);
    // Alpha is written even when it is 1, so the output has four items in every case.
    static Json write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    // Null means an empty list. On failure OUT is untouched, because the items are gathered in a
    // temporary that replaces it only at the end.
    static bool read(const Json& j, std::vector<T>& out, FieldContext& cx) {
        if (j.is_null()) {
            out.clear();
            return true;
        }
        if (!j.is_array()) {
            cx.error = "expected an array";
            return false;
        }
        std::vector<T> tmp(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // Read into a local and not straight into tmp[i]: for std::vector<bool> that is a
            // proxy object, which cannot bind to the bool& that read() takes.
            T v{};
            if (!FieldCodec<T>::read(j[i], v, cx)) {
                // Prefixes add up through nested lists, for example "item 2: item 0: expected an
                // integer".
                cx.error = "item " + std::to_string(i) + ": " + cx.error;
                return false;
            }
            tmp[i] = std::move(v);
        }
        out = std::move(tmp);
        return true;
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& x : v)
            a.push_back(FieldCodec<T>::write(x));
        return a;
    }
    static void remap(std::vector<T>& v, const RemapTable& t) {
        // Item types whose codec has no remap, such as numbers and strings, compile to an empty
        // body; lists of Refs, and lists of such lists, are walked.
        if constexpr (requires(T & x) { FieldCodec<T>::remap(x, t); })
            for (auto& x : v)
                FieldCodec<T>::remap(x, t);
    }
};

// Resolves a content reference {"ref": id} to the object, then to its first T when T is a behaviour.
SceneObject* readObjectRef(const Json& j, FieldContext& cx);
// The type test comes in as a predicate, so the search need not be a template.
Behaviour* findBehaviourByType(SceneObject* o, const std::function<bool(Behaviour*)>& isT);
Json writeEntityRef(Entity* e);

template <class T>
struct FieldCodec<Ref<T>> {
    static bool read(const Json& j, Ref<T>& out, FieldContext& cx) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        // A failure here adds no message of its own; cx.error holds whatever readObjectRef left
        // there.
        SceneObject* o = readObjectRef(j, cx);
        if (!o) return false;
        if constexpr (std::is_same_v<T, SceneObject>) {
            out = o;
        } else {
            // The predicate accepts derived types too, and the outer cast then turns the Behaviour
            // found into T. A null result stays null through the cast and is reported below.
            T* t = dynamic_cast<T*>(
                findBehaviourByType(o, [](Behaviour* b) { return dynamic_cast<T*>(b) != nullptr; }));
            if (!t) {
                cx.error = "the referenced object has no component of the field's type";
                return false;
            }
            out = t;
        }
        return true;
    }
    // get() yields nullptr for an unset or destroyed target, so writeEntityRef has to accept null.
    static Json write(const Ref<T>& r) { return writeEntityRef(r.get()); }
    static void remap(Ref<T>& r, const RemapTable& t) {
        // A target outside the copied objects is not in the table, so the copy goes on sharing it
        // with the original. The static_cast relies on each entry pairing an original with a copy
        // of the same type.
        if (Entity* e = t.find(r.handle())) r = static_cast<T*>(e);
    }
};

} // namespace hb
