#include "engine/render/ambient_occlusion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hb {

OcclusionField::OcclusionField(std::vector<Aabb> boxes) : boxes_(std::move(boxes)) {
    stamp_.assign(boxes_.size(), 0);
    if (boxes_.empty()) return;
    Vec3 lo = boxes_[0].min, hi = boxes_[0].max;
    for (const Aabb& b : boxes_) {
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
    }
    // A few hundred cells at most, whatever the size of the world.
    cell_ = std::max(2.f, std::max(hi.x - lo.x, hi.z - lo.z) / 128.f);
    origin_ = lo;
    nx_ = int((hi.x - lo.x) / cell_) + 1;
    nz_ = int((hi.z - lo.z) / cell_) + 1;
    cells_.resize(size_t(nx_) * size_t(nz_));
    for (int i = 0; i < int(boxes_.size()); ++i) {
        const Aabb& b = boxes_[size_t(i)];
        const int x0 = std::clamp(int((b.min.x - origin_.x) / cell_), 0, nx_ - 1);
        const int x1 = std::clamp(int((b.max.x - origin_.x) / cell_), 0, nx_ - 1);
        const int z0 = std::clamp(int((b.min.z - origin_.z) / cell_), 0, nz_ - 1);
        const int z1 = std::clamp(int((b.max.z - origin_.z) / cell_), 0, nz_ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                cells_[size_t(z) * size_t(nx_) + size_t(x)].push_back(i);
    }
}

void OcclusionField::near(const Aabb& area, std::vector<int>& out) const {
    out.clear();
    if (cells_.empty()) return;
    const Vec3 lo = area.min - Vec3(kReach), hi = area.max + Vec3(kReach);
    if (++stampNow_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        stampNow_ = 1;
    }
    const int x0 = std::clamp(int(std::floor((lo.x - origin_.x) / cell_)), 0, nx_ - 1);
    const int x1 = std::clamp(int(std::floor((hi.x - origin_.x) / cell_)), 0, nx_ - 1);
    const int z0 = std::clamp(int(std::floor((lo.z - origin_.z) / cell_)), 0, nz_ - 1);
    const int z1 = std::clamp(int(std::floor((hi.z - origin_.z) / cell_)), 0, nz_ - 1);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            for (int i : cells_[size_t(z) * size_t(nx_) + size_t(x)]) {
                if (stamp_[size_t(i)] == stampNow_) continue;
                stamp_[size_t(i)] = stampNow_;
                const Aabb& b = boxes_[size_t(i)];
                if (b.max.x < lo.x || b.min.x > hi.x || b.max.y < lo.y || b.min.y > hi.y || b.max.z < lo.z ||
                    b.min.z > hi.z)
                    continue;
                out.push_back(i);
            }
}

float OcclusionField::shade(const Vec3& p, const Vec3& n, int self,
                            const std::vector<int>& candidates) const {
    // Sampled just off the surface, so a box the surface merely touches from behind (the next
    // piece of the same wall, the floor under a wall's foot) does not count.
    const Vec3 q = p + n * 0.01f;
    float occluded = 0;
    for (int i : candidates) {
        if (i == self) continue;
        const Aabb& b = boxes_[size_t(i)];
        const Vec3 v = glm::clamp(q, b.min, b.max) - q;
        const float d = glm::length(v);
        if (d >= kReach) continue;
        const float facing = d > 1e-4f ? glm::dot(v, n) / d : 1.f;
        if (facing < -0.1f) continue; // behind the surface
        const float w = (1 - d / kReach) * (1 - d / kReach);
        occluded += w * (0.45f + 0.55f * std::max(facing, 0.f));
    }
    return std::clamp(1 - 0.5f * occluded, kMinAo, 1.f);
}

float OcclusionField::at(const Vec3& p, const Vec3& n, int self) const {
    std::vector<int> candidates;
    near({p, p}, candidates);
    return shade(p, n, self, candidates);
}

namespace {

// Where along one edge of a face (0..1, world direction AXIS scaled to the edge's length) the
// shading changes: the faces of the boxes nearby and the points where their shade fades.
std::vector<float> splits(const OcclusionField& field, const std::vector<int>& candidates, int self,
                          const Vec3& start, const Vec3& edge, const Vec3& normal) {
    std::vector<float> s{0, 1};
    const float length = glm::length(edge);
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::abs(edge[k]) > std::abs(edge[axis])) axis = k;
    if (length < 0.3f) return s;
    const float reach = OcclusionField::kReach;
    // The shade of a box falls off as (1 - d / reach)² outside it and is about even under it: a
    // split at each of its faces and one at the reach give a soft enough ramp.
    for (int i : candidates) {
        if (i == self) continue;
        const Aabb& b = field.box(i);
        // Thin things (chair and table legs) shade a few centimetres round their foot: not worth
        // the strips.
        float footprint = 0;
        for (int k = 0; k < 3; ++k)
            if (std::abs(normal[k]) < 0.5f) footprint = std::max(footprint, b.max[k] - b.min[k]);
        if (footprint < 0.3f) continue;
        for (float o : {0.f, reach}) {
            for (float x : {b.min[axis] - o, b.max[axis] + o}) {
                const float t = (x - start[axis]) / edge[axis];
                if (t > 0 && t < 1) s.push_back(t);
            }
        }
    }
    std::sort(s.begin(), s.end());
    // Splits closer than 20 cm add nothing a player sees.
    constexpr float kMinStrip = 0.2f;
    std::vector<float> kept{0};
    for (float t : s)
        if ((t - kept.back()) * length > kMinStrip) kept.push_back(t);
    if ((1 - kept.back()) * length <= kMinStrip)
        kept.back() = 1;
    else
        kept.push_back(1);
    // A very busy face keeps every other split until it is at most 16 strips.
    while (kept.size() > 17) {
        std::vector<float> thin;
        for (size_t i = 0; i < kept.size(); i += 2)
            thin.push_back(kept[i]);
        if (thin.back() != 1) thin.push_back(1);
        kept.swap(thin);
    }
    return kept;
}

bool axisAligned(const glm::mat3& m) {
    for (int c = 0; c < 3; ++c) {
        int big = 0;
        for (int r = 0; r < 3; ++r)
            if (std::abs(m[c][r]) > 1e-4f * (std::abs(m[c][0]) + std::abs(m[c][1]) + std::abs(m[c][2])))
                ++big;
        if (big != 1) return false;
    }
    return true;
}

// Whether one of CANDIDATES (boxes in front of the face) lies flat against the whole face AREA
// (world bounds, unit normal N along an axis, at PLANE along it): nobody can see that face.
bool hidden(const OcclusionField& field, const std::vector<int>& candidates, const Aabb& area, const Vec3& n,
            float plane) {
    constexpr float kTouch = 0.005f;
    for (int i : candidates) {
        const Aabb& b = field.box(i);
        const float centre = glm::dot((b.min + b.max) * 0.5f, n) - plane;
        const float extent = glm::dot((b.max - b.min) * 0.5f, glm::abs(n));
        if (centre - extent > kTouch) continue; // a gap between the face and the box
        bool covers = true;
        for (int k = 0; k < 3 && covers; ++k)
            if (std::abs(n[k]) < 0.5f)
                covers = b.min[k] <= area.min[k] + kTouch && b.max[k] >= area.max[k] - kTouch;
        if (covers) return true;
    }
    return false;
}

} // namespace

void appendOccludedBox(const OcclusionField& field, int self, const Mat4& model,
                       std::vector<LitVertex>& verts, std::vector<uint32_t>& indices) {
    const glm::mat3 m3(model);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(m3));
    const bool split = axisAligned(m3);
    const std::array<Vec3, 6> normals{Vec3{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0},    {0, 0, 1},  {0, 0, -1}};
    std::vector<int> candidates;
    for (const Vec3& ln : normals) {
        // The box primitive's face frame (mesh.cpp): uv (0, 0) at centre - right/2 - up/2.
        const Vec3 up = std::abs(ln.y) > 0.5f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        const Vec3 right = glm::cross(up, ln);
        const Vec3 corner = ln * 0.5f - right * 0.5f - up * 0.5f;
        const Vec3 p0 = Vec3(model * Vec4(corner, 1));
        const Vec3 eu = m3 * right, ev = m3 * up;
        Vec3 n = normalMatrix * ln;
        n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3{0, 1, 0};
        const Aabb area{glm::min(glm::min(p0, p0 + eu), glm::min(p0 + ev, p0 + eu + ev)),
                        glm::max(glm::max(p0, p0 + eu), glm::max(p0 + ev, p0 + eu + ev))};
        field.near(area, candidates);
        // Only boxes in front of the face, within reach of its plane, can shade it.
        const float plane = glm::dot(p0, n);
        std::erase_if(candidates, [&](int i) {
            const Aabb& b = field.box(i);
            const Vec3 c = (b.min + b.max) * 0.5f, h = (b.max - b.min) * 0.5f;
            const float centre = glm::dot(c, n) - plane, extent = glm::dot(h, glm::abs(n));
            return i == self || centre + extent < 0.005f || centre - extent > OcclusionField::kReach;
        });
        if (split && hidden(field, candidates, area, n, plane)) continue;
        // Faces turned to the floor are seen from below only (table tops): corners are enough.
        const bool grid = split && n.y > -0.5f && !candidates.empty();
        const std::vector<float> su =
            grid ? splits(field, candidates, self, p0, eu, n) : std::vector<float>{0, 1};
        const std::vector<float> sv =
            grid ? splits(field, candidates, self, p0, ev, n) : std::vector<float>{0, 1};
        const uint32_t first = uint32_t(verts.size());
        for (float t : sv)
            for (float s : su) {
                const Vec3 p = p0 + eu * s + ev * t;
                verts.push_back({p, n, {s, t}, field.shade(p, n, self, candidates)});
            }
        const uint32_t cols = uint32_t(su.size());
        for (uint32_t r = 0; r + 1 < sv.size(); ++r)
            for (uint32_t c = 0; c + 1 < cols; ++c) {
                const uint32_t a = first + r * cols + c, b = a + 1, d = a + cols, e = d + 1;
                for (std::array<uint32_t, 3> tri : {std::array<uint32_t, 3>{a, b, e}, {a, e, d}}) {
                    const Vec3 f = glm::cross(verts[tri[1]].pos - verts[tri[0]].pos,
                                              verts[tri[2]].pos - verts[tri[0]].pos);
                    if (glm::dot(f, n) < 0) std::swap(tri[1], tri[2]);
                    indices.insert(indices.end(), tri.begin(), tri.end());
                }
            }
    }
}

} // namespace hb
