// The quick paths of the scene queries (rays and sweeps cut at the nearest hit, upright boxes solved
// as plain geometry) against the reference: Bullet's broadphase walk in its own order and, for
// sweeps, Bullet's own sweep.
#include "phys_helpers.h"

#include "engine/physics/physics_internal.h"

#include <cmath>
#include <string>
#include <vector>

using namespace hb;
using namespace hbtest;

namespace {

struct Target {
    const char* name;
    Vec3 at, size, degrees;
};

// Square, turned about the vertical, tilted, thin (its margin is half its thickness), walls of a
// house and a shed, and two cubes side by side whose shared face a cast can meet exactly on the seam.
const Target kTargets[] = {
    {"Square", {0, 0, 0}, {2, 1, 3}, {0, 0, 0}},        {"Yawed", {8, 0, 0}, {2, 1, 3}, {0, 30, 0}},
    {"Tilted", {16, 0, 0}, {2, 1, 3}, {15, 20, 0}},     {"Thin", {0, 0, 8}, {3, 2, 0.05f}, {0, -45, 0}},
    {"Wall", {16, 0, 8}, {0.15f, 2.5f, 5}, {0, 90, 0}}, {"Shed", {24, 0, 8}, {0.1f, 2.2f, 4}, {0, 0, 0}},
    {"SeamA", {8, 0, 8}, {1, 1, 1}, {0, 0, 0}},         {"SeamB", {8, 0, 9}, {1, 1, 1}, {0, 0, 0}},
};

class PhysQueryPaths : public PhysTest {
protected:
    void SetUp() override {
        PhysTest::SetUp();
        for (const Target& t : kTargets) {
            SceneObject* o = box(t.name, t.at, t.size);
            o->transform.localRotation = quatFromEuler(t.degrees);
        }
        frames(1);
    }

    struct Cast {
        std::string what;
        Vec3 origin, dir;
        float length;
    };

    // Casts at a box from 26 directions (faces, edges, corners), each aimed at the centre and
    // beside it: towards the rim of the face, on it, just outside (grazing) and well outside;
    // and casts from inside the box and from just against each face.
    static std::vector<Cast> castsAt(const Target& t, float radius) {
        std::vector<Cast> out;
        const Quat turn = quatFromEuler(t.degrees);
        const Vec3 half = t.size * 0.5f;
        for (int x = -1; x <= 1; ++x)
            for (int y = -1; y <= 1; ++y)
                for (int z = -1; z <= 1; ++z) {
                    if (!x && !y && !z) continue;
                    const Vec3 d = turn * glm::normalize(Vec3(x, y, z));
                    // Two directions across the cast, for the offsets.
                    const Vec3 u =
                        glm::normalize(glm::cross(d, std::fabs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
                    const Vec3 v = glm::cross(d, u);
                    const float rim = std::min(half.x, std::min(half.y, half.z));
                    for (float k : {0.0f, 0.5f, 0.97f, 1.0f, 1.0f + 0.001f, 1.02f, 1.3f})
                        for (const Vec3& side : {u, v, glm::normalize(u + v)}) {
                            const Vec3 off = side * ((rim + radius) * k);
                            out.push_back({std::string(t.name) + " dir " + std::to_string(x) +
                                               std::to_string(y) + std::to_string(z) + " off " +
                                               std::to_string(k),
                                           t.at + d * 4.0f + off, -d, 8});
                        }
                    // Slanting past the box, and grazing along a face.
                    out.push_back({std::string(t.name) + " slant " + std::to_string(x) + std::to_string(y) +
                                       std::to_string(z),
                                   t.at + d * 4.0f, glm::normalize(-d + u * 0.3f), 8});
                }
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f}) {
                Vec3 n(0);
                n[axis] = sign;
                const Vec3 face = turn * n;
                const float out0 = half[axis] + radius;
                const std::string name =
                    std::string(t.name) + " face " + std::to_string(axis) + (sign > 0 ? "+" : "-");
                out.push_back({name + " touching, away", t.at + face * out0, face, 3});
                out.push_back({name + " touching, along", t.at + face * out0, turn * Vec3(n.y, n.z, n.x), 3});
                out.push_back({name + " grazing along",
                               t.at + face * (out0 + 0.0005f) - turn * Vec3(n.y, n.z, n.x) * 3.0f,
                               turn * Vec3(n.y, n.z, n.x), 6});
                out.push_back({name + " a hair off, in", t.at + face * (out0 + 0.0015f), -face, 3});
                out.push_back({name + " from inside", t.at + face * (half[axis] * 0.5f), face, 3});
            }
        return out;
    }

    // The cast both ways; they must agree.
    void compare(const Cast& c, float radius) {
        SCOPED_TRACE(c.what + (radius > 0 ? " (sphere " + std::to_string(radius) + ")" : " (ray)"));
        RaycastHit quick, reference;
        auto cast = [&](RaycastHit* h) {
            return radius > 0 ? world().sphereCast(c.origin, radius, c.dir, c.length, h, kAllLayers)
                              : world().raycast(c.origin, c.dir, c.length, h, kAllLayers);
        };
        world().impl().referenceQueries = false;
        const bool a = cast(&quick);
        world().impl().referenceQueries = true;
        const bool b = cast(&reference);
        world().impl().referenceQueries = false;
        ASSERT_EQ(a, b);
        if (!a) return;
        ++hits;
        EXPECT_EQ(quick.collider, reference.collider);
        EXPECT_NEAR(quick.distance, reference.distance, 1e-4f);
        EXPECT_LT(glm::length(quick.point - reference.point), 1e-4f);
        EXPECT_LT(glm::length(quick.normal - reference.normal), 1e-3f);
    }
    int hits = 0;
};

} // namespace

TEST_F(PhysQueryPaths, RaysAndSweepsGiveWhatTheReferenceGives) {
    int cases = 0;
    for (const Target& t : kTargets)
        for (float radius : {0.0f, 0.15f, 0.3f})
            for (const Cast& c : castsAt(t, radius)) {
                compare(c, radius);
                ++cases;
            }
    // The seam between the two cubes, met exactly: of equally near hits, the reference's choice.
    for (float radius : {0.0f, 0.2f})
        for (const Vec3& dir : {Vec3(0, 0, 1), Vec3(0, -1, 0), Vec3(-1, 0, 0)}) {
            compare({"seam", Vec3(8, 0, 8.5f) - dir * 3.0f, dir, 6}, radius);
            ++cases;
        }
    EXPECT_GT(hits, cases / 4) << "the table should mostly hit something";
}
