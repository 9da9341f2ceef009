// opponent/mypatrol: the opponent of a level — it walks a loop of waypoints on the navmesh, stands
// and talks, or runs on a treadmill, chases the player its sensors report, and attacks: the
// opponent is swapped for its dummy (DummyAi, with a Catching) that turns to the player, closes in
// and catches them 1.1 s later, which fails the level.
//
// The level controller gives it the level (enterLevel: waypoints, the record's IsWalking /
// IsTalking / IsOnTreadmill, the player and the calls back into level play) before showing it.
// Every frame: distances to the current target and the player are measured; a sensor's chase
// request (CanChase) is served and cleared; a player within AttackDis arms the attack (CanAttack,
// never disarmed); a player between max(1, MinChaseDis) and MaxChaseDis (exclusive) is chased at
// ChaseSpeed. A walking opponent whose player is farther than both 1 and MaxChaseDis heads for
// its waypoint at WalkSpeed and moves on to the next one (wrapping to 0) within 0.5 m; closer than
// that it keeps its last destination. A standing opponent talks or runs on its treadmill until a
// chase makes it walk for good.
//
// Animator parameters ("opponent" controller): "Velocity" 0 standing, 0.2 patrolling, 1 chasing;
// "Talking" / "Running" for the standing kinds; "Attack" when the attack starts (cleared on every
// patrol frame); triggers "getAttack" each time the player enters the opponent's trigger volume
// and "dead" from the fourth entry on.
//
// Bad content (no waypoints, a waypoint or the opponent off the navmesh): one warning each, the
// opponent stands where it is and the level plays on.
//
// Content (on the opponent, beside a NavMeshAgent, an Animator and a fieldOfView):
//   {"type": "mypatrol", "DummyAi": {"ref": 90}, "WalkSpeed": 1.2, "ChaseSpeed": 3,
//    "MaxChaseDis": 4, "MinChaseDis": 1.2, "AttackDis": 1.5}
//
// Depends on opponent/level_link, opponent/catching, player/movement_controller, engine nav (agent),
// anim (Animator) and scene.
#pragma once

#include "opponent/level_link.h"

#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

#include <vector>

class mypatrol : public hb::Behaviour {
public:
    static constexpr float kArriveDistance = 0.5f; // metres from a waypoint that count as there
    static constexpr float kCloseDistance = 1.0f;  // a player this close stops the route and refresh
    static constexpr float kPatrolVelocity = 0.2f;
    static constexpr float kChaseVelocity = 1.0f;
    static constexpr int kDeadAfterEntries = 4; // player entries into the trigger before "dead"

    static inline hb::Ref<mypatrol> instance; // the live opponent

    hb::Ref<hb::SceneObject> DummyAi;                 // plays the catch; hidden until the attack
    std::vector<hb::Ref<hb::SceneObject>> _waypoints; // set by the level
    float WalkSpeed = 0;                              // m/s patrolling (scene-set)
    float ChaseSpeed = 0;                             // m/s chasing (scene-set)
    float MaxChaseDis = 0;                            // metres: the chase goes on below it (scene-set)
    float MinChaseDis = 0; // metres: at or below it the chase destination is not refreshed
    float AttackDis = 0;   // metres: at or below it the attack is armed
    hb::Ref<hb::NavMeshAgent> _navmeshagent;
    hb::Ref<hb::Animator> anim;
    int currentNode = 0;
    hb::Ref<hb::SceneObject> target; // a waypoint, or the player while chasing
    bool chk = true;                 // waypoint advancing enabled
    bool CanAttack = false;          // armed: the next sighting attacks
    bool CantAttack = false;         // arming blocked after AttackOnPlayer landed a hit
    bool CanChase = false;           // a sensor's request, served in the next frame
    float Waypointdis = 0;           // metres to target at the start of the frame
    float Playerdis = 0;             // metres to the player
    int DamageCounter = 0;           // player entries into the trigger volume
    bool IsWalking = false;
    bool IsTalking = false;
    bool IsOnTreadmill = false;

    // The level controller's hand-over, before the opponent is shown.
    void enterLevel(opponent::LevelLink link);

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(hb::Collider& other) override;

    void Attack();
    void Chase();
    void gotoNextNode();
    void LookAtPlayer();
    void AttackOnPlayer();
    void OnReceiveDamage();

    hb::SceneObject* player() const { return Player.get(); }
    // False when the level gave it nothing to walk (it stands where it is).
    bool hasRoute() const { return routeOk_; }

private:
    void patrolStep();
    void standStep();
    void headFor(const hb::Vec3& p, int waypoint);
    void face(const hb::Vec3& p);
    void setVelocity(float v);
    void setBool(const char* name, bool v);
    void warnOnce(bool& flag, const char* what);

    hb::Ref<hb::SceneObject> Player;
    opponent::LevelLink link_;
    bool routeOk_ = false;
    bool attacked_ = false; // the attack plays once, however many sensors see the player
    std::vector<bool> warnedWaypoint_;
    hb::Vec3 lastAsked_{0}; // the agent's last destination request
    bool warnedAnim_ = false, warnedAgent_ = false, warnedDummy_ = false, warnedPlayer_ = false;
};
