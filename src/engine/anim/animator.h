// anim/animator: the Animator component — named parameters drive a state machine whose states
// play procedural poses on the character's bones (child objects below the animator's object).
//
//   anim->setFloat("Velocity", stick);             // by name
//   anim->setBool(Animator::stringToHash("isJumpBool"), false);   // or by id
//   anim->setTrigger("jump");                      // consumed by the transition that uses it
//
// Content fields: "controller" (name of content/anim/<name>.json, see animator_controller.h),
// "speed" (multiplies all of its time, default 1). "state" mirrors the current state's name for
// dumps and scenarios; writing it does nothing (use Play).
// Parameters are those the controller declares. Setting or reading one it does not declare, or
// with the wrong kind, logs one warning per name (per animator) and does nothing.
// Bones: every bone named by the controller's poses is found when the animator wakes and its
// local transform then is its rest pose; each frame every bone is written as rest + the blended
// pose offsets (+ the shapes of a BlendShapes on the same object). Bones a pose does not name
// return to rest. A missing bone is reported once and skipped.
// Disabled (setEnabled(false)): time and transitions stop and the pose is held; parameters can
// still be set. Hidden: nothing runs. State and parameters survive hiding and showing.
// Runs in the animation phase (after late update), in scaled time. Depends on scene, anim/pose,
// anim/animator_controller.
#pragma once

#include "engine/anim/animator_controller.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hb {

class BlendShapes;

class Animator : public Behaviour {
public:
    std::string controller; // content name, e.g. "cat" for content/anim/cat.json
    float speed = 1;        // time multiplier, >= 0
    std::string state;      // read-only mirror of currentState()

    // Stable numeric id of a parameter name, the same in every run.
    static int stringToHash(std::string_view name) { return paramHash(name); }

    void awake() override;

    // Uses C instead of the "controller" field (tests, tools). Resets state and parameters.
    void setController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* controllerDef();

    // Parameters ------------------------------------------------------------------------------
    void setFloat(std::string_view name, float v) { setFloatAt(find(name, ParamKind::Float), v); }
    void setFloat(int id, float v) { setFloatAt(find(id, ParamKind::Float), v); }
    void setInteger(std::string_view name, int v) { setIntAt(find(name, ParamKind::Int), v); }
    void setInteger(int id, int v) { setIntAt(find(id, ParamKind::Int), v); }
    void setBool(std::string_view name, bool v) { setBoolAt(find(name, ParamKind::Bool), v); }
    void setBool(int id, bool v) { setBoolAt(find(id, ParamKind::Bool), v); }
    void setTrigger(std::string_view name) { setBoolAt(find(name, ParamKind::Trigger), true); }
    void setTrigger(int id) { setBoolAt(find(id, ParamKind::Trigger), true); }
    void resetTrigger(std::string_view name) { setBoolAt(find(name, ParamKind::Trigger), false); }
    void resetTrigger(int id) { setBoolAt(find(id, ParamKind::Trigger), false); }
    float getFloat(std::string_view name) { return floatAt(find(name, ParamKind::Float)); }
    float getFloat(int id) { return floatAt(find(id, ParamKind::Float)); }
    int getInteger(std::string_view name) { return intAt(find(name, ParamKind::Int)); }
    int getInteger(int id) { return intAt(find(id, ParamKind::Int)); }
    bool getBool(std::string_view name) { return boolAt(find(name, ParamKind::Bool)); }
    bool getBool(int id) { return boolAt(find(id, ParamKind::Bool)); }
    // True while a trigger is set and not yet consumed.
    bool getTrigger(std::string_view name) { return boolAt(find(name, ParamKind::Trigger)); }
    bool hasParameter(std::string_view name);
    // Every parameter's current value by name ({} before the controller is loaded); read-only
    // field "parameters" for dumps and scenarios.
    Json parameterValues() const;

    // States ----------------------------------------------------------------------------------
    // Name of the current state (the destination while blending); "" without a controller.
    std::string_view currentState();
    bool isInState(std::string_view name) { return currentState() == name; }
    // Time in the current state over its pose's length: 0 at entry, 1 after one cycle or at
    // the end of a one-shot, growing past 1 as it goes on.
    float normalizedTime() const;
    bool isInTransition() const { return blending_; }
    // Jumps to STATE at once (no blend). Unknown names log a warning.
    void play(std::string_view stateName, float normalizedTime = 0);
    // Blends to STATE over SECONDS.
    void crossFade(std::string_view stateName, float seconds);

    // Registered for content and scenarios (one string argument):
    void SetTrigger(std::string name) { setTrigger(name); }
    void ResetTrigger(std::string name) { resetTrigger(name); }
    void SetBoolTrue(std::string name) { setBool(name, true); }
    void SetBoolFalse(std::string name) { setBool(name, false); }
    void Play(std::string stateName) { play(stateName); }
    // "name=value" for any kind: "Velocity=0.5", "Talking=true", "Lives=3", "jump" (a trigger).
    void SetParameter(std::string assignment);

    // Frame work, called by the AnimationSystem ----------------------------------------------
    void step(float dt); // transitions and time (enabled only)
    void applyPose();    // writes the bones (also while disabled: the held pose)
    // Index of the bone at PATH below this object (bound and its rest recorded on first use);
    // -1 when there is no such child.
    int boneIndex(const std::string& path);

private:
    struct Bone {
        std::string path;
        Ref<SceneObject> object;
        Vec3 restPosition{0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1};
    };
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };

    bool ensureController();
    void resetState();
    void bindBones();
    int find(std::string_view name, ParamKind kind);
    int find(int id, ParamKind kind);
    int checkKind(int index, ParamKind kind, const std::string& label);
    void setFloatAt(int i, float v) {
        if (i >= 0) values_[i].f = v;
    }
    void setIntAt(int i, int v) {
        if (i >= 0) values_[i].i = v;
    }
    void setBoolAt(int i, bool v) {
        if (i >= 0) values_[i].b = v;
    }
    float floatAt(int i) const { return i >= 0 ? values_[i].f : 0; }
    int intAt(int i) const { return i >= 0 ? values_[i].i : 0; }
    bool boolAt(int i) const { return i >= 0 && values_[i].b; }
    bool conditionsHold(const TransitionDef& t) const;
    void startTransition(int to, float blend);
    float stateSpeed(int s) const;
    void samplePose(int s, float t, float weight);
    void warnOnce(const std::string& key, const std::string& text);
    BlendShapes* blendShapes();

    std::shared_ptr<const AnimatorController> ctrl_;
    bool ctrlTried_ = false;
    std::vector<Value> values_;
    int current_ = -1;
    float time_ = 0; // seconds in the current state (after its speed)
    // Blend from the previous state (live) or from a snapshot (an interrupted blend).
    bool blending_ = false;
    int from_ = -1;
    float fromTime_ = 0;
    float blendElapsed_ = 0, blendDuration_ = 0;
    std::vector<BoneDelta> snapshot_;

    bool bound_ = false;
    std::vector<Bone> bones_;
    std::unordered_map<std::string, int> boneByPath_;
    std::vector<std::vector<int>> stateBones_; // per state: bone index of each pose bone
    std::vector<BoneDelta> pose_;              // blended pose offsets of the last step
    std::vector<BoneDelta> out_;               // pose + shapes, written to the bones
    std::unordered_set<std::string> warned_;
    // The BlendShapes on this object, looked up again when any object's components change. A copy
    // starts empty: it lives on another object.
    struct ShapesCache {
        BlendShapes* shapes = nullptr;
        uint64_t version = 0; // components versions start at 1
        ShapesCache() = default;
        ShapesCache(const ShapesCache&) {}
        ShapesCache& operator=(const ShapesCache&) { return *this; }
    };
    ShapesCache shapesCache_;
};

} // namespace hb
