// opponent/ai_sensor: a wedge-shaped sensor. `scenFrequency` times a second (the first scan in the
// first frame) it collects the colliders on `layers` within `Distance` of it, trigger volumes
// included, into a buffer of 50 allocated once (further overlaps are ignored), lists their objects
// in `Objects`, and raises the patrol's chase request for a "Player" it sees: the object's base
// between the sensor's base and `Height` above it, at most `Angle` degrees off its forward
// direction (an angle equal to `Angle` is inside), and no collider on `occlusionLayers` on the
// level line at half the height between them.
//
// Content: {"type": "AISensor", "Distance": 6, "Height": 0.8, "Angle": 25, "scenFrequency": 30,
//           "layers": ["Player"], "occlusionLayers": ["Default"]}
//
// Depends on opponent/mypatrol, player/layer_mask, engine physics and the scene core.
#pragma once

#include "player/layer_mask.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

#include <array>
#include <vector>

namespace hb {
class Collider;
}

class mypatrol;

class AISensor : public hb::Behaviour {
public:
    static constexpr int kMaxColliders = 50;

    static inline hb::Ref<AISensor> Instance; // the last one that came alive

    float Distance = 6;                // scan radius, metres
    float Height = 0.8f;               // height of the sensed band above the sensor's base, metres
    float Angle = 25;                  // largest angle off the forward direction, degrees
    int scenFrequency = 30;            // scans per second
    player::LayerMask layers;          // layers scanned (scene-set)
    player::LayerMask occlusionLayers; // layers that block sight (scene-set)
    std::vector<hb::Ref<hb::SceneObject>> Objects; // every object of the latest scan
    // Receives a scan's overlaps; entries are cleared when the scan is done.
    std::array<hb::Collider*, kMaxColliders> colider{};
    int count = 0;          // overlaps of the latest scan
    float scanInterval = 0; // seconds between scans
    float scanTimer = 0;    // seconds to the next scan

    void awake() override;
    void start() override;
    void update() override;

    void Scan();
    bool IsInsight(const hb::SceneObject& obj) const;

private:
    hb::Ref<mypatrol> patrol_;
    bool off_ = false; // no usable frequency: it never scans
};
