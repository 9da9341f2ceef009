// render/mesh_renderer: what a scene object looks like — a mesh (a built-in primitive or one
// built at run time) drawn with a material.
//
// Content:
//   {"type": "MeshRenderer", "fields": {"primitive": "box", "isStatic": true,
//     "material": {"color": "#c04040", "mainTexture": "floor_checker", "tiling": [4, 4]}}}
//
// Static objects (isStatic) are merged per material into a few large draws the first time they
// are seen and whenever the set of static objects changes; moving a static object afterwards
// is not supported (it would be redrawn where it stood). Everything else is drawn per frame,
// grouped by mesh and texture into instanced draws.
// Depends on the scene core and render/mesh.
#pragma once

#include "engine/render/mesh.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/record_codec.h"

#include <memory>

namespace hb {

// How a surface is shaded. Colours are in 0..1.
struct Material {
    HB_INLINE_RECORD;
    Color color{1, 1, 1, 1};    // multiplies the texture; alpha is used when transparent
    std::string mainTexture;    // recipe name from content/textures/textures.json; empty: none
    Vec2 tiling{1, 1};          // texture repeats across the mesh's uvs
    Vec2 offset{0, 0};          // texture shift in repeats (tween it to scroll a texture)
    bool transparent = false;   // alpha-blended, drawn after opaque objects, far to near, both sides
    Color emission{0, 0, 0, 1}; // added light (rgb), unaffected by the light and shadows
    bool unlit = false;         // colour × texture only: no light, no shadows (debug shapes, cones)
    bool operator==(const Material&) const = default;
};

class MeshRenderer : public Behaviour {
public:
    PrimitiveKind primitive = PrimitiveKind::Box;
    Material material;
    bool isStatic = false;   // never moves: batched with other static objects of its material
    bool castShadows = true; // opaque objects only

    // A runtime mesh (shared: several renderers may draw one mesh). Sets primitive to Custom.
    // Call mesh->markChanged() after editing its arrays. A mesh that fails validate() is not
    // drawn (one warning).
    void setMesh(std::shared_ptr<Mesh> m);
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    // The mesh to draw: the runtime mesh, else the shared primitive at DETAIL (mesh.h); never null.
    std::shared_ptr<const Mesh> drawnMesh(int detail = 1) const;

private:
    std::shared_ptr<Mesh> mesh_;
};

// Content spells primitives by name ("box", "sphere", ...).
template <>
struct FieldCodec<PrimitiveKind, void> {
    static bool read(const Json& j, PrimitiveKind& out, FieldContext& cx);
    static Json write(const PrimitiveKind& k) { return primitiveName(k); }
};

} // namespace hb
