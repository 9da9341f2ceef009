// player/guidance/destination_finder: the path hint. On request (the HUD's guide button) the
// manager copies its guide template one metre in front of the character; the guide walks the
// navmesh to the current task's target, stops within 1 m of it and vanishes 5 s later. A guide
// that is off the navmesh vanishes in its first frame. The level controller sets currentTarget
// for each task; a guide keeps the target it was created with. Several guides may be out at once.
//
// The current target's marker (the ring and beam at the task target) is play's guidance, not part
// of a shot: while a start or end cut-scene is on screen, and once the level is won or lost, the
// manager hides the target object, and shows it again as it was when play resumes.
//
// A guide created while no target is set has nowhere to go: it says so once and vanishes.
// The target is taken at its world position (task targets stand at the scene root or below
// objects at the origin, where it is also their local position).
//
// Content:
//   {"type": "DestinationFinderManager", "destinationFinderPrefab": {"ref": 4}, "player": {"ref": 2}}
//   guide template (a hidden object): {"type": "NavMeshAgent", "speed": 3, ...}, {"type":
//   "DestinationFinder"}
// Main thread only. Depends on engine nav, the scene core and player/interaction/level_link.
#pragma once

#include "engine/nav/nav_agent.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/handle.h"
#include "engine/scene/object.h"

class DestinationFinderManager : public hb::Behaviour {
public:
    static inline hb::Ref<DestinationFinderManager> instance;
    static constexpr float kAhead = 1; // metres in front of the character

    hb::Ref<hb::SceneObject> destinationFinderPrefab; // the guide template (scene-set)
    hb::Ref<hb::SceneObject> player;                  // the character (scene-set)
    hb::Ref<hb::SceneObject> currentTarget;           // where a new guide goes; set per task

    void awake() override;
    void update() override;
    // Creates a guide; returns it (nullptr without a template or a character, with a warning).
    hb::SceneObject* spawnGuide();
    void DestinationFinder() { spawnGuide(); }

    // The marker this manager has hidden for a cut-scene, for tests (nullptr when none is).
    hb::SceneObject* hiddenMarker() const { return hidden_.get(); }

private:
    hb::Ref<hb::SceneObject> hidden_;
};

class DestinationFinder : public hb::Behaviour {
public:
    static constexpr float kArrived = 1; // metres from the target that count as there
    static constexpr float kLinger = 5;  // seconds it stays after arriving

    void start() override;
    void update() override;

    // State the registry does not carry, for tests.
    bool arrived() const { return canDestroy; }
    hb::SceneObject* targetObject() const { return target.get(); }

private:
    hb::Ref<hb::SceneObject> target;
    hb::Ref<hb::NavMeshAgent> agent;
    bool canDestroy = false;
    float counter = 0;
    bool gone_ = false;
};
