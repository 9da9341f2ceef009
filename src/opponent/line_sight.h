// opponent/line_sight: a line-of-sight sensor driven by its own trigger sphere. While anything
// stays inside the sphere it updates `canseeTarget`: the player (the object tagged "Player" when
// the sensor came alive) within `fieldofview` degrees of the eye's forward direction (equal counts
// as inside), and/or a ray from the eye toward them, as long as the sphere's radius, whose first
// hit is the player — both for `strict`, either for `loose` (the ray is cast only when the angle
// test leaves the answer open). When seen, `lastknowsighting` follows the player; when the player
// leaves the sphere, `canseeTarget` is false. Its state is public for content and dumps; nothing
// else in the game reads it.
//
// Content (on an object with a trigger SphereCollider):
//   {"type": "lineSight", "sensitive": 0, "fieldofview": 45, "eyepoint": {"ref": 81}}
//
// Depends on engine physics (rays, SphereCollider) and the scene core.
#pragma once

#include "engine/physics/collider.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class lineSight : public hb::Behaviour {
public:
    enum sightsenstivity { strict = 0, loose = 1 };

    sightsenstivity sensitive = strict;
    bool canseeTarget = false;
    float fieldofview = 45;            // degrees off the eye's forward direction
    hb::Ref<hb::SceneObject> target;   // the player, found when the sensor comes alive
    hb::Ref<hb::SceneObject> eyepoint; // origin and direction of sight (scene-set)
    hb::Ref<hb::SceneObject> thistransform;
    hb::Ref<hb::SphereCollider> thisCollidre; // its radius is the sight range
    hb::Vec3 lastknowsighting{0};

    void awake() override;
    void onTriggerStay(hb::Collider& other) override;
    void onTriggerExit(hb::Collider& other) override;

    bool InFOV() const;
    bool clearLineOfSight() const;
    void updateSight();

private:
    float sightRange() const;
};
