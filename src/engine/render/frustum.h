// render/frustum: which world-space boxes a view can see, for skipping draws (camera pass) and
// shadow casters (the light's box) that cannot reach the picture.
//
//   Frustum f(viewProj);              // planes of a perspective or orthographic view-projection
//   if (f.intersects(boxMin, boxMax)) draw();
// Conservative: a box that touches the view, or lies across a plane, counts as seen.
#pragma once

#include "engine/scene/math.h"

#include <array>

namespace hb {

struct Aabb {
    Vec3 min{0}, max{0};
};

// The world bounds of local box [LMIN, LMAX] under MODEL.
inline Aabb transformBox(const Mat4& model, const Vec3& lmin, const Vec3& lmax) {
    const Vec3 centre = Vec3(model * Vec4((lmin + lmax) * 0.5f, 1));
    const Vec3 half = (lmax - lmin) * 0.5f;
    Vec3 extent{0};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            extent[row] += std::abs(model[col][row]) * half[col];
    return {centre - extent, centre + extent};
}

class Frustum {
public:
    explicit Frustum(const Mat4& viewProj) {
        // Rows of the matrix (glm stores columns): each plane is row 3 ± row i (Gribb-Hartmann).
        auto row = [&](int r) {
            return Vec4(viewProj[0][r], viewProj[1][r], viewProj[2][r], viewProj[3][r]);
        };
        for (int i = 0; i < 3; ++i) {
            planes_[size_t(2 * i)] = row(3) + row(i);
            planes_[size_t(2 * i + 1)] = row(3) - row(i);
        }
    }

    bool intersects(const Vec3& mn, const Vec3& mx) const {
        for (const Vec4& p : planes_) {
            // The box corner farthest along the plane's normal.
            const Vec3 far{p.x >= 0 ? mx.x : mn.x, p.y >= 0 ? mx.y : mn.y, p.z >= 0 ? mx.z : mn.z};
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
        }
        return true;
    }
    bool intersects(const Aabb& b) const { return intersects(b.min, b.max); }

private:
    std::array<Vec4, 6> planes_{};
};

} // namespace hb
