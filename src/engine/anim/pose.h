// anim/pose: procedural poses of characters built from primitives.
//
// A pose moves named bones — child objects found by path below the animated object, e.g.
// "Body/LegFL" — by offsets from their rest transform (recorded when the animator wakes).
// Every channel of a bone is
//     value(t) = offset + amplitude · sin(2π · (frequency · t + phase)) + curve(t)
// where t is the state's time in seconds and curve is an optional keyframed one-shot (a jump's
// crouch-and-stretch, a fall-over). Channels: position x/y/z (metres, added to the rest
// position), rotation x/y/z (degrees, applied after the rest rotation, in the engine's Euler
// order), scale x/y/z (fractions: 0.2 makes the bone 1.2 times its rest scale).
//
// content/anim/poses.json (and the "poses" block of a controller file):
//   { "poses": {
//       "cat_walk": { "length": 0.625, "loop": true, "frequency": 1.6,
//                     "bones": { "Body/LegFL": { "rotation": { "x": {"amplitude": 25} },
//                                               "position": { "y": {"offset": 0.01} } },
//                                "Body/LegFR": { "rotation": { "x": {"amplitude": 25, "phase": 0.5} } } } },
//       "cat_jump": { "length": 0.7, "loop": false,
//                     "bones": { "Body": { "position": { "y": {"keys": [[0, 0], [0.15, -0.08], [0.7, 0]]} } }
//                     } } } }
// Channel keys: "offset" (0), "amplitude"/"amp" (0), "frequency"/"freq" (the pose's "frequency",
// default 1 Hz), "phase" (0, in cycles), "keys" ([[time s, value], ...], eased between keys,
// held before the first and after the last; in a looping pose the curve repeats every "length").
// "length" is the pose's cycle or one-shot length in seconds (it sets the state's normalised
// time; default: the last key's time, else one cycle of "frequency").
// Depends on scene/math and json.
#pragma once

#include "engine/scene/field_codec.h"
#include "engine/scene/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hb {

// Offsets of one bone from its rest transform.
struct BoneDelta {
    Vec3 position{0}; // metres
    Vec3 rotation{0}; // Euler degrees
    Vec3 scale{0};    // fractions of the rest scale

    BoneDelta& addScaled(const BoneDelta& o, float w) {
        position += o.position * w;
        rotation += o.rotation * w;
        scale += o.scale * w;
        return *this;
    }
};

struct PoseChannel {
    bool used = false;
    float offset = 0;
    float amplitude = 0;
    float frequency = 1;    // Hz
    float phase = 0;        // cycles
    std::vector<Vec2> keys; // (time s, value), sorted by time

    float sample(float t, float loopLength) const;
};

struct PoseBone {
    std::string path;
    PoseChannel channels[9]; // position xyz, rotation xyz, scale xyz

    BoneDelta sample(float t, float loopLength) const;
};

struct Pose {
    std::string name;
    float length = 1; // seconds; > 0
    bool loop = true;
    std::vector<PoseBone> bones;
};

// Parses one pose object; false with ERROR on a shape that cannot be read.
bool parsePose(const Json& j, const std::string& name, Pose& out, std::string& error);
// Parses a {"poses": {...}} block into OUT (entries replace same-named ones). Bad poses are
// logged with SOURCE and skipped; returns how many were read.
int parsePoses(const Json& block, const std::string& source,
               std::unordered_map<std::string, std::shared_ptr<const Pose>>& out);

// The poses of content/anim/poses.json, read on first use (again after the content root changes).
class PoseLibrary {
public:
    static PoseLibrary& get();
    // Null when no such pose.
    std::shared_ptr<const Pose> find(std::string_view name);
    // Adds or replaces poses from a {"poses": {...}} block (tests, tools).
    void add(const Json& block, const std::string& source = "code");
    void clear();

private:
    void ensureLoaded();
    std::unordered_map<std::string, std::shared_ptr<const Pose>> poses_;
    std::string loadedRoot_;
    bool loaded_ = false;
};

} // namespace hb
