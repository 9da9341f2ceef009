// render/ambient_occlusion: soft darkening baked into the vertices of the static scene, where
// light from the sky cannot reach — the floor along a wall, the inside of a corner, the foot of
// a wall, the floor under a shelf board. Computed once when the static batches are built, so it
// costs nothing per frame and looks the same at every quality.
//
//   OcclusionField field(worldBoxesOfStatics);          // the static boxes that shade
//   float ao = field.at(point, normal, selfIndex);       // 1 open .. kMinAo in a tight corner
//   appendOccludedBox(field, self, model, out);           // a box, split where its shading changes
//
// The occluders are the world boxes of the static renderers. A point is darkened by each box
// within kReach metres in front of its surface, more when the box is close and straight ahead
// (a shelf board over the floor) than when it stands beside it (a wall). A box face is split
// into a grid only where a neighbouring box starts, ends or fades out, so a bare floor stays
// two triangles and a floor along four walls is a handful of strips.
// Depends on the scene maths and render/frustum (Aabb).
#pragma once

#include "engine/render/frustum.h"
#include "engine/scene/math.h"

#include <cstdint>
#include <vector>

namespace hb {

// A vertex of the lit meshes: position, normal, texture uv and its ambient light (1 = open).
struct LitVertex {
    Vec3 pos, normal;
    Vec2 uv;
    float ao = 1;
};

class OcclusionField {
public:
    static constexpr float kReach = 0.8f;  // metres: boxes farther away do not shade
    static constexpr float kMinAo = 0.45f; // the darkest a corner gets

    explicit OcclusionField(std::vector<Aabb> boxes);

    // Ambient light reaching world point P with unit normal N; box SELF (an index, or -1) is
    // the surface P lies on and does not shade it.
    float at(const Vec3& p, const Vec3& n, int self) const;
    // Indices of the boxes that touch AREA grown by kReach.
    void near(const Aabb& area, std::vector<int>& out) const;
    // at() for a point inside AREA, given near(AREA): one lookup for many points of a face.
    float shade(const Vec3& p, const Vec3& n, int self, const std::vector<int>& candidates) const;
    const Aabb& box(int i) const { return boxes_[size_t(i)]; }
    int size() const { return int(boxes_.size()); }

private:
    std::vector<Aabb> boxes_;
    // Boxes by 2 m floor cell (x, z) over the boxes' extent.
    float cell_ = 2;
    Vec3 origin_{0};
    int nx_ = 0, nz_ = 0;
    std::vector<std::vector<int>> cells_;
    mutable std::vector<uint32_t> stamp_;
    mutable uint32_t stampNow_ = 0;
};

// Appends the unit box under MODEL (box index SELF in FIELD, or -1) in world space: faces with
// the box primitive's uvs, split where the shading changes (axis-aligned boxes; a turned box
// keeps its 24 corners), each vertex with its ambient light. A face that lies flat against a
// neighbouring box that covers all of it (the touching sides of two boxes in a row) is left out. Triangles
// run clockwise seen from outside, as mesh.h asks; a mirroring MODEL is turned back.
void appendOccludedBox(const OcclusionField& field, int self, const Mat4& model,
                       std::vector<LitVertex>& verts, std::vector<uint32_t>& indices);

} // namespace hb
