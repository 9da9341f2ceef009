/*
 * Scans for nearby colliders on a timer and turns a sighting of the player into a chase request on
 * the mypatrol beside it. start turns the scan rate into an interval and looks up the patrol,
 * update counts the interval down, and Scan puts each object it finds through IsInsight. The
 * request is the flag CanChase, which mypatrol::update uses and clears, so a later scan has to
 * raise it again.
 */
#include "opponent/ai_sensor.h"

#include "opponent/mypatrol.h"
#include "opponent/vision_math.h"

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

void AISensor::awake() {
    Instance = this;
    Objects.reserve(kMaxColliders);
}

void AISensor::start() {
    off_ = scenFrequency <= 0;
    if (off_)
        hb::logWarning("AISensor on '{}': scenFrequency {} is not a rate; it does not scan", object().name,
                       scenFrequency);
    scanInterval = off_ ? 0 : 1.0f / float(scenFrequency);
    patrol_ = object().getComponent<mypatrol>();
    if (!patrol_)
        hb::logWarning("AISensor on '{}': no mypatrol beside it; what it sees changes nothing",
                       object().name);
}

void AISensor::update() {
    if (off_) return;
    scanTimer -= hb::Time::deltaTime();
    if (scanTimer < 0) {
        // Adding the interval instead of restarting it keeps the overshoot, so the average rate
        // holds: at 30 scans a second, -0.01 becomes about 0.023. A frame runs one scan at most; a
        // backlog is worked off one scan per later frame.
        scanTimer += scanInterval;
        Scan();
    }
}

void AISensor::Scan() {
    count = hb::physics().overlapSphere(transform().position(), Distance, colider.data(), kMaxColliders,
                                        layers.bits, hb::QueryTriggers::Collide);
    Objects.clear();
    for (int i = 0; i < count; ++i) {
        hb::SceneObject& o = colider[size_t(i)]->object();
        // Listed per collider and before the sight test, so an object with two colliders appears
        // twice and unseen ones are included.
        Objects.push_back(&o);
        if (IsInsight(o) && o.compareTag("Player") && patrol_) {
            patrol_->CanChase = true;
            hb::logDebug("////////////// PLAYER DETECTED //////////////");
        }
    }
    colider.fill(nullptr); // colliders are only good for this frame
}

bool AISensor::IsInsight(const hb::SceneObject& obj) const {
    hb::Vec3 origin = transform().position();
    hb::Vec3 dest = obj.transform.position();
    const hb::Vec3 d = dest - origin;
    if (d.y < 0 || d.y > Height) return false;
    if (!opponent::angleWithin(opponent::angleBetween({d.x, 0, d.z}, transform().forward()), Angle))
        return false;
    origin.y += Height * 0.5f;
    dest.y = origin.y;
    return !hb::physics().linecast(origin, dest, nullptr, occlusionLayers.bits);
}

HB_TYPE(AISensor) {
    using A = AISensor;
    t.field("Distance", &A::Distance);
    t.field("Height", &A::Height);
    t.field("Angle", &A::Angle);
    t.field("scenFrequency", &A::scenFrequency);
    t.field("layers", &A::layers);
    t.field("occlusionLayers", &A::occlusionLayers);
    t.field("Objects", &A::Objects);
    t.field("count", &A::count);
    t.field("scanInterval", &A::scanInterval);
    t.field("scanTimer", &A::scanTimer);
    t.method("Scan", &A::Scan);
}
