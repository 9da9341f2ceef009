/*
 * Deforms a mesh by weighted per-vertex offsets. Shapes are set by index or name, with weights
 * from 0 to 100; apply() turns them into fractions, takes each shape's offsets from the mesh
 * itself or from blendShapeDeltas, and adds them to a private copy of the base. That copy is kept
 * and returned again until the base, the weights or the shapes change.
 */
#include "engine/render/mesh_blend_shapes.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"

#include <algorithm>

namespace hb {

// Offsets are relative to the object's origin. A squash of amount 1 moves (0.4, 1, 0) by (0.1,
// -0.5, 0), to half the height and a quarter wider. An unknown kind gives an empty list, which
// apply() skips.
std::vector<Vec3> blendShapeDeltas(const Mesh& mesh, std::string_view kind, float amount) {
    std::vector<Vec3> d;
    d.reserve(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec3& p = mesh.vertices[i];
        if (kind == "squash")
            d.push_back(Vec3{p.x * 0.25f, -p.y * 0.5f, p.z * 0.25f} * amount);
        else if (kind == "stretch")
            d.push_back(Vec3{-p.x * 0.2f, p.y * 0.5f, -p.z * 0.2f} * amount);
        else if (kind == "blink")
            d.push_back(Vec3{0, -p.y, 0} * amount);
        else if (kind == "inflate")
            d.push_back((i < mesh.normals.size() ? mesh.normals[i] : Vec3{0}) * 0.25f * amount);
        else
            return {};
    }
    return d;
}

// The first of several shapes with the same name wins.
int MeshBlendShapes::shapeIndex(std::string_view name) const {
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].name == name) return int(i);
    return -1;
}

// weights may be shorter than shapes; a missing entry reads as 0.
float MeshBlendShapes::getBlendShapeWeight(int index) const {
    return index >= 0 && size_t(index) < weights.size() ? weights[size_t(index)] : 0.f;
}

void MeshBlendShapes::setBlendShapeWeight(int index, float w) {
    if (index < 0 || size_t(index) >= shapes.size()) {
        logWarning("MeshBlendShapes on '{}': no shape {}", name(), index);
        return;
    }
    if (weights.size() < shapes.size()) weights.resize(shapes.size(), 0.f);
    weights[size_t(index)] = std::clamp(w, 0.f, 100.f);
}

bool MeshBlendShapes::setBlendShapeWeight(std::string_view shape, float w) {
    const int i = shapeIndex(shape);
    if (i < 0) {
        logWarning("MeshBlendShapes on '{}': no shape named '{}'", name(), shape);
        return false;
    }
    setBlendShapeWeight(i, w);
    return true;
}

std::shared_ptr<const Mesh> MeshBlendShapes::apply(const std::shared_ptr<const Mesh>& base) {
    if (!base) return base;
    bool any = false;
    for (size_t i = 0; i < shapes.size(); ++i)
        any = any || getBlendShapeWeight(int(i)) > 0;
    // With nothing to blend the base itself is returned, so no copy is made.
    if (!any) return base;
    std::vector<float> w(shapes.size());
    // Clamped again because weights can be filled without going through the setter.
    for (size_t i = 0; i < shapes.size(); ++i)
        w[i] = std::clamp(getBlendShapeWeight(int(i)), 0.f, 100.f) / 100.f;
    // The version catches a base edited in place and marked changed, which the address alone would
    // miss.
    const bool fresh = blended_ && blendedFrom_ == base.get() && blendedVersion_ == base->version() &&
                       blendedWeights_ == w && blendedShapes_ == shapes;
    if (fresh) return blended_;

    if (!blended_) blended_ = std::make_shared<Mesh>();
    // The same Mesh is rewritten on each change, so pointers returned earlier show the new shape
    // too.
    Mesh& m = *blended_;
    m.vertices = base->vertices;
    m.triangles = base->triangles;
    m.normals = base->normals;
    m.uv = base->uv;
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (w[i] <= 0) continue;
        const std::vector<Vec3>* deltas = nullptr;
        // Declared out here because deltas may point at it until the vertices are moved.
        std::vector<Vec3> made;
        for (const auto& s : base->blendShapes)
            if (s.name == shapes[i].name && s.deltas.size() == base->vertices.size()) deltas = &s.deltas;
        if (!deltas) {
            // Built from the base, not from m, so shapes add up instead of compounding. At weight
            // 50, an offset of -0.5 moves the vertex by -0.25.
            made = blendShapeDeltas(*base, shapes[i].kind, shapes[i].amount);
            if (made.empty()) continue;
            deltas = &made;
        }
        for (size_t v = 0; v < m.vertices.size(); ++v)
            m.vertices[v] += (*deltas)[v] * w[i];
    }
    // Raises the version, so a renderer that has already drawn this mesh uploads it again.
    m.markChanged();
    blendedFrom_ = base.get();
    blendedVersion_ = base->version();
    blendedWeights_ = std::move(w);
    blendedShapes_ = shapes;
    return blended_;
}

} // namespace hb

using hb::MeshBlendShapes;
using hb::MeshBlendShapeSpec;
HB_TYPE(MeshBlendShapeSpec) {
    t.field("name", &MeshBlendShapeSpec::name);
    t.field("kind", &MeshBlendShapeSpec::kind);
    t.field("amount", &MeshBlendShapeSpec::amount);
}
HB_TYPE(MeshBlendShapes) {
    t.field("shapes", &MeshBlendShapes::shapes);
    t.field("weights", &MeshBlendShapes::weights);
}
