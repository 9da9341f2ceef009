/*
 * Binds the mesh renderer and its material to scene content and decides which mesh is drawn.
 * Content sets the fields registered at the bottom, with the primitive read by name through the
 * codec; a runtime mesh arrives in code through setMesh() and then wins over the primitive in
 * drawnMesh().
 */
#include "engine/render/mesh_renderer.h"

#include "engine/scene/registry.h"

namespace hb {

// On an unknown name or a value that is not a string, OUT keeps its old value and the error text
// is set.
bool FieldCodec<PrimitiveKind, void>::read(const Json& j, PrimitiveKind& out, FieldContext& cx) {
    if (j.is_string())
        if (auto k = primitiveFromName(j.get<std::string>())) {
            out = *k;
            return true;
        }
    cx.error = "expected a primitive: box, sphere, cylinder, capsule, cone, plane, quad or custom";
    return false;
}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    // Passing null drops the runtime mesh and falls back to a box, whatever primitive was set
    // before.
    primitive = mesh_ ? PrimitiveKind::Custom : PrimitiveKind::Box;
}

std::shared_ptr<const Mesh> MeshRenderer::drawnMesh(int detail) const {
    if (mesh_) return mesh_;
    return primitiveMesh(primitive, detail);
}

} // namespace hb

using hb::Material;
using hb::MeshRenderer;

HB_TYPE(Material) {
    t.field("color", &Material::color);
    t.field("mainTexture", &Material::mainTexture);
    t.field("tiling", &Material::tiling);
    t.field("offset", &Material::offset);
    t.field("transparent", &Material::transparent);
    t.field("emission", &Material::emission);
    t.field("unlit", &Material::unlit);
}

HB_TYPE(MeshRenderer) {
    t.field("primitive", &MeshRenderer::primitive);
    t.field("material", &MeshRenderer::material);
    t.field("isStatic", &MeshRenderer::isStatic);
    t.field("castShadows", &MeshRenderer::castShadows);
}
