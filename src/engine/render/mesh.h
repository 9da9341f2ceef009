// render/mesh: triangle meshes on the CPU — the built-in primitives and meshes the game builds at
// run time from vertices and triangles (a vision cone on the floor, for instance).
//
// Winding: seen from the side a face points to, its triangle runs clockwise on screen; in
// numbers, cross(b - a, c - a) points along the outward normal. recalculateNormals() and every
// primitive follow that rule, so a runtime mesh built the same way lights and culls correctly.
//
// Primitive sizes (object space, centred on the origin unless noted):
//   box       1 × 1 × 1
//   sphere    diameter 1
//   cylinder  diameter 1, height 2 (y from -1 to 1), capped
//   capsule   diameter 1, height 2 including the round ends
//   cone      base diameter 1 at y = -0.5, tip at y = 0.5, capped
//   plane     10 × 10 in XZ, facing +Y (a floor)
//   quad      1 × 1 in XY, facing -Z (towards a camera that looks along +Z)
// Depends on scene/math only; no GL, so meshes are built and tested without a display.
#pragma once

#include "engine/scene/math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

enum class PrimitiveKind { Box, Sphere, Cylinder, Capsule, Cone, Plane, Quad, Custom };

// "box", "sphere", ... (lower case, as in content); nullopt when unknown.
std::optional<PrimitiveKind> primitiveFromName(std::string_view name);
const char* primitiveName(PrimitiveKind k);

// A named set of per-vertex position offsets, blended by a BlendShapes weight (0..100).
struct MeshBlendShape {
    std::string name;
    std::vector<Vec3> deltas; // one per vertex, at full weight
};

class Mesh {
public:
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles; // three indices per triangle
    std::vector<Vec3> normals;       // empty or one per vertex; empty: computed on first use
    std::vector<Vec2> uv;            // empty or one per vertex; empty: all (0, 0)
    std::vector<MeshBlendShape> blendShapes;

    // Area-weighted vertex normals from the triangles (faces follow the winding rule above).
    void recalculateNormals();
    // False (with WHY) when indices run past the vertices, the index count is not a multiple of
    // three, or normals/uvs do not match the vertex count.
    bool validate(std::string* why = nullptr) const;
    size_t triangleCount() const { return triangles.size() / 3; }
    // Call after changing the arrays of a mesh that is already drawn: the renderer re-uploads it.
    void markChanged() { ++version_; }
    uint64_t version() const { return version_; }
    // Axis-aligned bounds of the vertices (zero when empty).
    void bounds(Vec3& min, Vec3& max) const;

private:
    uint64_t version_ = 1;
};

// Shared, immutable built-in mesh of KIND (Custom: an empty mesh). DETAIL picks the roundness
// of round shapes: 0 = 8 segments (far away, shadows), 1 = 16 (default), 2 = 32 (close-ups).
std::shared_ptr<const Mesh> primitiveMesh(PrimitiveKind kind, int detail = 1);
// Segments of a round primitive at DETAIL (0..2).
int primitiveSegments(int detail);
// A freshly generated primitive. SEGMENTS sets the roundness of round shapes (>= 3).
Mesh makePrimitive(PrimitiveKind kind, int segments = 16);

} // namespace hb
