// nav/nav_agent: a character that walks the navmesh (DetourCrowd underneath).
//
//   agent->speed = 3;
//   agent->setDestination(player.position());     // snapped onto the mesh; path found at once
//   if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance) ...
//
// An enabled agent is placed on the mesh at its transform's position (within
// NavSystem::placementExtents). An agent that is off the mesh says so (isOnNavMesh() false, one
// warning) and does not move until warp() puts it on. Each frame the crowd moves it; with
// updatePosition its transform follows (plus baseOffset), with updateRotation it turns towards
// its motion at angularSpeed. It stops — velocity zero, path dropped — once the remaining
// distance is within stoppingDistance (5 cm when that is 0). Moving the transform from game code
// is taken as a warp.
//
// Content: {"type": "NavMeshAgent", "speed": 3.5, "acceleration": 8, "angularSpeed": 120,
//           "stoppingDistance": 0, "radius": 0.5, "height": 2, "baseOffset": 0,
//           "updatePosition": true, "updateRotation": true, "avoidance": true}
//
// Depends on nav_system.h and scene.
#pragma once

#include "engine/nav/nav_system.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"

namespace hb {

class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;          // top speed, m/s
    float acceleration = 8.0f;   // m/s²
    float angularSpeed = 120.0f; // turn rate, degrees per second
    float stoppingDistance = 0;  // metres short of the target where it stops
    float radius = 0.5f;         // metres, for avoidance between agents
    float height = 2.0f;         // metres
    float baseOffset = 0;        // transform height above the mesh, metres
    bool updatePosition = true;  // the transform follows the agent
    bool updateRotation = true;  // the transform turns towards the motion
    bool avoidance = true;       // steer around other agents

    // Heads for TARGET (snapped to the nearest polygon). False when the agent is off the mesh or
    // the target is too far from it; the current path is kept then.
    bool setDestination(const Vec3& target);
    Vec3 destination() const { return destination_; }
    // Drops the path; the agent slows to a stop.
    void resetPath();
    // Puts the agent at POS (snapped onto the mesh). False when POS is off the mesh.
    bool warp(const Vec3& pos);

    bool isOnNavMesh() const;
    bool hasPath() const;
    // A path is always found inside setDestination, so this is false; kept for callers that ask.
    bool pathPending() const { return false; }
    // Metres left along the path (0 without one).
    float remainingDistance() const;
    Vec3 velocity() const;
    bool isStopped() const { return stopped_; }
    void setStopped(bool on);
    // The agent's position on the mesh (what the transform follows).
    Vec3 nextPosition() const;

    void onEnable() override;
    void onDisable() override;

    // Run-time state, kept by NavSystem. Copies start fresh.
    struct Slot {
        int index = -1; // crowd agent index, -1 off the mesh
        bool registered = false;
        bool warnedOffMesh = false;
        bool hasTarget = false;
        bool arrived = false; // stopped at the target; the destination is kept
        bool replan = false;  // the next setDestination searches the whole path again
        bool partial = false; // the path ends short of the destination (it is cut off)
        Vec3 lastWritten{0};  // transform position last set by the agent
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    } slot_;
    bool stopped_ = false;
    Vec3 destination_{0};
};

} // namespace hb
