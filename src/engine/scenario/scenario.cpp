#include "engine/scenario/scenario.h"

#include "engine/app/application.h"
#include "engine/json/json.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/resolver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace hb {
namespace {

// Names the runner looks up: types through the registry, members through the engine's resolver,
// so a misspelt member reads the same here as in content.
const TypeInfo* registeredType(std::string_view name) {
    return TypeRegistry::get().find(name);
}
Binding fieldOf(const Behaviour& b, std::string_view name) {
    return resolveOn(b, name, MemberKind::field());
}
Binding methodOf(const Behaviour& b, std::string_view name, const MethodArg& arg) {
    return resolveOn(b, name,
                     arg.kind == ArgKind::None ? MemberKind::method() : MemberKind::method(arg.kind));
}

constexpr double kForever = std::numeric_limits<double>::infinity();

bool isOp(const std::string& s) {
    return s == "==" || s == "!=" || s == "<" || s == "<=" || s == ">" || s == ">=" || s == "~";
}

bool number(const std::string& w, double& out) {
    char* end = nullptr;
    out = std::strtod(w.c_str(), &end);
    return !w.empty() && end == w.c_str() + w.size() && std::isfinite(out);
}

// A whole number in LO..HI (frame counts, key codes): "1e300" or "2.5" are not.
bool wholeNumber(const std::string& w, int64_t lo, int64_t hi, int64_t& out) {
    double d = 0;
    if (!number(w, d) || d != std::floor(d) || d < double(lo) || d > double(hi)) return false;
    out = int64_t(d);
    return true;
}

// A value word: JSON when it reads as JSON (numbers, true, false, null, "quoted", [..]), else
// text. A word that opens a list or a record must be valid JSON, so a broken one is not quietly
// compared as text.
bool parseValue(const std::string& w, Json& out, std::string& why) {
    JsonParse p = parseJson(w);
    if (p.ok()) {
        out = std::move(*p.value);
        return true;
    }
    if (!w.empty() && (w.front() == '[' || w.front() == '{')) {
        why = "the value is not valid JSON: " + p.error;
        return false;
    }
    out = Json(w);
    return true;
}

// A value for a one-line message.
std::string show(const Json& j) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            return s;
    }
    return dumpCompact(j);
}

std::string unquote(const std::string& w) {
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') {
        JsonParse j = parseJson(w);
        if (j.ok() && j.value->is_string()) return j.value->get<std::string>();
        return w.substr(1, w.size() - 2);
    }
    return w;
}

std::vector<std::string> splitPath(const std::string& field) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = field.find('.', start);
        parts.push_back(field.substr(start, dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

bool listIndex(const std::string& part, const Json& list, size_t& index) {
    const char* end = part.data() + part.size();
    auto [p, ec] = std::from_chars(part.data(), end, index);
    return ec == std::errc() && p == end && !part.empty() && index < list.size();
}

// The value at PARTS[FROM..] inside ROOT ("Gdata.HatUnlock.2").
bool walkPath(const Json& root, const std::vector<std::string>& parts, size_t from, Json& out,
              std::string& why) {
    const Json* cur = &root;
    for (size_t i = from; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        size_t index = 0;
        if (cur->is_object() && cur->contains(part))
            cur = &(*cur)[part];
        else if (cur->is_array() && listIndex(part, *cur, index))
            cur = &(*cur)[index];
        else {
            why = "no '" + part + "' inside field '" + parts[0] + "'";
            return false;
        }
    }
    out = *cur;
    return true;
}

// What to write into a field so that only PARTS[I..] of it changes to VALUE. Records take a
// partial object (they set the fields given); lists are read whole, so inside a list every
// value is complete.
bool patchAt(const Json& node, const std::vector<std::string>& parts, size_t i, const Json& value,
             bool partial, Json& out, std::string& why) {
    if (i == parts.size()) {
        out = value;
        return true;
    }
    const std::string& part = parts[i];
    Json inner;
    size_t index = 0;
    if (node.is_object() && node.contains(part)) {
        if (!patchAt(node[part], parts, i + 1, value, partial, inner, why)) return false;
        out = partial ? Json::object() : node;
        out[part] = std::move(inner);
        return true;
    }
    if (node.is_array() && listIndex(part, node, index)) {
        if (!patchAt(node[index], parts, i + 1, value, false, inner, why)) return false;
        out = node;
        out[index] = std::move(inner);
        return true;
    }
    why = "no '" + part + "' inside field '" + parts[0] + "'";
    return false;
}

Json clockRecord(const Clock& c) {
    return Json{{"timeScale", c.timeScale},
                {"time", c.time},
                {"unscaledTime", c.unscaledTime},
                {"deltaTime", c.deltaTime},
                {"unscaledDeltaTime", c.unscaledDeltaTime},
                {"fixedDeltaTime", c.fixedDeltaTime},
                {"frameCount", c.frameCount}};
}

Json objectRecord(SceneObject& o) {
    return Json{{"active", o.activeSelf()},
                {"activeInHierarchy", o.activeInHierarchy()},
                {"name", o.name},
                {"tag", o.tag()},
                {"layer", o.layer()},
                {"childCount", o.childCount()},
                {"position", FieldCodec<Vec3>::write(o.transform.position())},
                {"localPosition", FieldCodec<Vec3>::write(o.transform.localPosition)},
                {"eulerAngles", FieldCodec<Vec3>::write(o.transform.eulerAngles())}};
}

} // namespace

const std::vector<ScenarioRunner::Verb>& ScenarioRunner::verbs() {
    using R = ScenarioRunner;
    static const std::vector<Verb> table = {
        {"wait", 1, 1, &R::stepWait},
        {"wait-real", 1, 1, &R::stepWait},
        {"wait-frames", 1, 1, &R::stepWaitFrames},
        {"wait-scene", 1, 2, &R::stepWaitScene},
        {"wait-until", 4, 5, &R::stepWaitUntil},
        {"tap", 1, 1, &R::stepTap},
        {"hold-axis", 2, 3, &R::stepHoldAxis},
        {"hold-key", 1, 2, &R::stepHoldKey},
        {"release", 1, 1, &R::stepRelease},
        {"press-key", 1, 1, &R::stepPressKey},
        {"call", 2, 3, &R::stepCall},
        {"set", 3, 3, &R::stepSet},
        {"expect", 3, 5, &R::stepExpect},
        {"expect-absent", 1, 1, &R::stepExpectAbsent},
        {"expect-scene", 1, 1, &R::stepExpectScene},
        {"expect-log", 1, 1, &R::stepExpectLog},
        {"expect-no-log", 1, 1, &R::stepExpectLog},
        {"dump", 1, 1, &R::stepDump},
        {"screenshot", 1, 1, &R::stepScreenshot},
        {"log", 1, 1, &R::stepLog},
        {"quit", 0, 0, &R::stepQuit},
    };
    return table;
}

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

bool ScenarioRunner::load(const std::string& script, const std::string& file) {
    file_ = file;
    std::istringstream in(script);
    std::string line;
    int n = 0;
    const auto& table = verbs();
    while (std::getline(in, line)) {
        ++n;
        auto words = splitScenarioLine(line);
        if (words.empty()) continue;
        const auto verb =
            std::find_if(table.begin(), table.end(), [&](const Verb& v) { return words[0] == v.name; });
        const int given = int(words.size()) - 1;
        if (verb == table.end()) {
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
        const size_t first = line.find_first_not_of(" \t");
        const size_t last = line.find_last_not_of(" \t\r");
        steps_.push_back(
            {n, line.substr(first, last - first + 1), std::move(words), size_t(verb - table.begin())});
    }
    return true;
}

bool ScenarioRunner::fail(const ScenarioStep& s, const std::string& what) {
    failed_ = true;
    error_ = file_ + ":" + std::to_string(s.line) + ": step '" + s.text + "' failed: " + what;
    logError("Scenario {}", error_);
    Engine::current().requestQuit();
    return true;
}

// Targets and fields ------------------------------------------------------------------------------

ScenarioRunner::Found ScenarioRunner::find(const std::string& wordIn, Target& out, std::string& why) const {
    const std::string word = unquote(wordIn);
    Engine& e = Engine::current();
    if (word == "@Time") {
        out.clock = true;
        return Found::Yes;
    }
    if (word.starts_with("@")) return findByType(word.substr(1), out, why);
    const size_t colon = word.rfind(':');
    const std::string path = colon == std::string::npos ? word : word.substr(0, colon);
    const TypeInfo* want = nullptr;
    if (colon != std::string::npos) {
        want = registeredType(word.substr(colon + 1));
        if (!want) {
            why = "no registered type '" + word.substr(colon + 1) + "'";
            return Found::Bad;
        }
    }
    SceneObject* o = e.findByPath(path);
    if (!o) {
        why = "no object at '" + path + "'";
        return Found::Missing;
    }
    out.object = o;
    if (!want) return Found::Yes;
    for (auto& c : o->components())
        if (const TypeInfo* t = c->typeInfo(); t && t->isA(want)) {
            out.behaviour = c.get();
            return Found::Yes;
        }
    why = "'" + path + "' has no " + want->name;
    return Found::Missing;
}

ScenarioRunner::Found ScenarioRunner::findByType(const std::string& type, Target& out,
                                                 std::string& why) const {
    Engine& e = Engine::current();
    const uint64_t generation = TypeRegistry::get().generation();
    TypeTarget& kept = typeTargets_[type];
    if (kept.engine == &e && kept.generation == generation)
        if (Behaviour* b = kept.behaviour.get(); b && b->isRegisteredAndLive()) {
            out.behaviour = b;
            out.object = &b->object();
            return Found::Yes;
        }
    kept = TypeTarget{};
    if (!registeredType(type)) {
        why = "no registered type '" + type + "'";
        return Found::Bad;
    }
    Behaviour* b = e.findBehaviourByTypeName(type);
    if (!b) {
        why = "no live " + type;
        return Found::Missing;
    }
    kept = TypeTarget{&e, generation, Ref<Behaviour>(b)};
    out.behaviour = b;
    out.object = &b->object();
    return Found::Yes;
}

bool ScenarioRunner::resolve(const std::string& word, Target& out, std::string& why) const {
    return find(word, out, why) == Found::Yes;
}

bool ScenarioRunner::readField(const Target& t, const std::string& field, Json& out, std::string& why) const {
    const std::vector<std::string> parts = splitPath(field);
    const std::string& head = parts[0];
    Json all;
    if (t.clock) {
        all = clockRecord(Engine::current().clock());
        if (!all.contains(head)) {
            why = "@Time has timeScale, time, unscaledTime, deltaTime, unscaledDeltaTime, fixedDeltaTime, "
                  "frameCount; not '" +
                  head + "'";
            return false;
        }
    } else if (!t.behaviour || head == "active" || head == "activeInHierarchy") {
        all = objectRecord(*t.object);
        if (!all.contains(head)) {
            why = "objects have active, activeInHierarchy, name, tag, layer, childCount, position, "
                  "localPosition, eulerAngles; name a component with path:Type for '" +
                  head + "'";
            return false;
        }
    } else if (head == "enabled") {
        all[head] = t.behaviour->enabled();
    } else {
        const Binding f = fieldOf(*t.behaviour, head);
        if (!f) {
            why = f.problem;
            return false;
        }
        all[head] = f.writeField(*t.behaviour);
    }
    return walkPath(all[head], parts, 1, out, why);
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
    const bool eq = a == x;
    if (op == "==") return eq;
    if (op == "!=") return !eq;
    return false;
}

// Waiting -----------------------------------------------------------------------------------------

bool ScenarioRunner::waitUntilTime(double now, double seconds) {
    if (!waiting_) {
        waiting_ = true;
        waitUntil_ = now + seconds;
    }
    if (now + 1e-9 < waitUntil_) return false;
    waiting_ = false;
    return true;
}

bool ScenarioRunner::waitForCondition(const ScenarioStep& s, const std::string& limitWord,
                                      const std::function<bool(std::string& actual)>& check) {
    double limit = 60;
    if (!limitWord.empty() && (!number(limitWord, limit) || limit < 0))
        return fail(s, "the time limit must be a number of seconds");
    const Clock& c = Engine::current().clock();
    if (!waiting_) {
        waiting_ = true;
        waitUntil_ = c.unscaledTime + limit;
    }
    std::string actual;
    if (check(actual)) {
        waiting_ = false;
        return true;
    }
    if (c.unscaledTime < waitUntil_) return false;
    waiting_ = false;
    return fail(s, fmt::format("still not there after {:g} s (actual: {})", limit, actual));
}

bool ScenarioRunner::stepWait(const ScenarioStep& s) {
    double d = 0;
    if (!number(s.args[1], d) || d < 0) return fail(s, "needs a number of seconds");
    const Clock& c = Engine::current().clock();
    return waitUntilTime(s.args[0] == "wait" ? c.time : c.unscaledTime, d);
}

bool ScenarioRunner::stepWaitFrames(const ScenarioStep& s) {
    int64_t frames = 0;
    if (!wholeNumber(s.args[1], 0, std::numeric_limits<int32_t>::max(), frames))
        return fail(s, "needs a whole number of frames (0 to 2147483647)");
    if (!waiting_) {
        waiting_ = true;
        waitFrames_ = frames;
    }
    if (waitFrames_-- > 0) return false;
    waiting_ = false;
    return true;
}

bool ScenarioRunner::stepWaitScene(const ScenarioStep& s) {
    const std::string want = unquote(s.args[1]);
    return waitForCondition(s, s.args.size() > 2 ? s.args[2] : "", [&](std::string& actual) {
        actual = Engine::current().activeScene().name();
        return actual == want;
    });
}

bool ScenarioRunner::stepWaitUntil(const ScenarioStep& s) {
    const auto& a = s.args;
    if (!isOp(a[3])) return fail(s, "'" + a[3] + "' is not a comparison (==, !=, <, <=, >, >=)");
    Json expected;
    std::string why;
    if (!parseValue(a[4], expected, why)) return fail(s, why);
    return waitForCondition(s, a.size() > 5 ? a[5] : "", [&](std::string& actual) {
        Target t;
        Json value;
        if (!resolve(a[1], t, actual) || !readField(t, a[2], value, actual)) return false;
        actual = show(value);
        return compare(value, a[3], expected, 0);
    });
}

// Input -------------------------------------------------------------------------------------------

void ScenarioRunner::startHold(Hold h) {
    // A new hold of the same axis or key takes over from the old one.
    std::erase_if(holds_, [&](const Hold& o) { return o.axis == h.axis && o.key == h.key; });
    holds_.push_back(std::move(h));
}

void ScenarioRunner::endHold(const Hold& h) {
    if (!h.axis.empty()) {
        if (hooks_.clearAxis) hooks_.clearAxis(h.axis);
    } else if (hooks_.holdKey) {
        hooks_.holdKey(h.key, false);
    }
}

void ScenarioRunner::endExpiredHolds() {
    const double now = Engine::current().clock().time;
    std::erase_if(holds_, [&](const Hold& h) {
        if (now + 1e-9 < h.until) return false;
        endHold(h);
        return true;
    });
}

bool ScenarioRunner::stepHoldAxis(const ScenarioStep& s) {
    double value = 0, seconds = kForever;
    if (!number(s.args[2], value)) return fail(s, "needs a value");
    if (s.args.size() > 3 && (!number(s.args[3], seconds) || seconds < 0))
        return fail(s, "needs a duration in seconds");
    if (!hooks_.setAxis) return fail(s, "no input system in this run");
    Hold h;
    h.axis = unquote(s.args[1]);
    h.until = Engine::current().clock().time + seconds;
    hooks_.setAxis(h.axis, float(value));
    startHold(std::move(h));
    return true;
}

bool ScenarioRunner::stepHoldKey(const ScenarioStep& s) {
    int64_t code = 0;
    double seconds = kForever;
    if (!wholeNumber(s.args[1], 0, std::numeric_limits<int32_t>::max(), code))
        return fail(s, "needs a key code");
    if (s.args.size() > 2 && (!number(s.args[2], seconds) || seconds < 0))
        return fail(s, "needs a duration in seconds");
    if (!hooks_.holdKey) return fail(s, "no input system in this run");
    Hold h;
    h.key = int(code);
    h.until = Engine::current().clock().time + seconds;
    hooks_.holdKey(h.key, true);
    startHold(std::move(h));
    return true;
}

bool ScenarioRunner::stepRelease(const ScenarioStep& s) {
    const std::string word = unquote(s.args[1]);
    int64_t code = -1;
    const bool isKey = wholeNumber(word, 0, std::numeric_limits<int32_t>::max(), code);
    const auto held = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) {
        return isKey ? h.axis.empty() && h.key == code : h.axis == word;
    });
    if (held == holds_.end()) return fail(s, "nothing holds '" + word + "' (its time may be up already)");
    endHold(*held);
    holds_.erase(held);
    return true;
}

bool ScenarioRunner::stepPressKey(const ScenarioStep& s) {
    int64_t code = 0;
    if (!wholeNumber(s.args[1], 0, std::numeric_limits<int32_t>::max(), code))
        return fail(s, "needs a key code");
    if (!hooks_.pressKey) return fail(s, "no input system in this run");
    hooks_.pressKey(int(code));
    return true;
}

bool ScenarioRunner::stepTap(const ScenarioStep& s) {
    Target t;
    std::string why;
    if (!resolve(s.args[1], t, why)) return fail(s, why);
    if (t.clock) return fail(s, "@Time cannot be tapped");
    if (!hooks_.tap) return fail(s, "no UI system in this run");
    if (!hooks_.tap(*t.object))
        return fail(s,
                    "'" + unquote(s.args[1]) + "' could not be tapped (hidden, covered or not interactable)");
    return true;
}

// Calls and fields --------------------------------------------------------------------------------

bool ScenarioRunner::stepCall(const ScenarioStep& s) {
    Target t;
    std::string why;
    if (!resolve(s.args[1], t, why)) return fail(s, why);
    if (!t.behaviour) return fail(s, "name a component to call: path:Type or @Type");
    MethodArg arg = s.args.size() > 3 ? MethodArg::ofString(unquote(s.args[3])) : MethodArg::none();
    const Binding m = methodOf(*t.behaviour, s.args[2], arg);
    if (!m) return fail(s, m.problem);
    if (!m.call(*t.behaviour, arg)) return fail(s, "the call was refused (see the error above)");
    return true;
}

bool ScenarioRunner::stepSet(const ScenarioStep& s) {
    const auto& a = s.args;
    Target t;
    std::string why;
    if (!resolve(a[1], t, why)) return fail(s, why);
    Json value;
    if (!parseValue(a[3], value, why)) return fail(s, why);
    if (t.clock) return fail(s, "@Time can be read, not set");
    if (!t.behaviour || a[2] == "enabled") {
        const bool active = !t.behaviour;
        if (a[2] != (active ? "active" : "enabled"))
            return fail(s, "objects can only set 'active'; name a component with path:Type");
        if (!value.is_boolean()) return fail(s, "expected true or false");
        if (active)
            t.object->setActive(value.get<bool>());
        else
            t.behaviour->setEnabled(value.get<bool>());
        return true;
    }
    const std::vector<std::string> parts = splitPath(a[2]);
    const Binding f = fieldOf(*t.behaviour, parts[0]);
    if (!f) return fail(s, f.problem);
    Json patch;
    if (!patchAt(f.writeField(*t.behaviour), parts, 1, value, true, patch, why)) return fail(s, why);
    FieldContext cx;
    if (!f.readField(*t.behaviour, patch, cx)) return fail(s, "field '" + a[2] + "': " + cx.error);
    return true;
}

// Expectations ------------------------------------------------------------------------------------

bool ScenarioRunner::stepExpect(const ScenarioStep& s) {
    const auto& a = s.args;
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
    Json expected;
    if (!parseValue(a[vi], expected, why)) return fail(s, why);
    double tol = 0;
    if (op == "~" && (vi + 1 >= a.size() || !number(a[vi + 1], tol)))
        return fail(s, "'~' needs a tolerance after the value");
    if (op != "~" && vi + 1 < a.size()) return fail(s, "only '~' takes a tolerance");
    if (!compare(actual, op, expected, tol))
        return fail(s, "expected " + a[2] + " " + op + " " + show(expected) + ", actual " + show(actual));
    return true;
}

bool ScenarioRunner::stepExpectAbsent(const ScenarioStep& s) {
    Target t;
    std::string why;
    switch (find(s.args[1], t, why)) {
    case Found::Missing:
        return true;
    case Found::Bad:
        return fail(s, why);
    case Found::Yes:
        break;
    }
    return fail(s, "'" + unquote(s.args[1]) + "' is present");
}

bool ScenarioRunner::stepExpectScene(const ScenarioStep& s) {
    const std::string want = unquote(s.args[1]);
    const std::string& actual = Engine::current().activeScene().name();
    if (actual != want) return fail(s, "expected scene " + want + ", actual " + actual);
    return true;
}

bool ScenarioRunner::stepExpectLog(const ScenarioStep& s) {
    const std::string text = unquote(s.args[1]);
    const bool wanted = s.args[0] == "expect-log";
    if (log_.contains(text) == wanted) return true;
    return fail(s, wanted ? "expected a log line containing \"" + text + "\", none seen"
                          : "expected no log line containing \"" + text + "\", one was seen");
}

// Output and the end ------------------------------------------------------------------------------

bool ScenarioRunner::stepDump(const ScenarioStep& s) {
    Target t;
    std::string why;
    if (!resolve(s.args[1], t, why)) return fail(s, why);
    Json out;
    if (t.clock) {
        out["fields"] = clockRecord(Engine::current().clock());
    } else if (t.behaviour) {
        out["fields"] = dumpFields(*t.behaviour);
    } else {
        out = objectRecord(*t.object);
        Json comps = Json::object();
        for (auto& comp : t.object->components()) {
            const TypeInfo* ti = comp->typeInfo();
            comps[ti ? ti->name : "?"] = dumpFields(*comp);
        }
        out["components"] = std::move(comps);
    }
    out["target"] = unquote(s.args[1]);
    const std::string text = dumpCompact(out);
    if (print)
        print(text);
    else
        std::printf("%s\n", text.c_str());
    return true;
}

bool ScenarioRunner::stepScreenshot(const ScenarioStep& s) {
    const std::string path = unquote(s.args[1]);
    if (!hooks_.screenshot || Engine::current().headless) {
        logInfo("Scenario screenshot '{}' skipped: nothing is rendered in this run", path);
        return true;
    }
    if (!hooks_.screenshot(path)) return fail(s, "the screenshot could not be written");
    return true;
}

bool ScenarioRunner::stepLog(const ScenarioStep& s) {
    logInfo("Scenario: {}", unquote(s.args[1]));
    return true;
}

bool ScenarioRunner::stepQuit(const ScenarioStep&) {
    Engine::current().requestQuit();
    next_ = steps_.size();
    return true;
}

void ScenarioRunner::beginFrame(float) {
    endExpiredHolds();
    // The first frame starts the first scene's objects (the save is read then); steps see the
    // game from the next frame on.
    if (!begun_) {
        begun_ = true;
        return;
    }
    if (failed_) return;
    const auto& table = verbs();
    while (next_ < steps_.size()) {
        const ScenarioStep& s = steps_[next_];
        if (!(this->*table[s.verb].run)(s)) return; // waits
        if (failed_) return;
        if (next_ < steps_.size()) ++next_;
    }
}

} // namespace hb
