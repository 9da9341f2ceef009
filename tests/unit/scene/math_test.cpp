// Transform arithmetic that takes short cuts must give the same bits as the plain formula: saved
// poses, walkthrough end states and physics all see these numbers.
#include "engine/scene/math.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace hb;

namespace {
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

TEST(TransformMath, EulerTurnsAreTheThreeAxisProductToTheBit) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float values[] = {0.0f,    -0.0f,  10,      -40,  90,    180,   -180,
                            359.99f, 1e-30f, -1e-30f, tiny, -tiny, 720.5f};
    std::vector<Vec3> cases;
    for (float x : values)
        for (float y : values)
            for (float z : {0.0f, -0.0f, 25.0f, -tiny})
                cases.emplace_back(x, y, z);
    for (const Vec3& d : cases) {
        const Vec3 r = glm::radians(d);
        const Quat plain = glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
                           glm::angleAxis(r.z, Vec3(0, 0, 1));
        const Quat q = quatFromEuler(d);
        EXPECT_TRUE(sameBits(q, plain)) << d.x << " " << d.y << " " << d.z;
    }
}
