/*
 * Turns controller JSON into the read-only tables an Animator runs on, and caches the results by
 * name. Parsing goes through poses, parameters, states and transitions in that order, since later
 * sections are resolved to indices in earlier ones. A bad entry is usually logged and left out,
 * while a document without a usable state gives null. Loading checks the name, reads and parses
 * the file and remembers the outcome, failures included, until the content root changes or the
 * cache is cleared.
 */
#include "engine/anim/animator_controller.h"

#include "engine/anim/blend_shapes.h"
#include "engine/content/content.h"
#include "engine/json/json.h"
#include "engine/log/log.h"

#include <cctype>
#include <cmath>
#include <map>

namespace hb {

// This is 32-bit FNV-1a: XOR in a byte, then multiply, with unsigned wraparound. Reading bytes as
// unsigned gives the same id whether or not plain char is signed. The result may be negative, so
// it is an id and not an index.
int paramHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

const char* paramKindName(ParamKind k) {
    switch (k) {
    case ParamKind::Float:
        return "float";
    case ParamKind::Int:
        return "int";
    case ParamKind::Bool:
        return "bool";
    case ParamKind::Trigger:
        return "trigger";
    }
    return "?";
}

int AnimatorController::findState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

// Returns a position in parameters, which is also the position of the value in an Animator, or -1
// if no parameter has this id.
int AnimatorController::findParam(int id) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return int(i);
    return -1;
}

namespace {

bool finiteNumber(const Json& j) {
    return j.is_number() && std::isfinite(j.get<double>());
}

// Needs the controller's parameters to be parsed already. On failure it fills err and returns
// false, and the caller drops the transition.
bool parseCondition(const Json& cj, const AnimatorController& c, Condition& out, std::string& err) {
    if (!cj.is_object()) {
        err = "a condition is an object";
        return false;
    }
    std::string param, mode;
    // "param" is accepted as a shorter key when "parameter" cannot be read.
    if (!readString(cj, "parameter", param)) readString(cj, "param", param);
    readString(cj, "mode", mode);
    out.param = c.findParam(paramHash(param));
    if (out.param < 0) {
        err = "condition on unknown parameter '" + param + "'";
        return false;
    }
    const ParamKind kind = c.parameters[out.param].kind;
    static const std::map<std::string, CondMode> modes = {
        {"greater", CondMode::Greater},   {"less", CondMode::Less},   {"equals", CondMode::Equals},
        {"notEqual", CondMode::NotEqual}, {"true", CondMode::IsTrue}, {"false", CondMode::IsFalse},
        {"trigger", CondMode::Trigger}};
    // Triggers and bools have an obvious default test. A number has none, so its mode stays empty
    // and fails the lookup below.
    if (mode.empty()) mode = kind == ParamKind::Trigger ? "trigger" : kind == ParamKind::Bool ? "true" : "";
    auto it = modes.find(mode);
    if (it == modes.end()) {
        err = "parameter '" + param + "': unknown condition mode '" + mode + "'";
        return false;
    }
    out.mode = it->second;
    const bool numeric = kind == ParamKind::Float || kind == ParamKind::Int;
    // Floats take "greater" and "less" only; ints take "equals" and "notEqual" as well.
    // Animator::conditionsHold relies on this, since its equality tests read the int value without
    // checking the kind.
    const bool fits =
        (numeric && (out.mode == CondMode::Greater || out.mode == CondMode::Less)) ||
        (kind == ParamKind::Int && (out.mode == CondMode::Equals || out.mode == CondMode::NotEqual)) ||
        (kind == ParamKind::Bool && (out.mode == CondMode::IsTrue || out.mode == CondMode::IsFalse)) ||
        (kind == ParamKind::Trigger && out.mode == CondMode::Trigger);
    if (!fits) {
        err = "mode '" + mode + "' does not apply to " + paramKindName(kind) + " parameter '" + param + "'";
        return false;
    }
    if (numeric) {
        if (!cj.contains("value") || !finiteNumber(cj["value"])) {
            err = "condition on '" + param + "' needs a numeric \"value\"";
            return false;
        }
        out.value = cj["value"].get<float>();
    }
    return true;
}

} // namespace

// Null comes back with error filled when the document is not an object, has no non-empty states
// array, or yields no state. Other faults are logged here and parsing goes on, so a result may
// lack some of the entries in the file.
std::shared_ptr<const AnimatorController> parseAnimatorController(const Json& doc, const std::string& name,
                                                                  std::string& error) {
    if (!doc.is_object()) {
        error = "a controller is a JSON object";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    const std::string src = "controller '" + name + "'";

    std::unordered_map<std::string, std::shared_ptr<const Pose>> localPoses;
    if (doc.contains("poses")) parsePoses(doc["poses"], src, localPoses);

    if (doc.contains("parameters")) {
        if (!doc["parameters"].is_array()) {
            logError("{}: 'parameters' must be an array", src);
        } else {
            for (const Json& pj : doc["parameters"]) {
                ParamDef p;
                std::string type;
                if (!pj.is_object() || !readString(pj, "name", p.name) || p.name.empty()) {
                    logError("{}: a parameter needs a \"name\"", src);
                    continue;
                }
                readString(pj, "type", type);
                if (type == "float")
                    p.kind = ParamKind::Float;
                else if (type == "int")
                    p.kind = ParamKind::Int;
                else if (type == "bool")
                    p.kind = ParamKind::Bool;
                else if (type == "trigger")
                    p.kind = ParamKind::Trigger;
                else {
                    logError("{}: parameter '{}' has unknown type '{}' (float, int, bool, trigger)", src,
                             p.name, type);
                    continue;
                }
                p.id = paramHash(p.name);
                // Compares ids rather than names, because ids are what later lookups use. The
                // first declaration wins.
                if (c->findParam(p.id) >= 0) {
                    logError("{}: parameter '{}' is declared twice", src, p.name);
                    continue;
                }
                // A default of the wrong type is logged but the parameter stays, with its built-in
                // default. A float accepts 1 as well as 1.0, an int refuses 1.0, and a trigger
                // accepts no default.
                if (pj.contains("default")) {
                    const Json& d = pj["default"];
                    if (p.kind == ParamKind::Bool && d.is_boolean())
                        p.defaultBool = d.get<bool>();
                    else if (p.kind == ParamKind::Float && finiteNumber(d))
                        p.defaultFloat = d.get<float>();
                    else if (p.kind == ParamKind::Int && d.is_number_integer())
                        p.defaultInt = d.get<int>();
                    else
                        logError("{}: parameter '{}' has a default of the wrong type", src, p.name);
                }
                c->parameters.push_back(std::move(p));
            }
        }
    }

    if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty()) {
        error = "a controller needs a non-empty \"states\" array";
        return nullptr;
    }
    for (const Json& sj : doc["states"]) {
        StateDef s;
        if (!sj.is_object() || !readString(sj, "name", s.name) || s.name.empty()) {
            logError("{}: a state needs a \"name\"", src);
            continue;
        }
        if (c->findState(s.name) >= 0) {
            logError("{}: state '{}' is declared twice", src, s.name);
            continue;
        }
        readString(sj, "pose", s.poseName);
        readFloat(sj, "speed", s.speed);
        readBool(sj, "final", s.final);
        std::string sp;
        if (readString(sj, "speedParameter", sp)) {
            s.speedParam = c->findParam(paramHash(sp));
            // A speed parameter that is unknown or not a float is dropped, so stateSpeed can read
            // the float value without a check.
            if (s.speedParam < 0 || c->parameters[s.speedParam].kind != ParamKind::Float) {
                logError("{}: state '{}': speedParameter '{}' is not a float parameter", src, s.name, sp);
                s.speedParam = -1;
            }
        }
        if (!s.poseName.empty()) {
            auto it = localPoses.find(s.poseName);
            // Poses in the controller's own file win over library poses of the same name. A state
            // whose pose is unknown is kept without one and can still be entered and left.
            s.pose = it != localPoses.end() ? it->second : PoseLibrary::get().find(s.poseName);
            if (!s.pose) logError("{}: state '{}' names unknown pose '{}'", src, s.name, s.poseName);
        }
        c->states.push_back(std::move(s));
    }
    // The array had entries, but none was usable. Past this point state 0 exists, which the
    // fallback below depends on.
    if (c->states.empty()) {
        error = "no state could be read";
        return nullptr;
    }
    std::string def;
    if (readString(doc, "defaultState", def)) {
        c->defaultState = c->findState(def);
        if (c->defaultState < 0) {
            logError("{}: defaultState '{}' is not a state; using '{}'", src, def, c->states[0].name);
            c->defaultState = 0;
        }
    }

    if (doc.contains("transitions") && doc["transitions"].is_array()) {
        int index = -1;
        for (const Json& tj : doc["transitions"]) {
            // Counted before any entry is skipped, so the number in a message is the position in
            // the file, starting at 0.
            ++index;
            TransitionDef t;
            std::string from, to;
            if (!tj.is_object() || !readString(tj, "from", from) || !readString(tj, "to", to)) {
                logError("{}: transition {} needs \"from\" and \"to\"", src, index);
                continue;
            }
            t.from = from == "any" ? -1 : c->findState(from);
            t.to = c->findState(to);
            // An index of -1 stands both for "any" and for a name not found, so the text has to be
            // checked to tell them apart.
            if ((from != "any" && t.from < 0) || t.to < 0) {
                logError("{}: transition {} ({} -> {}) names an unknown state", src, index, from, to);
                continue;
            }
            readFloat(tj, "exitTime", t.exitTime);
            readFloat(tj, "blend", t.blend);
            // Zero makes startTransition switch at once.
            if (!std::isfinite(t.blend) || t.blend < 0) t.blend = 0;
            bool ok = true;
            if (tj.contains("conditions")) {
                if (!tj["conditions"].is_array()) {
                    logError("{}: transition {}: 'conditions' must be an array", src, index);
                    continue;
                }
                for (const Json& cj : tj["conditions"]) {
                    Condition cond;
                    std::string err;
                    // One bad condition discards the whole transition. Keeping it with the
                    // remaining conditions would let it fire more often than the file asks.
                    if (!parseCondition(cj, *c, cond, err)) {
                        logError("{}: transition {} ({} -> {}): {}", src, index, from, to, err);
                        ok = false;
                        break;
                    }
                    t.conditions.push_back(cond);
                }
            }
            if (!ok) continue;
            // With neither conditions nor an exit time the transition would fire on the first step
            // in its source state. An exit time of 1 lets the pose play through once.
            if (t.conditions.empty() && t.exitTime < 0) t.exitTime = 1;
            bool usesTrigger = false;
            for (auto& cond : t.conditions)
                usesTrigger |= cond.mode == CondMode::Trigger;
            // A trigger is used up when it fires, so it may restart the current state without
            // repeating every frame. Other conditions can stay true, so they need "toSelf" set in
            // the file. Animator::step reads this for "any" transitions only.
            t.toSelf = usesTrigger;
            readBool(tj, "toSelf", t.toSelf);
            c->transitions.push_back(std::move(t));
        }
    } else if (doc.contains("transitions")) {
        logError("{}: 'transitions' must be an array", src);
    }
    return c;
}

namespace {
// Names are relative to the content root, so the entries are valid only for the root stored beside
// them.
struct ControllerCache {
    std::string root;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> byName;
};
ControllerCache& controllerCache() {
    static ControllerCache c;
    return c;
}

// Accepts 1 to 128 characters from letters, digits, "_", "-" and "/", with no leading or doubled
// slash. Dots are refused, so "npc/cat" passes while "../cat" cannot climb out of the anim folder.
bool safeName(const std::string& n) {
    if (n.empty() || n.size() > 128) return false;
    for (char ch : n)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '/'))
            return false;
    return n.find("//") == std::string::npos && n.front() != '/';
}
} // namespace

// Returns null on failure, after logging the reason. Animators with the same controller name share
// one parsed object, which is why it is const.
std::shared_ptr<const AnimatorController> loadAnimatorController(const std::string& name) {
    ControllerCache& cache = controllerCache();
    if (cache.root != contentRoot()) {
        cache.byName.clear();
        cache.root = contentRoot();
    }
    auto it = cache.byName.find(name);
    if (it != cache.byName.end()) return it->second;
    std::shared_ptr<const AnimatorController> result;
    if (!safeName(name)) {
        logError("Animator controller name '{}' is not a plain content name", name);
    } else {
        const std::string path = "anim/" + name + ".json";
        std::string err;
        auto text = readContentFile(path, &err);
        if (!text) {
            logError("Animator controller '{}': {}", name, err);
        } else {
            JsonParse doc = parseJson(*text);
            if (!doc.ok())
                logError("{}: {}", path, doc.error);
            else if (!(result = parseAnimatorController(*doc.value, name, err)))
                logError("{}: {}", path, err);
        }
    }
    cache.byName[name] = result; // a bad file is reported once
    return result;
}

// Empties the caches so that later loads read the files again. An Animator that already holds a
// controller keeps it alive through its shared pointer and goes on using it.
void clearAnimationContent() {
    controllerCache().byName.clear();
    PoseLibrary::get().clear();
    clearBlendShapeSets();
}

} // namespace hb
