/*
 * Turns JSON lists of named shapes into bone offsets and blends them by weight onto a scene
 * object's bones. Sets are parsed through parsePose, kept in one static cache tied to the current
 * content root, and handed out as shared pointers. The component looks its set up lazily through
 * ensureSet, and weights runs parallel to the set's shapes, so an index means the same thing in
 * both. applyOwn records the rest transforms once after binding, then writes rest plus the
 * weighted sum on later calls. awake and setShapeSet clear bound_, which makes the next applyOwn
 * record rest again.
 */
#include "engine/anim/blend_shapes.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/content/content.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace hb {

HB_TYPE(BlendShapes) {
    t.field("shapes", &BlendShapes::shapes);
    t.field("weights", &BlendShapes::weights);
    t.method("SetWeight", &BlendShapes::SetWeight);
}

// The delta rotation is multiplied on the right, so it turns the bone in its own rest frame, and a
// zero rotation copies the rest exactly. Scale offsets are relative: a rest scale of 2 with an
// offset of -0.9 gives 2 * (1 - 0.9) = 0.2, and an offset of 0 keeps the rest scale.
void writeBone(Transform& t, const Vec3& restPos, const Quat& restRot, const Vec3& restScale,
               const BoneDelta& d) {
    t.localPosition = restPos + d.position;
    t.localRotation = d.rotation == Vec3(0) ? restRot : restRot * quatFromEuler(d.rotation);
    t.localScale = restScale * (Vec3(1) + d.scale);
}

namespace {
struct SetCache {
    std::string root;
    bool loaded = false;
    std::unordered_map<std::string, std::shared_ptr<const BlendShapeSet>> sets;
};
SetCache& setCache() {
    static SetCache c;
    return c;
}
} // namespace

std::shared_ptr<const BlendShapeSet> parseBlendShapeSet(const Json& j, const std::string& name) {
    auto set = std::make_shared<BlendShapeSet>();
    set->name = name;
    if (!j.is_array()) {
        // The result is an empty set rather than null, so callers see a set with no shapes.
        logError("Blend shape set '{}': expected an array of shapes", name);
        return set;
    }
    for (const Json& sj : j) {
        BlendShapeDef def;
        if (!sj.is_object() || !readString(sj, "name", def.name) || def.name.empty()) {
            logError("Blend shape set '{}': a shape needs a \"name\"", name);
            continue;
        }
        Pose p;
        std::string err;
        // Passing on just the "bones" part means a "frequency" or "length" written beside it in a
        // shape has no effect here.
        Json wrapper = {{"bones", sj.contains("bones") ? sj["bones"] : Json::object()}};
        if (!parsePose(wrapper, def.name, p, err)) {
            logError("Blend shape '{}' of set '{}': {}", def.name, name, err);
            continue;
        }
        // A shape has no timeline, so its channels are frozen at time 0: a bare -0.9 stays -0.9,
        // and keys give their value at time 0.
        for (const PoseBone& b : p.bones)
            def.bones.emplace_back(b.path, b.sample(0, 0));
        set->shapes.push_back(std::move(def));
    }
    return set;
}

std::shared_ptr<const BlendShapeSet> loadBlendShapeSet(const std::string& name) {
    SetCache& c = setCache();
    if (!c.loaded || c.root != contentRoot()) {
        // Set before the read so that a missing or malformed file is not read again on each
        // lookup. A new content root or clearBlendShapeSets leads to another attempt.
        c.loaded = true;
        c.root = contentRoot();
        c.sets.clear();
        std::string err;
        auto text = readContentFile("anim/blend_shapes.json", &err);
        if (!text) {
            logWarning("No blend shape sets: {}", err);
        } else if (JsonParse doc = parseJson(*text); !doc.ok()) {
            logError("anim/blend_shapes.json: {}", doc.error);
        } else if (!doc.value->contains("sets") || !(*doc.value)["sets"].is_object()) {
            logError("anim/blend_shapes.json: expected {{\"sets\": {{...}}}}");
        } else {
            for (auto& [n, sj] : (*doc.value)["sets"].items())
                c.sets[n] = parseBlendShapeSet(sj, n);
        }
    }
    auto it = c.sets.find(name);
    if (it == c.sets.end()) {
        logError("No blend shape set '{}' in anim/blend_shapes.json", name);
        return nullptr;
    }
    return it->second;
}

void clearBlendShapeSets() {
    // Components that already hold a set keep it alive through their shared pointer; the next load
    // reads the file again.
    setCache().loaded = false;
    setCache().sets.clear();
}

void BlendShapes::awake() {
    ensureSet();
    // Rest is not recorded here but in the first applyOwn after this, so changes made to the bones
    // in between become part of it.
    bound_ = false;
    engine().module<AnimationSystem>().add(this);
}

void BlendShapes::ensureSet() {
    if (setTried_) return;
    // Marked before loading, so an unknown set name is looked up and logged once per component,
    // not on each weight change or frame.
    setTried_ = true;
    if (!set_ && !shapes.empty()) set_ = loadBlendShapeSet(shapes);
    // Missing initial weights become 0 and surplus ones are kept. With three shapes and weights
    // {50}, the list becomes {50, 0, 0}.
    if (set_ && weights.size() < set_->shapes.size()) weights.resize(set_->shapes.size(), 0);
}

void BlendShapes::setShapeSet(std::shared_ptr<const BlendShapeSet> set) {
    set_ = std::move(set);
    // Stops ensureSet from later loading the set named by the shapes field, even when the set
    // passed in is null.
    setTried_ = true;
    if (set_) weights.resize(set_->shapes.size(), 0);
    bound_ = false;
}

int BlendShapes::shapeCount() const {
    // Without a set, the length of weights stands in for the shape count, so indexed access works
    // while names do not resolve.
    return set_ ? int(set_->shapes.size()) : int(weights.size());
}

int BlendShapes::shapeIndex(std::string_view n) const {
    if (!set_) return -1;
    for (size_t i = 0; i < set_->shapes.size(); ++i)
        if (set_->shapes[i].name == n) return int(i);
    return -1;
}

std::string BlendShapes::shapeName(int index) const {
    return set_ && index >= 0 && index < int(set_->shapes.size()) ? set_->shapes[index].name : std::string();
}

void BlendShapes::warnOnce(const std::string& key, const std::string& text) const {
    // warned_ is mutable so that the const getters can record what they have reported; a repeated
    // key returns silently.
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    logWarning("BlendShapes on '{}': {}", name(), text);
}

void BlendShapes::setBlendShapeWeight(int index, float w) {
    ensureSet();
    if (index < 0 || index >= shapeCount()) {
        warnOnce(std::to_string(index), fmt::format("no blend shape with index {}", index));
        return;
    }
    // std::clamp would let NaN through and it would then reach the bone transforms, so non-finite
    // values leave the old weight in place.
    if (!std::isfinite(w)) return;
    if (size_t(index) >= weights.size()) weights.resize(index + 1, 0);
    weights[index] = std::clamp(w, 0.0f, 100.0f);
}

void BlendShapes::setBlendShapeWeight(std::string_view n, float w) {
    // The set must be resolved before the name lookup, since shapeIndex answers -1 while there is
    // none.
    ensureSet();
    const int i = shapeIndex(n);
    if (i < 0) {
        warnOnce(std::string(n), fmt::format("no blend shape '{}'", n));
        return;
    }
    setBlendShapeWeight(i, w);
}

float BlendShapes::getBlendShapeWeight(int index) const {
    if (index < 0 || size_t(index) >= weights.size()) {
        warnOnce(std::to_string(index), fmt::format("no blend shape with index {}", index));
        return 0;
    }
    return weights[index];
}

float BlendShapes::getBlendShapeWeight(std::string_view n) const {
    const int i = shapeIndex(n);
    if (i < 0) {
        warnOnce(std::string(n), fmt::format("no blend shape '{}'", n));
        return 0;
    }
    return getBlendShapeWeight(i);
}

void BlendShapes::SetWeight(std::string assignment) {
    const size_t eq = assignment.find('=');
    char* end = nullptr;
    const std::string value = eq == std::string::npos ? "" : assignment.substr(eq + 1);
    const float w = std::strtof(value.c_str(), &end);
    // The whole text after the first '=' must parse. "Blink=100" passes; "Blink", "Blink=" and
    // "Blink=5x" are rejected. This check also ensures that an '=' was found before the name is
    // cut out below.
    if (value.empty() || end != value.c_str() + value.size()) {
        logWarning("BlendShapes on '{}': '{}' is not \"name=weight\"", name(), assignment);
        return;
    }
    setBlendShapeWeight(std::string_view(assignment).substr(0, eq), w);
}

void BlendShapes::applyOwn() {
    ensureSet();
    if (!set_) return;
    if (!bound_) {
        bound_ = true;
        // Binding collects the distinct bone paths of all shapes with their present local
        // transforms as rest. Rest must not be read again on later frames, because by then the
        // transforms hold shape offsets and these would pile up.
        bones_.clear();
        for (auto& shape : set_->shapes)
            for (auto& bone : shape.bones) {
                const std::string& path = bone.first; // a named reference: clang 14 cannot capture a binding
                // A bone used by several shapes gets one entry, so it is written once with the sum
                // instead of the last shape overwriting the others.
                if (std::any_of(bones_.begin(), bones_.end(), [&](const Bone& b) { return b.path == path; }))
                    continue;
                SceneObject* o = object().find(path);
                if (!o) {
                    warnOnce("bone " + path, fmt::format("no bone '{}' below it", path));
                    continue;
                }
                bones_.push_back({path, o, o->transform.localPosition, o->transform.localRotation,
                                  o->transform.localScale});
            }
    }
    // The sum starts afresh on each call, so lowering all weights to 0 returns the bone to rest.
    // Scale y offsets of -0.9 and -0.3, both at weight 50, add to -0.45 - 0.15 = -0.6, which
    // leaves 0.4 of the rest scale.
    for (const Bone& b : bones_) {
        SceneObject* o = b.object.get();
        if (!o) continue;
        BoneDelta sum;
        for (size_t i = 0; i < set_->shapes.size() && i < weights.size(); ++i)
            for (auto& [path, d] : set_->shapes[i].bones)
                if (path == b.path) sum.addScaled(d, weights[i] / 100.0f);
        writeBone(o->transform, b.restPosition, b.restRotation, b.restScale, sum);
    }
}

} // namespace hb
