// scene/resolver: reaches a member of a registered type by its names — button bindings, timeline
// signals, delayed calls, scenario steps and the game's calls into subsystems that may not be in
// the build all go through here, with one policy for a miss:
//
//   - a type that is not registered: one info line, the first time any binding names it (a
//     subsystem that is not in this build); the binding stays inert and says nothing more.
//   - a registered type without that member, or whose member is of another kind (a field where a
//     method was wanted, a method whose argument does not fit): an error line for every binding
//     that asks for it. The binding stays inert.
//
// Resolve once, when the content loads or (for code) when the game boots, into a Binding, then
// call through it; a call through an unbound Binding does nothing and logs nothing more.
//
//   // content: resolved while the scene is read, so a misspelt method shows at load
//   Binding b = bindOn(*target, "UIManager", "PauseBtn", MemberKind::method(), "Button call");
//   if (Behaviour* ui = b.on(target)) b.call(*ui);
//
//   // code: a call site declared at namespace scope, so the boot check and the game test see it
//   const hb::NamedMember kApply{"PlayerCustomizationHandler", "ApplyCatCustomization",
//                                hb::MemberKind::method(), "Gameplay: set-up"};
//   if (hb::Behaviour* c = kApply.instance()) kApply.call(*c);
//
// Arguments: numbers convert between int, float and bool; text given to a method of another
// kind is parsed ("3" for an int); nothing converts to text. Main thread only.
// Depends on scene/registry and the scene core.
#pragma once

#include "engine/scene/registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

class SceneObject;

enum class BindStatus {
    Bound,         // ready to use
    UnknownType,   // the type is not registered (info line)
    MissingMember, // the type has no member of that name (error line)
    WrongKind,     // the member is a field where a method was wanted, or its argument does not fit
    NoComponent,   // the target object has no component of the type (or none with the member)
};

// What the caller means to do with the member.
struct MemberKind {
    bool isMethod = true;
    ArgKind arg = ArgKind::None; // what the caller passes
    bool mayDropArg = false;     // a method without an argument fits too (a slider offers its value)

    static MemberKind field() { return {false, ArgKind::None, false}; }
    static MemberKind method(ArgKind arg = ArgKind::None) { return {true, arg, false}; }
    static MemberKind methodOffered(ArgKind arg) { return {true, arg, true}; }
};

// A resolved member. Copyable; it points into the type registry, which lives for the program.
struct Binding {
    BindStatus status = BindStatus::UnknownType;
    std::string typeName; // as asked (for an untyped content call, the type found)
    std::string memberName;
    const TypeInfo* type = nullptr;  // the named type; null when not registered
    const TypeInfo* owner = nullptr; // the type that declares the member (TYPE or one of its bases)
    const FieldInfo* field = nullptr;
    const MethodInfo* method = nullptr;
    std::string problem; // why it is not bound (the text of the log line)

    bool ok() const { return status == BindStatus::Bound; }
    explicit operator bool() const { return ok(); }

    // The component of O that is of the bound type (or derives from it), or nullptr.
    Behaviour* on(const SceneObject* o) const;
    // The first live behaviour of the bound type in the loaded scenes, shown or hidden.
    Behaviour* instance(bool includeInactive = true) const;

    // Calls the bound method on B (which must be of the bound type); false when unbound, when B is
    // of another type or when ARG does not fit (an error line).
    bool call(Behaviour& b, const MethodArg& arg = MethodArg::none(), Json* result = nullptr) const;
    // Writes content JSON into the bound field of B; false (with cx.error) when it does not fit.
    bool readField(Behaviour& b, const Json& value, FieldContext& cx) const;
    // The bound field of B as content JSON (null when unbound).
    Json writeField(const Behaviour& b) const;
};

// Looks TYPE.MEMBER up; logs nothing.
Binding resolve(std::string_view type, std::string_view member, MemberKind kind);
// Looks MEMBER up on the type of B itself (delayed calls, scenario steps); logs nothing.
Binding resolveOn(const Behaviour& b, std::string_view member, MemberKind kind);
// Logs a binding that is not bound, by the policy above. WHO says which binding asked
// ("Button call on 'Canvas/Pause'", "Delayed call on 'GameplayHandler'").
void report(const Binding& b, std::string_view who);

// resolve + report.
Binding bind(std::string_view type, std::string_view member, MemberKind kind, std::string_view who);
// resolveOn + report.
Binding bindOn(const Behaviour& b, std::string_view member, MemberKind kind, std::string_view who);
// A content binding aimed at object TARGET: TYPE names the component ("" takes the first
// component whose type has MEMBER); the target must have it. Resolves and reports.
Binding bindOn(const SceneObject& target, std::string_view type, std::string_view member, MemberKind kind,
               std::string_view who);

// ARG converted to what a method taking PARAM expects, or nothing when it does not fit.
// DROP: a method without an argument takes any ARG and is given none.
std::optional<MethodArg> fitArgument(ArgKind param, const MethodArg& arg, bool drop = false);
const char* argKindName(ArgKind k);

// A member the game's code reaches by name, declared at namespace scope so that every one is
// known before the game runs: the engine resolves them all when the first scene loads (so a miss
// is logged at boot, not when the call is first made), and the game test walks them.
class NamedMember {
public:
    NamedMember(std::string type, std::string member, MemberKind kind, std::string site);
    ~NamedMember();
    NamedMember(const NamedMember&) = delete;
    NamedMember& operator=(const NamedMember&) = delete;

    const std::string& typeName() const { return type_; }
    const std::string& memberName() const { return member_; }
    const std::string& site() const { return site_; }
    MemberKind kind() const { return kind_; }

    // Resolved (and a miss reported) on first use, and again after more types register.
    const Binding& binding() const;
    explicit operator bool() const { return binding().ok(); }

    Behaviour* instance(bool includeInactive = true) const { return binding().instance(includeInactive); }
    Behaviour* on(const SceneObject* o) const { return binding().on(o); }
    bool call(Behaviour& b, const MethodArg& arg = MethodArg::none()) const { return binding().call(b, arg); }
    bool readField(Behaviour& b, const Json& value, FieldContext& cx) const {
        return binding().readField(b, value, cx);
    }
    Json writeField(const Behaviour& b) const { return binding().writeField(b); }

    // Every declared site, in declaration order within a file.
    static std::vector<const NamedMember*> all();
    // Resolves every declared site now, reporting each miss once.
    static void resolveAll();

private:
    std::string type_, member_, site_;
    MemberKind kind_;
    mutable Binding binding_;
    mutable uint64_t generation_ = 0; // registry generation binding_ was resolved against; 0: never
};

} // namespace hb
