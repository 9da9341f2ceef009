// anim/timeline: cut-scene timelines — a clock from 0 to `duration` that drives tracks.
//
// Content fields of Timeline:
//   "duration"     seconds; < 0 (default): the end of the last track item
//   "playOnAwake"  true (default): plays from 0 whenever its object is shown / it is enabled
//   "wrapMode"     "hold" (default: at the end it stops and stays at the end), "none" (stops and
//                  goes back to 0), "loop" (starts over)
//   "unscaledTime" false (default): game time, so the pause time scale slows it
//   "asset"        a content file "timelines/<name>.json" holding {"tracks": {...}}; its tracks
//                  name objects by "binding" (see "bindings") or by "path"
//   "tracks"       tracks inline (below); they may also use {"ref": id}
//   "bindings"     [{"name": "CutCamera", "target": {"ref": 12}}, ...]
//   "onStopped"    calls made when it stops: [{"target": ..., "component": ..., "method": ..., "arg": ...}]
// Tracks ("target" is {"ref": id}, or a path string below this object or from a scene root;
// "binding": "Name" looks the target up in "bindings"):
//   "camera":     [{"target", "interpolation": "smooth"|"ease"|"linear", "space": "world"|"local",
//                   "keys": [{"time": 0, "position": [x,y,z], "rotation": [x,y,z] (Euler deg)}, ...]}]
//                 smooth: Catmull-Rom through the positions (flat at the ends), eased rotations.
//   "activation": [{"target", "ranges": [[start, end], ...], "after": "leave"|"active"|"inactive"|"revert"}]
//                 shown inside a range, hidden outside it while the timeline plays; "after" is the
//                 state left when it stops (default "leave").
//   "signals":    [{"time", "target", "component": "TimelineRenderHandler", "method": "Pause"}]
//                 calls a registered method by name once per play when time passes "time" — also
//                 when one long frame jumps over it; "arg" (int, number, true/false, text) is
//                 optional. A signal that pauses or stops the timeline holds it at the signal's
//                 time; later signals wait for the resume.
// Signals and "onStopped" calls are resolved by the engine resolver (scene/resolver.h) when the
// content is read (those aimed by path or binding: their type when read, their target when first
// fired): a type not in this build is one info line, a missing or mistyped method an error line,
// and such a call does nothing.
//   "animator":   [{"time", "target", "parameter": "Talking", "kind": "bool"|"trigger"|"float"|"int",
//                   "value": true}]   sets a parameter of the target's Animator once per play.
// Stopping (the end, or stop() while playing or paused) calls "onStopped" and the listeners.
// Hiding the object stops it quietly. Updates in the animation phase. Depends on scene, anim/animator.
#pragma once

#include "engine/anim/animator_controller.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/scene/resolver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hb {

enum class TimelineWrap { Hold, None, Loop };

// Where a track points: a reference, a binding name, or a path.
struct TrackTarget {
    Ref<SceneObject> object;
    std::string binding;
    std::string path;
    Ref<SceneObject> resolved; // cache of binding / path
};

struct TimelineCall {
    float time = 0; // seconds (ignored for onStopped)
    TrackTarget target;
    std::string component; // registered type name; "" = the first component with the method
    std::string method;
    MethodArg arg;
    // Resolved by the reader or at the first fire.
    Binding bound;
    MethodArg fitted; // ARG in the kind the method takes
    bool bindDone = false;
};

struct CameraKey {
    float time = 0;
    Vec3 position{0};
    Vec3 rotation{0}; // Euler degrees
};

enum class CameraInterp { Smooth, Ease, Linear };

struct CameraPathTrack {
    TrackTarget target;
    CameraInterp interp = CameraInterp::Smooth;
    bool local = false;
    std::vector<CameraKey> keys; // sorted by time
};

enum class AfterPlayback { Leave, Active, Inactive, Revert };

struct ActivationTrack {
    TrackTarget target;
    std::vector<Vec2> ranges; // [start, end) seconds
    AfterPlayback after = AfterPlayback::Leave;
    bool stateBefore = true; // for Revert
};

struct AnimatorKey {
    float time = 0;
    TrackTarget target;
    std::string parameter;
    ParamKind kind = ParamKind::Trigger;
    float value = 0; // bool: 0/1; int: rounded
};

struct TimelineTracks {
    std::vector<CameraPathTrack> camera;
    std::vector<ActivationTrack> activation;
    std::vector<TimelineCall> signals;
    std::vector<AnimatorKey> animator;

    float end() const; // the time of the last item
    bool empty() const { return camera.empty() && activation.empty() && signals.empty() && animator.empty(); }
};

struct TimelineBinding {
    std::string name;
    Ref<SceneObject> target;
};

// Reads a tracks block; false with cx.error on a malformed one.
bool readTimelineTracks(const Json& j, TimelineTracks& out, FieldContext& cx);
// content file {"tracks": {...}} (cached per content root); null (logged) when bad.
std::shared_ptr<const TimelineTracks> loadTimelineAsset(const std::string& path);

template <>
struct FieldCodec<TimelineWrap> {
    static bool read(const Json& j, TimelineWrap& out, FieldContext& cx);
    static Json write(const TimelineWrap& w);
};
template <>
struct FieldCodec<TimelineTracks> {
    static bool read(const Json& j, TimelineTracks& out, FieldContext& cx) {
        return readTimelineTracks(j, out, cx);
    }
    static Json write(const TimelineTracks& t);
    static void remap(TimelineTracks& t, const RemapTable& table);
};
template <>
struct FieldCodec<TimelineCall> {
    static bool read(const Json& j, TimelineCall& out, FieldContext& cx);
    static Json write(const TimelineCall& c);
    static void remap(TimelineCall& c, const RemapTable& table);
};
template <>
struct FieldCodec<TimelineBinding> {
    static bool read(const Json& j, TimelineBinding& out, FieldContext& cx);
    static Json write(const TimelineBinding& b);
    static void remap(TimelineBinding& b, const RemapTable& table);
};

class Timeline : public Behaviour {
public:
    float duration = -1; // seconds; after waking, the effective length
    bool playOnAwake = true;
    TimelineWrap wrapMode = TimelineWrap::Hold;
    bool unscaledTime = false;
    std::string asset;
    TimelineTracks tracks;
    std::vector<TimelineBinding> bindings;
    std::vector<TimelineCall> onStopped;

    Timeline() = default;
    // Copies (templates) take the content and the merged tracks; playback and listeners start fresh.
    Timeline(const Timeline& o)
        : Behaviour(o), duration(o.duration), playOnAwake(o.playOnAwake), wrapMode(o.wrapMode),
          unscaledTime(o.unscaledTime), asset(o.asset), tracks(o.tracks), bindings(o.bindings),
          onStopped(o.onStopped), prepared_(o.prepared_), events_(o.events_), fired_(o.events_.size(), 0) {}

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Length in seconds (duration, or the end of the last track item when duration < 0).
    float length();
    double time() const { return time_; }
    // Moves to T (clamped to 0..length) without firing the signals it skips; signals after T
    // fire again when passed.
    void setTime(double t);
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }

    void play();   // from 0
    void pause();  // holds the current time
    void resume(); // continues a paused timeline; nothing otherwise
    void stop();   // back to 0 and stopped

    // Registered names.
    void Play() { play(); }
    void Pause() { pause(); }
    void Resume() { resume(); }
    void Stop() { stop(); }
    void SetTime(float t) { setTime(t); }

    // Called with this timeline when it stops. Returns an id for removeStoppedListener.
    int addStoppedListener(std::function<void(Timeline&)> f);
    void removeStoppedListener(int id);

    // Frame work, called by the AnimationSystem.
    void step(float scaledDt);

private:
    enum class State { Stopped, Playing, Paused };
    struct Event {
        float time;
        bool signal; // else an animator key
        size_t index;
    };
    void prepare();
    SceneObject* resolve(TrackTarget& t);
    bool fireEvents(double upTo, uint64_t serial);
    void fire(const Event& e);
    void call(TimelineCall& c, const char* what);
    void evaluate();
    void finish(bool notify);

    State state_ = State::Stopped;
    double time_ = 0;
    uint64_t serial_ = 0; // bumps on every play/stop so callbacks that restart are noticed
    bool prepared_ = false;
    std::vector<Event> events_;
    std::vector<char> fired_;
    std::vector<std::pair<int, std::function<void(Timeline&)>>> listeners_;
    int nextListener_ = 1;
};

} // namespace hb
