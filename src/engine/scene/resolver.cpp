/*
 * Turns a type name and a member name into a Binding, then uses that Binding to reach live
 * components. A TypeInfo comes from the registry or from a component itself, and lookUp searches
 * it and sets either the member or the reason for the miss. The resolve functions stay silent, and
 * the bind functions pass their result to report. Calls and field access test the status and the
 * component's type again, because a Binding may be used on other objects than the one it was made
 * for. NamedMember caches one Binding per call site and looks it up again when the registry's
 * generation changes.
 */
#include "engine/scene/resolver.h"

#include "engine/log/log.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"

#include <algorithm>
#include <unordered_set>

namespace hb {

namespace {

// Bool counts as a number, so a caller that passes true/false can reach a method taking an int.
bool isNumber(ArgKind k) {
    return k == ArgKind::Int || k == ArgKind::Float || k == ArgKind::Bool;
}

// Whether a caller passing GIVEN can call a method taking PARAM (text is parsed at the call).
bool kindFits(ArgKind param, MemberKind want) {
    if (param == want.arg) return true;
    // Losing the value needs the caller's consent: methodOffered(Float) fits a method without an
    // argument, method(Float) does not.
    if (param == ArgKind::None) return want.mayDropArg;
    // Text passes for any number kind because its content is unknown at this point. Text that does
    // not parse is turned down by fitArgument when the call is made.
    if (isNumber(param)) return isNumber(want.arg) || want.arg == ArgKind::String;
    return false; // nothing converts to text
}

std::string describeWant(MemberKind k) {
    if (!k.isMethod) return "a field";
    if (k.arg == ArgKind::None) return "a method without an argument";
    // For example, methodOffered(Int) reads "a method taking no argument or an int".
    return std::string("a method taking ") + (k.mayDropArg ? "no argument or " : "") + argKindName(k.arg);
}

std::string describeMethod(const MethodInfo& m) {
    return m.arg == ArgKind::None ? "a method without an argument"
                                  : std::string("a method taking ") + argKindName(m.arg);
}

// Fills B's member from TYPE; B.type is already set.
void lookUp(Binding& b, MemberKind kind) {
    // The declaring type may be a base of b.type. It is kept because call, readField and
    // writeField convert the component through the type that declares the member.
    const TypeInfo* owner = nullptr;
    const FieldInfo* f = b.type->findField(b.memberName, &owner);
    const TypeInfo* mOwner = nullptr;
    const MethodInfo* m = b.type->findMethod(b.memberName, &mOwner);
    if (kind.isMethod) {
        if (m && kindFits(m->arg, kind)) {
            b.status = BindStatus::Bound;
            b.method = m;
            b.owner = mOwner;
            return;
        }
        // A method found here has an argument that did not fit, so it is described in preference
        // to a field of the same name.
        if (m || f) {
            b.status = BindStatus::WrongKind;
            b.problem = b.typeName + "." + b.memberName + " is " + (m ? describeMethod(*m) : "a field") +
                        ", not " + describeWant(kind);
            return;
        }
    } else {
        if (f) {
            b.status = BindStatus::Bound;
            b.field = f;
            b.owner = owner;
            return;
        }
        if (m) {
            b.status = BindStatus::WrongKind;
            b.problem = b.typeName + "." + b.memberName + " is " + describeMethod(*m) + ", not a field";
            return;
        }
    }
    // Reached only when neither a method nor a field has this name; a name of the other sort has
    // already returned as WrongKind.
    b.status = BindStatus::MissingMember;
    b.problem = b.typeName + " has no " + (kind.isMethod ? "method" : "field") + " '" + b.memberName + "'";
}

// The status keeps its default, UnknownType, so a Binding is not ok() until a lookup says so.
Binding start(std::string_view type, std::string_view member) {
    Binding b;
    b.typeName = std::string(type);
    b.memberName = std::string(member);
    return b;
}

} // namespace

// The words carry their own article because they are put straight into log sentences, as in "a
// method taking an int". The switch has no default, so a compiler can warn when a new kind lacks a
// case.
const char* argKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None:
        return "nothing";
    case ArgKind::Int:
        return "an int";
    case ArgKind::Float:
        return "a number";
    case ArgKind::Bool:
        return "true/false";
    case ArgKind::String:
        return "text";
    }
    return "?";
}

std::optional<MethodArg> fitArgument(ArgKind param, const MethodArg& arg, bool drop) {
    // Testing equality first lets a call without an argument reach a method without one even when
    // drop is false.
    if (param == arg.kind) return arg;
    if (param == ArgKind::None) return drop ? std::optional(MethodArg::none()) : std::nullopt;
    if (arg.kind == ArgKind::String) {
        MethodArg out;
        // The text is parsed into the kind the method takes, so "3" becomes an int for Int; a
        // failed parse means the argument does not fit.
        if (!MethodArg::parse(param, arg.s, out)) return std::nullopt;
        return out;
    }
    if (isNumber(param) && isNumber(arg.kind)) {
        MethodArg out = arg; // the of* constructors fill every number form
        out.kind = param;
        return out;
    }
    return std::nullopt;
}

Binding resolve(std::string_view type, std::string_view member, MemberKind kind) {
    Binding b = start(type, member);
    b.type = TypeRegistry::get().find(type);
    if (!b.type) {
        b.status = BindStatus::UnknownType;
        b.problem = "'" + b.typeName + "' is not a registered type";
        return b;
    }
    lookUp(b, kind);
    return b;
}

Binding resolveOn(const Behaviour& target, std::string_view member, MemberKind kind) {
    // This is the component's own class, so members of a derived class are found even if the
    // caller knows only the base.
    const TypeInfo* t = target.typeInfo();
    if (!t) {
        // A behaviour whose class never registered: the class is in the build, so this is a fault.
        Binding b = start("", member);
        b.status = BindStatus::MissingMember;
        b.problem = "the component on '" + target.object().path() + "' is not a registered type";
        return b;
    }
    Binding b = start(t->name, member);
    b.type = t;
    lookUp(b, kind);
    return b;
}

// With a type name, the member is resolved first and the target is then checked for such a
// component. Without one, the components are searched in order. Both ways end in a single report,
// so a miss is handled once.
Binding bindOn(const SceneObject& target, std::string_view type, std::string_view member, MemberKind kind,
               std::string_view who) {
    Binding b;
    if (type.empty()) {
        // The first component that has the member at all; a wrong kind there is that call's fault.
        for (const auto& c : target.components()) {
            const TypeInfo* t = c ? c->typeInfo() : nullptr;
            // Only the name is compared. If the first component with the name has it in the wrong
            // kind, the search stops there with WrongKind, even if a later component would fit.
            if (t && (t->findMethod(member) || t->findField(member))) {
                b = resolveOn(*c, member, kind);
                break;
            }
        }
        // An empty type name means the loop chose no component, since resolveOn fills in the name
        // of the type it finds.
        if (b.typeName.empty()) {
            b = start("", member);
            b.status = BindStatus::NoComponent;
            b.problem = "'" + target.path() + "' has no component with '" + std::string(member) + "'";
        }
    } else {
        b = resolve(type, member, kind);
        // The component test runs only on a successful lookup, so an earlier miss keeps its own
        // status and problem text.
        if (b.ok() && !b.on(&target)) {
            b.status = BindStatus::NoComponent;
            b.problem = "'" + target.path() + "' has no " + b.typeName + " component";
        }
    }
    report(b, who);
    return b;
}

void report(const Binding& b, std::string_view who) {
    switch (b.status) {
    case BindStatus::Bound:
        return;
    case BindStatus::UnknownType: {
        // One line per type for the whole run: every later binding to it is the same news.
        static std::unordered_set<std::string> told;
        // insert tells whether the name is new: the first binding to a type gives the info line,
        // and later ones, whatever their member, give only a debug line.
        if (told.insert(b.typeName).second)
            logInfo("{} is not in this build, so calls to it do nothing (first: {}, {}.{})", b.typeName, who,
                    b.typeName, b.memberName);
        else
            logDebug("{}: {} is not in this build", who, b.typeName);
        return;
    }
    case BindStatus::MissingMember:
    case BindStatus::WrongKind:
    case BindStatus::NoComponent:
        logError("{}: {}", who, b.problem);
        return;
    }
}

Binding bind(std::string_view type, std::string_view member, MemberKind kind, std::string_view who) {
    Binding b = resolve(type, member, kind);
    report(b, who);
    return b;
}

Binding bindOn(const Behaviour& target, std::string_view member, MemberKind kind, std::string_view who) {
    Binding b = resolveOn(target, member, kind);
    // The longer description of the caller is built only on a miss, so a successful bind does not
    // pay for the path.
    if (!b.ok()) report(b, std::string(who) + " on '" + target.object().path() + "'");
    return b;
}

// Binding ----------------------------------------------------------------------------------------

Behaviour* Binding::on(const SceneObject* o) const {
    // Tests the type and not the status. The first component that is of the type or derives from
    // it wins; the object still owns what is returned.
    if (!o || !type) return nullptr;
    for (const auto& c : o->components())
        if (const TypeInfo* t = c ? c->typeInfo() : nullptr; t && t->isA(type)) return c.get();
    return nullptr;
}

Behaviour* Binding::instance(bool includeInactive) const {
    Engine* e = ok() ? Engine::currentOrNull() : nullptr;
    return e ? e->findBehaviourByTypeName(type->name, includeInactive) : nullptr;
}

bool Binding::call(Behaviour& b, const MethodArg& arg, Json* result) const {
    if (!ok() || !method) return false;
    const TypeInfo* t = b.typeInfo();
    // fromBehaviour must be given a component of the right type, so a mismatch ends here before
    // any pointer is converted.
    if (!t || !t->isA(type)) {
        logError("Call {}.{}: '{}' is not a {}", typeName, memberName, b.object().path(), typeName);
        return false;
    }
    // A kind of the type that registers the method again answers in its place.
    const MethodInfo* m = method;
    const TypeInfo* declaring = owner;
    // If B is of a derived class that registers the same name with the same argument kind, that
    // method runs. The declaring type changes along with it, since each method needs the pointer
    // of its own type. A namesake with another argument kind is ignored.
    if (t != type) {
        const TypeInfo* o = nullptr;
        if (const MethodInfo* own = t->findMethod(memberName, &o); own && own->arg == method->arg) {
            m = own;
            declaring = o;
        }
    }
    // Dropping is allowed here because kindFits settled at bind time whether a method without an
    // argument was acceptable. ARG itself is judged anew: no argument given to a method taking an
    // int fails here.
    const std::optional<MethodArg> a = fitArgument(m->arg, arg, true);
    if (!a) {
        logError("Call {}.{} on '{}': {} does not fit {}", typeName, memberName, b.object().path(),
                 arg.kind == ArgKind::String ? "'" + arg.s + "'" : std::string(argKindName(arg.kind)),
                 describeMethod(*m));
        return false;
    }
    Json r = m->call(declaring->fromBehaviour(&b), *a);
    // The method's return value is handed over only when asked for; on every false return RESULT
    // is left as it was.
    if (result) *result = std::move(r);
    return true;
}

bool Binding::readField(Behaviour& b, const Json& value, FieldContext& cx) const {
    if (!ok() || !field) {
        // A failed binding passes on its own reason. The fixed text serves a binding that is bound
        // to a method and so has no problem text.
        cx.error = problem.empty() ? "not a field binding" : problem;
        return false;
    }
    const TypeInfo* t = b.typeInfo();
    if (!t || !t->isA(type)) {
        cx.error = "'" + b.object().path() + "' is not a " + typeName;
        return false;
    }
    return field->read(owner->fromBehaviour(&b), value, cx);
}

Json Binding::writeField(const Behaviour& b) const {
    const TypeInfo* t = b.typeInfo();
    if (!ok() || !field || !t || !t->isA(type)) return nullptr;
    // The cast is there because fromBehaviour takes a non-const pointer.
    return field->write(owner->fromBehaviour(const_cast<Behaviour*>(&b)));
}

// NamedMember ------------------------------------------------------------------------------------

namespace {
// The list is a local static so that it exists before the first NamedMember at namespace scope
// registers, whichever source file starts first. It is also destroyed after them, so their
// destructors can still erase from it.
std::vector<const NamedMember*>& declared() {
    static std::vector<const NamedMember*> sites;
    return sites;
}
} // namespace

NamedMember::NamedMember(std::string type, std::string member, MemberKind kind, std::string site)
    : type_(std::move(type)), member_(std::move(member)), site_(std::move(site)), kind_(kind) {
    // The list holds bare addresses, so each site must stay where it was built and take itself out
    // when destroyed.
    declared().push_back(this);
}

NamedMember::~NamedMember() {
    std::erase(declared(), this);
}

// Compares generations on each use and resolves only when they differ. The returned reference is
// to the cached Binding, which a later resolve overwrites in place.
const Binding& NamedMember::binding() const {
    const uint64_t now = TypeRegistry::get().generation();
    if (generation_ != now) {
        // Both old values are read before they are overwritten. A type still unknown after more
        // types register stays quiet, while a change from UnknownType to MissingMember is
        // reported.
        const bool before = generation_ != 0;
        const BindStatus was = binding_.status;
        binding_ = resolve(type_, member_, kind_);
        generation_ = now;
        // Reported when first resolved, and again only when more types changed the outcome.
        if (!before || binding_.status != was) report(binding_, site_);
    }
    return binding_;
}

// Returns a copy of the list, so sites added or removed later do not disturb a caller that is
// walking it.
std::vector<const NamedMember*> NamedMember::all() {
    return declared();
}

void NamedMember::resolveAll() {
    for (const NamedMember* m : declared())
        m->binding();
}

} // namespace hb
