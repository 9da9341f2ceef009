// Primitive meshes: sizes, counts, outward normals and the clockwise-front winding rule.
#include "engine/render/mesh.h"
#include "engine/render/mesh_blend_shapes.h"

#include "support/fixture.h"

namespace {

using hb::Mesh;
using hb::PrimitiveKind;
using hb::Vec3;

// One expected row per primitive kind. Counts must match exactly, while bounds are compared per
// axis within 1e-4.
struct PrimitiveCase {
    PrimitiveKind kind;
    // The counts hold only for 8 segments, where each ring has 9 vertices because the seam column
    // is doubled. The sphere's 4 rings need 5 rows, so 45 vertices; its two pole bands give 8
    // triangles each and the two middle bands 16, which makes 48.
    size_t vertices, triangles;
    Vec3 min, max;
};

// Segments 8: sphere 4 rings, capsule 2 rings per half.
const PrimitiveCase kCases[] = {
    {PrimitiveKind::Box, 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {PrimitiveKind::Sphere, 5 * 9, 2 * 8 * 3, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {PrimitiveKind::Capsule, 6 * 9, 2 * 8 * 4, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {PrimitiveKind::Cylinder, 2 * 9 + 2 * 10, 2 * 8 + 2 * 8, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {PrimitiveKind::Cone, 2 * 9 + 10, 8 + 8, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {PrimitiveKind::Plane, 4, 2, {-5, 0, -5}, {5, 0, 5}},
    {PrimitiveKind::Quad, 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
};

TEST(PrimitiveMesh, CountsBoundsNormalsAndWinding) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(hb::primitiveName(c.kind));
        const Mesh m = hb::makePrimitive(c.kind, 8);
        std::string why;
        // Fatal on purpose: the loops below index vertices and normals through the triangle list,
        // so an inconsistent mesh has to stop the test here.
        ASSERT_TRUE(m.validate(&why)) << why;
        EXPECT_EQ(m.vertices.size(), c.vertices);
        EXPECT_EQ(m.triangleCount(), c.triangles);
        Vec3 mn, mx;
        m.bounds(mn, mx);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(mn[a], c.min[a], 1e-4f);
            EXPECT_NEAR(mx[a], c.max[a], 1e-4f);
        }
        // Unit normals pointing away from the centre (flat shapes: their facing side).
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            EXPECT_NEAR(glm::length(m.normals[i]), 1, 1e-4f);
            // The dot product works as an outward test because these solids surround the origin.
            // The plane and quad pass through it, so the result would be 0 whichever way they
            // face; their normals are checked after the loop.
            if (c.kind != PrimitiveKind::Plane && c.kind != PrimitiveKind::Quad) {
                EXPECT_GE(glm::dot(m.normals[i], m.vertices[i]), -1e-4f) << "vertex " << i;
            }
        }
        // Every face agrees with its vertex normals: cross(b - a, c - a) points outwards.
        for (size_t t = 0; t < m.triangles.size(); t += 3) {
            const Vec3 &a = m.vertices[m.triangles[t]], &b = m.vertices[m.triangles[t + 1]],
                       &d = m.vertices[m.triangles[t + 2]];
            // Only the sign against the summed vertex normals matters, so neither vector is
            // normalised. A triangle with no area gives a zero cross product and fails the strict
            // comparison.
            const Vec3 face = glm::cross(b - a, d - a);
            const Vec3 vn =
                m.normals[m.triangles[t]] + m.normals[m.triangles[t + 1]] + m.normals[m.triangles[t + 2]];
            EXPECT_GT(glm::dot(face, vn), 0) << "triangle " << t / 3;
        }
    }
    EXPECT_EQ(hb::makePrimitive(PrimitiveKind::Plane).normals[0], Vec3(0, 1, 0));
    EXPECT_EQ(hb::makePrimitive(PrimitiveKind::Quad).normals[0], Vec3(0, 0, -1));
}

TEST(PrimitiveMesh, NamesRoundTripAndUnknownIsRejected) {
    for (const char* n : {"box", "sphere", "cylinder", "capsule", "cone", "plane", "quad"})
        EXPECT_STREQ(hb::primitiveName(*hb::primitiveFromName(n)), n);
    // Lookup is case-sensitive.
    EXPECT_FALSE(hb::primitiveFromName("Box").has_value());
    EXPECT_FALSE(hb::primitiveFromName("teapot").has_value());
}

TEST(RuntimeMesh, RecalculatedNormalsFollowTheWindingAndBadMeshesAreReported) {
    // A floor triangle wound clockwise when seen from above faces up.
    Mesh m;
    // The edges from the first vertex are (0, 0, 1) and (1, 0, 0), whose cross product is (0, 1,
    // 0).
    m.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m.triangles = {0, 1, 2};
    // Read after the direct writes above, so the increase is due to recalculateNormals alone.
    const uint64_t v = m.version();
    m.recalculateNormals();
    EXPECT_GT(m.version(), v);
    for (const Vec3& n : m.normals)
        EXPECT_NEAR(n.y, 1, 1e-6f);

    std::string why;
    // Each bad mesh starts from a new copy of the valid one and so has a single defect. Here index
    // 3 is one past the last of three vertices.
    Mesh bad = m;
    bad.triangles = {0, 1, 3};
    EXPECT_FALSE(bad.validate(&why));
    EXPECT_NE(why.find("past the last vertex"), std::string::npos);
    bad = m;
    // Two indices do not make a whole triangle.
    bad.triangles = {0, 1};
    EXPECT_FALSE(bad.validate(&why));
    bad = m;
    // One uv for three vertices: the channel has to match the vertex count.
    bad.uv = {{0, 0}};
    EXPECT_FALSE(bad.validate(&why));
    EXPECT_NE(why.find("uv"), std::string::npos);
}

class MeshBlendShapesTest : public hbtest::EngineTest {
protected:
    hb::MeshBlendShapes& shapesOn(const char* name) {
        return *engine.createObject(name)->addComponent<hb::MeshBlendShapes>();
    }
};

TEST_F(MeshBlendShapesTest, WeightsBendTheMeshAndZeroLeavesTheBase) {
    auto& shapes = shapesOn("Eye"); // default shapes: Blink, Squash
    auto base = hb::primitiveMesh(PrimitiveKind::Box);
    // With all weights at zero, apply hands back the base pointer itself, not a copy.
    EXPECT_EQ(shapes.apply(base).get(), base.get());

    shapes.setBlendShapeWeight("Squash", 100);
    auto squashed = shapes.apply(base);
    ASSERT_NE(squashed.get(), base.get());
    Vec3 mn, mx;
    squashed->bounds(mn, mx);
    EXPECT_NEAR(mx.y - mn.y, 0.5f, 1e-5f);               // half height
    EXPECT_NEAR(mx.x - mn.x, 1.25f, 1e-5f);              // a quarter wider
    EXPECT_EQ(shapes.apply(base).get(), squashed.get()); // unchanged weights: no rebuild

    // Squash goes back to zero so that the height measured below comes from Blink alone.
    shapes.setBlendShapeWeight("Squash", 0);
    shapes.setBlendShapeWeight(shapes.shapeIndex("Blink"), 250); // clamped to 100
    EXPECT_FLOAT_EQ(shapes.getBlendShapeWeight(shapes.shapeIndex("Blink")), 100);
    shapes.apply(base)->bounds(mn, mx);
    EXPECT_NEAR(mx.y - mn.y, 0, 1e-5f);
    EXPECT_FALSE(shapes.setBlendShapeWeight("Smile", 10));
    EXPECT_TRUE(log.contains("no shape named 'Smile'"));
}

TEST_F(MeshBlendShapesTest, RuntimeMeshShapeOfTheSameNameWins) {
    auto mesh = std::make_shared<Mesh>(hb::makePrimitive(PrimitiveKind::Quad));
    // Shape offsets are scaled by weight / 100: a z offset of 2 at weight 50 moves the quad from z
    // = 0 to z = 1.
    mesh->blendShapes.push_back({"Squash", std::vector<Vec3>(mesh->vertices.size(), Vec3{0, 0, 2})});
    auto& shapes = shapesOn("Prop");
    shapes.setBlendShapeWeight("Squash", 50);
    Vec3 mn, mx;
    shapes.apply(mesh)->bounds(mn, mx);
    EXPECT_NEAR(mn.z, 1, 1e-6f);
    EXPECT_NEAR(mx.y - mn.y, 1, 1e-6f); // the procedural squash was not used
}

} // namespace
