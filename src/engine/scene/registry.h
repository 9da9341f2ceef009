// scene/registry: the type registry — every behaviour and data record type registers its fields
// and methods by name. One table serves content loading, template copies, delayed calls, button
// bindings, timeline signals, the scenario runner and state dumps.
//
//   HB_TYPE(Door) {
//       t.field("openAngle", &Door::openAngle);
//       t.method("Open", &Door::Open);       // no argument, or one int/float/bool/string
//       t.readOnly("isOpen", &Door::isOpen);  // a const getter: dumped and read, never set
//   }
//
// Put HB_TYPE in the class's .cpp file. A derived type lists its registered base with
// t.base<Graphic>(): the compiler checks that the class derives from it, since fields and methods
// found on a base are reached through that base's part of the object.
#pragma once

#include "engine/scene/field_codec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hb {

class Behaviour;

// Argument of a method called by name.
enum class ArgKind { None, Int, Float, Bool, String };
struct MethodArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    static MethodArg none() { return {}; }
    static MethodArg ofInt(int v) { return {ArgKind::Int, v, float(v), v != 0, {}}; }
    static MethodArg ofFloat(float v) { return {ArgKind::Float, int(v), v, v != 0, {}}; }
    static MethodArg ofBool(bool v) { return {ArgKind::Bool, int(v), float(v), v, {}}; }
    static MethodArg ofString(std::string v) { return {ArgKind::String, 0, 0, false, std::move(v)}; }
    // Parses TEXT as the given kind; false when it does not fit.
    static bool parse(ArgKind kind, std::string_view text, MethodArg& out);
};

struct FieldInfo {
    std::string name;
    std::function<bool(void* obj, const Json&, FieldContext&)> read;
    std::function<Json(const void* obj)> write;
    std::function<void(void* obj, const RemapTable&)> remap; // empty when the field holds no refs
    bool readOnly = false; // the game sets it as it runs; content and scenarios only read it
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<Json(void* obj, const MethodArg&)> call; // returns the result, or null
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool isBehaviour = false;
    std::function<std::unique_ptr<Behaviour>()> createBehaviour; // behaviours
    std::function<std::shared_ptr<void>()> createData;           // data records
    std::function<std::unique_ptr<Behaviour>(const Behaviour&)> clone;
    std::function<void*(Behaviour*)> fromBehaviour;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<std::type_index> bases; // C++ base classes that are registered types

    // Declared on this type only.
    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    // The first registered base type, or nullptr.
    const TypeInfo* baseType() const;
    // This type or one of its bases is OTHER.
    bool isA(const TypeInfo* other) const;
    bool isA(std::string_view typeName) const;
    // On this type or its bases; OWNER receives the type that declares it (for fromBehaviour).
    const FieldInfo* findField(std::string_view n, const TypeInfo** owner = nullptr) const;
    const MethodInfo* findMethod(std::string_view n, const TypeInfo** owner = nullptr) const;

    // baseType() walks are per frame for scenarios waiting on a type: kept until the registry grows.
    mutable const TypeInfo* baseCache = nullptr;
    mutable uint64_t baseCacheGeneration = 0;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class C, class F>
    TypeBuilder& field(std::string name, F C::*member) {
        FieldInfo fi;
        fi.name = std::move(name);
        fi.read = [member](void* o, const Json& j, FieldContext& cx) {
            return FieldCodec<F>::read(j, static_cast<T*>(o)->*member, cx);
        };
        fi.write = [member](const void* o) {
            return FieldCodec<F>::write(static_cast<const T*>(o)->*member);
        };
        if constexpr (requires(F & f, const RemapTable& t) { FieldCodec<F>::remap(f, t); })
            fi.remap = [member](void* o, const RemapTable& t) {
                FieldCodec<F>::remap(static_cast<T*>(o)->*member, t);
            };
        info_.fields.push_back(std::move(fi));
        return *this;
    }

    template <class C, class R, class... A>
    TypeBuilder& method(std::string name, R (C::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "registered methods take at most one argument");
        MethodInfo mi;
        mi.name = std::move(name);
        if constexpr (sizeof...(A) == 0) {
            mi.arg = ArgKind::None;
            mi.call = [fn](void* o, const MethodArg&) {
                return result([&] { return (static_cast<T*>(o)->*fn)(); });
            };
        } else {
            using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            mi.arg = kindOf<Arg>();
            mi.call = [fn](void* o, const MethodArg& a) {
                return result([&] { return (static_cast<T*>(o)->*fn)(argAs<Arg>(a)); });
            };
        }
        info_.methods.push_back(std::move(mi));
        return *this;
    }

    // A value dumps and scenarios can read but nothing can set (whether a sound is playing, an
    // animator's parameter values). GETTER's result must convert to JSON.
    template <class C, class R>
    TypeBuilder& readOnly(std::string name, R (C::*getter)() const) {
        FieldInfo fi;
        fi.name = std::move(name);
        fi.readOnly = true;
        fi.read = [](void*, const Json&, FieldContext& cx) {
            cx.error = "read-only (the game sets it as it runs)";
            return false;
        };
        fi.write = [getter](const void* o) { return Json((static_cast<const T*>(o)->*getter)()); };
        info_.fields.push_back(std::move(fi));
        return *this;
    }

    // Only a C++ base class of T can be listed: the type's members found on the base are reached
    // through the base's part of the object.
    template <class Base>
    requires(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>) TypeBuilder& base() {
        info_.bases.push_back(typeid(Base));
        return *this;
    }

private:
    template <class F>
    static Json result(F&& f) {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            f();
            return nullptr;
        } else if constexpr (std::is_arithmetic_v<R> || std::is_same_v<R, std::string>) {
            return Json(f());
        } else {
            f();
            return nullptr;
        }
    }
    template <class Arg>
    static constexpr ArgKind kindOf() {
        if constexpr (std::is_same_v<Arg, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_integral_v<Arg> || std::is_enum_v<Arg>)
            return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<Arg>)
            return ArgKind::Float;
        else {
            static_assert(std::is_same_v<Arg, std::string>, "unsupported method argument type");
            return ArgKind::String;
        }
    }
    template <class Arg>
    static Arg argAs(const MethodArg& a) {
        if constexpr (std::is_same_v<Arg, bool>)
            return a.b;
        else if constexpr (std::is_integral_v<Arg> || std::is_enum_v<Arg>)
            return Arg(a.i);
        else if constexpr (std::is_floating_point_v<Arg>)
            return Arg(a.f);
        else
            return a.s;
    }
    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& get();

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    template <class T>
    const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    std::vector<const TypeInfo*> all() const;
    // Grows whenever a type is added, so a cached look-up can tell it may be stale.
    uint64_t generation() const;

    // Called by HB_TYPE at static initialisation.
    template <class T>
    static bool add(std::string name, void (*fill)(TypeBuilder<T>&)) {
        get().pending_.push_back([name = std::move(name), fill](TypeRegistry& r) {
            auto info = std::make_unique<TypeInfo>();
            info->name = name;
            info->type = typeid(T);
            if constexpr (std::is_base_of_v<Behaviour, T>) {
                info->isBehaviour = true;
                if constexpr (std::is_default_constructible_v<T>)
                    info->createBehaviour = [] { return std::unique_ptr<Behaviour>(new T()); };
                if constexpr (std::is_copy_constructible_v<T>)
                    info->clone = [](const Behaviour& b) {
                        return std::unique_ptr<Behaviour>(new T(static_cast<const T&>(b)));
                    };
                info->fromBehaviour = [](Behaviour* b) -> void* { return static_cast<T*>(b); };
            } else {
                info->createData = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
            }
            TypeBuilder<T> builder(*info);
            fill(builder);
            r.insert(std::move(info));
        });
        return true;
    }

private:
    TypeRegistry() = default;
    void finalize() const;
    void insert(std::unique_ptr<TypeInfo> info);
    mutable std::vector<std::function<void(TypeRegistry&)>> pending_;
    mutable std::vector<std::unique_ptr<TypeInfo>> types_;
    mutable std::unordered_map<std::string, TypeInfo*> byName_;
    mutable std::unordered_map<std::type_index, TypeInfo*> byType_;
    mutable uint64_t generation_ = 1;
};

// Calls METHOD on behaviour B with ARG; false (and an error line) when unknown or mistyped.
// Through the resolver (scene/resolver.h), with its conversions of ARG.
bool callMethod(Behaviour& b, std::string_view method, const MethodArg& arg, Json* result = nullptr);
// Fields of B (with its bases) as a JSON object.
Json dumpFields(const Behaviour& b);

} // namespace hb

#define HB_TYPE_CAT2(a, b) a##b
#define HB_TYPE_CAT(a, b) HB_TYPE_CAT2(a, b)
#define HB_TYPE(T)                                                                                           \
    static void HB_TYPE_CAT(hbFill_, T)(::hb::TypeBuilder<T> & t);                                           \
    [[maybe_unused]] static const bool HB_TYPE_CAT(hbRegistered_, T) =                                       \
        ::hb::TypeRegistry::add<T>(#T, &HB_TYPE_CAT(hbFill_, T));                                            \
    static void HB_TYPE_CAT(hbFill_, T)([[maybe_unused]] ::hb::TypeBuilder<T> & t)
