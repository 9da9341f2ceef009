#include "engine/scenario/scenario.h"

#include "engine/app/application.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace hb {
namespace {

struct Verb {
    const char* name;
    int minArgs, maxArgs; // words after the verb
};
constexpr Verb kVerbs[] = {
    {"wait", 1, 1},         {"wait-real", 1, 1},  {"wait-frames", 1, 1},   {"wait-scene", 1, 2},
    {"wait-until", 4, 5},   {"tap", 1, 1},        {"hold-axis", 3, 3},     {"hold-key", 2, 2},
    {"press-key", 1, 1},    {"call", 2, 3},       {"set", 3, 3},           {"expect", 3, 5},
    {"expect-scene", 1, 1}, {"expect-log", 1, 1}, {"expect-no-log", 1, 1}, {"dump", 1, 1},
    {"screenshot", 1, 1},   {"quit", 0, 0},       {"log", 1, 1},
};

bool isOp(const std::string& s) {
    return s == "==" || s == "!=" || s == "<" || s == "<=" || s == ">" || s == ">=" || s == "~";
}

// A value word: JSON when it reads as JSON (numbers, true, false, null, "quoted", [..]), else text.
Json parseValue(const std::string& w) {
    Json j = Json::parse(w, nullptr, false);
    if (!j.is_discarded()) return j;
    return Json(w);
}

std::string show(const Json& j) {
    return j.is_string() ? j.get<std::string>() : j.dump();
}

} // namespace

std::vector<std::string> splitScenarioLine(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            // Keep the quotes when the word is a JSON string, so values stay typed.
            size_t j = i + 1;
            bool esc = false;
            for (; j < line.size(); ++j) {
                if (esc)
                    esc = false;
                else if (line[j] == '\\')
                    esc = true;
                else if (line[j] == '"')
                    break;
            }
            w = line.substr(i, std::min(j + 1, line.size()) - i);
            i = j + 1;
        } else {
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
                ++j;
            w = line.substr(i, j - i);
            i = j;
        }
        out.push_back(std::move(w));
    }
    return out;
}

static std::string unquote(const std::string& w) {
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') {
        Json j = Json::parse(w, nullptr, false);
        if (j.is_string()) return j.get<std::string>();
        return w.substr(1, w.size() - 2);
    }
    return w;
}

bool ScenarioRunner::load(const std::string& script, const std::string& file) {
    file_ = file;
    std::istringstream in(script);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        auto words = splitScenarioLine(line);
        if (words.empty()) continue;
        const Verb* verb = nullptr;
        for (auto& v : kVerbs)
            if (words[0] == v.name) verb = &v;
        const int given = int(words.size()) - 1;
        if (!verb) {
            error_ = file + ":" + std::to_string(n) + ": unknown step '" + words[0] + "'";
            return false;
        }
        if (given < verb->minArgs || given > verb->maxArgs) {
            error_ = file + ":" + std::to_string(n) + ": step '" + words[0] + "' takes " +
                     std::to_string(verb->minArgs) +
                     (verb->maxArgs != verb->minArgs ? "-" + std::to_string(verb->maxArgs) : "") +
                     " arguments";
            return false;
        }
        steps_.push_back({n, line, std::move(words)});
    }
    return true;
}

bool ScenarioRunner::fail(const ScenarioStep& s, const std::string& what) {
    failed_ = true;
    error_ = file_ + ":" + std::to_string(s.line) + ": step '" +
             s.text.substr(s.text.find_first_not_of(" \t")) + "' failed: " + what;
    logError("Scenario {}", error_);
    Engine::current().requestQuit();
    return true;
}

bool ScenarioRunner::resolve(const std::string& wordIn, Target& out, std::string& why) const {
    const std::string word = unquote(wordIn);
    Engine& e = Engine::current();
    if (word.starts_with("@")) {
        Behaviour* b = e.findBehaviourByTypeName(word.substr(1));
        if (!b) {
            why = "no live " + word.substr(1);
            return false;
        }
        out.behaviour = b;
        out.object = &b->object();
        return true;
    }
    const size_t colon = word.rfind(':');
    const std::string path = colon == std::string::npos ? word : word.substr(0, colon);
    SceneObject* o = e.findByPath(path);
    if (!o) {
        why = "no object at '" + path + "'";
        return false;
    }
    out.object = o;
    if (colon != std::string::npos) {
        const std::string type = word.substr(colon + 1);
        const TypeInfo* want = TypeRegistry::get().find(type);
        for (auto& c : o->components())
            if (const TypeInfo* t = c->typeInfo(); t && want && t->isA(want)) {
                out.behaviour = c.get();
                break;
            }
        if (!out.behaviour) {
            why = "'" + path + "' has no " + type;
            return false;
        }
    }
    return true;
}

bool ScenarioRunner::readField(const Target& t, const std::string& field, Json& out, std::string& why) const {
    SceneObject& o = *t.object;
    if (!t.behaviour || field == "active" || field == "activeInHierarchy") {
        if (field == "active")
            out = o.activeSelf();
        else if (field == "activeInHierarchy")
            out = o.activeInHierarchy();
        else if (field == "name")
            out = o.name;
        else if (field == "tag")
            out = o.tag();
        else if (field == "layer")
            out = o.layer();
        else if (field == "childCount")
            out = o.childCount();
        else if (field == "position")
            out = FieldCodec<Vec3>::write(o.transform.position());
        else if (field == "localPosition")
            out = FieldCodec<Vec3>::write(o.transform.localPosition);
        else if (field == "eulerAngles")
            out = FieldCodec<Vec3>::write(o.transform.eulerAngles());
        else {
            why = "objects have active, activeInHierarchy, name, tag, layer, childCount, position, "
                  "localPosition, "
                  "eulerAngles; name a component with path:Type for '" +
                  field + "'";
            return false;
        }
        return true;
    }
    Json all = dumpFields(*t.behaviour);
    // "a.b" reads inside a field; "list.3" an item.
    std::string head = field, rest;
    if (auto dot = field.find('.'); dot != std::string::npos) {
        head = field.substr(0, dot);
        rest = field.substr(dot + 1);
    }
    if (!all.contains(head)) {
        why = "no field '" + head + "'";
        return false;
    }
    out = all[head];
    while (!rest.empty()) {
        std::string part = rest;
        if (auto dot = rest.find('.'); dot != std::string::npos) {
            part = rest.substr(0, dot);
            rest = rest.substr(dot + 1);
        } else {
            rest.clear();
        }
        if (out.is_object() && out.contains(part))
            out = Json(out[part]);
        else if (out.is_array() && !part.empty() && std::all_of(part.begin(), part.end(), ::isdigit) &&
                 std::stoul(part) < out.size())
            out = Json(out[std::stoul(part)]);
        else {
            why = "no '" + part + "' inside field '" + head + "'";
            return false;
        }
    }
    return true;
}

bool ScenarioRunner::compare(const Json& a, const std::string& op, const Json& x, double tol) const {
    if (a.is_number() && x.is_number()) {
        const double l = a.get<double>(), r = x.get<double>();
        if (op == "==") return std::abs(l - r) <= 1e-4 * std::max(1.0, std::abs(r));
        if (op == "!=") return std::abs(l - r) > 1e-4 * std::max(1.0, std::abs(r));
        if (op == "<") return l < r;
        if (op == "<=") return l <= r;
        if (op == ">") return l > r;
        if (op == ">=") return l >= r;
        if (op == "~") return std::abs(l - r) <= tol;
        return false;
    }
    if (op == "~" && a.is_array() && x.is_array() && a.size() == x.size()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!a[i].is_number() || !x[i].is_number() ||
                std::abs(a[i].get<double>() - x[i].get<double>()) > tol)
                return false;
        return true;
    }
    const bool eq =
        a == x || (a.is_string() && x.is_string() && a.get<std::string>() == x.get<std::string>());
    if (op == "==") return eq;
    if (op == "!=") return !eq;
    return false;
}

bool ScenarioRunner::runStep(const ScenarioStep& s) {
    Engine& e = Engine::current();
    const Clock& c = e.clock();
    const auto& a = s.args;
    const std::string& v = a[0];
    auto num = [&](const std::string& w, double& out) {
        char* end = nullptr;
        out = std::strtod(w.c_str(), &end);
        return !w.empty() && end == w.c_str() + w.size() && std::isfinite(out);
    };
    double d = 0;
    if (v == "wait" || v == "wait-real") {
        if (!num(a[1], d) || d < 0) return fail(s, "needs a number of seconds");
        const double now = v == "wait" ? c.time : c.unscaledTime;
        if (!waiting_) {
            waiting_ = true;
            waitUntil_ = now + d;
        }
        if (now + 1e-9 < waitUntil_) return false;
        waiting_ = false;
        return true;
    }
    if (v == "wait-frames") {
        if (!num(a[1], d) || d < 0) return fail(s, "needs a number of frames");
        if (!waiting_) {
            waiting_ = true;
            waitFrames_ = int(d);
        }
        if (waitFrames_-- > 0) return false;
        waiting_ = false;
        return true;
    }
    if (v == "wait-scene" || v == "wait-until") {
        const std::string& limitWord =
            v == "wait-scene" ? (a.size() > 2 ? a[2] : "") : (a.size() > 5 ? a[5] : "");
        double limit = 60;
        if (!limitWord.empty() && !num(limitWord, limit))
            return fail(s, "the time limit must be a number of seconds");
        if (!waiting_) {
            waiting_ = true;
            waitUntil_ = c.unscaledTime + limit;
        }
        bool ok = false;
        std::string actual;
        if (v == "wait-scene") {
            actual = e.activeScene().name();
            ok = actual == unquote(a[1]);
        } else {
            Target t;
            std::string why;
            Json val;
            if (resolve(a[1], t, why) && readField(t, a[2], val, why)) {
                double tol = 0;
                ok = compare(val, a[3], parseValue(a[4]), tol);
                actual = show(val);
            } else {
                actual = why;
            }
        }
        if (ok) {
            waiting_ = false;
            return true;
        }
        if (c.unscaledTime >= waitUntil_) {
            waiting_ = false;
            return fail(s, "still not there after " + std::to_string(int(limit)) + " s (actual: " + actual +
                               ")");
        }
        return false;
    }
    if (v == "hold-axis" || v == "hold-key") {
        double value = 0;
        if (!num(a[2], value)) return fail(s, "needs a value");
        if (v == "hold-axis" && !num(a[3], d)) return fail(s, "needs a duration in seconds");
        if (v == "hold-key" && !num(a[2], d)) return fail(s, "needs a duration in seconds");
        if (!waiting_) {
            waiting_ = true;
            waitUntil_ = c.time + d;
            if (v == "hold-axis") {
                if (!hooks_.setAxis) return fail(s, "no input system in this run");
                hooks_.setAxis(unquote(a[1]), float(value));
            } else {
                double code;
                if (!num(a[1], code)) return fail(s, "needs a key code");
                if (!hooks_.holdKey) return fail(s, "no input system in this run");
                heldKey_ = int(code);
                hooks_.holdKey(heldKey_, true);
            }
        }
        if (c.time + 1e-9 < waitUntil_) return false;
        waiting_ = false;
        if (v == "hold-axis" && hooks_.clearAxis) hooks_.clearAxis(unquote(a[1]));
        if (v == "hold-key" && hooks_.holdKey) hooks_.holdKey(heldKey_, false);
        return true;
    }
    if (v == "press-key") {
        if (!num(a[1], d)) return fail(s, "needs a key code");
        if (!hooks_.pressKey) return fail(s, "no input system in this run");
        hooks_.pressKey(int(d));
        return true;
    }
    if (v == "tap") {
        Target t;
        std::string why;
        if (!resolve(a[1], t, why)) return fail(s, why);
        if (!hooks_.tap) return fail(s, "no UI system in this run");
        if (!hooks_.tap(*t.object))
            return fail(s,
                        "'" + unquote(a[1]) + "' could not be tapped (hidden, covered or not interactable)");
        return true;
    }
    if (v == "call") {
        Target t;
        std::string why;
        if (!resolve(a[1], t, why)) return fail(s, why);
        if (!t.behaviour) return fail(s, "name a component to call: path:Type or @Type");
        MethodArg arg = a.size() > 3 ? MethodArg::ofString(unquote(a[3])) : MethodArg::none();
        if (!callMethod(*t.behaviour, a[2], arg))
            return fail(s, "the call was refused (see the warning above)");
        return true;
    }
    if (v == "set") {
        Target t;
        std::string why;
        if (!resolve(a[1], t, why)) return fail(s, why);
        if (!t.behaviour) {
            if (a[2] == "active") {
                t.object->setActive(parseValue(a[3]) == Json(true));
                return true;
            }
            return fail(s, "objects can only set 'active'; name a component with path:Type");
        }
        const TypeInfo* ti = t.behaviour->typeInfo();
        const TypeInfo* owner = nullptr;
        if (const FieldInfo* f = ti ? ti->findField(a[2], &owner) : nullptr) {
            FieldContext cx;
            if (!f->read(owner->fromBehaviour(t.behaviour), parseValue(a[3]), cx)) return fail(s, cx.error);
            return true;
        }
        if (a[2] == "enabled") {
            t.behaviour->setEnabled(parseValue(a[3]) == Json(true));
            return true;
        }
        return fail(s, "no field '" + a[2] + "'");
    }
    if (v == "expect") {
        Target t;
        std::string why;
        if (!resolve(a[1], t, why)) return fail(s, why);
        Json actual;
        if (!readField(t, a[2], actual, why)) return fail(s, why);
        std::string op = "==";
        size_t vi = 3;
        if (isOp(a[3])) {
            op = a[3];
            vi = 4;
        }
        if (vi >= a.size()) return fail(s, "needs a value to compare with");
        const Json expected = parseValue(a[vi]);
        double tol = 0;
        if (op == "~" && (vi + 1 >= a.size() || !num(a[vi + 1], tol)))
            return fail(s, "'~' needs a tolerance after the value");
        if (!compare(actual, op, expected, tol))
            return fail(s, "expected " + a[2] + " " + op + " " + show(expected) + ", actual " + show(actual));
        return true;
    }
    if (v == "expect-scene") {
        const std::string want = unquote(a[1]);
        if (e.activeScene().name() != want)
            return fail(s, "expected scene " + want + ", actual " + e.activeScene().name());
        return true;
    }
    if (v == "expect-log" || v == "expect-no-log") {
        const std::string text = unquote(a[1]);
        const bool has = log_.contains(text);
        if (v == "expect-log" && !has)
            return fail(s, "expected a log line containing \"" + text + "\", none seen");
        if (v == "expect-no-log" && has)
            return fail(s, "expected no log line containing \"" + text + "\", one was seen");
        return true;
    }
    if (v == "dump") {
        Target t;
        std::string why;
        if (!resolve(a[1], t, why)) return fail(s, why);
        Json out;
        out["target"] = unquote(a[1]);
        if (t.behaviour) {
            out["fields"] = dumpFields(*t.behaviour);
        } else {
            Json comps = Json::object();
            for (auto& comp : t.object->components()) {
                const TypeInfo* ti = comp->typeInfo();
                comps[ti ? ti->name : "?"] = dumpFields(*comp);
            }
            out["active"] = t.object->activeSelf();
            out["position"] = FieldCodec<Vec3>::write(t.object->transform.position());
            out["eulerAngles"] = FieldCodec<Vec3>::write(t.object->transform.eulerAngles());
            out["components"] = comps;
        }
        const std::string text = out.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (print)
            print(text);
        else
            std::printf("%s\n", text.c_str());
        return true;
    }
    if (v == "screenshot") {
        if (!hooks_.screenshot) {
            logInfo("Scenario screenshot skipped: nothing is rendered in this run");
            return true;
        }
        if (!hooks_.screenshot(unquote(a[1]))) return fail(s, "the screenshot could not be written");
        return true;
    }
    if (v == "log") {
        logInfo("Scenario: {}", unquote(a[1]));
        return true;
    }
    if (v == "quit") {
        e.requestQuit();
        next_ = steps_.size();
        return true;
    }
    return fail(s, "unknown step");
}

void ScenarioRunner::beginFrame(float) {
    if (failed_) return;
    while (next_ < steps_.size()) {
        const ScenarioStep& s = steps_[next_];
        if (!runStep(s)) return; // waits
        if (failed_) return;
        if (next_ < steps_.size()) ++next_;
    }
}

} // namespace hb
