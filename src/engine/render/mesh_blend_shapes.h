// render/mesh_blend_shapes: named shape weights (0..100) that bend the vertices of the
// MeshRenderer on the same object — an eye's "Blink", a "Squash" on landing.
// (anim/blend_shapes moves the bones of a character built from several primitives; this one
// morphs a single mesh, for props and runtime meshes.)
//
// Each shape is a set of vertex offsets at full weight; the drawn mesh is the base mesh plus
// the weighted sum, blended on the CPU when a weight changes. A shape's offsets come from the
// runtime mesh's own blend shape of the same name when it has one, else from its kind:
//   "squash"   height halves, width grows by a quarter (about the object's origin)
//   "stretch"  height grows by half, width shrinks by a fifth
//   "blink"    flattens to the XZ plane through the origin (an eye closing)
//   "inflate"  every vertex moves out along its normal by 0.25 × amount
// "amount" scales the kind's offsets (default 1).
//
// Content: {"type": "MeshBlendShapes", "fields": {"shapes": [{"name": "Blink", "kind": "blink"}],
//           "weights": [0]}}
// Default shapes: "Blink" (blink) and "Squash" (squash), both at 0.
// Depends on the scene core and render/mesh.
#pragma once

#include "engine/render/mesh.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/record_codec.h"

#include <memory>
#include <string>
#include <vector>

namespace hb {

struct MeshBlendShapeSpec {
    HB_INLINE_RECORD;
    std::string name;
    std::string kind; // squash | stretch | blink | inflate; empty: the mesh's shape of that name
    float amount = 1;
    bool operator==(const MeshBlendShapeSpec&) const = default;
};

class MeshBlendShapes : public Behaviour {
public:
    std::vector<MeshBlendShapeSpec> shapes{{"Blink", "blink", 1}, {"Squash", "squash", 1}};
    std::vector<float> weights{0, 0}; // per shape, 0..100; missing entries read as 0

    MeshBlendShapes() = default;
    MeshBlendShapes(const MeshBlendShapes& o) : Behaviour(o), shapes(o.shapes), weights(o.weights) {}

    int shapeIndex(std::string_view name) const; // -1 when there is no such shape
    float getBlendShapeWeight(int index) const;
    void setBlendShapeWeight(int index, float w); // clamped to 0..100; bad index: warning
    bool setBlendShapeWeight(std::string_view name, float w);

    // The base mesh with the weights applied. Returns BASE itself while every weight is 0;
    // otherwise a mesh owned by this component, rebuilt only when weights or BASE change.
    std::shared_ptr<const Mesh> apply(const std::shared_ptr<const Mesh>& base);

private:
    std::shared_ptr<Mesh> blended_;
    const Mesh* blendedFrom_ = nullptr;
    uint64_t blendedVersion_ = 0;
    std::vector<float> blendedWeights_;
    std::vector<MeshBlendShapeSpec> blendedShapes_;
};

// Offsets of one procedural shape KIND for MESH at full weight; empty for an unknown kind.
std::vector<Vec3> blendShapeDeltas(const Mesh& mesh, std::string_view kind, float amount);

} // namespace hb
