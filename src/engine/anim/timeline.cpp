/*
 * Reads, writes and plays timelines: camera paths, on/off ranges, timed method calls and animator
 * keys that run against one clock. The codecs turn JSON into tracks whose targets are an object, a
 * path or a binding name, looked up on first use. prepare() merges the asset's tracks and builds
 * one sorted event list, and must run before playback. step() then fires the events that are due,
 * evaluates the continuous tracks at the new time, and loops or finishes at the end. Called
 * methods may stop or restart the timeline midway, so serial_ counts every start and stop and lets
 * a running step notice.
 */
#include "engine/anim/timeline.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/content/content.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace hb {

// The wrapMode, tracks, bindings and onStopped fields are read and written through the FieldCodec
// specialisations defined further down, so a change to those member types needs a matching change
// there.
HB_TYPE(Timeline) {
    t.field("duration", &Timeline::duration);
    t.field("playOnAwake", &Timeline::playOnAwake);
    t.field("wrapMode", &Timeline::wrapMode);
    t.field("unscaledTime", &Timeline::unscaledTime);
    t.field("asset", &Timeline::asset);
    t.field("tracks", &Timeline::tracks);
    t.field("bindings", &Timeline::bindings);
    t.field("onStopped", &Timeline::onStopped);
    t.method("Play", &Timeline::Play);
    t.method("Pause", &Timeline::Pause);
    t.method("Resume", &Timeline::Resume);
    t.method("Stop", &Timeline::Stop);
    t.method("SetTime", &Timeline::SetTime);
}

// Content reading --------------------------------------------------------------------------------

namespace {

// Returns false so that a reader can set the error and leave in one statement.
bool fail(FieldContext& cx, std::string what) {
    cx.error = std::move(what);
    return false;
}

// A required time: missing, non-numeric, negative and non-finite values all fail, so sorting and
// playback can rely on finite times from 0 upwards.
bool readTime(const Json& j, const char* key, float& out, FieldContext& cx, const std::string& where) {
    if (!j.contains(key)) return fail(cx, where + ": needs \"" + key + "\" (seconds)");
    const Json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
        return fail(cx, where + ": \"" + key + "\" must be a number of seconds >= 0");
    out = v.get<float>();
    return true;
}

// Fills exactly one of binding, path or object. "binding" wins when both keys are present; a
// string "target" is kept as a path and looked up at playback, while any other form must resolve
// to an object right now.
bool readTarget(const Json& j, TrackTarget& t, FieldContext& cx, const std::string& where) {
    if (j.contains("binding")) {
        if (!j["binding"].is_string()) return fail(cx, where + ": \"binding\" must be a name");
        t.binding = j["binding"].get<std::string>();
        return true;
    }
    if (!j.contains("target")) return fail(cx, where + ": needs a \"target\" or a \"binding\"");
    const Json& tj = j["target"];
    if (tj.is_string()) {
        t.path = tj.get<std::string>();
        return true;
    }
    // A separate context keeps the reference reader's message apart, so it can be prefixed with
    // the place in the file. It needs the caller's id lookup to find objects by id.
    FieldContext inner;
    inner.objectById = cx.objectById;
    SceneObject* o = readObjectRef(tj, inner);
    if (!o) return fail(cx, where + ": target: " + inner.error);
    t.object = o;
    return true;
}

// Writes back the form the target was read in. The cached lookup in resolved is left out, so a
// path or binding stays symbolic and doesn't turn into a fixed reference.
Json targetJson(const TrackTarget& t) {
    if (!t.binding.empty()) return Json{{"binding", t.binding}};
    if (!t.path.empty()) return t.path;
    return writeEntityRef(t.object.get());
}

// Points the target at the mapped object if the table has one, else keeps it. The cached lookup is
// dropped either way, because a path or binding has to be resolved afresh for the remapped
// timeline.
void remapTarget(TrackTarget& t, const RemapTable& table) {
    if (Entity* e = table.find(t.object.handle())) t.object = static_cast<SceneObject*>(e);
    t.resolved.reset();
}

// Unlike a time, a vector is optional: a missing key succeeds and leaves the caller's default in
// place.
bool readVec3(const Json& j, const char* key, Vec3& out, FieldContext& cx, const std::string& where) {
    if (!j.contains(key)) return true;
    FieldContext inner;
    if (!FieldCodec<Vec3>::read(j[key], out, inner))
        return fail(cx, where + ": \"" + key + "\": " + inner.error);
    return true;
}

// Resolves C against object O, or (O null) its named component type only, and reports a miss.
// A call bound by type alone is bound again against its target when first fired.
void bindCall(TimelineCall& c, const SceneObject* o, const std::string& who) {
    // The argument's kind takes part in the lookup, so c.arg must be filled in before this is
    // called.
    const MemberKind kind = MemberKind::method(c.arg.kind);
    if (o)
        c.bound = bindOn(*o, c.component, c.method, kind, who);
    else if (!c.component.empty())
        c.bound = hb::bind(c.component, c.method, kind, who);
    else
        return; // nothing to check before the target is known
    // Decides whether call() binds again. A bind against a real object is final, and so is a
    // failed bind by type, which keeps the same miss from being reported at every firing. Only a
    // successful bind by type alone stays open.
    c.bindDone = o || !c.bound;
    if (!c.bound) return;
    // Converts the argument once to the kind the method takes; call() then passes the stored
    // result each time it fires.
    if (auto a = fitArgument(c.bound.method->arg, c.arg)) {
        c.fitted = *a;
    } else {
        // Marking the binding as failed and done makes later firings return quietly after this one
        // report.
        logError("{}: argument '{}' does not fit {}", who, c.arg.s, argKindName(c.bound.method->arg));
        c.bound.status = BindStatus::WrongKind;
        c.bindDone = true;
    }
}

// Builds the prefix for bind errors: component "Door" and method "Open" at "signals[2]" give
// "Timeline signals[2] Door.Open", and without a component just "Timeline signals[2] Open".
std::string callWho(const TimelineCall& c, const std::string& where) {
    return "Timeline " + where + " " + (c.component.empty() ? "" : c.component + ".") + c.method;
}

// Shared by signals, which need a "time", and by onStopped entries, which have none and pass timed
// as false. Binding comes last because it uses the target, names and argument read before it.
bool readCall(const Json& j, TimelineCall& c, FieldContext& cx, const std::string& where, bool timed) {
    if (!j.is_object()) return fail(cx, where + ": expected an object");
    if (timed && !readTime(j, "time", c.time, cx, where)) return false;
    if (!readTarget(j, c.target, cx, where)) return false;
    if (!readString(j, "method", c.method) || c.method.empty())
        return fail(cx, where + ": needs a \"method\" name");
    readString(j, "component", c.component);
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        if (a.is_boolean())
            c.arg = MethodArg::ofBool(a.get<bool>());
        else if (a.is_number_integer())
            c.arg = MethodArg::ofInt(a.get<int>());
        else if (a.is_number() && std::isfinite(a.get<double>()))
            c.arg = MethodArg::ofFloat(a.get<float>());
        else if (a.is_string())
            c.arg = MethodArg::ofString(a.get<std::string>());
        else
            return fail(cx, where + ": \"arg\" must be an int, a number, true/false or a string");
    }
    bindCall(c, c.target.object.get(), callWho(c, where));
    return true;
}

// Counterpart of readCall. It writes the argument as it was given, not the fitted one, so the data
// doesn't change with the signature of the method it was bound to. A call without an argument gets
// no "arg" key.
Json callJson(const TimelineCall& c, bool timed) {
    Json j = Json::object();
    if (timed) j["time"] = c.time;
    j["target"] = targetJson(c.target);
    if (!c.component.empty()) j["component"] = c.component;
    j["method"] = c.method;
    switch (c.arg.kind) {
    case ArgKind::None:
        break;
    case ArgKind::Int:
        j["arg"] = c.arg.i;
        break;
    case ArgKind::Float:
        j["arg"] = c.arg.f;
        break;
    case ArgKind::Bool:
        j["arg"] = c.arg.b;
        break;
    case ArgKind::String:
        j["arg"] = c.arg.s;
        break;
    }
    return j;
}

// Reads one optional list, where a missing key leaves it empty. readOne fills a fresh item and
// gets a label such as "camera[0]" for its messages; the first bad entry ends the whole read.
template <class T, class F>
bool readList(const Json& tracks, const char* key, std::vector<T>& out, FieldContext& cx, F&& readOne) {
    if (!tracks.contains(key)) return true;
    const Json& list = tracks[key];
    if (!list.is_array()) return fail(cx, std::string("tracks.") + key + " must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
        T item;
        const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) return fail(cx, where + ": expected an object");
        if (!readOne(list[i], item, where)) return false;
        out.push_back(std::move(item));
    }
    return true;
}

} // namespace

// Parses into a local value and moves it to out only when every list was read, so a failure leaves
// out untouched. Null means no tracks.
bool readTimelineTracks(const Json& j, TimelineTracks& out, FieldContext& cx) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_object())
        return fail(cx, "tracks: expected an object with camera, activation, signals, animator");
    // Unknown keys are an error, so a misspelt track kind is reported instead of being silently
    // dropped.
    for (auto& [key, value] : j.items())
        if (key != "camera" && key != "activation" && key != "signals" && key != "animator")
            return fail(cx,
                        "tracks: unknown track kind '" + key + "' (camera, activation, signals, animator)");
    TimelineTracks t;
    bool ok = readList(
        j, "camera", t.camera, cx, [&](const Json& tj, CameraPathTrack& c, const std::string& where) {
            if (!readTarget(tj, c.target, cx, where)) return false;
            // Defaults are set before the optional strings are read, then checked below like
            // values from the file.
            std::string interp = "smooth", space = "world";
            readString(tj, "interpolation", interp);
            readString(tj, "space", space);
            if (interp == "smooth")
                c.interp = CameraInterp::Smooth;
            else if (interp == "ease")
                c.interp = CameraInterp::Ease;
            else if (interp == "linear")
                c.interp = CameraInterp::Linear;
            else
                return fail(cx, where + ": interpolation is smooth, ease or linear");
            if (space != "world" && space != "local") return fail(cx, where + ": space is world or local");
            c.local = space == "local";
            // At least one key is required, and its time is mandatory while position and rotation
            // may be left out.
            if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty())
                return fail(cx, where + ": needs \"keys\" [{time, position, rotation}, ...]");
            for (size_t k = 0; k < tj["keys"].size(); ++k) {
                const Json& kj = tj["keys"][k];
                const std::string kw = where + ".keys[" + std::to_string(k) + "]";
                CameraKey key;
                if (!kj.is_object()) return fail(cx, kw + ": expected an object");
                if (!readTime(kj, "time", key.time, cx, kw) ||
                    !readVec3(kj, "position", key.position, cx, kw) ||
                    !readVec3(kj, "rotation", key.rotation, cx, kw))
                    return false;
                c.keys.push_back(key);
            }
            // evaluate() and end() rely on keys sorted by time. The stable sort keeps file order
            // for equal times, so two keys at the same time make a hard cut from the first to the
            // second.
            std::stable_sort(c.keys.begin(), c.keys.end(),
                             [](const CameraKey& a, const CameraKey& b) { return a.time < b.time; });
            return true;
        });
    // The leading "ok &&" skips the remaining lists after a failure, which keeps the first error
    // message in cx.
    ok = ok &&
         readList(j, "activation", t.activation, cx,
                  [&](const Json& tj, ActivationTrack& a, const std::string& where) {
                      if (!readTarget(tj, a.target, cx, where)) return false;
                      FieldContext inner;
                      if (!tj.contains("ranges") ||
                          !FieldCodec<std::vector<Vec2>>::read(tj["ranges"], a.ranges, inner))
                          return fail(cx, where + ": needs \"ranges\" [[start, end], ...]");
                      // Written as a negated condition so that a NaN bound fails as well. Empty
                      // ranges such as [2, 2] are accepted.
                      for (const Vec2& r : a.ranges)
                          if (!(r.x >= 0 && r.y >= r.x))
                              return fail(cx, where + ": a range is [start, end] with 0 <= start <= end");
                      std::string after = "leave";
                      readString(tj, "after", after);
                      if (after == "leave")
                          a.after = AfterPlayback::Leave;
                      else if (after == "active")
                          a.after = AfterPlayback::Active;
                      else if (after == "inactive")
                          a.after = AfterPlayback::Inactive;
                      else if (after == "revert")
                          a.after = AfterPlayback::Revert;
                      else
                          return fail(cx, where + ": \"after\" is leave, active, inactive or revert");
                      return true;
                  });
    ok = ok && readList(j, "signals", t.signals, cx,
                        [&](const Json& tj, TimelineCall& c, const std::string& where) {
                            return readCall(tj, c, cx, where, true);
                        });
    ok = ok &&
         readList(j, "animator", t.animator, cx,
                  [&](const Json& tj, AnimatorKey& k, const std::string& where) {
                      if (!readTime(tj, "time", k.time, cx, where) || !readTarget(tj, k.target, cx, where))
                          return false;
                      if (!readString(tj, "parameter", k.parameter) || k.parameter.empty())
                          return fail(cx, where + ": needs a \"parameter\" name");
                      std::string kind;
                      // Without a "kind" the value decides: no value is a trigger, true or false a
                      // bool, 3 an int and 2.5 a float. Any other value ends up as "float" and is
                      // then refused by the numeric check.
                      const Json* v = tj.contains("value") ? &tj["value"] : nullptr;
                      if (!readString(tj, "kind", kind))
                          kind = !v                       ? "trigger"
                                 : v->is_boolean()        ? "bool"
                                 : v->is_number_integer() ? "int"
                                                          : "float";
                      if (kind == "trigger") {
                          // All kinds share the one float field. For a trigger 1 means set and 0
                          // means reset.
                          k.kind = ParamKind::Trigger;
                          k.value = 1;
                          if (v && v->is_boolean()) k.value = v->get<bool>() ? 1.0f : 0.0f; // false resets it
                      } else if (kind == "bool") {
                          if (!v || !v->is_boolean())
                              return fail(cx, where + ": a bool key needs \"value\": true or false");
                          k.kind = ParamKind::Bool;
                          k.value = v->get<bool>() ? 1.0f : 0.0f;
                      } else if (kind == "float" || kind == "int") {
                          if (!v || !v->is_number() || !std::isfinite(v->get<double>()))
                              return fail(cx, where + ": a " + kind + " key needs a numeric \"value\"");
                          k.kind = kind == "int" ? ParamKind::Int : ParamKind::Float;
                          k.value = v->get<float>();
                      } else {
                          return fail(cx, where + ": \"kind\" is bool, trigger, float or int");
                      }
                      return true;
                  });
    if (!ok) return false;
    out = std::move(t);
    return true;
}

// The latest moment at which a track still has something to do, used as the duration when none is
// given. Camera keys are sorted, so the last one is enough; ranges are not, so each end is
// compared. With a last camera key at 3.5, a range [1, 4] and a signal at 2 it returns 4; without
// tracks it returns 0.
float TimelineTracks::end() const {
    float e = 0;
    for (auto& c : camera)
        if (!c.keys.empty()) e = std::max(e, c.keys.back().time);
    for (auto& a : activation)
        for (auto& r : a.ranges)
            e = std::max(e, r.y);
    for (auto& s : signals)
        e = std::max(e, s.time);
    for (auto& k : animator)
        e = std::max(e, k.time);
    return e;
}

// Accepts only these three lower-case words. Anything else, non-strings included, is an error that
// leaves out unchanged.
bool FieldCodec<TimelineWrap>::read(const Json& j, TimelineWrap& out, FieldContext& cx) {
    const std::string s = j.is_string() ? j.get<std::string>() : "";
    if (s == "hold")
        out = TimelineWrap::Hold;
    else if (s == "none")
        out = TimelineWrap::None;
    else if (s == "loop")
        out = TimelineWrap::Loop;
    else
        return fail(cx, "expected \"hold\", \"none\" or \"loop\"");
    return true;
}

Json FieldCodec<TimelineWrap>::write(const TimelineWrap& w) {
    return w == TimelineWrap::Hold ? "hold" : w == TimelineWrap::None ? "none" : "loop";
}

// Writes what readTimelineTracks accepts. A list without entries gets no key, since each array
// comes into being with its first push_back.
Json FieldCodec<TimelineTracks>::write(const TimelineTracks& t) {
    Json j = Json::object();
    // Both tables are indexed by the enum's integer value, so their order must match the
    // declarations of CameraInterp and AfterPlayback. A new enumerator needs an entry here and a
    // branch in the reader.
    static const char* interp[] = {"smooth", "ease", "linear"};
    static const char* after[] = {"leave", "active", "inactive", "revert"};
    for (auto& c : t.camera) {
        Json keys = Json::array();
        for (auto& k : c.keys)
            keys.push_back({{"time", k.time},
                            {"position", FieldCodec<Vec3>::write(k.position)},
                            {"rotation", FieldCodec<Vec3>::write(k.rotation)}});
        j["camera"].push_back({{"target", targetJson(c.target)},
                               {"interpolation", interp[int(c.interp)]},
                               {"space", c.local ? "local" : "world"},
                               {"keys", keys}});
    }
    for (auto& a : t.activation)
        j["activation"].push_back({{"target", targetJson(a.target)},
                                   {"ranges", FieldCodec<std::vector<Vec2>>::write(a.ranges)},
                                   {"after", after[int(a.after)]}});
    for (auto& s : t.signals)
        j["signals"].push_back(callJson(s, true));
    for (auto& k : t.animator) {
        // Turns the shared float back into the JSON type the reader expects for the kind. The kind
        // is written too, because a trigger's true would otherwise be read back as a bool key.
        Json v = k.kind == ParamKind::Bool || k.kind == ParamKind::Trigger ? Json(k.value != 0)
                 : k.kind == ParamKind::Int                                ? Json(int(std::lround(k.value)))
                                                                           : Json(k.value);
        j["animator"].push_back({{"time", k.time},
                                 {"target", targetJson(k.target)},
                                 {"parameter", k.parameter},
                                 {"kind", paramKindName(k.kind)},
                                 {"value", v}});
    }
    return j;
}

// Every track list that holds targets has to be covered here; one left out would keep pointing at
// the objects from before the remap.
void FieldCodec<TimelineTracks>::remap(TimelineTracks& t, const RemapTable& table) {
    for (auto& c : t.camera)
        remapTarget(c.target, table);
    for (auto& a : t.activation)
        remapTarget(a.target, table);
    for (auto& s : t.signals)
        remapTarget(s.target, table);
    for (auto& k : t.animator)
        remapTarget(k.target, table);
}

// Reads an untimed call, as used by onStopped, and replaces out only on success.
bool FieldCodec<TimelineCall>::read(const Json& j, TimelineCall& out, FieldContext& cx) {
    TimelineCall c;
    if (!readCall(j, c, cx, "call", false)) return false;
    out = std::move(c);
    return true;
}
Json FieldCodec<TimelineCall>::write(const TimelineCall& c) {
    return callJson(c, false);
}
void FieldCodec<TimelineCall>::remap(TimelineCall& c, const RemapTable& table) {
    remapTarget(c.target, table);
}

bool FieldCodec<TimelineBinding>::read(const Json& j, TimelineBinding& out, FieldContext& cx) {
    if (!j.is_object() || !readString(j, "name", out.name) || !j.contains("target"))
        return fail(cx, "a binding is {\"name\": ..., \"target\": {\"ref\": id}}");
    return FieldCodec<Ref<SceneObject>>::read(j["target"], out.target, cx);
}
Json FieldCodec<TimelineBinding>::write(const TimelineBinding& b) {
    return {{"name", b.name}, {"target", writeEntityRef(b.target.get())}};
}
void FieldCodec<TimelineBinding>::remap(TimelineBinding& b, const RemapTable& table) {
    FieldCodec<Ref<SceneObject>>::remap(b.target, table);
}

// Loads a track file once per content root and shares the result as const, so users must copy the
// tracks before changing them. Returns null when the file can't be read or parsed.
std::shared_ptr<const TimelineTracks> loadTimelineAsset(const std::string& path) {
    static std::string root;
    static std::unordered_map<std::string, std::shared_ptr<const TimelineTracks>> cache;
    // The same path can mean another file under a new root, so a change of root empties the cache.
    if (root != contentRoot()) {
        cache.clear();
        root = contentRoot();
    }
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<const TimelineTracks> result;
    std::string err;
    auto text = readContentFile(path, &err);
    if (!text) {
        logError("Timeline asset: {}", err);
    } else if (JsonParse doc = parseJson(*text); !doc.ok()) {
        logError("{}: {}", path, doc.error);
    } else {
        auto t = std::make_shared<TimelineTracks>();
        FieldContext cx; // no ids outside a scene file: targets are bindings or paths
        if (!doc.value->is_object() || !doc.value->contains("tracks"))
            logError("{}: expected {{\"tracks\": {{...}}}}", path);
        else if (!readTimelineTracks((*doc.value)["tracks"], *t, cx))
            logError("{}: {}", path, cx.error);
        else
            result = t;
    }
    // Failures are cached as null too: a broken asset is logged once and not read again until the
    // content root changes.
    cache[path] = result;
    return result;
}

// Playback ---------------------------------------------------------------------------------------

void Timeline::awake() {
    prepare();
    engine().module<AnimationSystem>().add(this);
}

// Runs once, from whichever of awake(), play(), setTime() or length() comes first; a second run
// would append the asset's tracks again. The asset is merged before the duration and events are
// worked out, because both depend on the full set of tracks.
void Timeline::prepare() {
    if (prepared_) return;
    prepared_ = true;
    if (!asset.empty()) {
        if (auto a = loadTimelineAsset(asset)) {
            tracks.camera.insert(tracks.camera.end(), a->camera.begin(), a->camera.end());
            tracks.activation.insert(tracks.activation.end(), a->activation.begin(), a->activation.end());
            tracks.signals.insert(tracks.signals.end(), a->signals.begin(), a->signals.end());
            tracks.animator.insert(tracks.animator.end(), a->animator.begin(), a->animator.end());
        }
    }
    // A negative or non-finite duration means "as long as the tracks". From here on the duration
    // is finite and not negative, which the clamp in setTime() needs.
    if (duration < 0 || !std::isfinite(duration)) duration = tracks.end();
    // An event stores an index into tracks.signals or tracks.animator, so those lists must not be
    // reordered or shortened afterwards.
    events_.clear();
    for (size_t i = 0; i < tracks.signals.size(); ++i)
        events_.push_back({tracks.signals[i].time, true, i});
    for (size_t i = 0; i < tracks.animator.size(); ++i)
        events_.push_back({tracks.animator[i].time, false, i});
    // The stable sort fixes the order at equal times: signals come before animator keys, and each
    // group keeps its list order.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    // fired_ runs parallel to the sorted events_, so it is sized after the sort.
    fired_.assign(events_.size(), 0);
}

// Prepares first, so the derived duration is right even when asked for before awake().
float Timeline::length() {
    prepare();
    return duration;
}

// Starts from the beginning on each enable, not just the first one.
void Timeline::onEnable() {
    if (playOnAwake) play();
}

// Ends playback quietly: "after" states are not applied and nobody is notified, unlike in stop().
// Raising serial_ tells a step in progress that its run is over, for instance when a signal
// disables this timeline.
void Timeline::onDisable() {
    if (state_ != State::Stopped) {
        ++serial_;
        state_ = State::Stopped;
        time_ = 0;
    }
}

// Starts at 0 whatever the current state, so it also restarts a playing or paused timeline. The
// new serial_ makes a step that is still running give up.
void Timeline::play() {
    prepare();
    ++serial_;
    state_ = State::Playing;
    time_ = 0;
    std::fill(fired_.begin(), fired_.end(), 0);
    // The active states for "revert" must be taken now, before the first evaluate() switches them.
    // Targets that can't be resolved yet are skipped.
    for (auto& a : tracks.activation)
        if (SceneObject* o = resolve(a.target)) a.stateBefore = o->activeSelf();
}

// Leaves serial_ alone, since the run goes on after a resume. That is how step() tells a pause
// from a stop or restart.
void Timeline::pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void Timeline::resume() {
    if (state_ == State::Paused) state_ = State::Playing;
}

// Does nothing when already stopped, so listeners aren't notified twice for one run.
void Timeline::stop() {
    if (state_ == State::Stopped) return;
    finish(true);
    time_ = 0;
}

// Jumps without firing events. Those before the new time count as fired and the rest as pending,
// so jumping back rearms them: with events at 1 and 2, setTime(2) leaves only the second, which
// fires on the next step. A non-finite time becomes 0. A playing or paused timeline shows the new
// moment at once; a stopped one only stores the time.
void Timeline::setTime(double t) {
    prepare();
    time_ = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, double(duration));
    for (size_t i = 0; i < events_.size(); ++i)
        fired_[i] = events_[i].time < time_;
    if (state_ != State::Stopped) evaluate();
}

// Returns the id to pass to removeStoppedListener(). Ids count upwards and aren't reused.
int Timeline::addStoppedListener(std::function<void(Timeline&)> f) {
    listeners_.emplace_back(nextListener_, std::move(f));
    return nextListener_++;
}

void Timeline::removeStoppedListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

// Tries the direct object, then the cached lookup, then the binding or path. A failed lookup
// caches null and is therefore tried again on the next call, so targets may appear after playback
// has begun.
SceneObject* Timeline::resolve(TrackTarget& t) {
    if (SceneObject* o = t.object.get()) return o;
    if (SceneObject* o = t.resolved.get()) return o;
    SceneObject* o = nullptr;
    if (!t.binding.empty()) {
        // There is no early exit, so the last binding of that name wins.
        for (auto& b : bindings)
            if (b.name == t.binding) o = b.target.get();
    } else if (!t.path.empty()) {
        // Objects below the timeline's own come first, which lets several copies each drive their
        // own parts; only then is the path tried engine-wide.
        o = object().find(t.path);
        if (!o) o = engine().findByPath(t.path);
    }
    t.resolved = o;
    return o;
}

namespace {
std::string describe(const TrackTarget& t) {
    return !t.binding.empty() ? "binding '" + t.binding + "'"
           : !t.path.empty()  ? "'" + t.path + "'"
                              : "its target";
}
} // namespace

// Fires one signal or onStopped entry, with what naming which in the messages. A missing target or
// component is a warning and playback goes on.
void Timeline::call(TimelineCall& c, const char* what) {
    SceneObject* o = resolve(c.target);
    if (!o) {
        logWarning("Timeline '{}': {} {}: {} is missing", name(), what, c.method, describe(c.target));
        return;
    }
    // Finishes the binding that bindCall() left open while the target was unknown.
    if (!c.bindDone) bindCall(c, o, "Timeline '" + name() + "': " + what + " " + c.method);
    if (!c.bound) return; // reported when it was bound
    // The component is looked up at each firing, so it may be added, removed or replaced between
    // them.
    Behaviour* b = c.bound.on(o);
    if (!b) {
        logWarning("Timeline '{}': {} {}: '{}' has no component '{}'", name(), what, c.method, o->name,
                   c.bound.typeName);
        return;
    }
    c.bound.call(*b, c.fitted);
}

// Dispatches one event to its method call or to an Animator. The target's own Animator is
// preferred over one among its children, so a key may name a character's root object.
void Timeline::fire(const Event& e) {
    if (e.signal) {
        call(tracks.signals[e.index], "signal");
        return;
    }
    AnimatorKey& k = tracks.animator[e.index];
    SceneObject* o = resolve(k.target);
    Animator* a = o ? o->getComponent<Animator>() : nullptr;
    if (o && !a) a = o->getComponentInChildren<Animator>(true);
    if (!a) {
        logWarning("Timeline '{}': animator key '{}': {} has no Animator", name(), k.parameter,
                   describe(k.target));
        return;
    }
    switch (k.kind) {
    case ParamKind::Trigger:
        if (k.value != 0)
            a->setTrigger(k.parameter);
        else
            a->resetTrigger(k.parameter);
        break;
    case ParamKind::Bool:
        a->setBool(k.parameter, k.value != 0);
        break;
    case ParamKind::Float:
        a->setFloat(k.parameter, k.value);
        break;
    case ParamKind::Int:
        // Rounds to the nearest integer instead of cutting off, so 2.6 sets 3.
        a->setInteger(k.parameter, int(std::lround(k.value)));
        break;
    }
}

// Fires pending events up to and including upTo in time order. Returns false as soon as a callback
// pauses, stops or restarts the timeline; the events behind it stay pending. If the first of two
// signals at 1.0 pauses, the second fires on the first step after resume.
bool Timeline::fireEvents(double upTo, uint64_t serial) {
    for (size_t i = 0; i < events_.size(); ++i) {
        if (fired_[i] || events_[i].time > upTo) continue;
        // Marked before the call, so a restart or setTime() inside the callback has the last word
        // on the flags.
        fired_[i] = 1;
        time_ = events_[i].time; // callbacks see the signal's own moment
        fire(events_[i]);
        if (serial_ != serial || state_ != State::Playing) return false;
    }
    return true;
}

// Applies camera and activation tracks for time_. It depends on the time alone and fires no
// events, so it can be repeated for the same moment or run after a jump either way.
void Timeline::evaluate() {
    const float t = float(time_);
    for (auto& c : tracks.camera) {
        SceneObject* o = resolve(c.target);
        if (!o || c.keys.empty()) continue;
        const auto& k = c.keys;
        Vec3 pos;
        Quat rot;
        // Before the first key and after the last the path holds that key's pose; a single key is
        // a fixed pose.
        if (t <= k.front().time || k.size() == 1) {
            pos = k.front().position;
            rot = quatFromEuler(k.front().rotation);
        } else if (t >= k.back().time) {
            pos = k.back().position;
            rot = quatFromEuler(k.back().rotation);
        } else {
            // Finds the segment with k[i-1].time < t <= k[i].time. The search needs no bounds
            // check because t is below the last key's time here.
            size_t i = 1;
            while (k[i].time < t)
                ++i;
            const CameraKey& a = k[i - 1];
            const CameraKey& b = k[i];
            const float h = b.time - a.time;
            const float u = h > 0 ? (t - a.time) / h : 1;
            // Smoothstep, with zero speed at both ends: u = 0.25 gives about 0.156 and u = 0.5
            // gives 0.5.
            const float eased = u * u * (3 - 2 * u);
            if (c.interp == CameraInterp::Smooth) {
                // Velocity at key j, taken from its two neighbours, so the path runs through inner
                // keys without a kink; the end keys get zero and the camera starts and stops
                // gently. Keys at 0, 1 and 3 s with x = 0, 2 and 6 give (6 - 0) / (3 - 0) = 2 per
                // second at the middle one.
                auto tangent = [&](size_t j) -> Vec3 {
                    if (j == 0 || j + 1 >= k.size()) return Vec3(0);
                    const float dt = k[j + 1].time - k[j - 1].time;
                    return dt > 0 ? (k[j + 1].position - k[j - 1].position) / dt : Vec3(0);
                };
                // Cubic Hermite weights expect tangents per segment, hence the factor h. With the
                // keys above at t = 0.5: u = 0.5, m0 = 0 and m1 = 2, so x = 0.5 · 2 - 0.125 · 2 =
                // 0.75.
                const Vec3 m0 = tangent(i - 1) * h, m1 = tangent(i) * h;
                const float u2 = u * u, u3 = u2 * u;
                pos = (2 * u3 - 3 * u2 + 1) * a.position + (u3 - 2 * u2 + u) * m0 +
                      (-2 * u3 + 3 * u2) * b.position + (u3 - u2) * m1;
            } else {
                pos = glm::mix(a.position, b.position, c.interp == CameraInterp::Ease ? eased : u);
            }
            // Rotations have no tangents: Smooth and Ease both slerp with the eased fraction, so
            // turning settles at every key.
            rot = glm::slerp(quatFromEuler(a.rotation), quatFromEuler(b.rotation),
                             c.interp == CameraInterp::Linear ? u : eased);
        }
        if (c.local) {
            o->transform.localPosition = pos;
            o->transform.localRotation = rot;
        } else {
            o->transform.setPosition(pos);
            o->transform.setRotation(rot);
        }
    }
    // Ranges exclude their end, except that one reaching the timeline's end stays on at that last
    // moment. With a duration of 5, [1, 2] is off at t = 2 but [3, 5] is still on at t = 5, so the
    // held final frame keeps it visible.
    const bool atEnd = t >= duration;
    for (auto& a : tracks.activation) {
        SceneObject* o = resolve(a.target);
        if (!o) continue;
        bool on = false;
        for (const Vec2& r : a.ranges)
            on |= t >= r.x && (t < r.y || (atEnd && r.y >= duration));
        if (o->activeSelf() != on) o->setActive(on);
    }
}

// Ends the run: applies each activation track's "after" state, then tells onStopped and the
// listeners. serial_ and state_ change first, so a callback sees a stopped timeline and its own
// play() isn't overwritten. time_ is left to the caller.
void Timeline::finish(bool notify) {
    ++serial_;
    state_ = State::Stopped;
    for (auto& a : tracks.activation) {
        SceneObject* o = resolve(a.target);
        if (!o) continue;
        switch (a.after) {
        case AfterPlayback::Leave:
            break;
        case AfterPlayback::Active:
            o->setActive(true);
            break;
        case AfterPlayback::Inactive:
            o->setActive(false);
            break;
        case AfterPlayback::Revert:
            o->setActive(a.stateBefore);
            break;
        }
    }
    if (!notify) return;
    // A called method may destroy this timeline, so the reference is checked after each call
    // before members are touched again.
    Ref<Timeline> self = this;
    for (auto& c : onStopped) {
        call(c, "onStopped");
        if (!self) return;
    }
    // Iterating over a copy also means that a listener added during the round waits for the next
    // stop, and one removed by an earlier listener is still called this time.
    auto listeners = listeners_; // a listener may remove itself
    for (auto& [id, f] : listeners) {
        if (f) f(*this);
        if (!self) return;
    }
}

// Advances a playing timeline by one frame. Events fire before the tracks are evaluated, so a
// callback sees the event's time in time_ but objects still posed as after the previous
// evaluation. A negative delta counts as 0.
void Timeline::step(float scaledDt) {
    if (state_ != State::Playing) return;
    const float dt = unscaledTime ? engine().clock().unscaledDeltaTime : scaledDt;
    // Remembered to detect callbacks that end or restart this run.
    const uint64_t serial = serial_;
    const double len = duration;
    const double target = time_ + std::max(0.0f, dt);
    const bool reachedEnd = target >= len;
    // Clamped so that the last frame lands exactly on the end, however long the frame was.
    const double end = std::min(target, len);
    if (!fireEvents(end, serial)) {
        // A signal paused, stopped or restarted it: show the held moment.
        if (serial_ == serial) evaluate();
        return;
    }
    time_ = end;
    evaluate();
    if (!reachedEnd) return;
    // Looping keeps the overshoot: with length 2, time 1.9 and a delta of 0.3 the end is shown now
    // and time_ becomes 0.2. All events are rearmed, so one at 0.1 fires on the next step. A loop
    // never goes through finish(), and a zero length can't be wrapped, so it finishes instead.
    if (wrapMode == TimelineWrap::Loop && len > 0) {
        time_ = std::fmod(target, len);
        std::fill(fired_.begin(), fired_.end(), 0);
        return;
    }
    finish(true);
    // finish() raises serial_ by exactly one, so any other value means a callback started a new
    // run whose time must be left alone. With Hold, time_ stays at the end.
    if (serial_ == serial + 1 && wrapMode == TimelineWrap::None) time_ = 0;
}

} // namespace hb
