/*
 * Generates the built-in shapes and holds the Mesh methods that also serve meshes built at run
 * time. makePrimitive picks helpers by kind; they append vertices and index triples to one
 * Builder, and finish() then turns the triangles outward and hands the mesh over. primitiveMesh
 * keeps one result per kind and detail, so callers asking for the same pair share it. The Mesh
 * methods work on public arrays that can be edited separately, and validate() checks that their
 * sizes and indices agree.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace hb {

namespace {

// Collects one mesh. add() pushes to all three vertex arrays, so they stay the same length.
// Helpers may emit triangles in either winding, because finish() settles it from the normals.
struct Builder {
    Mesh m;
    uint32_t add(Vec3 p, Vec3 n, Vec2 t) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(t);
        return uint32_t(m.vertices.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { m.triangles.insert(m.triangles.end(), {a, b, c}); }
    // Grid of rings × columns (row-major, COLS+1 vertices per row) joined by quads; degenerate
    // triangles where a row collapses to a point (poles) are left out.
    void grid(uint32_t first, int rows, int cols) {
        for (int r = 0; r < rows; ++r)
            for (int s = 0; s < cols; ++s) {
                // With 16 columns a row holds 17 vertices, so for r = 1, s = 2 the corners are
                // first + 19 (a), 20 (d), 36 (b) and 37 (c).
                const uint32_t a = first + uint32_t(r * (cols + 1) + s), d = a + 1;
                const uint32_t b = a + uint32_t(cols + 1), c = b + 1;
                triIfArea(a, b, c);
                triIfArea(a, c, d);
            }
    }
    // Where a first row is a point, a and d coincide and only (a, b, c) survives; where a last row
    // is one, b and c coincide and only (a, c, d) does. The test is on the squared cross product,
    // so a length up to 1e-6 counts as no area. That absorbs rounding at the poles, where sin(pi)
    // in floats is not exactly 0.
    void triIfArea(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        if (glm::dot(n, n) > 1e-12f) tri(a, b, c);
    }
    // Turns every triangle so its face agrees with its vertex normals (the winding rule).
    Mesh finish() {
        auto& t = m.triangles;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vec3& a = m.vertices[t[i]];
            const Vec3 face = glm::cross(m.vertices[t[i + 1]] - a, m.vertices[t[i + 2]] - a);
            // The sum of the three normals stands for the outward side, so helpers must supply
            // outward normals. The quad's first triangle has a cross product along +Z against
            // normals along -Z, so its last two indices are swapped.
            const Vec3 vn = m.normals[t[i]] + m.normals[t[i + 1]] + m.normals[t[i + 2]];
            if (glm::dot(face, vn) < 0) std::swap(t[i + 1], t[i + 2]);
        }
        // m is a member, so a plain return would copy it. The Builder is spent after this call.
        return std::move(m);
    }
};

constexpr float kPi = glm::pi<float>();

// Uses 24 vertices, four per face, because corners shared between faces would need one normal for
// three directions.
void addBox(Builder& b) {
    const std::array<Vec3, 6> normals{Vec3{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0},    {0, 0, 1},  {0, 0, -1}};
    for (const Vec3& n : normals) {
        // up must not be parallel to n, or right would be zero; the two Y faces therefore take Z.
        // cross(right, up) equals n, so both triangles start out facing outward.
        const Vec3 up = std::abs(n.y) > 0.5f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        const Vec3 right = glm::cross(up, n);
        const Vec3 c = n * 0.5f;
        const uint32_t i0 = b.add(c - right * 0.5f - up * 0.5f, n, {0, 0});
        const uint32_t i1 = b.add(c + right * 0.5f - up * 0.5f, n, {1, 0});
        const uint32_t i2 = b.add(c + right * 0.5f + up * 0.5f, n, {1, 1});
        const uint32_t i3 = b.add(c - right * 0.5f + up * 0.5f, n, {0, 1});
        b.tri(i0, i1, i2);
        b.tri(i0, i2, i3);
    }
}

// Rings of a round body: (polar angle, y offset) per row, S columns around.
void addRings(Builder& b, const std::vector<std::pair<float, float>>& rows, int s, float vMin, float vMax) {
    // Taken before adding anything, so the grid's indices stay right when the Builder already
    // holds other parts.
    const uint32_t first = uint32_t(b.m.vertices.size());
    for (auto [phi, yOff] : rows)
        for (int j = 0; j <= s; ++j) {
            // j runs to s inclusive: the last column repeats the first one's position with u = 1
            // instead of 0, so a texture wraps without running backwards across the last quad.
            const float th = 2 * kPi * float(j) / float(s);
            const Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
            const Vec3 p = n * 0.5f + Vec3{0, yOff, 0};
            const float v = (p.y - vMin) / (vMax - vMin);
            b.add(p, n, {float(j) / float(s), v});
        }
    b.grid(first, int(rows.size()) - 1, s);
}

// A fan around a centre vertex. It has its own rim vertices, since the side's vertices at the same
// places carry sideways normals. The index order faces -Y, so finish() flips the fan of a top cap.
void addCap(Builder& b, float y, float radius, Vec3 n, int s) {
    const uint32_t centre = b.add({0, y, 0}, n, {0.5f, 0.5f});
    const uint32_t first = uint32_t(b.m.vertices.size());
    for (int j = 0; j <= s; ++j) {
        const float th = 2 * kPi * float(j) / float(s);
        const float cx = std::cos(th), sz = std::sin(th);
        b.add({cx * radius, y, sz * radius}, n, {0.5f + cx * 0.5f, 0.5f + sz * 0.5f});
    }
    for (int j = 0; j < s; ++j)
        b.tri(centre, first + uint32_t(j), first + uint32_t(j + 1));
}

// Needs y1 > y0: the radial part of the normal is scaled by the height, and a negative height
// would point it inward.
void addTube(Builder& b, float y0, float y1, float r0, float r1, int s) {
    // Side normal of a (possibly tapered) tube: radial, tilted by the taper.
    const float h = y1 - y0;
    const uint32_t first = uint32_t(b.m.vertices.size());
    for (int row = 0; row < 2; ++row) {
        const float y = row ? y1 : y0, r = row ? r1 : r0;
        for (int j = 0; j <= s; ++j) {
            const float th = 2 * kPi * float(j) / float(s);
            // For the cone, h = 1 and r0 - r1 = 0.5, so at angle 0 the normal is (1, 0.5, 0)
            // normalized, about (0.89, 0.45, 0). Equal radii give a purely radial one.
            const Vec3 n = glm::normalize(Vec3{std::cos(th) * h, r0 - r1, std::sin(th) * h});
            // The tip of a cone is one point per column so each side face keeps its own normal.
            b.add({std::cos(th) * r, y, std::sin(th) * r}, n, {float(j) / float(s), float(row)});
        }
    }
    b.grid(first, 1, s);
}

} // namespace

// Searches by primitiveName, so the spellings live in one place. A new kind must also join this
// list to be found; the match is exact and case-sensitive.
std::optional<PrimitiveKind> primitiveFromName(std::string_view name) {
    for (PrimitiveKind k :
         {PrimitiveKind::Box, PrimitiveKind::Sphere, PrimitiveKind::Cylinder, PrimitiveKind::Capsule,
          PrimitiveKind::Cone, PrimitiveKind::Plane, PrimitiveKind::Quad, PrimitiveKind::Custom})
        if (name == primitiveName(k)) return k;
    return std::nullopt;
}

const char* primitiveName(PrimitiveKind k) {
    switch (k) {
    case PrimitiveKind::Box:
        return "box";
    case PrimitiveKind::Sphere:
        return "sphere";
    case PrimitiveKind::Cylinder:
        return "cylinder";
    case PrimitiveKind::Capsule:
        return "capsule";
    case PrimitiveKind::Cone:
        return "cone";
    case PrimitiveKind::Plane:
        return "plane";
    case PrimitiveKind::Quad:
        return "quad";
    case PrimitiveKind::Custom:
        return "custom";
    }
    // Reached only by a value outside the enumerators.
    return "custom";
}

// The cross product's length is twice the triangle's area, so summing it unnormalized gives large
// faces more weight. Only triangles sharing an index are smoothed together; vertices at the same
// position stay separate.
void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), Vec3{0});
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // Tolerates a mesh that has not passed validate(): a triangle with a bad index adds
        // nothing.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        // A vertex with no triangles, or whose faces cancel out, gets +Y instead of a division by
        // zero.
        n = len > 1e-12f ? n / len : Vec3{0, 1, 0};
    }
    markChanged();
}

// Stops at the first failure, and writes WHY only then.
bool Mesh::validate(std::string* why) const {
    auto fail = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    if (triangles.size() % 3) return fail("the triangle index count is not a multiple of 3");
    for (uint32_t i : triangles)
        if (i >= vertices.size()) return fail("a triangle index is past the last vertex");
    if (!normals.empty() && normals.size() != vertices.size())
        return fail("the normal count differs from the vertex count");
    if (!uv.empty() && uv.size() != vertices.size())
        return fail("the uv count differs from the vertex count");
    for (const auto& s : blendShapes)
        if (s.deltas.size() != vertices.size())
            return fail("a blend shape's delta count differs from the vertex count");
    return true;
}

void Mesh::bounds(Vec3& mn, Vec3& mx) const {
    if (vertices.empty()) {
        mn = mx = Vec3{0};
        return;
    }
    // Starts from a real vertex, not zero, so a mesh away from the origin does not get bounds
    // stretched to reach it.
    mn = mx = vertices.front();
    for (const Vec3& v : vertices) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
}

Mesh makePrimitive(PrimitiveKind kind, int segments) {
    const int s = segments < 3 ? 3 : segments;
    Builder b;
    switch (kind) {
    case PrimitiveKind::Box:
        addBox(b);
        break;
    case PrimitiveKind::Sphere: {
        // Half as many rings as columns keeps the angular steps equal: 16 segments give 8 rings,
        // hence 9 rows of 17 vertices.
        const int rings = s / 2 < 2 ? 2 : s / 2;
        std::vector<std::pair<float, float>> rows;
        for (int r = 0; r <= rings; ++r)
            rows.push_back({kPi * float(r) / float(rings), 0.f});
        addRings(b, rows, s, -0.5f, 0.5f);
        break;
    }
    case PrimitiveKind::Capsule: {
        const int half = s / 4 < 1 ? 1 : s / 4;
        std::vector<std::pair<float, float>> rows;
        // Both halves include the equator row, once at y = 0.5 and once at y = -0.5. The quads
        // between those two rows form the straight side.
        for (int r = 0; r <= half; ++r)
            rows.push_back({kPi * 0.5f * float(r) / float(half), 0.5f});
        for (int r = 0; r <= half; ++r)
            rows.push_back({kPi * 0.5f + kPi * 0.5f * float(r) / float(half), -0.5f});
        addRings(b, rows, s, -1.f, 1.f);
        break;
    }
    case PrimitiveKind::Cylinder:
        addTube(b, -1, 1, 0.5f, 0.5f, s);
        addCap(b, 1, 0.5f, {0, 1, 0}, s);
        addCap(b, -1, 0.5f, {0, -1, 0}, s);
        break;
    case PrimitiveKind::Cone:
        addTube(b, -0.5f, 0.5f, 0.5f, 0.f, s);
        addCap(b, -0.5f, 0.5f, {0, -1, 0}, s);
        break;
    case PrimitiveKind::Plane: {
        const Vec3 n{0, 1, 0};
        const uint32_t a = b.add({-5, 0, -5}, n, {0, 0}), c = b.add({5, 0, -5}, n, {1, 0});
        const uint32_t d = b.add({5, 0, 5}, n, {1, 1}), e = b.add({-5, 0, 5}, n, {0, 1});
        b.tri(a, c, d);
        b.tri(a, d, e);
        break;
    }
    case PrimitiveKind::Quad: {
        const Vec3 n{0, 0, -1};
        const uint32_t a = b.add({-0.5f, -0.5f, 0}, n, {0, 0}), c = b.add({0.5f, -0.5f, 0}, n, {1, 0});
        const uint32_t d = b.add({0.5f, 0.5f, 0}, n, {1, 1}), e = b.add({-0.5f, 0.5f, 0}, n, {0, 1});
        b.tri(a, c, d);
        b.tri(a, d, e);
        break;
    }
    case PrimitiveKind::Custom:
        break;
    }
    return b.finish();
}

int primitiveSegments(int detail) {
    return detail <= 0 ? 8 : detail == 1 ? 16 : 32;
}

std::shared_ptr<const Mesh> primitiveMesh(PrimitiveKind kind, int detail) {
    // Indexed by the enum's value, so the 8 must grow with PrimitiveKind.
    static std::array<std::array<std::shared_ptr<const Mesh>, 3>, 8> cache;
    const bool round =
        kind != PrimitiveKind::Box && kind != PrimitiveKind::Plane && kind != PrimitiveKind::Quad;
    // Flat shapes ignore the segment count, so every detail shares slot 1.
    const size_t d = round ? size_t(std::clamp(detail, 0, 2)) : 1;
    auto& slot = cache[size_t(kind)][d];
    if (!slot) slot = std::make_shared<const Mesh>(makePrimitive(kind, primitiveSegments(int(d))));
    return slot;
}

} // namespace hb
