// anim/animator_controller: the state machine an Animator runs, read from content.
//
// content/anim/<name>.json (an Animator's "controller" field names it without the folder):
//   { "parameters": [ {"name": "Velocity", "type": "float", "default": 0},
//                     {"name": "IsGrounded", "type": "bool", "default": true},
//                     {"name": "jump", "type": "trigger"}, {"name": "Lives", "type": "int"} ],
//     "defaultState": "Idle",                       // default: the first state
//     "states": [ {"name": "Idle", "pose": "cat_idle", "speed": 1},
//                 {"name": "Walk", "pose": "cat_walk", "speedParameter": "Velocity"},
//                 {"name": "Die", "pose": "cat_die", "final": true} ],
//     "transitions": [
//       {"from": "any", "to": "Jump", "conditions": [{"parameter": "jump", "mode": "trigger"}], "blend":
//       0.05},
//       {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Velocity", "mode": "greater", "value":
//       0.1}]},
//       {"from": "Jump", "to": "Idle", "exitTime": 1, "blend": 0.2} ],
//     "poses": { ... }   // optional: poses of this controller only (format of anim/pose.h)
//   }
// State: "pose" (a pose name; none: every bone at rest), "speed" (multiplies time, default 1),
// "speedParameter" (a float parameter multiplying speed), "final" (true: "any" transitions do
// not leave it — a dead character stays down).
// Transition: "from" (a state or "any"), "to", "conditions" (all must hold), "exitTime" (the
// source state's normalised time that must be reached; optional), "blend" (seconds, default
// 0.1), "toSelf" ("any" transitions only: may restart the current state; default true when the
// transition uses a trigger, else false). Condition modes: "greater"/"less" (float, int),
// "equals"/"notEqual" (int), "true"/"false" (bool), "trigger". A transition with neither
// conditions nor exit time leaves at exit time 1. Triggers are consumed by the transition that
// fires on them. "any" transitions are tried first, in file order, then the current state's.
// Depends on anim/pose and json.
#pragma once

#include "engine/anim/pose.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

// Stable id of a parameter name (32-bit FNV-1a): the same in every run and build.
int paramHash(std::string_view name);

enum class ParamKind { Float, Int, Bool, Trigger };
const char* paramKindName(ParamKind k);

struct ParamDef {
    std::string name;
    int id = 0; // Animator::stringToHash(name)
    ParamKind kind = ParamKind::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class CondMode { Greater, Less, Equals, NotEqual, IsTrue, IsFalse, Trigger };

struct Condition {
    int param = -1; // index into parameters
    CondMode mode = CondMode::Trigger;
    float value = 0;
};

struct StateDef {
    std::string name;
    std::string poseName;
    std::shared_ptr<const Pose> pose; // null: rest
    float speed = 1;
    int speedParam = -1; // float parameter index, or -1
    bool final = false;
};

struct TransitionDef {
    int from = -1; // state index, -1 = any
    int to = 0;
    std::vector<Condition> conditions;
    float exitTime = -1; // < 0: none
    float blend = 0.1f;  // seconds
    bool toSelf = false;
};

struct AnimatorController {
    std::string name;
    std::vector<ParamDef> parameters;
    std::vector<StateDef> states;
    std::vector<TransitionDef> transitions;
    int defaultState = 0;

    int findState(std::string_view n) const;
    int findParam(int id) const;
};

// Parses a controller document. Faults that leave the machine usable (an unknown pose, a bad
// transition) are logged and skipped; a document without states fails with ERROR.
std::shared_ptr<const AnimatorController> parseAnimatorController(const Json& doc, const std::string& name,
                                                                  std::string& error);
// content/anim/NAME.json, cached for the run (per content root). Null (logged once) when bad.
std::shared_ptr<const AnimatorController> loadAnimatorController(const std::string& name);
// Forget cached controllers, poses and shape sets (tests that rewrite content).
void clearAnimationContent();

} // namespace hb
