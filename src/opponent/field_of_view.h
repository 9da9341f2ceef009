// opponent/field_of_view: the opponent's eyes, and the cone drawn on the floor that shows a player
// where not to walk.
//
// Five times a second (a routine started before the first frame, waiting 0.2 s of game time
// between searches) the sensor collects the colliders on `targetmask` inside `viewRadius` of the
// opponent, keeps those whose direction is less than half of `viewAngle` from the opponent's
// forward direction (an angle equal to the half-opening is outside) and that one ray against
// `obstaclemask` reaches unblocked, and lists them in `visibleTargets`. A target tagged "Player"
// raises the patrol's chase request (`mypatrol::CanChase`); when the patrol has already armed its
// attack (`CanAttack`), the attack starts at once. The routine ends when the opponent is hidden
// (the attack hides it) and does not resume.
//
// The cone: DrawFieldOfView casts `viewAngle` × `meshResolution` + 1 rays from the cone's left
// edge to its right edge and builds a flat fan from the opponent's origin to where each ray
// stopped (a wall cuts the cone short), in the opponent's local space, so `viewMeshFilter` (a
// renderer on a child at the opponent's origin, unrotated and unscaled) carries it along. The game
// recasts it after the frame's movement once the opponent has moved 0.2 m or turned 4° since the
// last cast, and at least once a second (doors move too).
// viewAngle 90 with meshResolution 0.1 gives 10 rays, 11 vertices and 27 indices.
//
// Content:
//   {"type": "fieldOfView", "viewRadius": 5, "viewAngle": 90, "targetmask": ["Player"],
//    "obstaclemask": ["Default"], "meshResolution": 0.3, "viewMeshFilter": {"ref": 41}}
//
// Depends on opponent/mypatrol, player/layer_mask, engine physics (overlaps, rays), render (Mesh,
// MeshRenderer), scene and time.
#pragma once

#include "player/layer_mask.h"

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/time/routine.h"

#include <memory>
#include <vector>

namespace hb {
class Collider;
}

class mypatrol;

class fieldOfView : public hb::Behaviour {
public:
    // The result of one cone ray.
    struct viewCastInfo {
        bool hit = false;  // the ray struck an obstacle
        hb::Vec3 point{0}; // where the ray ended, world
        float dst = 0;     // metres from the opponent to POINT
        float angle = 0;   // the ray's world yaw, degrees
        viewCastInfo() = default;
        viewCastInfo(bool h, hb::Vec3 p, float d, float a) : hit(h), point(p), dst(d), angle(a) {}
    };

    static constexpr float kSearchDelay = 0.2f; // seconds between searches

    static inline hb::Ref<fieldOfView> instance; // the last one that came alive

    float viewRadius = 0;           // search radius and cone length, metres (scene-set)
    float viewAngle = 0;            // full opening of the cone, degrees (scene-set)
    player::LayerMask targetmask;   // layers searched for targets (scene-set)
    player::LayerMask obstaclemask; // layers that block sight and cut the cone (scene-set)
    std::vector<hb::Ref<hb::SceneObject>> visibleTargets; // seen by the latest search
    float meshResolution = 0;                             // cone rays per degree (scene-set)
    hb::Ref<hb::MeshRenderer> viewMeshFilter;             // draws the cone (scene-set; optional)
    std::shared_ptr<hb::Mesh> viewMesh;                   // the cone, created before the first frame
    hb::Ref<mypatrol> _mypatrol;                          // the patrol on the same object

    // The latest cone rebuild.
    int stepCount = 0;
    float stepAngleSize = 0;          // degrees between neighbouring rays
    std::vector<hb::Vec3> viewPoints; // world end points of the rays, left to right
    int vertxCount = 0;
    std::vector<hb::Vec3> vertices; // opponent-local; [0] is the origin
    std::vector<int> triangles;     // 3 × (rays − 1)

    void awake() override;
    void start() override;
    void lateUpdate() override;

    hb::Routine FindTargetWithDelay(float Delay);
    void findVisibleTarget();
    void DrawFieldOfView();
    viewCastInfo viewCast(float globalAngle) const;
    hb::Vec3 dirFromAngle(float angleInDegrees, bool angleisGlobel) const;
    // Content may call it: the opponent's animator gets the trigger "walk".
    void MoveTowardsPlayer();

private:
    void seePlayer();
    std::vector<hb::Collider*> found_; // overlap buffer, grown only when a search fills it
    hb::Vec3 conePosition_{0};
    float coneYaw_ = 0;
    bool coneBuilt_ = false;
    int searchesSinceCone_ = 0;
    bool warnedCone_ = false, warnedPatrol_ = false;
};
