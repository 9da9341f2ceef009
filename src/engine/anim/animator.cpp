/*
 * Runs a state machine over named parameters and turns the current state into bone transforms.
 * Each frame step picks at most one transition, advances time and fills pose_ with weighted
 * offsets; applyPose then adds blend shapes and writes the bones from their recorded rest. The
 * controller is loaded on first need and shared read-only, while parameter values, times and bone
 * bindings belong to each animator. Parameter values follow the order of the controller's
 * parameters, and the pose arrays follow the order of bones_, so one index serves each group.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/blend_shapes.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hb {

HB_TYPE(Animator) {
    t.field("controller", &Animator::controller);
    t.field("speed", &Animator::speed);
    t.field("state", &Animator::state);
    t.readOnly("parameters", &Animator::parameterValues);
    t.method("SetTrigger", &Animator::SetTrigger);
    t.method("ResetTrigger", &Animator::ResetTrigger);
    t.method("SetBoolTrue", &Animator::SetBoolTrue);
    t.method("SetBoolFalse", &Animator::SetBoolFalse);
    t.method("SetParameter", &Animator::SetParameter);
    t.method("Play", &Animator::Play);
}

void Animator::awake() {
    ensureController();
    bound_ = false; // a copy of a live animator must find its own bones
    bindBones();
    engine().module<AnimationSystem>().add(this);
}

// The set of used keys keeps a wrong name that is set every frame from flooding the log.
void Animator::warnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) logWarning("Animator on '{}': {}", name(), text);
}

// The tried flag is raised before loading, so a controller that fails to load is not requested
// again on every frame. setController raises it too, which keeps the content field from replacing
// a controller given directly.
bool Animator::ensureController() {
    if (!ctrlTried_) {
        ctrlTried_ = true;
        if (!ctrl_ && !controller.empty()) {
            ctrl_ = loadAnimatorController(controller);
            resetState();
        }
    }
    return ctrl_ != nullptr;
}

const AnimatorController* Animator::controllerDef() {
    ensureController();
    return ctrl_.get();
}

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    ctrl_ = std::move(c);
    ctrlTried_ = true;
    resetState();
    if (bound_ || !bones_.empty()) { // rebind from the true rest, not from the last pose
        for (Bone& b : bones_)
            if (SceneObject* o = b.object.get())
                writeBone(o->transform, b.restPosition, b.restRotation, b.restScale, {});
        bound_ = false;
        bindBones();
    }
}

// Puts every parameter back to its default and enters the default state. The controller must have
// at least one state and a defaultState within range, as the parser ensures; a controller passed
// to setController has to meet the same terms.
void Animator::resetState() {
    values_.clear();
    blending_ = false;
    from_ = -1;
    time_ = 0;
    current_ = -1;
    state.clear();
    if (!ctrl_) return;
    for (auto& p : ctrl_->parameters)
        values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    current_ = ctrl_->defaultState;
    state = ctrl_->states[current_].name;
}

// Whatever the transform holds at the first lookup becomes the bone's rest, so a bone must not be
// posed before it is bound. The three offset arrays grow together with bones_ to keep their
// indices equal. A failed lookup is remembered as -1, so a child added later under that path is
// found only after bindBones has run again.
int Animator::boneIndex(const std::string& path) {
    auto it = boneByPath_.find(path);
    if (it != boneByPath_.end()) return it->second;
    SceneObject* o = path.empty() ? nullptr : object().find(path);
    int index = -1;
    if (o) {
        Bone b;
        b.path = path;
        b.object = o;
        b.restPosition = o->transform.localPosition;
        b.restRotation = o->transform.localRotation;
        b.restScale = o->transform.localScale;
        index = int(bones_.size());
        bones_.push_back(std::move(b));
        pose_.emplace_back();
        out_.emplace_back();
        snapshot_.emplace_back();
    }
    boneByPath_[path] = index;
    return index;
}

// Drops all earlier bindings, then gives each state a map from its pose's bones to indices in
// bones_. Missing bones keep a -1 entry, because samplePose matches the map to the pose by
// position.
void Animator::bindBones() {
    if (bound_) return;
    bound_ = true;
    bones_.clear();
    boneByPath_.clear();
    pose_.clear();
    out_.clear();
    snapshot_.clear();
    stateBones_.clear();
    if (!ctrl_) return;
    std::string missing;
    for (auto& s : ctrl_->states) {
        std::vector<int> map;
        if (s.pose)
            for (auto& pb : s.pose->bones) {
                // Looked up before boneIndex records the path, so a bone missing from several
                // poses is listed once.
                const bool known = boneByPath_.count(pb.path) > 0;
                const int i = boneIndex(pb.path);
                if (i < 0 && !known) missing += (missing.empty() ? "" : ", ") + pb.path;
                map.push_back(i);
            }
        stateBones_.push_back(std::move(map));
    }
    if (!missing.empty())
        logWarning("Animator on '{}': no bones {} below it; they stay still", name(), missing);
}

// Parameters ----------------------------------------------------------------------------------

int Animator::checkKind(int index, ParamKind kind, const std::string& label) {
    if (index < 0) {
        warnOnce(label, fmt::format("parameter {} does not exist", label));
        return -1;
    }
    const ParamKind actual = ctrl_->parameters[index].kind;
    if (actual != kind) {
        warnOnce(label + "#kind", fmt::format("parameter {} is a {}, not a {}", label, paramKindName(actual),
                                              paramKindName(kind)));
        return -1;
    }
    return index;
}

int Animator::find(std::string_view name, ParamKind kind) {
    // Without a controller the index is -1, and the test below then stops before it touches ctrl_.
    const int i = ensureController() ? ctrl_->findParam(paramHash(name)) : -1;
    if (i >= 0 && ctrl_->parameters[i].kind == kind) return i; // the per-frame path: no text
    return checkKind(i, kind, fmt::format("'{}'", name));
}

int Animator::find(int id, ParamKind kind) {
    const int i = ensureController() ? ctrl_->findParam(id) : -1;
    if (i >= 0 && ctrl_->parameters[i].kind == kind) return i;
    if (i >= 0) return checkKind(i, kind, fmt::format("'{}'", ctrl_->parameters[i].name));
    return checkKind(i, kind, fmt::format("id {}", id));
}

bool Animator::hasParameter(std::string_view name) {
    return ensureController() && ctrl_->findParam(paramHash(name)) >= 0;
}

Json Animator::parameterValues() const {
    Json out = Json::object();
    if (!ctrl_) return out;
    for (size_t i = 0; i < ctrl_->parameters.size() && i < values_.size(); ++i) {
        const ParamDef& p = ctrl_->parameters[i];
        const Value& v = values_[i];
        if (p.kind == ParamKind::Float)
            out[p.name] = v.f;
        else if (p.kind == ParamKind::Int)
            out[p.name] = v.i;
        else
            out[p.name] = v.b;
    }
    return out;
}

// Text without "=" is taken whole as the name with an empty value: "jump" sets that trigger and
// "jump=false" clears it. For the other kinds an empty value is refused.
void Animator::SetParameter(std::string assignment) {
    const size_t eq = assignment.find('=');
    const std::string name = assignment.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : assignment.substr(eq + 1);
    const int i = ensureController() ? ctrl_->findParam(paramHash(name)) : -1;
    if (i < 0) {
        checkKind(-1, ParamKind::Float, fmt::format("'{}'", name));
        return;
    }
    char* end = nullptr;
    switch (ctrl_->parameters[i].kind) {
    case ParamKind::Trigger:
        values_[i].b = value != "false";
        return;
    case ParamKind::Bool:
        if (value == "true" || value == "false") {
            values_[i].b = value == "true";
            return;
        }
        break;
    case ParamKind::Float: {
        const float f = std::strtof(value.c_str(), &end);
        // The parse must use up the whole text, so "0.5" is taken while "0.5x" is refused; "inf"
        // parses but fails the finite test.
        if (!value.empty() && end == value.c_str() + value.size() && std::isfinite(f)) {
            values_[i].f = f;
            return;
        }
        break;
    }
    case ParamKind::Int: {
        const long v = std::strtol(value.c_str(), &end, 10);
        if (!value.empty() && end == value.c_str() + value.size()) {
            values_[i].i = int(v);
            return;
        }
        break;
    }
    }
    // Reached when the value did not fit the kind; the parameter keeps what it had.
    logWarning("Animator on '{}': '{}' is not a value for {} parameter '{}'", this->name(), value,
               paramKindName(ctrl_->parameters[i].kind), name);
}

// States --------------------------------------------------------------------------------------

std::string_view Animator::currentState() {
    ensureController();
    return current_ >= 0 ? std::string_view(ctrl_->states[current_].name) : std::string_view();
}

// A state without a pose counts as one second long. With a 2 s pose, 1.5 s gives 0.75 and 3 s
// gives 1.5.
float Animator::normalizedTime() const {
    if (!ctrl_ || current_ < 0) return 0;
    const auto& pose = ctrl_->states[current_].pose;
    return time_ / (pose ? pose->length : 1.0f);
}

void Animator::play(std::string_view stateName, float normalizedTime) {
    const int s = ensureController() ? ctrl_->findState(stateName) : -1;
    if (s < 0) {
        warnOnce(fmt::format("state '{}'", stateName), fmt::format("no state '{}'", stateName));
        return;
    }
    current_ = s;
    state = ctrl_->states[s].name;
    const auto& pose = ctrl_->states[s].pose;
    // Turns cycles back into seconds, the reverse of normalizedTime: 0.5 on a 2 s pose starts at 1
    // s. Negative input starts at 0.
    time_ = std::max(0.0f, normalizedTime) * (pose ? pose->length : 1.0f);
    blending_ = false;
    from_ = -1;
}

void Animator::crossFade(std::string_view stateName, float seconds) {
    const int s = ensureController() ? ctrl_->findState(stateName) : -1;
    if (s < 0) {
        warnOnce(fmt::format("state '{}'", stateName), fmt::format("no state '{}'", stateName));
        return;
    }
    startTransition(s, seconds);
}

// Multiplies the state's own speed by its speed parameter, if it has one: 2 with a parameter of
// 0.5 gives 1. A product that is not finite counts as 0, since adding it would spoil the state's
// time for good.
float Animator::stateSpeed(int s) const {
    const StateDef& d = ctrl_->states[s];
    float v = d.speed;
    if (d.speedParam >= 0) v *= values_[d.speedParam].f;
    return std::isfinite(v) ? v : 0;
}

// Every condition must hold, and the exit time too unless it is negative. Time is read as the
// previous step left it, because step tests transitions before it advances the clock.
bool Animator::conditionsHold(const TransitionDef& t) const {
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime) return false;
    for (const Condition& c : t.conditions) {
        const Value& v = values_[c.param];
        const bool isInt = ctrl_->parameters[c.param].kind == ParamKind::Int;
        const float num = isInt ? float(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
        case CondMode::Greater:
            ok = num > c.value;
            break;
        case CondMode::Less:
            ok = num < c.value;
            break;
        case CondMode::Equals:
            // Equality compares the int value, as the parser allows these modes on int parameters
            // alone. The threshold is rounded, so 2.6 matches 3.
            ok = v.i == int(std::lround(c.value));
            break;
        case CondMode::NotEqual:
            ok = v.i != int(std::lround(c.value));
            break;
        case CondMode::IsTrue:
        case CondMode::Trigger:
            ok = v.b;
            break;
        case CondMode::IsFalse:
            ok = !v.b;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Without a positive blend time, or with no current state, this is a plain switch. Otherwise the
// old state goes on playing as the source of the blend. If a blend is already running, its mixed
// pose is frozen in snapshot_ instead, and from_ = -1 together with blending_ marks that case.
void Animator::startTransition(int to, float blend) {
    if (blend <= 0 || current_ < 0) {
        current_ = to;
        time_ = 0;
        blending_ = false;
        from_ = -1;
    } else {
        if (blending_) {
            // Interrupted blend: carry on from wherever the bones are now.
            snapshot_ = pose_;
            from_ = -1;
        } else {
            from_ = current_;
            fromTime_ = time_;
        }
        current_ = to;
        time_ = 0;
        blending_ = true;
        blendElapsed_ = 0;
        blendDuration_ = blend;
    }
    state = ctrl_->states[current_].name;
}

// Adds to pose_ rather than replacing it, so the caller clears it first and may sample two states
// into it. A loop length of 0 is passed for poses that do not loop.
void Animator::samplePose(int s, float t, float weight) {
    const StateDef& d = ctrl_->states[s];
    if (!d.pose || weight <= 0) return;
    const float loopLength = d.pose->loop ? d.pose->length : 0;
    const std::vector<int>& map = stateBones_[s];
    for (size_t i = 0; i < d.pose->bones.size() && i < map.size(); ++i)
        if (map[i] >= 0) pose_[map[i]].addScaled(d.pose->bones[i].sample(t, loopLength), weight);
}

void Animator::step(float dt) {
    if (!ensureController() || current_ < 0) return;
    if (!bound_) bindBones();
    // A negative speed stops the animator instead of running it backwards.
    dt *= std::max(0.0f, speed);

    // One transition per frame: "any" first, then the current state's own.
    const TransitionDef* fire = nullptr;
    for (int pass = 0; pass < 2 && !fire; ++pass)
        for (const TransitionDef& t : ctrl_->transitions) {
            if (pass == 0) {
                // A final state is closed to "any" transitions, but its own outgoing ones are
                // still tried in the second pass.
                if (t.from != -1 || ctrl_->states[current_].final) continue;
                // Without this test, an "any" transition whose condition stays true would restart
                // its own target every frame.
                if (t.to == current_ && !t.toSelf) continue;
            } else if (t.from != current_) {
                continue;
            }
            if (conditionsHold(t)) {
                fire = &t;
                break;
            }
        }
    if (fire) {
        // Just the triggers of the transition that fires are used up; others stay set until a
        // transition takes them or they are reset.
        for (const Condition& c : fire->conditions)
            if (c.mode == CondMode::Trigger) values_[c.param].b = false;
        startTransition(fire->to, fire->blend);
    }

    // A state entered in this step advances at once, so its first sampled pose is already one
    // frame in.
    time_ += dt * stateSpeed(current_);
    if (blending_) {
        if (from_ >= 0) fromTime_ += dt * stateSpeed(from_);
        blendElapsed_ += dt;
        // With a blend of 0.25 s and steps of 0.1 s, the new state weighs 0.4, then 0.8, and on
        // the third step the blend ends at full weight.
        if (blendElapsed_ >= blendDuration_) {
            blending_ = false;
            from_ = -1;
        }
    }

    // Cleared only now because startTransition may have copied the last pose into snapshot_. Bones
    // that no sampled pose touches keep an empty offset and so return to rest.
    std::fill(pose_.begin(), pose_.end(), BoneDelta{});
    const float w = blending_ ? std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f) : 1.0f;
    samplePose(current_, time_, w);
    if (blending_) {
        if (from_ >= 0)
            samplePose(from_, fromTime_, 1 - w);
        else
            for (size_t i = 0; i < pose_.size() && i < snapshot_.size(); ++i)
                pose_[i].addScaled(snapshot_[i], 1 - w);
    }
}

// The pointer, null included, is kept until the components version changes, which spares a
// component search on every frame.
BlendShapes* Animator::blendShapes() {
    const uint64_t now = SceneObject::componentsVersion();
    if (shapesCache_.version != now) {
        shapesCache_.shapes = object().getComponent<BlendShapes>();
        shapesCache_.version = now;
    }
    return shapesCache_.shapes;
}

void Animator::applyPose() {
    if (!bound_ && ensureController()) bindBones();
    const std::vector<BoneDelta>* out = &pose_;
    if (BlendShapes* shapes = blendShapes()) {
        // Shapes go into a copy. Added to pose_ itself, they would pile up while a disabled
        // animator holds its pose, and would be counted twice after a snapshot.
        out_ = pose_;
        shapes->forEachOffset([&](const std::string& path, const BoneDelta& d) {
            const int i = boneIndex(path);
            if (i >= 0) {
                if (out_.size() < bones_.size()) out_.resize(bones_.size());
                out_[i].addScaled(d, 1);
            }
        });
        out = &out_;
    }
    // Each write starts from the recorded rest, not from the current transform, so repeating it
    // with the same offsets does not drift.
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        SceneObject* o = b.object.get();
        if (!o) continue;
        writeBone(o->transform, b.restPosition, b.restRotation, b.restScale, (*out)[i]);
    }
}

} // namespace hb
