// anim/blend_shapes: named shape weights (0..100) on a character, for primitive bodies mapped to
// bone offsets ("Blink" flattens the eyes, "Squash" squashes the body).
//
// Content fields: "shapes" (a set of content/anim/blend_shapes.json), "weights" (initial weights
// by index; without a set, its length is the number of shapes — a renderer may morph a mesh
// from them). Weights stay readable through weights / getBlendShapeWeight.
//
// content/anim/blend_shapes.json:
//   { "sets": { "cat_face": [
//       {"name": "Blink",  "bones": {"Body/Head/EyeL": {"scale": {"y": -0.9}}, "Body/Head/EyeR": {"scale":
//       {"y": -0.9}}}},
//       {"name": "Squash", "bones": {"Body": {"scale": {"y": -0.3, "x": 0.15, "z": 0.15}}}} ] } }
// A shape's bones use the pose channel format (anim/pose.h); at weight w the bone moves by
// w/100 of its offsets. Bone paths are below the component's object. With an Animator on the
// same object the animator writes the shapes together with its pose; otherwise this component
// writes its bones (from the rest recorded when it wakes) in the animation phase.
// Depends on scene and anim/pose.
#pragma once

#include "engine/anim/pose.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

struct BlendShapeDef {
    std::string name;
    std::vector<std::pair<std::string, BoneDelta>> bones; // offsets at weight 100
};

struct BlendShapeSet {
    std::string name;
    std::vector<BlendShapeDef> shapes;
};

// Set NAME of content/anim/blend_shapes.json (cached per content root); null (logged) if absent.
std::shared_ptr<const BlendShapeSet> loadBlendShapeSet(const std::string& name);
// Parses one set ([{"name", "bones"}, ...]); bad shapes are logged and skipped.
std::shared_ptr<const BlendShapeSet> parseBlendShapeSet(const Json& j, const std::string& name);
void clearBlendShapeSets();

class BlendShapes : public Behaviour {
public:
    std::string shapes;         // set name in content/anim/blend_shapes.json ("" = weights only)
    std::vector<float> weights; // 0..100 per shape

    void awake() override;
    // Uses SET instead of the "shapes" field (tests, tools). Keeps weights of matching indices.
    void setShapeSet(std::shared_ptr<const BlendShapeSet> set);

    int shapeCount() const;
    // Index of the shape named NAME, or -1.
    int shapeIndex(std::string_view name) const;
    std::string shapeName(int index) const;
    // W is clamped to 0..100. An unknown index or name logs one warning and does nothing.
    void setBlendShapeWeight(int index, float w);
    void setBlendShapeWeight(std::string_view name, float w);
    float getBlendShapeWeight(int index) const;
    float getBlendShapeWeight(std::string_view name) const;
    // "Blink=100" (registered for content and scenarios).
    void SetWeight(std::string assignment);

    // Calls F(path, offsets) for every bone of every shape with a non-zero weight.
    template <class F>
    void forEachOffset(F&& f) const {
        if (!set_) return;
        for (size_t i = 0; i < set_->shapes.size() && i < weights.size(); ++i) {
            if (weights[i] == 0) continue;
            for (auto& [path, d] : set_->shapes[i].bones) {
                BoneDelta scaled;
                scaled.addScaled(d, weights[i] / 100.0f);
                f(path, scaled);
            }
        }
    }
    // Writes the shape bones when no Animator on this object does it.
    void applyOwn();

private:
    void ensureSet();
    void warnOnce(const std::string& key, const std::string& text) const;
    struct Bone {
        std::string path;
        Ref<SceneObject> object;
        Vec3 restPosition{0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1};
    };
    std::shared_ptr<const BlendShapeSet> set_;
    bool setTried_ = false;
    bool bound_ = false;
    std::vector<Bone> bones_;
    mutable std::vector<std::string> warned_;
};

// Writes rest + D into a bone's local transform (shared by animators and shapes).
void writeBone(Transform& t, const Vec3& restPos, const Quat& restRot, const Vec3& restScale,
               const BoneDelta& d);

} // namespace hb
