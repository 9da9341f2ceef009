/*
 * Parses poses from JSON and samples them as per-bone offsets over time. A PoseLibrary lookup
 * makes sure the file for the current content root is loaded, which runs parsePoses, parsePose and
 * parseChannel in turn. Parse errors travel up as strings, each level adding its context, until
 * parsePoses logs them and skips that pose. Sampling goes from PoseBone to its channels, which add
 * a constant, a sine and a key curve. The curve code relies on parseChannel having sorted the keys
 * by time.
 */
#include "engine/anim/pose.h"

#include "engine/content/content.h"
#include "engine/json/json.h"
#include "engine/log/log.h"

#include <algorithm>
#include <cmath>

namespace hb {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// Hermite segment with Catmull-Rom tangents that respect uneven key spacing; the ends are flat
// so a one-shot settles on its last key.
float sampleKeys(const std::vector<Vec2>& k, float t) {
    if (k.empty()) return 0;
    // Times outside the keys hold the nearest end value, which also settles a single-key list
    // before any segment is needed.
    if (t <= k.front().x) return k.front().y;
    if (t >= k.back().x) return k.back().y;
    // The search finds the first key at or after t, and the early returns guarantee there is one.
    // Two keys at the same time form a jump: with (1, 1) and (1, 5), t = 1 gives 1 and any later
    // time starts from 5.
    size_t i = 1;
    while (i < k.size() && k[i].x < t)
        ++i;
    const Vec2 p0 = k[i - 1], p1 = k[i];
    const float h = p1.x - p0.x;
    if (h <= 0) return p1.y;
    const float u = (t - p0.x) / h;
    // Slope in value per unit of time, taken across both neighbours of key j, and 0 at the first
    // and last key.
    auto slope = [&](size_t j) -> float {
        if (j == 0 || j + 1 >= k.size()) return 0;
        const float dt = k[j + 1].x - k[j - 1].x;
        return dt > 0 ? (k[j + 1].y - k[j - 1].y) / dt : 0;
    };
    // Slopes are scaled by the segment length because the curve runs over u from 0 to 1. For keys
    // (0, 0), (1, 1), (3, 3) the middle slope is 1, so it enters the first segment as 1 and the
    // second as 2. At t = 0.5 the result is 0.5 - 0.125 = 0.375.
    const float m0 = slope(i - 1) * h, m1 = slope(i) * h;
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p0.y + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1.y + (u3 - u2) * m1;
}

// Tries key a, then the alias b, which may be null. The first one present decides, so a bad value
// under a fails even if b is valid. When neither exists, out keeps the caller's default and the
// call succeeds.
bool readNumber(const Json& j, const char* a, const char* b, float& out, std::string& error) {
    for (const char* key : {a, b}) {
        if (!key || !j.contains(key)) continue;
        const Json& v = j[key];
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            error = std::string("'") + key + "' must be a number";
            return false;
        }
        out = v.get<float>();
        return true;
    }
    return true;
}

bool parseChannel(const Json& j, float defaultFrequency, PoseChannel& c, std::string& error) {
    if (j.is_number()) { // a bare number is a constant offset
        c.used = true;
        c.offset = j.get<float>();
        if (std::isfinite(c.offset)) return true;
        error = "channel value must be finite";
        return false;
    }
    if (!j.is_object()) {
        error = "a channel is a number or an object";
        return false;
    }
    c.used = true;
    // The pose's frequency is the starting value, so a channel that gives just an amplitude swings
    // at the pose's rate.
    c.frequency = defaultFrequency;
    if (!readNumber(j, "offset", nullptr, c.offset, error) ||
        !readNumber(j, "amplitude", "amp", c.amplitude, error) ||
        !readNumber(j, "frequency", "freq", c.frequency, error) ||
        !readNumber(j, "phase", nullptr, c.phase, error))
        return false;
    if (j.contains("keys")) {
        const Json& ks = j["keys"];
        if (!ks.is_array()) {
            error = "'keys' must be [[time, value], ...]";
            return false;
        }
        for (const Json& k : ks) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number() ||
                !std::isfinite(k[0].get<double>()) || !std::isfinite(k[1].get<double>())) {
                error = "'keys' must be [[time, value], ...]";
                return false;
            }
            c.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
        }
        // sampleKeys needs ascending times, while content may list keys in any order. The stable
        // sort keeps the file order of keys with equal times, which decides the direction of a
        // jump.
        std::stable_sort(c.keys.begin(), c.keys.end(),
                         [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
    }
    return true;
}

} // namespace

float PoseChannel::sample(float t, float loopLength) const {
    float v = offset;
    // Phase is counted in cycles, not radians: offset 1, amplitude 2 and phase 0.25 give 1 + 2 *
    // sin(pi / 2) = 3 at t = 0. The sine uses the unwrapped time, so loopLength does not cut it
    // short.
    if (amplitude != 0) v += amplitude * std::sin(kTwoPi * (frequency * t + phase));
    if (!keys.empty()) {
        float kt = t;
        // Keys repeat when loopLength is positive: with length 2, t = 5 samples the keys at 1, and
        // t = 2 is back at 0. Negative times count as 0. Without a loop length the last key is
        // held.
        if (loopLength > 0) kt = std::fmod(std::max(t, 0.0f), loopLength);
        v += sampleKeys(keys, kt);
    }
    return v;
}

BoneDelta PoseBone::sample(float t, float loopLength) const {
    BoneDelta d;
    // This order must match the group * 3 + axis index used in parsePose; for example, channel 4
    // is rotation y.
    float* out[9] = {&d.position.x, &d.position.y, &d.position.z, &d.rotation.x, &d.rotation.y,
                     &d.rotation.z, &d.scale.x,    &d.scale.y,    &d.scale.z};
    for (int i = 0; i < 9; ++i)
        if (channels[i].used) *out[i] = channels[i].sample(t, loopLength);
    return d;
}

bool parsePose(const Json& j, const std::string& name, Pose& out, std::string& error) {
    if (!j.is_object()) {
        error = "a pose is an object";
        return false;
    }
    // Built in a local and moved to out at the very end, so a failed parse leaves the caller's
    // pose untouched.
    Pose p;
    p.name = name;
    float frequency = 1;
    float length = -1;
    // The frequency has to be read before the bones, since it is handed to their channels as the
    // default.
    if (!readNumber(j, "frequency", "freq", frequency, error) ||
        !readNumber(j, "length", nullptr, length, error))
        return false;
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) {
            error = "'loop' must be true or false";
            return false;
        }
        p.loop = j["loop"].get<bool>();
    }
    float lastKey = 0;
    if (j.contains("bones")) {
        const Json& bones = j["bones"];
        if (!bones.is_object()) {
            error = "'bones' must map bone paths to channels";
            return false;
        }
        static const char* groups[3] = {"position", "rotation", "scale"};
        static const char* axes[3] = {"x", "y", "z"};
        for (auto& [path, chans] : bones.items()) {
            if (!chans.is_object()) {
                error = "bone '" + path + "': expected an object of channel groups";
                return false;
            }
            PoseBone b;
            b.path = path;
            for (auto& [group, axesJson] : chans.items()) {
                int g = -1;
                for (int i = 0; i < 3; ++i)
                    if (group == groups[i]) g = i;
                if (g < 0 || !axesJson.is_object()) {
                    error = "bone '" + path + "': unknown channel group '" + group +
                            "' (position, rotation or scale, each {x, y, z})";
                    return false;
                }
                for (auto& [axis, cj] : axesJson.items()) {
                    int a = -1;
                    for (int i = 0; i < 3; ++i)
                        if (axis == axes[i]) a = i;
                    if (a < 0) {
                        error = "bone '" + path + "' " + group + ": unknown axis '" + axis + "'";
                        return false;
                    }
                    // Groups and axes map to one flat index: scale y is 2 * 3 + 1 = 7.
                    PoseChannel& c = b.channels[g * 3 + a];
                    if (!parseChannel(cj, frequency, c, error)) {
                        error = "bone '" + path + "' " + group + "." + axis + ": " + error;
                        return false;
                    }
                    // The keys are already sorted, so back() is the channel's latest time; the
                    // maximum over all channels can become the pose length.
                    if (!c.keys.empty()) lastKey = std::max(lastKey, c.keys.back().x);
                }
            }
            p.bones.push_back(std::move(b));
        }
    }
    // A positive "length" wins, then the latest key time, then one period of the pose frequency: 2
    // gives 0.5. A frequency of zero or below falls back to 1, which avoids a division by zero.
    // Frequencies set on single channels do not count here.
    if (length > 0)
        p.length = length;
    else if (lastKey > 0)
        p.length = lastKey;
    else
        p.length = frequency > 0 ? 1 / frequency : 1;
    out = std::move(p);
    return true;
}

int parsePoses(const Json& block, const std::string& source,
               std::unordered_map<std::string, std::shared_ptr<const Pose>>& out) {
    if (!block.is_object()) {
        logError("Poses in '{}': expected an object of named poses", source);
        return 0;
    }
    int n = 0;
    for (auto& [name, pj] : block.items()) {
        Pose p;
        std::string err;
        if (!parsePose(pj, name, p, err)) {
            logError("Pose '{}' in '{}': {}", name, source, err);
            continue;
        }
        // Replaces an earlier pose of that name, while holders of the old pointer keep their pose.
        // A pose that fails to parse never gets here, so an earlier one stays in the map.
        out[name] = std::make_shared<const Pose>(std::move(p));
        ++n;
    }
    return n;
}

PoseLibrary& PoseLibrary::get() {
    static PoseLibrary lib;
    return lib;
}

void PoseLibrary::ensureLoaded() {
    if (loaded_ && loadedRoot_ == contentRoot()) return;
    // Set before reading, so a missing or bad file is reported once and not on each lookup. A
    // change of content root loads again and also drops poses that came in through add.
    loaded_ = true;
    loadedRoot_ = contentRoot();
    poses_.clear();
    std::string err;
    auto text = readContentFile("anim/poses.json", &err);
    if (!text) {
        logWarning("No poses: {}", err);
        return;
    }
    JsonParse doc = parseJson(*text);
    if (!doc.ok()) {
        logError("anim/poses.json: {}", doc.error);
        return;
    }
    if (!doc.value->contains("poses")) {
        logError("anim/poses.json: expected {{\"poses\": {{...}}}}");
        return;
    }
    parsePoses((*doc.value)["poses"], "anim/poses.json", poses_);
}

std::shared_ptr<const Pose> PoseLibrary::find(std::string_view name) {
    ensureLoaded();
    auto it = poses_.find(std::string(name));
    return it == poses_.end() ? nullptr : it->second;
}

void PoseLibrary::add(const Json& block, const std::string& source) {
    // Loading must come first: a load that happened after the insert would clear poses_ and lose
    // the added block. It also lets the block override poses of the same name from the file.
    ensureLoaded();
    parsePoses(block, source, poses_);
}

void PoseLibrary::clear() {
    poses_.clear();
    // Emptying the map is not enough; without this reset ensureLoaded would take the empty library
    // as loaded for the same root.
    loaded_ = false;
}

} // namespace hb
