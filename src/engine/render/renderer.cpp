/*
 * Draws one frame of the scene with OpenGL and keeps the GPU copies it needs between frames.
 * render() builds a short-lived Frame whose steps run in a fixed order: targets, camera and light,
 * views, gathering, instance upload, shadow map, camera pass, post-processing, UI and the copy to
 * the window. Later steps read what earlier ones left in Frame, while Gl holds the textures,
 * meshes, batches and targets that outlive a frame. GL names belong to a context, so the window's
 * context is made current before Gl is filled or released from here.
 */
#include "engine/render/renderer.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/render/ambient_occlusion.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/gl_api.h"
#include "engine/render/light.h"
#include "engine/render/mesh_blend_shapes.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/png_image.h"
#include "engine/render/shaders.h"
#include "engine/render/ui_draw_list.h"
#include "engine/render/window.h"
#include "engine/scene/engine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace hb {

namespace {

// Returns 0 on failure, after logging the driver's message (cut at 2048 bytes) and deleting the
// shader object.
GLuint compileShader(GLenum kind, const char* src, const char* name) {
    GLuint s = gl.CreateShader(kind);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        logError("Renderer: shader '{}' does not compile: {}", name, log);
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(const char* vs, const char* fs, const char* name) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    GLuint v = compileShader(GL_VERTEX_SHADER, vs, name), f = compileShader(GL_FRAGMENT_SHADER, fs, name);
    if (!v || !f) {
        if (v) gl.DeleteShader(v);
        if (f) gl.DeleteShader(f);
        return 0;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, v);
    gl.AttachShader(p, f);
    gl.LinkProgram(p);
    // Deleting an attached shader only marks it; GL keeps it until the program goes, so nothing is
    // left to free later.
    gl.DeleteShader(v);
    gl.DeleteShader(f);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
        logError("Renderer: shader '{}' does not link: {}", name, log);
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

using Vertex = LitVertex;

// One drawn copy of a mesh: model matrix and material values (see shaders.h).
struct Instance {
    // bindInstances() maps these members to attributes 3 to 9 by offset, and uploadInstances()
    // copies the structs to the GPU byte for byte. A change of type or a new member must be
    // matched there and in the vertex shader.
    Mat4 model;
    Vec4 color;
    Vec4 emission; // a = 1: unlit
    // xy is the tiling, zw the offset.
    Vec4 tileOffset;
};

// Plain GL names without a destructor: whoever drops one must pass it to deleteMesh() first.
// Copies share the same GL objects.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct Target {
    // A multisampled target has colorRb and no tex, a plain one has tex and no colorRb. Zero means
    // the part does not exist.
    GLuint fbo = 0, tex = 0, colorRb = 0, depthRb = 0;
    int w = 0, h = 0;
};

// Zeroing the struct afterwards makes a second call harmless, and lets prepareTargets() free
// targets that were never made.
void freeTarget(Target& t) {
    if (t.fbo) gl.DeleteFramebuffers(1, &t.fbo);
    if (t.tex) gl.DeleteTextures(1, &t.tex);
    if (t.colorRb) gl.DeleteRenderbuffers(1, &t.colorRb);
    if (t.depthRb) gl.DeleteRenderbuffers(1, &t.depthRb);
    t = {};
}

// SAMPLES > 1: multisampled renderbuffers; otherwise a colour texture.
Target makeTarget(int w, int h, int samples, bool depth) {
    // The new framebuffer stays bound on return, so callers must bind the one they draw to.
    Target t;
    t.w = w;
    t.h = h;
    gl.GenFramebuffers(1, &t.fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (samples > 1) {
        gl.GenRenderbuffers(1, &t.colorRb);
        gl.BindRenderbuffer(GL_RENDERBUFFER, t.colorRb);
        // A renderbuffer cannot be sampled by a shader; postPass() first resolves it into a plain
        // target.
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colorRb);
    } else {
        gl.GenTextures(1, &t.tex);
        gl.BindTexture(GL_TEXTURE_2D, t.tex);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps blur samples past one edge from picking up the opposite side of the
        // picture.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    }
    if (depth) {
        gl.GenRenderbuffers(1, &t.depthRb);
        gl.BindRenderbuffer(GL_RENDERBUFFER, t.depthRb);
        if (samples > 1)
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        else
            gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthRb);
    }
    // An incomplete target is logged but still returned, so its names can be freed as usual.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("Renderer: a {}x{} render target is incomplete", w, h);
    return t;
}

Vec4 toVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Folds N bytes into the running hash H, so calls can be chained. Order matters: the same fields
// in another order give another value.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

Instance makeInstance(const Mat4& model, const Material& m) {
    Instance in;
    in.model = model;
    in.color = toVec4(m.color);
    // The alpha slot of the emission carries the unlit flag, so the material's own emission alpha
    // is not passed on.
    in.emission = Vec4(m.emission.r, m.emission.g, m.emission.b, m.unlit ? 1.f : 0.f);
    in.tileOffset = Vec4(m.tiling, m.offset);
    return in;
}

// The lit program and where its uniforms are (the FADE build has three more).
struct LitProgram {
    GLuint id = 0;
    // -1 is GL's "no such uniform", and setting a uniform at -1 does nothing, so one setter can
    // serve both builds of the program.
    GLint viewProj = -1, lightViewProj = -1, shadows = -1, shadowStrength = -1, shadowTexel = -1,
          lightDir = -1, lightColor = -1, ambient = -1, groundAmbient = -1, tex = -1, shadow = -1, eye = -1,
          focus = -1, fadeRadius = -1;
};

LitProgram linkLit(bool fade) {
    // GLSL wants the version line before anything else, so the FADE define goes between it and the
    // shared source.
    const std::string fs =
        std::string("#version 330 core\n") + (fade ? "#define FADE\n" : "") + shaders::kLitFragment;
    LitProgram p;
    p.id = linkProgram(shaders::kLitVertex, fs.c_str(), fade ? "lit (fading)" : "lit");
    // With id 0 the locations stay -1; attachWindow() sees the zero id and turns drawing off.
    if (!p.id) return p;
    auto loc = [&](const char* n) { return gl.GetUniformLocation(p.id, n); };
    p.viewProj = loc("uViewProj");
    p.lightViewProj = loc("uLightViewProj");
    p.shadows = loc("uShadows");
    p.shadowStrength = loc("uShadowStrength");
    p.shadowTexel = loc("uShadowTexel");
    p.lightDir = loc("uLightDir");
    p.lightColor = loc("uLightColor");
    p.ambient = loc("uAmbient");
    p.groundAmbient = loc("uGroundAmbient");
    p.tex = loc("uTex");
    p.shadow = loc("uShadow");
    p.eye = loc("uEye");
    p.focus = loc("uFocus");
    p.fadeRadius = loc("uFadeRadius");
    return p;
}

} // namespace

// GL state that lasts as long as the attached context: programs, streams, caches and targets. It
// has no destructor that frees GL objects; releaseGl() lists them one by one, so a new GL name
// added here must be added there too.
struct Renderer::Gl {
    LitProgram lit, litFade;
    GLuint depth = 0, sprite = 0, bright = 0, blur = 0, composite = 0, ui = 0;
    GLint depthLightViewProj = -1, spriteViewProj = -1;
    GLint brightScene = -1, brightThreshold = -1, blurSrc = -1, blurStep = -1;
    GLint compScene = -1, compBloom = -1, compBloomIntensity = -1, compExposure = -1, compContrast = -1,
          compSaturation = -1, compTint = -1;
    GLint uiScreen = -1, uiTex = -1;

    // emptyVao has no attributes: a core profile needs some vertex array bound even for the
    // full-screen triangles, which read no buffer. whiteTex stands in wherever a texture is
    // absent.
    GLuint emptyVao = 0, instanceBuf = 0, spriteVao = 0, spriteVbo = 0, uiVao = 0, uiVbo = 0, whiteTex = 0;
    // instanceCap counts instances, while spriteCap and uiCap count bytes.
    size_t instanceCap = 0, spriteCap = 0, uiCap = 0;

    struct MeshEntry {
        // The map is keyed by address, and a new mesh may land on the address of a dead one. The
        // expired owner tells them apart without keeping the mesh alive.
        std::weak_ptr<const Mesh> owner;
        uint64_t version = 0;
        GpuMesh gpu;
        // Frame number of the last use, read by forgetUnused().
        int64_t lastFrame = 0;
    };
    // Frame items keep pointers to the values in this map during a frame. Adding entries does not
    // move existing values in an unordered_map, but erasing one does invalidate its pointer, so
    // cleanup waits until the frame is drawn.
    std::unordered_map<const Mesh*, MeshEntry> meshes;
    // Mesh-space box; worldBounds() transforms it anew on each call, so a moving object needs no
    // refresh here.
    struct BoundsEntry {
        uint64_t version = 0;
        Vec3 min{0}, max{0};
    };
    std::unordered_map<const Mesh*, BoundsEntry> meshBounds;
    // Meshes already warned about, so a broken one does not log on each frame.
    std::unordered_set<const Mesh*> badMeshes;
    // Several names may map to whiteTex, which must not be deleted through this map.
    std::unordered_map<std::string, GLuint> materialTextures;
    struct UiTexture {
        GLuint tex = 0;
        uint64_t version = 0;
        int w = 0, h = 0;
        int64_t lastFrame = 0;
    };
    // Keyed by address; the version and size in the entry decide when the pixels are uploaded
    // again.
    std::unordered_map<const CpuImage*, UiTexture> uiTextures;

    // One merged draw. Its vertices are already in world space, so it is drawn with an identity
    // model matrix.
    struct StaticBatch {
        GpuMesh gpu;
        Material material;
        int triangles = 0;
        Aabb bounds; // world space
    };
    // Hash of the statics that the batches were built from. 0 forces a rebuild.
    uint64_t staticSignature = 0;
    // The index of a batch is also the index of its instance in the instance buffer; see
    // uploadInstances().
    std::vector<StaticBatch> staticBatches;
    int staticRenderers = 0;

    // The values the targets were made for. -1 matches no quality level, so the first frame makes
    // them.
    int quality = -1, width = 0, height = 0;
    // sceneMsaa is filled only at quality 2; scene receives the resolved or directly drawn
    // picture, and finalTarget the graded one with the UI on top.
    Target sceneMsaa, scene, finalTarget, bloomA, bloomB;
    GLuint shadowFbo = 0, shadowTex = 0;
    // Starts at 0, which equals what quality 0 asks for, so that level makes no shadow textures.
    int shadowSize = 0;
    // The static casters' depth, drawn again only when the shadow map's box or the static set
    // changes; each frame starts from a copy of it and adds the moving casters.
    GLuint staticShadowFbo = 0, staticShadowTex = 0;
    // The cached depth counts as current only while this is true and both the signature and the
    // light matrix below still match.
    bool staticShadowValid = false;
    uint64_t staticShadowSignature = 0;
    Mat4 staticShadowView{0};
    // Counts render() calls that had a usable Gl, minimised ones included; the ages in the caches
    // are differences of it.
    int64_t frame = 0;
    // True once all programs have linked. render() draws nothing otherwise.
    bool ok = false;

    // Per frame scratch.
    std::vector<Instance> instances;
    // Kept between frames so that their memory is reused; each use clears them first.
    std::vector<float> spriteVerts, uiVerts;
    Ref<Camera> camera;

    // Material texture by recipe name (white when none or unknown), made on first use.
    GLuint materialTexture(const std::string& name, TextureLibrary& library);
    // The GPU copy of M, uploaded again when M changed; nullptr (one warning per mesh) when M
    // cannot be drawn.
    const GpuMesh* gpuMesh(const std::shared_ptr<const Mesh>& m);
    // The GPU copy of a UI image, refreshed when the image changed (white when none or broken).
    GLuint uiTexture(const CpuImage* img);
    // Merges the static renderers into one mesh per material and floor cell, in world space.
    void rebuildStaticBatches(const std::vector<MeshRenderer*>& statics);
    // World bounds of R's drawn mesh M under MODEL (mesh bounds cached by version).
    Aabb worldBounds(const std::shared_ptr<const Mesh>& m, const Mat4& model);
    // Forgets GPU copies of meshes and images nobody drew for a while.
    void forgetUnused();
};

namespace {

// Accepts an all-zero mesh, which gpuMesh() relies on for entries it has just created.
void deleteMesh(GpuMesh& g) {
    if (g.vao) gl.DeleteVertexArrays(1, &g.vao);
    if (g.vbo) gl.DeleteBuffers(1, &g.vbo);
    if (g.ibo) gl.DeleteBuffers(1, &g.ibo);
    g = {};
}

// Attributes 0, 1, 2 and 10 advance per vertex and read this buffer. Attributes 3 to 9 advance per
// instance and are only enabled here: bindInstances() must point them at the instance buffer
// before a draw.
GpuMesh uploadMesh(const std::vector<Vertex>& verts, const std::vector<uint32_t>& idx) {
    GpuMesh g;
    gl.GenVertexArrays(1, &g.vao);
    gl.BindVertexArray(g.vao);
    gl.GenBuffers(1, &g.vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    gl.GenBuffers(1, &g.ibo);
    // The index buffer binding is recorded in the bound vertex array, so a draw needs to bind
    // nothing but the array.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                  GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, pos)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, normal)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, uv)));
    gl.EnableVertexAttribArray(10);
    gl.VertexAttribPointer(10, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, ao)));
    for (GLuint a = 3; a <= 9; ++a) {
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        gl.EnableVertexAttribArray(a);
        gl.VertexAttribDivisor(a, 1);
    }
    // Unbound so that later buffer calls cannot alter the recorded state of this mesh.
    gl.BindVertexArray(0);
    g.indexCount = GLsizei(idx.size());
    return g;
}

// Flattens a mesh's separate arrays into the interleaved vertex layout. Both callers validate the
// mesh first.
void meshVertices(const Mesh& m, std::vector<Vertex>& out) {
    Mesh withNormals;
    const std::vector<Vec3>* normals = &m.normals;
    // A missing or short normal array is replaced as a whole. The mesh is const, so normals are
    // computed on a copy of its positions and triangles.
    if (m.normals.size() != m.vertices.size()) {
        withNormals.vertices = m.vertices;
        withNormals.triangles = m.triangles;
        withNormals.recalculateNormals();
        normals = &withNormals.normals;
    }
    out.resize(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i)
        out[i] = {m.vertices[i], (*normals)[i], i < m.uv.size() ? m.uv[i] : Vec2{0}, 1.f};
}

// Points the instance attributes of the bound VAO at instance FIRST of the instance buffer.
void bindInstances(GLuint buf, size_t first) {
    gl.BindBuffer(GL_ARRAY_BUFFER, buf);
    // OpenGL 3.3 has no draw call with a first instance, so the attribute pointers are shifted
    // instead. An instance is 112 bytes (a matrix of 64 and three vectors of 16), so FIRST = 3
    // starts at byte 336.
    const size_t base = first * sizeof(Instance);
    // A matrix attribute takes four locations, one per column: 3 to 6 here.
    for (GLuint c = 0; c < 4; ++c)
        gl.VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                               reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(Vec4)));
    gl.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                           reinterpret_cast<void*>(base + offsetof(Instance, color)));
    gl.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                           reinterpret_cast<void*>(base + offsetof(Instance, emission)));
    gl.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                           reinterpret_cast<void*>(base + offsetof(Instance, tileOffset)));
}

// REPEAT is true for material textures, which tile and get mipmaps, and false for UI images and
// the white pixel. The image must have passed imageUsable(), because GL reads width × height × 4
// bytes from it.
GLuint makeTexture(const CpuImage& img, bool repeat) {
    GLuint t = 0;
    gl.GenTextures(1, &t);
    gl.BindTexture(GL_TEXTURE_2D, t);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  img.rgba.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (repeat) {
        // Mipmaps are built from the level just uploaded, so this has to follow the upload.
        gl.GenerateMipmap(GL_TEXTURE_2D);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

// Checks that the buffer really holds the pixels the size promises: 2 × 3 needs 24 bytes. The
// product is taken in size_t so that large sizes do not overflow int.
bool imageUsable(const CpuImage& img) {
    return img.width > 0 && img.height > 0 && img.rgba.size() == size_t(img.width) * size_t(img.height) * 4;
}

} // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    // The window may have been destroyed first, so the pointer is checked against the live windows
    // before it is used.
    if (window_ && Window::isLive(window_)) {
        window_->makeCurrent();
        // The listener captures this renderer and must not outlive it.
        window_->setContextLostListener({});
        releaseGl();
    }
}

void Renderer::attachWindow(Window& window) {
    // Attaching the same window again does nothing, even if its shaders had failed; they are not
    // compiled a second time.
    if (window_ == &window && gl_) return;
    // Objects of the previous context are released while that context can still be made current;
    // after this the new window takes over.
    detachWindow();
    window_ = &window;
    window.makeCurrent();
    // When the context goes, the GL objects go first, then the window is forgotten, which makes
    // render() return early until another attachWindow().
    window.setContextLostListener([this] {
        releaseGl();
        window_ = nullptr;
    });
    auto g = std::make_unique<Gl>();
    g->lit = linkLit(false);
    g->litFade = linkLit(true);
    g->depth = linkProgram(shaders::kDepthVertex, shaders::kDepthFragment, "depth");
    g->sprite = linkProgram(shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite");
    g->bright = linkProgram(shaders::kFullscreenVertex, shaders::kBrightFragment, "bright");
    g->blur = linkProgram(shaders::kFullscreenVertex, shaders::kBlurFragment, "blur");
    g->composite = linkProgram(shaders::kFullscreenVertex, shaders::kCompositeFragment, "composite");
    g->ui = linkProgram(shaders::kUiVertex, shaders::kUiFragment, "ui");
    // One failed program disables the whole renderer, so the passes need not check programs
    // themselves.
    g->ok =
        g->lit.id && g->litFade.id && g->depth && g->sprite && g->bright && g->blur && g->composite && g->ui;
    // Stored before the check, so that releaseGl() can also delete the programs that did link.
    gl_ = std::move(g);
    if (!gl_->ok) {
        logError("Renderer: shaders failed; nothing will be drawn");
        return;
    }
    Gl& s = *gl_;
    auto loc = [](GLuint p, const char* n) { return gl.GetUniformLocation(p, n); };
    s.depthLightViewProj = loc(s.depth, "uLightViewProj");
    s.spriteViewProj = loc(s.sprite, "uViewProj");
    s.brightScene = loc(s.bright, "uScene");
    s.brightThreshold = loc(s.bright, "uThreshold");
    s.blurSrc = loc(s.blur, "uSrc");
    s.blurStep = loc(s.blur, "uStep");
    s.compScene = loc(s.composite, "uScene");
    s.compBloom = loc(s.composite, "uBloom");
    s.compBloomIntensity = loc(s.composite, "uBloomIntensity");
    s.compExposure = loc(s.composite, "uExposure");
    s.compContrast = loc(s.composite, "uContrast");
    s.compSaturation = loc(s.composite, "uSaturation");
    s.compTint = loc(s.composite, "uTint");
    s.uiScreen = loc(s.ui, "uScreen");
    s.uiTex = loc(s.ui, "uTex");

    gl.GenVertexArrays(1, &s.emptyVao);
    gl.GenBuffers(1, &s.instanceBuf);

    gl.GenVertexArrays(1, &s.spriteVao);
    gl.BindVertexArray(s.spriteVao);
    gl.GenBuffers(1, &s.spriteVbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, s.spriteVbo);
    // Nine floats per vertex: position 3, uv 2, colour 4. buildSprites() pushes them in this order
    // and divides by 9 to count vertices.
    const GLsizei ss = 9 * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(3 * sizeof(float)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(5 * sizeof(float)));

    gl.GenVertexArrays(1, &s.uiVao);
    gl.BindVertexArray(s.uiVao);
    gl.GenBuffers(1, &s.uiVbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
    // Twelve floats per vertex in groups of 2, 2, 4, 2 and 2, starting at floats 0, 2, 4, 8 and
    // 10. pushUiQuad() writes position, uv, colour, place inside the quad, and fill method with
    // amount. The pointers stay valid when streamFloats() resizes the buffer, because its name
    // does not change.
    const GLsizei us = 12 * sizeof(float);
    const GLint sizes[5] = {2, 2, 4, 2, 2};
    size_t off = 0;
    for (GLuint a = 0; a < 5; ++a) {
        gl.EnableVertexAttribArray(a);
        gl.VertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, us,
                               reinterpret_cast<void*>(off * sizeof(float)));
        off += size_t(sizes[a]);
    }
    gl.BindVertexArray(0);

    CpuImage white;
    white.width = white.height = 1;
    // White multiplies to no change, so untextured materials and UI quads run through the same
    // shader as textured ones.
    white.rgba = {255, 255, 255, 255};
    s.whiteTex = makeTexture(white, false);
}

void Renderer::detachWindow() {
    if (window_ && Window::isLive(window_)) {
        window_->makeCurrent();
        window_->setContextLostListener({});
        releaseGl();
    }
    window_ = nullptr;
}

// Deletes whatever Gl owns and then Gl itself; calling it again is harmless. The context that made
// the objects has to be current.
void Renderer::releaseGl() {
    if (!gl_) return;
    Gl& s = *gl_;
    for (GLuint p : {s.lit.id, s.litFade.id, s.depth, s.sprite, s.bright, s.blur, s.composite, s.ui})
        if (p) gl.DeleteProgram(p);
    for (GLuint v : {s.emptyVao, s.spriteVao, s.uiVao})
        if (v) gl.DeleteVertexArrays(1, &v);
    for (GLuint b : {s.instanceBuf, s.spriteVbo, s.uiVbo})
        if (b) gl.DeleteBuffers(1, &b);
    if (s.whiteTex) gl.DeleteTextures(1, &s.whiteTex);
    for (auto& [k, e] : s.meshes)
        deleteMesh(e.gpu);
    // Names without a usable image share whiteTex, which was deleted above.
    for (auto& [k, t] : s.materialTextures)
        if (t != s.whiteTex && t) gl.DeleteTextures(1, &t);
    for (auto& [k, t] : s.uiTextures)
        gl.DeleteTextures(1, &t.tex);
    for (auto& b : s.staticBatches)
        deleteMesh(b.gpu);
    for (Target* t : {&s.sceneMsaa, &s.scene, &s.finalTarget, &s.bloomA, &s.bloomB})
        freeTarget(*t);
    for (GLuint fbo : {s.shadowFbo, s.staticShadowFbo})
        if (fbo) gl.DeleteFramebuffers(1, &fbo);
    for (GLuint tex : {s.shadowTex, s.staticShadowTex})
        if (tex) gl.DeleteTextures(1, &tex);
    gl_.reset();
    // Without targets there is no picture to read back, so readPixels() refuses until the next
    // complete render().
    rendered_ = false;
}

Camera* Renderer::activeCamera() const {
    return gl_ ? gl_->camera.get() : nullptr;
}

void Renderer::sceneLoaded(Scene&) {
    if (gl_) gl_->staticSignature = 0; // rebuilt from the new scene's statics
}

// Lines last for one frame: cameraPass() clears them after drawing. Without GL they are dropped at
// once, so the list cannot grow unseen.
void Renderer::drawLine(const Vec3& a, const Vec3& b, const Color& c) {
    if (gl_) lines_.push_back({a, b, c});
}

GLuint Renderer::Gl::materialTexture(const std::string& name, TextureLibrary& library) {
    if (name.empty()) return whiteTex;
    auto it = materialTextures.find(name);
    if (it != materialTextures.end()) return it->second;
    const CpuImage* img = library.get(name);
    const GLuint t = img && imageUsable(*img) ? makeTexture(*img, true) : whiteTex;
    // Failures are cached as well, so the library is asked once per name. An image that becomes
    // available later is not picked up until Gl is made anew.
    materialTextures[name] = t;
    return t;
}

const GpuMesh* Renderer::Gl::gpuMesh(const std::shared_ptr<const Mesh>& m) {
    if (!m) return nullptr;
    auto it = meshes.find(m.get());
    // The cached copy is good only if the same mesh is still alive at this address and has not
    // been marked as changed since the upload.
    if (it != meshes.end() && !it->second.owner.expired() && it->second.version == m->version()) {
        it->second.lastFrame = frame;
        return &it->second.gpu;
    }
    // The address now belongs to another mesh, which deserves its own warning if it is broken.
    if (it != meshes.end() && it->second.owner.expired()) badMeshes.erase(m.get());
    std::string why;
    if (!m->validate(&why)) {
        // insert() reports whether the mesh is new to the set, which limits the warning to the
        // first failure.
        if (badMeshes.insert(m.get()).second) logWarning("Renderer: a mesh is not drawn: {}", why);
        return nullptr;
    }
    badMeshes.erase(m.get());
    std::vector<Vertex> verts;
    meshVertices(*m, verts);
    auto& e = meshes[m.get()];
    // For a changed mesh this frees the old buffers; for a new entry the names are 0 and nothing
    // happens. The entry keeps its address, so pointers handed out earlier stay usable.
    deleteMesh(e.gpu);
    e.gpu = uploadMesh(verts, m->triangles);
    e.owner = m;
    e.version = m->version();
    e.lastFrame = frame;
    return &e.gpu;
}

GLuint Renderer::Gl::uiTexture(const CpuImage* img) {
    if (!img || !imageUsable(*img)) return whiteTex;
    auto& t = uiTextures[img];
    // A fresh entry has no texture and always uploads. Size is compared next to the version
    // because a resized image needs new storage.
    if (!t.tex || t.version != img->version || t.w != img->width || t.h != img->height) {
        if (t.tex) gl.DeleteTextures(1, &t.tex);
        t.tex = makeTexture(*img, false);
        t.version = img->version;
        t.w = img->width;
        t.h = img->height;
    }
    t.lastFrame = frame;
    return t.tex;
}

namespace {

// Appends R's mesh in world space to one static batch, each vertex shaded by the static boxes
// around it (R is box SELF of FIELD). False when the mesh cannot be drawn.
bool appendWorldMesh(const MeshRenderer& r, const OcclusionField& field, int self, std::vector<Vertex>& verts,
                     std::vector<uint32_t>& idx) {
    const Mat4 m = r.transform().localToWorld();
    // Boxes take their own path, which builds occluded geometry straight into the batch; other
    // meshes get one shading value per existing vertex.
    if (!r.mesh() && r.primitive == PrimitiveKind::Box) {
        appendOccludedBox(field, self, m, verts, idx);
        return true;
    }
    const auto mesh = r.drawnMesh();
    std::string why;
    if (!mesh->validate(&why)) return false;
    std::vector<Vertex> local;
    meshVertices(*mesh, local);
    // Normals need the inverse transpose to stay perpendicular under uneven scale. Stretching x by
    // 2 turns the direction (1, 1, 0) into (0.5, 1, 0), leaning away from the stretched axis.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // Indices of this mesh count from 0, so they are shifted by the vertices already in the batch.
    const uint32_t base = uint32_t(verts.size());
    for (Vertex v : local) {
        v.pos = Vec3(m * Vec4(v.pos, 1));
        const Vec3 n = nm * v.normal;
        // A zero normal cannot be normalised without producing NaN; it points up instead.
        v.normal = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3{0, 1, 0};
        // Position and normal must already be in world space, as the field is made of world boxes.
        // SELF names the mesh's own box in it.
        v.ao = field.at(v.pos, v.normal, self);
        verts.push_back(v);
    }
    // A mirroring scale flips the winding; turn the triangles back.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    // An incomplete last triangle is ignored. With mirroring, indices 0, 1, 2 go in as 0, 2, 1, so
    // back-face culling still removes the right side.
    for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
        idx.push_back(base + mesh->triangles[t]);
        idx.push_back(base + mesh->triangles[t + (mirrored ? 2 : 1)]);
        idx.push_back(base + mesh->triangles[t + (mirrored ? 1 : 2)]);
    }
    return true;
}

} // namespace

void Renderer::Gl::rebuildStaticBatches(const std::vector<MeshRenderer*>& statics) {
    // Batches are replaced as a whole. Their GL objects are freed first because clearing the
    // vector would only lose the names.
    for (auto& b : staticBatches)
        deleteMesh(b.gpu);
    staticBatches.clear();
    // One batch per material and floor cell: few draws, and the camera skips the cells it cannot
    // see (a room is about one or two cells).
    constexpr float kCell = 8.f;          // metres
    std::vector<std::vector<int>> groups; // indices into STATICS
    std::vector<Material> mats;
    std::vector<std::pair<int, int>> cells;
    std::vector<Aabb> bounds;
    std::vector<Aabb> boxes; // each static's world bounds: what shades the others
    boxes.reserve(statics.size());
    for (int si = 0; si < int(statics.size()); ++si) {
        MeshRenderer* r = statics[size_t(si)];
        const Aabb b = worldBounds(r->drawnMesh(), r->transform().localToWorld());
        boxes.push_back(b);
        const Vec3 c = (b.min + b.max) * 0.5f;
        // The centre of the box picks the cell, and floor keeps cells equal in size across zero: x
        // = 9 falls in cell 1, x = 3 in 0 and x = -3 in -1. Height is not split.
        const std::pair<int, int> cell{int(std::floor(c.x / kCell)), int(std::floor(c.z / kCell))};
        size_t i = 0;
        // A linear search over the groups so far: mats, cells, groups and bounds are parallel
        // arrays and grow together below.
        while (i < mats.size() && !(mats[i] == r->material && cells[i] == cell))
            ++i;
        if (i == mats.size()) {
            mats.push_back(r->material);
            cells.push_back(cell);
            groups.emplace_back();
            // The bounds start from this object's box rather than an empty one, which would
            // wrongly pull the world origin in.
            bounds.push_back(b);
        }
        groups[i].push_back(si);
        bounds[i].min = glm::min(bounds[i].min, b.min);
        bounds[i].max = glm::max(bounds[i].max, b.max);
    }
    const auto started = std::chrono::steady_clock::now();
    // The field needs the boxes of all statics before the first vertex is shaded, hence a second
    // loop. The boxes keep the order of STATICS, so SI names the same object in both. They are
    // moved away here and must not be read afterwards.
    const OcclusionField field(std::move(boxes));
    int64_t triangles = 0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        std::vector<Vertex> verts;
        std::vector<uint32_t> idx;
        for (int si : groups[gi])
            appendWorldMesh(*statics[size_t(si)], field, si, verts, idx);
        // A group whose meshes all failed validation leaves no batch, so batch numbers may differ
        // from group numbers; the material and bounds are therefore copied into the batch.
        if (idx.empty()) continue;
        staticBatches.push_back({uploadMesh(verts, idx), mats[gi], int(idx.size() / 3), bounds[gi]});
        triangles += int64_t(idx.size() / 3);
    }
    staticRenderers = int(statics.size());
    logInfo("Renderer: {} static objects in {} batches, {} triangles with their shading, built in {:.1f} ms",
            statics.size(), staticBatches.size(), triangles,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

Aabb Renderer::Gl::worldBounds(const std::shared_ptr<const Mesh>& m, const Mat4& model) {
    BoundsEntry& e = meshBounds[m.get()];
    // A new entry has a zero box, and its version 0 could equal the mesh's own. Testing the box as
    // well makes sure it is computed at least once; a mesh whose box really is zero is simply
    // measured again.
    if (e.version != m->version() || (e.min == Vec3{0} && e.max == Vec3{0})) {
        m->bounds(e.min, e.max);
        e.version = m->version();
    }
    return transformBox(model, e.min, e.max);
}

void Renderer::Gl::forgetUnused() {
    // Meshes are swept every 120 frames and dropped after more than 600 unused ones, so a copy
    // goes at the first sweep after that: last used in frame 10, it goes in frame 720.
    if (frame % 120 == 0) {
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.owner.expired() || frame - it->second.lastFrame > 600) {
                // The bounds are removed while the iterator still holds the key; erasing the mesh
                // entry comes last.
                meshBounds.erase(it->first);
                deleteMesh(it->second.gpu);
                it = meshes.erase(it);
            } else {
                ++it;
            }
    }
    for (auto it = uiTextures.begin(); it != uiTextures.end();)
        if (frame - it->second.lastFrame > 2) {
            gl.DeleteTextures(1, &it->second.tex);
            it = uiTextures.erase(it);
        } else {
            ++it;
        }
}

namespace {

// Draw items of one frame.
struct DynamicItem {
    // Points into Gl::meshes, so it is good for this frame only.
    const GpuMesh* mesh;
    const GpuMesh* shadowMesh; // same instances, coarser mesh for the shadow map
    GLuint tex;
    bool castShadows; // and inside the light's box
    bool seen;        // inside the camera's view
    bool fade;        // may stand between the camera and the player (drawn with the fading program)
    // From the camera to the object's origin, not to its nearest point.
    float distance;
    Instance instance;
};
struct TransparentItem {
    const GpuMesh* mesh;
    GLuint tex;
    float distance;
    Instance instance;
};
// A run of dynamic items with equal mesh, texture and shadow flag: one instanced draw.
struct DrawGroup {
    const GpuMesh* mesh;
    const GpuMesh* shadowMesh;
    GLuint tex;
    bool castShadows;
    bool seen;
    bool fade;
    // Index into the instance buffer, where static batches come before the dynamic items.
    size_t first;
    int count;
};
// Sprite vertices drawn with one blend mode.
struct SpriteRun {
    // Counted in vertices, not floats or particles.
    size_t first, count;
    bool additive;
};
// UI vertices with one texture and one clip rectangle.
struct UiRun {
    GLuint tex;
    Vec4 clip;
    size_t first, count;
};

// The start value differs from the 0 that a fresh Gl holds and sceneLoaded() writes, so a scene
// without statics still triggers a rebuild and thereby drops the old batches.
constexpr uint64_t kFnvBasis = 1469598103934665603ull;

// Everything about a static renderer that its batch bakes in: a change to any of it rebuilds
// the batches.
uint64_t hashStatic(uint64_t signature, const MeshRenderer& r) {
    const Handle h = r.handle();
    signature = fnv(signature, &h, sizeof h);
    const Mat4 m = r.transform().localToWorld();
    signature = fnv(signature, &m, sizeof m);
    const Material& mat = r.material;
    signature = fnv(signature, &mat.color, sizeof mat.color);
    signature = fnv(signature, mat.mainTexture.data(), mat.mainTexture.size());
    // Covers tiling and offset in one read, which relies on Material declaring them side by side.
    signature = fnv(signature, &mat.tiling, sizeof(Vec2) * 2);
    signature = fnv(signature, &mat.emission, sizeof mat.emission);
    const bool flags[2] = {mat.unlit, r.castShadows};
    signature = fnv(signature, flags, sizeof flags);
    const auto mesh = r.drawnMesh();
    // The address notices a swapped mesh, the version an edited one.
    const uint64_t mv[2] = {uint64_t(reinterpret_cast<uintptr_t>(mesh.get())), mesh->version()};
    return fnv(signature, mv, sizeof mv);
}

// Round primitives get coarser with distance: the size on screen picks the detail (0-2).
int roundDetail(const Mat4& model, float distance, float tanHalfFov, int screenHeight) {
    // The longest column of the matrix is the largest scale; half of it is the radius of a
    // primitive one unit across.
    const float radius = 0.5f * std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                          glm::length(Vec3(model[2]))});
    // Radius on screen in pixels. With radius 0.5, a tangent of 0.577 and 1080 rows, 1 m away
    // gives about 468 (detail 2), 10 m about 47 (detail 1) and 20 m about 23 (detail 0). The floor
    // on distance avoids dividing by zero when the camera sits at the origin of the object.
    const float pixels = radius / (std::max(distance, 0.01f) * tanHalfFov) * float(screenHeight) * 0.5f;
    return pixels < 40 ? 0 : pixels < 250 ? 1 : 2;
}

// Appends the six UI vertices of Q (two triangles).
void pushUiQuad(std::vector<float>& out, const UiQuad& q) {
    // Fill settings travel as vertex floats, so quads with different fills can share one draw.
    // Values out of range are clamped before they reach the shader.
    const float fm = float(std::clamp(q.fillMethod, 0, 3)), fa = std::clamp(q.fillAmount, 0.f, 1.f);
    auto v = [&](float x, float y, float u, float w, float lx, float ly) {
        out.insert(out.end(), {x, y, u, w, q.color.r, q.color.g, q.color.b, q.color.a, lx, ly, fm, fa});
    };
    // The last two values run from 0 to 1 across the quad whatever its uvs are, which gives the
    // fill a position independent of the image region.
    v(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y, 0, 0);
    v(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y, 1, 0);
    v(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y, 1, 1);
    v(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y, 0, 0);
    v(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y, 1, 1);
    v(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y, 0, 1);
}

// Uploads FLOATS into the stream buffer VBO (bound on return), growing it to twice the need.
void streamFloats(GLuint vbo, const std::vector<float>& floats, size_t& capacity) {
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = floats.size() * sizeof(float);
    // New storage is allocated at twice the need, so a slowly growing stream does not reallocate
    // each frame: 1000 bytes reserve 2000, and the next growth comes beyond that. The capacity
    // does not shrink.
    if (bytes > capacity) {
        capacity = bytes * 2;
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), floats.data());
}

} // namespace

// One frame, pass by pass, in the order the banner of renderer.h gives. Lives for one render().
struct Renderer::Frame {
    // Holds references to the renderer and its Gl, so releaseGl() must not run while a Frame is in
    // use. The caller has checked that gl_ exists and that both sizes are above zero.
    Frame(Renderer& renderer, int width, int height) : r(renderer), s(*renderer.gl_), W(width), H(height) {}

    void prepareTargets();
    void findCameraAndLight();
    void computeViews();
    void gatherRenderers();
    void uploadInstances();
    void shadowPass();
    void cameraPass();
    void postPass();
    void uiPass();
    void present();

    Renderer& r;
    // Lasting GL state; whatever a later frame needs has to be stored here and not in Frame.
    Gl& s;
    RenderStats st;
    const int W, H;                               // drawable pixels
    int quality = 0, samples = 1, sw = 1, sh = 1; // the quality's settings and scene size
    Camera* cam = nullptr;
    Light* light = nullptr;
    Vec3 camPos{0};
    std::vector<MeshRenderer*> statics;
    // Grows by one hashStatic() call per static in the order found, so a changed order counts as a
    // change too.
    uint64_t staticSignature = kFnvBasis;
    std::vector<DynamicItem> dynamics;
    std::vector<TransparentItem> transparents;
    std::vector<DrawGroup> groups;
    size_t transFirst = 0; // first transparent instance in the instance buffer
    bool shadows = false;
    // Fading occluders (Camera::fadeOccluders): the line of sight from the camera to FOCUS.
    static constexpr float kFadeRadius = 0.7f; // metres around the line of sight
    bool fade = false;
    Vec3 focus{0};
    bool inFadeTube(const Aabb& b) const;
    Mat4 lightViewProj{1}, viewProj{1};
    // camView is set when there is a camera, lightView only when shadows are on. Passes that
    // dereference them run under those conditions.
    std::optional<Frustum> camView, lightView; // what the camera and the shadow map can see

private:
    void ensureShadowMap(int size);
    void addRenderer(MeshRenderer& mr, float tanHalfFov);
    void groupDynamics(size_t firstInstance);
    void drawInstanced(const GpuMesh& g, size_t first, int count);
    void setLitUniforms(const LitProgram& p);
    void drawOpaque();
    size_t buildSprites(std::vector<SpriteRun>& runs);
    void drawSprites();
    void drawTransparent();
    void bloomAndGrade();
};

// Off-screen targets for the quality level and the window size, remade when either changes.
void Renderer::Frame::prepareTargets() {
    st.width = W;
    st.height = H;
    quality = std::clamp(Application::qualityLevel(), 0, 2);
    // Quality 0 renders at three quarters: a 1920 × 1080 window gets a 1440 × 810 scene, scaled up
    // in postPass(). The UI stays at window size.
    const float scale = quality == 0 ? 0.75f : 1.0f;
    samples = quality == 2 ? 4 : 1;
    const int shadowSize = quality == 0 ? 0 : quality == 1 ? 1024 : 2048;
    sw = std::max(1, int(float(W) * scale));
    sh = std::max(1, int(float(H) * scale));
    st.sceneWidth = sw;
    st.sceneHeight = sh;
    // The settings are remembered after the targets are made, so an unchanged window costs only
    // this comparison.
    if (quality != s.quality || W != s.width || H != s.height) {
        for (Target* t : {&s.sceneMsaa, &s.scene, &s.finalTarget, &s.bloomA, &s.bloomB})
            freeTarget(*t);
        // At quality 2 the multisampled target carries the depth buffer and the plain scene target
        // only receives the resolve; at lower levels the scene is drawn straight into the plain
        // one, which then needs depth.
        if (samples > 1) s.sceneMsaa = makeTarget(sw, sh, samples, true);
        s.scene = makeTarget(sw, sh, 1, samples == 1);
        s.finalTarget = makeTarget(W, H, 1, false);
        s.bloomA = makeTarget(std::max(1, sw / 2), std::max(1, sh / 2), 1, false);
        s.bloomB = makeTarget(std::max(1, sw / 2), std::max(1, sh / 2), 1, false);
        s.quality = quality;
        s.width = W;
        s.height = H;
    }
    if (shadowSize != s.shadowSize) ensureShadowMap(shadowSize);
}

namespace {

// A depth texture for the shadow map and the framebuffer that draws into it.
void makeDepthTarget(int size, GLuint& fbo, GLuint& tex) {
    gl.GenTextures(1, &tex);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    // The static and the per-frame map are made alike in size and format, because shadowPass()
    // copies depth between them and GL refuses a depth blit between different formats.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                  GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering on a comparison texture gives 2x2 percentage-closer filtering.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now returns the result of comparing a reference depth with the stored one, instead
    // of the depth itself.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour attachment, so colour output is switched off.
    gl.DrawBuffer(GL_NONE);
    gl.ReadBuffer(GL_NONE);
}

} // namespace

// Replaces both depth targets. SIZE 0 frees them and leaves shadows off, since computeViews()
// requires a size above zero.
void Renderer::Frame::ensureShadowMap(int size) {
    for (GLuint* fbo : {&s.shadowFbo, &s.staticShadowFbo})
        if (*fbo) gl.DeleteFramebuffers(1, fbo);
    for (GLuint* tex : {&s.shadowTex, &s.staticShadowTex})
        if (*tex) gl.DeleteTextures(1, tex);
    s.shadowFbo = s.shadowTex = s.staticShadowFbo = s.staticShadowTex = 0;
    // The new static map is empty; without this the old signature and matrix could still match and
    // its undefined contents would be used.
    s.staticShadowValid = false;
    s.shadowSize = size;
    if (size <= 0) return;
    makeDepthTarget(size, s.shadowFbo, s.shadowTex);
    makeDepthTarget(size, s.staticShadowFbo, s.staticShadowTex);
}

// The enabled camera of greatest depth (the main camera on a tie) and the first enabled light.
void Renderer::Frame::findCameraAndLight() {
    Engine& eng = Engine::current();
    std::vector<Camera*> cams;
    eng.findObjectsOfType(cams);
    for (Camera* c : cams) {
        if (!c->enabled()) continue;
        // The depth comparison is strict, so on a tie the first camera found stays, unless the
        // later one is the main camera and the chosen one is not.
        if (!cam || c->depth > cam->depth ||
            (c->depth == cam->depth && c->isMainCamera() && !cam->isMainCamera()))
            cam = c;
    }
    // Stored even when null, so activeCamera() does not report a camera from an earlier frame.
    s.camera = cam;
    std::vector<Light*> lights;
    eng.findObjectsOfType(lights);
    for (Light* l : lights)
        if (l->enabled()) {
            light = l;
            break;
        }
    camPos = cam ? cam->transform().position() : Vec3{0};
    if (cam && cam->fadeOccluders && cam->object().parent()) {
        // The line of sight ends at the object the camera is attached to. A camera without a
        // parent never fades anything.
        focus = cam->object().parent()->transform.position();
        // With camera and focus within half a metre of each other there is no useful line of
        // sight, as in a first-person view.
        fade = glm::length(focus - camPos) > 0.5f;
    }
}

// Whether box B comes within kFadeRadius of the line of sight (a segment against the box grown
// by the radius, slab by slab).
bool Renderer::Frame::inFadeTube(const Aabb& b) const {
    if (!fade) return false;
    // Growing the box by the radius lets a plain segment test stand in for a tube. The corners
    // come out square, so the test is slightly generous there.
    const Vec3 lo = b.min - Vec3(kFadeRadius), hi = b.max + Vec3(kFadeRadius), d = focus - camPos;
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        // The segment runs parallel to this pair of faces, so dividing would blow up. Either the
        // camera already lies between them or the box is missed.
        if (std::abs(d[k]) < 1e-6f) {
            if (camPos[k] < lo[k] || camPos[k] > hi[k]) return false;
            continue;
        }
        float a = (lo[k] - camPos[k]) / d[k], c = (hi[k] - camPos[k]) / d[k];
        if (a > c) std::swap(a, c);
        // t0 and t1 bound the part of the segment inside the faces tested so far. Looking 10 m
        // along z at a box from z = 4 to 5, the grown box spans 3.3 to 5.7 and the part is 0.33 to
        // 0.57. Once it is empty, the box is missed.
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return false;
    }
    return true;
}

// The camera's view-projection and the shadow map's box around the part of the world in front of
// the camera (quality 1-2), before anything is gathered, so both can skip what they cannot see.
void Renderer::Frame::computeViews() {
    // Without a camera both views stay unset and shadows stay off.
    if (!cam) return;
    viewProj = cam->projectionMatrix(float(W) / float(H)) * cam->viewMatrix();
    camView.emplace(viewProj);
    // Relies on prepareTargets() having sized the shadow map for this frame's quality.
    shadows = light && light->castShadows && s.shadowSize > 0;
    if (!shadows) return;
    const Vec3 dir = glm::normalize(light->transform().forward());
    // Half the shadow distance, at least 1: a distance of 40 gives a box of 20 to each side,
    // centred 20 m ahead of the camera.
    const float radius = std::max(1.f, light->shadowDistance * 0.5f);
    // The box moves in steps of whole metres, so between steps the static casters' depth is reused.
    constexpr float kStep = 2.f;
    // Rounds the centre to multiples of 2 m, such as 7.3 to 8. While it stays put and the light
    // does not turn, the matrix is bit for bit the same, which is what the static depth cache
    // compares.
    const Vec3 centre = glm::round((camPos + cam->transform().forward() * radius) / kStep) * kStep;
    // A light pointing almost straight down or up is parallel to the Y axis, which cannot serve as
    // its up vector.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    // The light's eye sits three radii behind the centre and the far plane lies six radii from the
    // eye, so casters between the light and the visible area are still caught. With a radius of 20
    // that is 60 m back and 120 m deep.
    const Mat4 lv = glm::lookAtLH(centre - dir * radius * 3.f, centre, up);
    Mat4 lp = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, radius * 6.f);
    // Snap to whole shadow texels so edges do not crawl as the camera moves.
    Vec4 o = lp * lv * Vec4(0, 0, 0, 1);
    const float half = float(s.shadowSize) * 0.5f;
    // Times half, the projected world origin is measured in texels. With a 2048 map half is 1024:
    // an origin at texel 10.3 is shifted by -0.3 / 1024 and lands on 10. Column 3 of the matrix is
    // its translation.
    lp[3][0] += (std::round(o.x * half) - o.x * half) / half;
    lp[3][1] += (std::round(o.y * half) - o.y * half) / half;
    lightViewProj = lp * lv;
    lightView.emplace(lightViewProj);
}

// Sorts the enabled renderers into statics (merged into batches), dynamic and transparent items.
void Renderer::Frame::gatherRenderers() {
    std::vector<MeshRenderer*> renderers;
    Engine::current().findObjectsOfType(renderers);
    // The clamp keeps the tangent positive and finite for extreme fields of view; roundDetail()
    // divides by it.
    const float tanHalfFov =
        cam ? std::tan(glm::radians(std::clamp(cam->verticalFov(float(W) / float(H)), 1.f, 179.f)) * 0.5f)
            : 1.f;
    for (MeshRenderer* mr : renderers)
        if (mr->enabled()) addRenderer(*mr, tanHalfFov);

    // Static batches: rebuilt only when the set of static objects changes.
    if (staticSignature != s.staticSignature) {
        s.rebuildStaticBatches(statics);
        s.staticSignature = staticSignature;
    }
    st.staticBatches = int(s.staticBatches.size());
    st.staticRenderers = s.staticRenderers;
}

void Renderer::Frame::addRenderer(MeshRenderer& mr, float tanHalfFov) {
    ++st.renderers;
    // Blend shapes change the vertices at run time, so an object that has them is kept out of the
    // static merge below.
    MeshBlendShapes* bs = mr.object().getComponent<MeshBlendShapes>();
    // Round primitives stay out of the merge: instancing already draws them in few calls,
    // and outside a batch they keep their distance-based detail.
    const bool round = !mr.mesh() && mr.primitive != PrimitiveKind::Box &&
                       mr.primitive != PrimitiveKind::Plane && mr.primitive != PrimitiveKind::Quad;
    // Statics leave before any culling; visibility is decided per batch later. The hash must cover
    // whatever a batch bakes in, or a change would go unnoticed.
    if (mr.isStatic && !mr.material.transparent && !bs && !round) {
        statics.push_back(&mr);
        staticSignature = hashStatic(staticSignature, mr);
        return;
    }
    const Mat4 model = mr.transform().localToWorld();
    // Skipped when neither the camera nor (for a caster) the shadow map can see it.
    const Aabb box = s.worldBounds(mr.drawnMesh(), model);
    // Without a camera there is nothing to cull against, so the object counts as seen.
    const bool seen = !camView || camView->intersects(box);
    // A caster outside the camera's view can still throw its shadow into it, so both tests are
    // kept apart.
    const bool casts = lightView && mr.castShadows && !mr.material.unlit && !mr.material.transparent &&
                       lightView->intersects(box);
    if (!seen && !casts) {
        ++st.culled;
        return;
    }
    const float distance = glm::length(Vec3(model[3]) - camPos);
    // Shadows use one step of detail coarser than the picture.
    const int detail = !mr.mesh() && !bs && cam ? roundDetail(model, distance, tanHalfFov, H) : 1;
    std::shared_ptr<const Mesh> mesh = mr.drawnMesh(detail);
    if (bs) mesh = bs->apply(mesh);
    const GpuMesh* g = s.gpuMesh(mesh);
    // A mesh that failed validation or has no triangles is left out; gpuMesh() has already warned
    // about the first kind.
    if (!g || g->indexCount == 0) return;
    const Instance in = makeInstance(model, mr.material);
    const GLuint tex = s.materialTexture(mr.material.mainTexture, r.textures_);
    if (mr.material.transparent) {
        // Transparent objects cast no shadow, so being seen is their only reason to be drawn.
        if (seen) transparents.push_back({g, tex, distance, in});
    } else {
        // Detail 0 has nothing coarser and shares the picture's mesh. If the coarser copy cannot
        // be had, the shadow also falls back to that one.
        const GpuMesh* shadowMesh = detail > 0 ? s.gpuMesh(mr.drawnMesh(detail - 1)) : g;
        dynamics.push_back(
            {g, shadowMesh ? shadowMesh : g, tex, casts, seen, seen && inFadeTube(box), distance, in});
    }
}

// Instances: static batches first, then dynamic groups, then transparent objects.
void Renderer::Frame::uploadInstances() {
    // The key order puts items that can share a draw next to each other, which groupDynamics()
    // depends on: meshes A, B, A become a run of two A and one of B. Distance comes last so that
    // it cannot split a run.
    std::sort(dynamics.begin(), dynamics.end(), [](const DynamicItem& a, const DynamicItem& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.tex != b.tex) return a.tex < b.tex;
        if (a.castShadows != b.castShadows) return a.castShadows > b.castShadows;
        if (a.seen != b.seen) return a.seen > b.seen;
        if (a.fade != b.fade) return a.fade < b.fade;
        return a.distance < b.distance; // near first inside a draw: hidden pixels are skipped early
    });
    std::sort(transparents.begin(), transparents.end(),
              [](const TransparentItem& a, const TransparentItem& b) { return a.distance > b.distance; });
    s.instances.clear();
    for (auto& b : s.staticBatches)
        s.instances.push_back(makeInstance(Mat4(1), b.material));
    const size_t dynFirst = s.instances.size();
    for (auto& d : dynamics)
        s.instances.push_back(d.instance);
    transFirst = s.instances.size();
    for (auto& t : transparents)
        s.instances.push_back(t.instance);
    gl.BindBuffer(GL_ARRAY_BUFFER, s.instanceBuf);
    // Grows to twice the need with at least 256 instances: 100 objects reserve 256, 300 reserve
    // 600.
    if (s.instances.size() > s.instanceCap) {
        s.instanceCap = std::max<size_t>(s.instances.size() * 2, 256);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instanceCap * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    if (!s.instances.empty())
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(s.instances.size() * sizeof(Instance)),
                         s.instances.data());
    // Must follow the sort and use the same order as the instances just written, because a group
    // is only a start index and a count.
    groupDynamics(dynFirst);
}

// Runs of equal mesh + texture become one instanced draw.
void Renderer::Frame::groupDynamics(size_t firstInstance) {
    for (size_t i = 0; i < dynamics.size(); ++i) {
        const auto& d = dynamics[i];
        // A run ends when any of the values that select a mesh, texture, pass or program changes.
        if (!groups.empty() && groups.back().mesh == d.mesh && groups.back().tex == d.tex &&
            groups.back().castShadows == d.castShadows && groups.back().seen == d.seen &&
            groups.back().fade == d.fade)
            ++groups.back().count;
        else
            groups.push_back(
                {d.mesh, d.shadowMesh, d.tex, d.castShadows, d.seen, d.fade, firstInstance + i, 1});
    }
}

// Draws COUNT consecutive instances with whatever program, texture and framebuffer the caller has
// bound. Every call counts in the draw statistics, shadow draws included.
void Renderer::Frame::drawInstanced(const GpuMesh& g, size_t first, int count) {
    gl.BindVertexArray(g.vao);
    bindInstances(s.instanceBuf, first);
    gl.DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++st.drawCalls;
}

// The light's depth map around the part of the world in front of the camera (quality 1-2).
void Renderer::Frame::shadowPass() {
    // This state is set even when there are no shadows, because cameraPass() relies on depth
    // testing, culling and an enabled depth mask without setting them. A disabled depth mask or a
    // leftover scissor would also restrict the clears.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CW); // see mesh.h: faces run clockwise on screen
    gl.Disable(GL_BLEND);
    gl.Disable(GL_SCISSOR_TEST);
    gl.DepthMask(GL_TRUE);
    if (!shadows) return;
    gl.Viewport(0, 0, s.shadowSize, s.shadowSize);
    gl.UseProgram(s.depth);
    gl.UniformMatrix4fv(s.depthLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    // Pushes stored depth slightly away from the light, so that lit surfaces do not shadow
    // themselves through rounding.
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(1.5f, 3.0f);
    const int before = st.drawCalls;
    // The static casters are drawn again when the cache is empty, the batches were rebuilt, or the
    // light's box moved or turned. The matrices are compared exactly, which works because
    // computeViews() snaps the box.
    if (!s.staticShadowValid || s.staticShadowSignature != s.staticSignature ||
        s.staticShadowView != lightViewProj) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, s.staticShadowFbo);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < s.staticBatches.size(); ++i) {
            const auto& b = s.staticBatches[i];
            if (!b.material.unlit && lightView->intersects(b.bounds)) drawInstanced(b.gpu, i, 1);
        }
        s.staticShadowValid = true;
        s.staticShadowSignature = s.staticSignature;
        s.staticShadowView = lightViewProj;
        st.staticShadowRedrawn = true;
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s.staticShadowFbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.shadowFbo);
    // Starting from a copy leaves the cached static depth untouched by the moving casters. A depth
    // blit has to use nearest filtering.
    gl.BlitFramebuffer(0, 0, s.shadowSize, s.shadowSize, 0, 0, s.shadowSize, s.shadowSize,
                       GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    for (auto& g : groups)
        if (g.castShadows) drawInstanced(*g.shadowMesh, g.first, g.count);
    // Left on, the offset would also shift the depth of the camera pass.
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    st.shadowDrawCalls = st.drawCalls - before;
}

// The scene through the camera into the off-screen target: opaque, sprites, transparent.
void Renderer::Frame::cameraPass() {
    // The choice must match prepareTargets(): above one sample the depth buffer belongs to
    // sceneMsaa.
    const Target& sceneTarget = samples > 1 ? s.sceneMsaa : s.scene;
    gl.BindFramebuffer(GL_FRAMEBUFFER, sceneTarget.fbo);
    gl.Viewport(0, 0, sw, sh);
    const Color clear = cam ? cam->clearColor : Color{0, 0, 0, 1};
    gl.ClearColor(clear.r, clear.g, clear.b, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int sceneBefore = st.drawCalls;
    if (cam) {
        // Uniforms belong to a program, so the fading build needs its own copy. It goes first
        // because the second call leaves the plain program in use for drawOpaque().
        if (fade) setLitUniforms(s.litFade);
        setLitUniforms(s.lit);
        drawOpaque();
        // Sprites and transparent objects come after the opaque ones: they test against the
        // finished depth buffer but do not write to it.
        drawSprites();
        drawTransparent();
        gl.Enable(GL_CULL_FACE);
    }
    // Cleared even without a camera, so undrawn lines do not pile up.
    r.lines_.clear();
    st.sceneDrawCalls = st.drawCalls - sceneBefore;
    gl.BindVertexArray(0);
}

// The lit program P with this frame's camera, light and shadow map (left in use).
void Renderer::Frame::setLitUniforms(const LitProgram& p) {
    gl.UseProgram(p.id);
    gl.UniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl.UniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    // 0 turns shadows off; quality 1 passes 1 and quality 2 passes 4.
    gl.Uniform1i(p.shadows, shadows ? (quality == 2 ? 4 : 1) : 0);
    gl.Uniform1f(p.shadowStrength, light ? std::clamp(light->shadowStrength, 0.f, 1.f) : 0.f);
    gl.Uniform2f(p.shadowTexel, shadows ? 1.f / float(s.shadowSize) : 0.f,
                 shadows ? 1.f / float(s.shadowSize) : 0.f);
    // The shader gets the direction towards the light, hence the minus sign. Without a light a
    // fixed direction and the mild values below keep the scene visible.
    const Vec3 toLight =
        light ? -glm::normalize(light->transform().forward()) : glm::normalize(Vec3{0.3f, 0.8f, -0.5f});
    const Color lc = light ? light->color : Color{1, 1, 1, 1};
    const float li = light ? light->intensity : 0.8f;
    const Color amb = light ? light->ambientColor : Color{0.4f, 0.4f, 0.45f, 1};
    const Color ground = light ? light->groundColor : amb;
    gl.Uniform3f(p.lightDir, toLight.x, toLight.y, toLight.z);
    gl.Uniform3f(p.lightColor, lc.r * li, lc.g * li, lc.b * li);
    gl.Uniform3f(p.ambient, amb.r, amb.g, amb.b);
    gl.Uniform3f(p.groundAmbient, ground.r, ground.g, ground.b);
    gl.Uniform1i(p.tex, 0);
    gl.Uniform1i(p.shadow, 1);
    // Only the fading build has this uniform, so its location tells the two programs apart.
    if (p.eye >= 0) {
        gl.Uniform3f(p.eye, camPos.x, camPos.y, camPos.z);
        gl.Uniform3f(p.focus, focus.x, focus.y, focus.z);
        gl.Uniform1f(p.fadeRadius, kFadeRadius);
    }
    gl.ActiveTexture(GL_TEXTURE1);
    // The shadow map goes to unit 1. Unit 0 is made active again afterwards, because the draw code
    // binds material textures to whichever unit is active.
    gl.BindTexture(GL_TEXTURE_2D, shadows ? s.shadowTex : 0);
    gl.ActiveTexture(GL_TEXTURE0);
}

// Opaque draws; those that may hide the player go last, through the fading program.
void Renderer::Frame::drawOpaque() {
    auto drawBatch = [&](size_t i) {
        // Looked up by name at draw time, unlike dynamic items, whose texture was resolved while
        // gathering.
        gl.BindTexture(GL_TEXTURE_2D,
                       s.materialTexture(s.staticBatches[i].material.mainTexture, r.textures_));
        drawInstanced(s.staticBatches[i].gpu, i, 1);
        st.triangles += s.staticBatches[i].triangles;
    };
    auto drawGroup = [&](const DrawGroup& g) {
        gl.BindTexture(GL_TEXTURE_2D, g.tex);
        drawInstanced(*g.mesh, g.first, g.count);
        st.triangles += int64_t(g.mesh->indexCount / 3) * g.count;
    };
    std::vector<size_t> fadingBatches;
    for (size_t i = 0; i < s.staticBatches.size(); ++i) {
        // Requires a camera: cameraPass() calls this only when there is one, so camView is set.
        if (!camView->intersects(s.staticBatches[i].bounds))
            ++st.culled;
        else if (inFadeTube(s.staticBatches[i].bounds))
            fadingBatches.push_back(i);
        else
            drawBatch(i);
    }
    bool fadingGroups = false;
    // Groups that are not seen exist only for the shadow map and are skipped in both loops.
    for (auto& g : groups) {
        if (g.seen && !g.fade) drawGroup(g);
        fadingGroups = fadingGroups || (g.seen && g.fade);
    }
    // Most of the cost of the second program is avoided when nothing stands in the way.
    if (fadingBatches.empty() && !fadingGroups) return;
    gl.UseProgram(s.litFade.id);
    for (size_t i : fadingBatches)
        drawBatch(i);
    for (auto& g : groups)
        if (g.seen && g.fade) drawGroup(g);
    gl.UseProgram(s.lit.id);
}

// Camera-facing quads of every live particle, then this frame's debug lines, into the sprite
// vertices. Returns the first vertex of the lines.
size_t Renderer::Frame::buildSprites(std::vector<SpriteRun>& runs) {
    s.spriteVerts.clear();
    std::vector<ParticleEmitter*> emitters;
    Engine::current().findObjectsOfType(emitters);
    // The camera's right and up axes span each quad, which makes it face the screen whatever the
    // emitter's rotation is.
    const Vec3 cr = cam->transform().right(), cu = cam->transform().up();
    auto push = [&](const Vec3& p, float u, float v, const Vec4& c) {
        s.spriteVerts.insert(s.spriteVerts.end(), {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
    };
    for (ParticleEmitter* e : emitters) {
        // A disabled emitter is not drawn even if it still holds particles; an empty one would
        // only add an empty draw.
        if (!e->enabled() || e->particles().empty()) continue;
        const size_t first = s.spriteVerts.size() / 9;
        const float hs = e->size * 0.5f;
        for (const Particle& p : e->particles()) {
            // Runs from 0 at birth to 1 at the end of life. emit() keeps lifetime at 0.01 or more,
            // so the division is defined.
            const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
            const Vec4 c = glm::mix(toVec4(e->color), toVec4(e->endColor), t);
            // Corners a, b, d, f go around the quad, and its triangles are a-b-d and a-d-f. A size
            // of 0.2 puts them 0.1 from the centre along both axes.
            const Vec3 a = p.position + (-cr - cu) * hs, b = p.position + (cr - cu) * hs;
            const Vec3 d = p.position + (cr + cu) * hs, f = p.position + (-cr + cu) * hs;
            push(a, 0, 0, c);
            push(b, 1, 0, c);
            push(d, 1, 1, c);
            push(a, 0, 0, c);
            push(d, 1, 1, c);
            push(f, 0, 1, c);
        }
        st.particles += int(e->particles().size());
        // One run per emitter: with 3 and then 2 particles the runs are 0 to 17 and 18 to 29, and
        // lines start at vertex 30.
        runs.push_back({first, s.spriteVerts.size() / 9 - first, e->additive});
    }
    const size_t lineFirst = s.spriteVerts.size() / 9;
    for (const Line& l : r.lines_) {
        // Both ends use the middle of the sprite's uv square, so the value read there is constant
        // along the line.
        push(l.a, 0.5f, 0.5f, toVec4(l.c));
        push(l.b, 0.5f, 0.5f, toVec4(l.c));
    }
    return lineFirst;
}

// Particles and lines: camera-facing sprites, blended, depth-tested but not written.
void Renderer::Frame::drawSprites() {
    std::vector<SpriteRun> runs;
    const size_t lineFirst = buildSprites(runs);
    if (s.spriteVerts.empty()) return;
    gl.BindVertexArray(s.spriteVao);
    streamFloats(s.spriteVbo, s.spriteVerts, s.spriteCap);
    gl.UseProgram(s.sprite);
    gl.UniformMatrix4fv(s.spriteViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl.Enable(GL_BLEND);
    // Depth testing stays on, so walls hide particles, but unwritten depth keeps the particles
    // from cutting holes into each other.
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    for (const SpriteRun& run : runs) {
        if (run.additive)
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.DrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        ++st.drawCalls;
        st.triangles += int64_t(run.count / 3);
    }
    if (!r.lines_.empty()) {
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Lines share the buffer with the quads and start where those end, two vertices each.
        gl.DrawArrays(GL_LINES, GLint(lineFirst), GLsizei(r.lines_.size() * 2));
        ++st.drawCalls;
    }
    // The mask must be restored, or the next depth clear would have no effect.
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
}

// Transparent objects, far to near, both faces.
void Renderer::Frame::drawTransparent() {
    if (transparents.empty()) return;
    gl.UseProgram(s.lit.id);
    gl.Enable(GL_BLEND);
    // Alpha gets its own factors so that the target stays opaque: 0.5 over 1 gives 0.5 + 1 × 0.5 =
    // 1, while the colour factors would give 0.25 + 0.5 = 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    for (size_t i = 0; i < transparents.size(); ++i) {
        gl.BindTexture(GL_TEXTURE_2D, transparents[i].tex);
        drawInstanced(*transparents[i].mesh, transFirst + i, 1);
        st.triangles += transparents[i].mesh->indexCount / 3;
    }
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
}

// Resolve, post-processing or a plain copy into the final picture.
void Renderer::Frame::postPass() {
    // The passes from here on cover the whole target and have no depth to test against.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    if (samples > 1) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneMsaa.fbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.scene.fbo);
        // Averages the samples into the plain texture that later passes can read. A multisample
        // blit must keep the same size, so scaling happens in a later step.
        gl.BlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    const int postBefore = st.drawCalls;
    if (cam && cam->postProcessing) {
        bloomAndGrade();
    } else {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s.scene.fbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.finalTarget.fbo);
        // Copies pixels exactly when the widths match and filters when the scene was drawn smaller
        // than the window.
        gl.BlitFramebuffer(0, 0, sw, sh, 0, 0, W, H, GL_COLOR_BUFFER_BIT, sw == W ? GL_NEAREST : GL_LINEAR);
    }
    st.postDrawCalls = st.drawCalls - postBefore;
}

// Bright parts at half size, blurred across then down, added back with the camera's grading.
void Renderer::Frame::bloomAndGrade() {
    gl.BindVertexArray(s.emptyVao);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, s.bloomA.fbo);
    gl.Viewport(0, 0, s.bloomA.w, s.bloomA.h);
    gl.UseProgram(s.bright);
    gl.Uniform1i(s.brightScene, 0);
    gl.Uniform1f(s.brightThreshold, cam->bloomThreshold);
    gl.BindTexture(GL_TEXTURE_2D, s.scene.tex);
    // Three vertices without a buffer: the vertex shader makes up the full-screen triangle by
    // itself.
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    gl.UseProgram(s.blur);
    gl.Uniform1i(s.blurSrc, 0);
    // A texture must not be read while it is being drawn to, so the blur goes from A across into B
    // and then down back into A, which holds the result.
    gl.BindFramebuffer(GL_FRAMEBUFFER, s.bloomB.fbo);
    // The step is one texel of the half-size target along a single axis; the second pass uses the
    // other axis.
    gl.Uniform2f(s.blurStep, 1.f / float(s.bloomA.w), 0);
    gl.BindTexture(GL_TEXTURE_2D, s.bloomA.tex);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    gl.BindFramebuffer(GL_FRAMEBUFFER, s.bloomA.fbo);
    gl.Uniform2f(s.blurStep, 0, 1.f / float(s.bloomA.h));
    gl.BindTexture(GL_TEXTURE_2D, s.bloomB.tex);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    gl.BindFramebuffer(GL_FRAMEBUFFER, s.finalTarget.fbo);
    gl.Viewport(0, 0, W, H);
    gl.UseProgram(s.composite);
    gl.Uniform1i(s.compScene, 0);
    // Scene on unit 0 and bloom on unit 1, which replaces the shadow map bound there;
    // setLitUniforms() binds that again next frame.
    gl.Uniform1i(s.compBloom, 1);
    gl.Uniform1f(s.compBloomIntensity, std::max(0.f, cam->bloomIntensity));
    gl.Uniform1f(s.compExposure, cam->exposure);
    gl.Uniform1f(s.compContrast, cam->contrast);
    gl.Uniform1f(s.compSaturation, cam->saturation);
    gl.Uniform3f(s.compTint, cam->tint.r, cam->tint.g, cam->tint.b);
    gl.BindTexture(GL_TEXTURE_2D, s.scene.tex);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, s.bloomA.tex);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    // Bright pass, two blurs and the composite, none of which goes through drawInstanced().
    st.drawCalls += 4;
}

// The UI draw list over the final picture, at full resolution: one draw per texture and clip.
void Renderer::Frame::uiPass() {
    gl.BindFramebuffer(GL_FRAMEBUFFER, s.finalTarget.fbo);
    gl.Viewport(0, 0, W, H);
    UiDrawList list;
    // The source is optional; without one the list stays empty and the picture goes out without
    // UI.
    if (auto& source = uiDrawSource()) source(W, H, list);
    st.uiQuads = int(list.quads.size());
    if (list.quads.empty()) return;
    std::vector<UiRun> runs;
    s.uiVerts.clear();
    for (const UiQuad& q : list.quads) {
        const GLuint tex = s.uiTexture(q.image);
        const size_t first = s.uiVerts.size() / 12;
        // Only neighbouring quads are merged, because later quads must cover earlier ones.
        // Textures A, A, B, A make three draws, not two.
        if (runs.empty() || runs.back().tex != tex || runs.back().clip != q.clip)
            runs.push_back({tex, q.clip, first, 0});
        runs.back().count += 6;
        pushUiQuad(s.uiVerts, q);
    }
    gl.BindVertexArray(s.uiVao);
    streamFloats(s.uiVbo, s.uiVerts, s.uiCap);
    gl.UseProgram(s.ui);
    gl.Uniform2f(s.uiScreen, float(W), float(H));
    gl.Uniform1i(s.uiTex, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiRun& run : runs) {
        // A clip of four zeros means no clipping.
        if (run.clip != Vec4(0)) {
            // Rounds outwards, so a pixel partly inside the clip is kept.
            const int x0 = int(std::floor(run.clip.x)), y0 = int(std::floor(run.clip.y));
            const int x1 = int(std::ceil(run.clip.z)), y1 = int(std::ceil(run.clip.w));
            gl.Enable(GL_SCISSOR_TEST);
            // UI rows count from the top, GL's scissor from the bottom. With 600 rows, a clip from
            // y = 100 to 200 starts at 400 and is 100 high. Negative sizes would be a GL error, so
            // an inverted clip becomes empty.
            gl.Scissor(x0, H - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            gl.Disable(GL_SCISSOR_TEST);
        }
        gl.BindTexture(GL_TEXTURE_2D, run.tex);
        gl.DrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        ++st.drawCalls;
        ++st.uiDrawCalls;
    }
    // The copy to the window is subject to the scissor too; a leftover one would cut the picture.
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_BLEND);
    gl.BindVertexArray(0);
}

// The final picture to the window's back buffer.
void Renderer::Frame::present() {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s.finalTarget.fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination have the same size, so nothing is filtered. Showing the back buffer
    // is left to the caller.
    gl.BlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::render() {
    // Lines are dropped here because no camera pass will clear them; otherwise they would collect
    // until drawing works again.
    if (!gl_ || !gl_->ok || !window_) {
        lines_.clear();
        return;
    }
    ++gl_->frame;
    int W = 0, H = 0;
    window_->drawableSize(W, H);
    if (W <= 0 || H <= 0) {
        lines_.clear();
        return; // minimised
    }
    Frame f(*this, W, H);
    f.prepareTargets();
    f.findCameraAndLight();
    f.computeViews();
    f.gatherRenderers();
    f.uploadInstances();
    f.shadowPass();
    f.cameraPass();
    f.postPass();
    f.uiPass();
    f.present();
    // Comes after the last draw, since the frame's items point into the caches that are cleaned
    // here.
    gl_->forgetUnused();
    stats_ = f.st;
    rendered_ = true;
    // Runs last, so a new level takes effect when prepareTargets() reads it in the next frame.
    governQuality();
}

// The time between two rendered frames is what the player sees, so that is what is measured.
void Renderer::governQuality() {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const double last = lastFrameAt_;
    // Updated before the early return, so the next interval covers one frame and not the whole
    // time the governor was idle.
    lastFrameAt_ = now;
    // A negative previous time means there is no interval to measure yet.
    if (!autoQuality_ || last < 0 || Application::qualityPinned() || governor_.settled()) return;
    const int current = Application::qualityLevel();
    const int next = governor_.addFrame(now - last, current);
    if (next < 0) return;
    logInfo("Graphics quality {} for this machine (median frame {:.1f} ms at quality {})", next,
            governor_.lastMedianMs(), current);
    Application::setQualityLevel(next);
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    // The final target keeps its contents after render(), so the picture can be read at a later
    // time, but not before the first complete frame. On failure the outputs are left as they were.
    if (!gl_ || !rendered_ || !window_) return false;
    window_->makeCurrent();
    Gl& s = *gl_;
    width = s.finalTarget.w;
    height = s.finalTarget.h;
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s.finalTarget.fbo);
    // Rows are packed without padding, matching the size of the buffer.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images top to bottom. The picture is opaque.
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    // With three rows, output row 0 comes from raw row 2, row 1 from 1 and row 2 from 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    // Touches every fourth byte from index 3, the alpha of each pixel, so the saved image shows no
    // see-through areas.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

// Logs the reason for a failure itself, so callers need only the result. The image has the
// window's pixel size and includes the UI, even when the scene was rendered smaller.
bool Renderer::screenshot(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) {
        logWarning("Screenshot: nothing has been rendered yet");
        return false;
    }
    std::string why;
    if (!writePng(path, w, h, px, &why)) {
        logError("Screenshot: {}", why);
        return false;
    }
    logInfo("Screenshot: {}x{} written to '{}'", w, h, path);
    return true;
}

} // namespace hb
