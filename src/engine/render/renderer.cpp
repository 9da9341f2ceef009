#include "engine/render/renderer.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/render/ambient_occlusion.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/mesh_blend_shapes.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/png_image.h"
#include "engine/render/shaders.h"
#include "engine/render/ui_draw_list.h"
#include "engine/render/window.h"
#include "engine/scene/engine.h"

#include <epoxy/gl.h>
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

GLuint compileShader(GLenum kind, const char* src, const char* name) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logError("Renderer: shader '{}' does not compile: {}", name, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(const char* vs, const char* fs, const char* name) {
    GLuint v = compileShader(GL_VERTEX_SHADER, vs, name), f = compileShader(GL_FRAGMENT_SHADER, fs, name);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        logError("Renderer: shader '{}' does not link: {}", name, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

using Vertex = LitVertex;

// One drawn copy of a mesh: model matrix and material values (see shaders.h).
struct Instance {
    Mat4 model;
    Vec4 color;
    Vec4 emission; // a = 1: unlit
    Vec4 tileOffset;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct Target {
    GLuint fbo = 0, tex = 0, colorRb = 0, depthRb = 0;
    int w = 0, h = 0;
};

void freeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.tex) glDeleteTextures(1, &t.tex);
    if (t.colorRb) glDeleteRenderbuffers(1, &t.colorRb);
    if (t.depthRb) glDeleteRenderbuffers(1, &t.depthRb);
    t = {};
}

// SAMPLES > 1: multisampled renderbuffers; otherwise a colour texture.
Target makeTarget(int w, int h, int samples, bool depth) {
    Target t;
    t.w = w;
    t.h = h;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (samples > 1) {
        glGenRenderbuffers(1, &t.colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, t.colorRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colorRb);
    } else {
        glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    }
    if (depth) {
        glGenRenderbuffers(1, &t.depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depthRb);
        if (samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthRb);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("Renderer: a {}x{} render target is incomplete", w, h);
    return t;
}

Vec4 toVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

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
    in.emission = Vec4(m.emission.r, m.emission.g, m.emission.b, m.unlit ? 1.f : 0.f);
    in.tileOffset = Vec4(m.tiling, m.offset);
    return in;
}

// The lit program and where its uniforms are (the FADE build has three more).
struct LitProgram {
    GLuint id = 0;
    GLint viewProj = -1, lightViewProj = -1, shadows = -1, shadowStrength = -1, shadowTexel = -1,
          lightDir = -1, lightColor = -1, ambient = -1, groundAmbient = -1, tex = -1, shadow = -1, eye = -1,
          focus = -1, fadeRadius = -1;
};

LitProgram linkLit(bool fade) {
    const std::string fs =
        std::string("#version 330 core\n") + (fade ? "#define FADE\n" : "") + shaders::kLitFragment;
    LitProgram p;
    p.id = linkProgram(shaders::kLitVertex, fs.c_str(), fade ? "lit (fading)" : "lit");
    if (!p.id) return p;
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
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

struct Renderer::Gl {
    LitProgram lit, litFade;
    GLuint depth = 0, sprite = 0, bright = 0, blur = 0, composite = 0, ui = 0;
    GLint depthLightViewProj = -1, spriteViewProj = -1;
    GLint brightScene = -1, brightThreshold = -1, blurSrc = -1, blurStep = -1;
    GLint compScene = -1, compBloom = -1, compBloomIntensity = -1, compExposure = -1, compContrast = -1,
          compSaturation = -1, compTint = -1;
    GLint uiScreen = -1, uiTex = -1;

    GLuint emptyVao = 0, instanceBuf = 0, spriteVao = 0, spriteVbo = 0, uiVao = 0, uiVbo = 0, whiteTex = 0;
    size_t instanceCap = 0, spriteCap = 0, uiCap = 0;

    struct MeshEntry {
        std::weak_ptr<const Mesh> owner;
        uint64_t version = 0;
        GpuMesh gpu;
        int64_t lastFrame = 0;
    };
    std::unordered_map<const Mesh*, MeshEntry> meshes;
    struct BoundsEntry {
        uint64_t version = 0;
        Vec3 min{0}, max{0};
    };
    std::unordered_map<const Mesh*, BoundsEntry> meshBounds;
    std::unordered_set<const Mesh*> badMeshes;
    std::unordered_map<std::string, GLuint> materialTextures;
    struct UiTexture {
        GLuint tex = 0;
        uint64_t version = 0;
        int w = 0, h = 0;
        int64_t lastFrame = 0;
    };
    std::unordered_map<const CpuImage*, UiTexture> uiTextures;

    struct StaticBatch {
        GpuMesh gpu;
        Material material;
        int triangles = 0;
        Aabb bounds; // world space
    };
    uint64_t staticSignature = 0;
    std::vector<StaticBatch> staticBatches;
    int staticRenderers = 0;

    int quality = -1, width = 0, height = 0;
    Target sceneMsaa, scene, finalTarget, bloomA, bloomB;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    // The static casters' depth, drawn again only when the shadow map's box or the static set
    // changes; each frame starts from a copy of it and adds the moving casters.
    GLuint staticShadowFbo = 0, staticShadowTex = 0;
    bool staticShadowValid = false;
    uint64_t staticShadowSignature = 0;
    Mat4 staticShadowView{0};
    int64_t frame = 0;
    bool ok = false;

    // Per frame scratch.
    std::vector<Instance> instances;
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

void deleteMesh(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g = {};
}

GpuMesh uploadMesh(const std::vector<Vertex>& verts, const std::vector<uint32_t>& idx) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, ao)));
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = GLsizei(idx.size());
    return g;
}

void meshVertices(const Mesh& m, std::vector<Vertex>& out) {
    Mesh withNormals;
    const std::vector<Vec3>* normals = &m.normals;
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
    glBindBuffer(GL_ARRAY_BUFFER, buf);
    const size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(Vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, emission)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, tileOffset)));
}

GLuint makeTexture(const CpuImage& img, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (repeat) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

bool imageUsable(const CpuImage& img) {
    return img.width > 0 && img.height > 0 && img.rgba.size() == size_t(img.width) * size_t(img.height) * 4;
}

} // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (window_ && Window::isLive(window_)) {
        window_->makeCurrent();
        window_->setContextLostListener({});
        releaseGl();
    }
}

void Renderer::attachWindow(Window& window) {
    if (window_ == &window && gl_) return;
    detachWindow();
    window_ = &window;
    window.makeCurrent();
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
    g->ok =
        g->lit.id && g->litFade.id && g->depth && g->sprite && g->bright && g->blur && g->composite && g->ui;
    gl_ = std::move(g);
    if (!gl_->ok) {
        logError("Renderer: shaders failed; nothing will be drawn");
        return;
    }
    Gl& s = *gl_;
    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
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

    glGenVertexArrays(1, &s.emptyVao);
    glGenBuffers(1, &s.instanceBuf);

    glGenVertexArrays(1, &s.spriteVao);
    glBindVertexArray(s.spriteVao);
    glGenBuffers(1, &s.spriteVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.spriteVbo);
    const GLsizei ss = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(5 * sizeof(float)));

    glGenVertexArrays(1, &s.uiVao);
    glBindVertexArray(s.uiVao);
    glGenBuffers(1, &s.uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
    const GLsizei us = 12 * sizeof(float);
    const GLint sizes[5] = {2, 2, 4, 2, 2};
    size_t off = 0;
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, us,
                              reinterpret_cast<void*>(off * sizeof(float)));
        off += size_t(sizes[a]);
    }
    glBindVertexArray(0);

    CpuImage white;
    white.width = white.height = 1;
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

void Renderer::releaseGl() {
    if (!gl_) return;
    Gl& s = *gl_;
    for (GLuint p : {s.lit.id, s.litFade.id, s.depth, s.sprite, s.bright, s.blur, s.composite, s.ui})
        if (p) glDeleteProgram(p);
    for (GLuint v : {s.emptyVao, s.spriteVao, s.uiVao})
        if (v) glDeleteVertexArrays(1, &v);
    for (GLuint b : {s.instanceBuf, s.spriteVbo, s.uiVbo})
        if (b) glDeleteBuffers(1, &b);
    if (s.whiteTex) glDeleteTextures(1, &s.whiteTex);
    for (auto& [k, e] : s.meshes)
        deleteMesh(e.gpu);
    for (auto& [k, t] : s.materialTextures)
        if (t != s.whiteTex && t) glDeleteTextures(1, &t);
    for (auto& [k, t] : s.uiTextures)
        glDeleteTextures(1, &t.tex);
    for (auto& b : s.staticBatches)
        deleteMesh(b.gpu);
    for (Target* t : {&s.sceneMsaa, &s.scene, &s.finalTarget, &s.bloomA, &s.bloomB})
        freeTarget(*t);
    for (GLuint fbo : {s.shadowFbo, s.staticShadowFbo})
        if (fbo) glDeleteFramebuffers(1, &fbo);
    for (GLuint tex : {s.shadowTex, s.staticShadowTex})
        if (tex) glDeleteTextures(1, &tex);
    gl_.reset();
    rendered_ = false;
}

Camera* Renderer::activeCamera() const {
    return gl_ ? gl_->camera.get() : nullptr;
}

void Renderer::sceneLoaded(Scene&) {
    if (gl_) gl_->staticSignature = 0; // rebuilt from the new scene's statics
}

void Renderer::drawLine(const Vec3& a, const Vec3& b, const Color& c) {
    if (gl_) lines_.push_back({a, b, c});
}

GLuint Renderer::Gl::materialTexture(const std::string& name, TextureLibrary& library) {
    if (name.empty()) return whiteTex;
    auto it = materialTextures.find(name);
    if (it != materialTextures.end()) return it->second;
    const CpuImage* img = library.get(name);
    const GLuint t = img && imageUsable(*img) ? makeTexture(*img, true) : whiteTex;
    materialTextures[name] = t;
    return t;
}

const GpuMesh* Renderer::Gl::gpuMesh(const std::shared_ptr<const Mesh>& m) {
    if (!m) return nullptr;
    auto it = meshes.find(m.get());
    if (it != meshes.end() && !it->second.owner.expired() && it->second.version == m->version()) {
        it->second.lastFrame = frame;
        return &it->second.gpu;
    }
    if (it != meshes.end() && it->second.owner.expired()) badMeshes.erase(m.get());
    std::string why;
    if (!m->validate(&why)) {
        if (badMeshes.insert(m.get()).second) logWarning("Renderer: a mesh is not drawn: {}", why);
        return nullptr;
    }
    badMeshes.erase(m.get());
    std::vector<Vertex> verts;
    meshVertices(*m, verts);
    auto& e = meshes[m.get()];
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
    if (!t.tex || t.version != img->version || t.w != img->width || t.h != img->height) {
        if (t.tex) glDeleteTextures(1, &t.tex);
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
    if (!r.mesh() && r.primitive == PrimitiveKind::Box) {
        appendOccludedBox(field, self, m, verts, idx);
        return true;
    }
    const auto mesh = r.drawnMesh();
    std::string why;
    if (!mesh->validate(&why)) return false;
    std::vector<Vertex> local;
    meshVertices(*mesh, local);
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    const uint32_t base = uint32_t(verts.size());
    for (Vertex v : local) {
        v.pos = Vec3(m * Vec4(v.pos, 1));
        const Vec3 n = nm * v.normal;
        v.normal = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3{0, 1, 0};
        v.ao = field.at(v.pos, v.normal, self);
        verts.push_back(v);
    }
    // A mirroring scale flips the winding; turn the triangles back.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
        idx.push_back(base + mesh->triangles[t]);
        idx.push_back(base + mesh->triangles[t + (mirrored ? 2 : 1)]);
        idx.push_back(base + mesh->triangles[t + (mirrored ? 1 : 2)]);
    }
    return true;
}

} // namespace

void Renderer::Gl::rebuildStaticBatches(const std::vector<MeshRenderer*>& statics) {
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
        const std::pair<int, int> cell{int(std::floor(c.x / kCell)), int(std::floor(c.z / kCell))};
        size_t i = 0;
        while (i < mats.size() && !(mats[i] == r->material && cells[i] == cell))
            ++i;
        if (i == mats.size()) {
            mats.push_back(r->material);
            cells.push_back(cell);
            groups.emplace_back();
            bounds.push_back(b);
        }
        groups[i].push_back(si);
        bounds[i].min = glm::min(bounds[i].min, b.min);
        bounds[i].max = glm::max(bounds[i].max, b.max);
    }
    const auto started = std::chrono::steady_clock::now();
    const OcclusionField field(std::move(boxes));
    int64_t triangles = 0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        std::vector<Vertex> verts;
        std::vector<uint32_t> idx;
        for (int si : groups[gi])
            appendWorldMesh(*statics[size_t(si)], field, si, verts, idx);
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
    if (e.version != m->version() || (e.min == Vec3{0} && e.max == Vec3{0})) {
        m->bounds(e.min, e.max);
        e.version = m->version();
    }
    return transformBox(model, e.min, e.max);
}

void Renderer::Gl::forgetUnused() {
    if (frame % 120 == 0) {
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.owner.expired() || frame - it->second.lastFrame > 600) {
                meshBounds.erase(it->first);
                deleteMesh(it->second.gpu);
                it = meshes.erase(it);
            } else {
                ++it;
            }
    }
    for (auto it = uiTextures.begin(); it != uiTextures.end();)
        if (frame - it->second.lastFrame > 2) {
            glDeleteTextures(1, &it->second.tex);
            it = uiTextures.erase(it);
        } else {
            ++it;
        }
}

namespace {

// Draw items of one frame.
struct DynamicItem {
    const GpuMesh* mesh;
    const GpuMesh* shadowMesh; // same instances, coarser mesh for the shadow map
    GLuint tex;
    bool castShadows; // and inside the light's box
    bool seen;        // inside the camera's view
    bool fade;        // may stand between the camera and the player (drawn with the fading program)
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
    size_t first;
    int count;
};
// Sprite vertices drawn with one blend mode.
struct SpriteRun {
    size_t first, count;
    bool additive;
};
// UI vertices with one texture and one clip rectangle.
struct UiRun {
    GLuint tex;
    Vec4 clip;
    size_t first, count;
};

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
    signature = fnv(signature, &mat.tiling, sizeof(Vec2) * 2);
    signature = fnv(signature, &mat.emission, sizeof mat.emission);
    const bool flags[2] = {mat.unlit, r.castShadows};
    signature = fnv(signature, flags, sizeof flags);
    const auto mesh = r.drawnMesh();
    const uint64_t mv[2] = {uint64_t(reinterpret_cast<uintptr_t>(mesh.get())), mesh->version()};
    return fnv(signature, mv, sizeof mv);
}

// Round primitives get coarser with distance: the size on screen picks the detail (0-2).
int roundDetail(const Mat4& model, float distance, float tanHalfFov, int screenHeight) {
    const float radius = 0.5f * std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                          glm::length(Vec3(model[2]))});
    const float pixels = radius / (std::max(distance, 0.01f) * tanHalfFov) * float(screenHeight) * 0.5f;
    return pixels < 40 ? 0 : pixels < 250 ? 1 : 2;
}

// Appends the six UI vertices of Q (two triangles).
void pushUiQuad(std::vector<float>& out, const UiQuad& q) {
    const float fm = float(std::clamp(q.fillMethod, 0, 3)), fa = std::clamp(q.fillAmount, 0.f, 1.f);
    auto v = [&](float x, float y, float u, float w, float lx, float ly) {
        out.insert(out.end(), {x, y, u, w, q.color.r, q.color.g, q.color.b, q.color.a, lx, ly, fm, fa});
    };
    v(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y, 0, 0);
    v(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y, 1, 0);
    v(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y, 1, 1);
    v(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y, 0, 0);
    v(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y, 1, 1);
    v(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y, 0, 1);
}

// Uploads FLOATS into the stream buffer VBO (bound on return), growing it to twice the need.
void streamFloats(GLuint vbo, const std::vector<float>& floats, size_t& capacity) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = floats.size() * sizeof(float);
    if (bytes > capacity) {
        capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), floats.data());
}

} // namespace

// One frame, pass by pass, in the order the banner of renderer.h gives. Lives for one render().
struct Renderer::Frame {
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
    Gl& s;
    RenderStats st;
    const int W, H;                               // drawable pixels
    int quality = 0, samples = 1, sw = 1, sh = 1; // the quality's settings and scene size
    Camera* cam = nullptr;
    Light* light = nullptr;
    Vec3 camPos{0};
    std::vector<MeshRenderer*> statics;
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
    const float scale = quality == 0 ? 0.75f : 1.0f;
    samples = quality == 2 ? 4 : 1;
    const int shadowSize = quality == 0 ? 0 : quality == 1 ? 1024 : 2048;
    sw = std::max(1, int(float(W) * scale));
    sh = std::max(1, int(float(H) * scale));
    st.sceneWidth = sw;
    st.sceneHeight = sh;
    if (quality != s.quality || W != s.width || H != s.height) {
        for (Target* t : {&s.sceneMsaa, &s.scene, &s.finalTarget, &s.bloomA, &s.bloomB})
            freeTarget(*t);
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
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    // Linear filtering on a comparison texture gives 2x2 percentage-closer filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

} // namespace

void Renderer::Frame::ensureShadowMap(int size) {
    for (GLuint* fbo : {&s.shadowFbo, &s.staticShadowFbo})
        if (*fbo) glDeleteFramebuffers(1, fbo);
    for (GLuint* tex : {&s.shadowTex, &s.staticShadowTex})
        if (*tex) glDeleteTextures(1, tex);
    s.shadowFbo = s.shadowTex = s.staticShadowFbo = s.staticShadowTex = 0;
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
        if (!cam || c->depth > cam->depth ||
            (c->depth == cam->depth && c->isMainCamera() && !cam->isMainCamera()))
            cam = c;
    }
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
        focus = cam->object().parent()->transform.position();
        fade = glm::length(focus - camPos) > 0.5f;
    }
}

// Whether box B comes within kFadeRadius of the line of sight (a segment against the box grown
// by the radius, slab by slab).
bool Renderer::Frame::inFadeTube(const Aabb& b) const {
    if (!fade) return false;
    const Vec3 lo = b.min - Vec3(kFadeRadius), hi = b.max + Vec3(kFadeRadius), d = focus - camPos;
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(d[k]) < 1e-6f) {
            if (camPos[k] < lo[k] || camPos[k] > hi[k]) return false;
            continue;
        }
        float a = (lo[k] - camPos[k]) / d[k], c = (hi[k] - camPos[k]) / d[k];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return false;
    }
    return true;
}

// The camera's view-projection and the shadow map's box around the part of the world in front of
// the camera (quality 1-2), before anything is gathered, so both can skip what they cannot see.
void Renderer::Frame::computeViews() {
    if (!cam) return;
    viewProj = cam->projectionMatrix(float(W) / float(H)) * cam->viewMatrix();
    camView.emplace(viewProj);
    shadows = light && light->castShadows && s.shadowSize > 0;
    if (!shadows) return;
    const Vec3 dir = glm::normalize(light->transform().forward());
    const float radius = std::max(1.f, light->shadowDistance * 0.5f);
    // The box moves in steps of whole metres, so between steps the static casters' depth is reused.
    constexpr float kStep = 2.f;
    const Vec3 centre = glm::round((camPos + cam->transform().forward() * radius) / kStep) * kStep;
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Mat4 lv = glm::lookAtLH(centre - dir * radius * 3.f, centre, up);
    Mat4 lp = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, radius * 6.f);
    // Snap to whole shadow texels so edges do not crawl as the camera moves.
    Vec4 o = lp * lv * Vec4(0, 0, 0, 1);
    const float half = float(s.shadowSize) * 0.5f;
    lp[3][0] += (std::round(o.x * half) - o.x * half) / half;
    lp[3][1] += (std::round(o.y * half) - o.y * half) / half;
    lightViewProj = lp * lv;
    lightView.emplace(lightViewProj);
}

// Sorts the enabled renderers into statics (merged into batches), dynamic and transparent items.
void Renderer::Frame::gatherRenderers() {
    std::vector<MeshRenderer*> renderers;
    Engine::current().findObjectsOfType(renderers);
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
    MeshBlendShapes* bs = mr.object().getComponent<MeshBlendShapes>();
    // Round primitives stay out of the merge: instancing already draws them in few calls,
    // and outside a batch they keep their distance-based detail.
    const bool round = !mr.mesh() && mr.primitive != PrimitiveKind::Box &&
                       mr.primitive != PrimitiveKind::Plane && mr.primitive != PrimitiveKind::Quad;
    if (mr.isStatic && !mr.material.transparent && !bs && !round) {
        statics.push_back(&mr);
        staticSignature = hashStatic(staticSignature, mr);
        return;
    }
    const Mat4 model = mr.transform().localToWorld();
    // Skipped when neither the camera nor (for a caster) the shadow map can see it.
    const Aabb box = s.worldBounds(mr.drawnMesh(), model);
    const bool seen = !camView || camView->intersects(box);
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
    if (!g || g->indexCount == 0) return;
    const Instance in = makeInstance(model, mr.material);
    const GLuint tex = s.materialTexture(mr.material.mainTexture, r.textures_);
    if (mr.material.transparent) {
        if (seen) transparents.push_back({g, tex, distance, in});
    } else {
        const GpuMesh* shadowMesh = detail > 0 ? s.gpuMesh(mr.drawnMesh(detail - 1)) : g;
        dynamics.push_back(
            {g, shadowMesh ? shadowMesh : g, tex, casts, seen, seen && inFadeTube(box), distance, in});
    }
}

// Instances: static batches first, then dynamic groups, then transparent objects.
void Renderer::Frame::uploadInstances() {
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
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuf);
    if (s.instances.size() > s.instanceCap) {
        s.instanceCap = std::max<size_t>(s.instances.size() * 2, 256);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instanceCap * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    if (!s.instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(s.instances.size() * sizeof(Instance)),
                        s.instances.data());
    groupDynamics(dynFirst);
}

// Runs of equal mesh + texture become one instanced draw.
void Renderer::Frame::groupDynamics(size_t firstInstance) {
    for (size_t i = 0; i < dynamics.size(); ++i) {
        const auto& d = dynamics[i];
        if (!groups.empty() && groups.back().mesh == d.mesh && groups.back().tex == d.tex &&
            groups.back().castShadows == d.castShadows && groups.back().seen == d.seen &&
            groups.back().fade == d.fade)
            ++groups.back().count;
        else
            groups.push_back(
                {d.mesh, d.shadowMesh, d.tex, d.castShadows, d.seen, d.fade, firstInstance + i, 1});
    }
}

void Renderer::Frame::drawInstanced(const GpuMesh& g, size_t first, int count) {
    glBindVertexArray(g.vao);
    bindInstances(s.instanceBuf, first);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++st.drawCalls;
}

// The light's depth map around the part of the world in front of the camera (quality 1-2).
void Renderer::Frame::shadowPass() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // see mesh.h: faces run clockwise on screen
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (!shadows) return;
    glViewport(0, 0, s.shadowSize, s.shadowSize);
    glUseProgram(s.depth);
    glUniformMatrix4fv(s.depthLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    const int before = st.drawCalls;
    if (!s.staticShadowValid || s.staticShadowSignature != s.staticSignature ||
        s.staticShadowView != lightViewProj) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.staticShadowFbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < s.staticBatches.size(); ++i) {
            const auto& b = s.staticBatches[i];
            if (!b.material.unlit && lightView->intersects(b.bounds)) drawInstanced(b.gpu, i, 1);
        }
        s.staticShadowValid = true;
        s.staticShadowSignature = s.staticSignature;
        s.staticShadowView = lightViewProj;
        st.staticShadowRedrawn = true;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.staticShadowFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.shadowFbo);
    glBlitFramebuffer(0, 0, s.shadowSize, s.shadowSize, 0, 0, s.shadowSize, s.shadowSize, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    for (auto& g : groups)
        if (g.castShadows) drawInstanced(*g.shadowMesh, g.first, g.count);
    glDisable(GL_POLYGON_OFFSET_FILL);
    st.shadowDrawCalls = st.drawCalls - before;
}

// The scene through the camera into the off-screen target: opaque, sprites, transparent.
void Renderer::Frame::cameraPass() {
    const Target& sceneTarget = samples > 1 ? s.sceneMsaa : s.scene;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.fbo);
    glViewport(0, 0, sw, sh);
    const Color clear = cam ? cam->clearColor : Color{0, 0, 0, 1};
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int sceneBefore = st.drawCalls;
    if (cam) {
        if (fade) setLitUniforms(s.litFade);
        setLitUniforms(s.lit);
        drawOpaque();
        drawSprites();
        drawTransparent();
        glEnable(GL_CULL_FACE);
    }
    r.lines_.clear();
    st.sceneDrawCalls = st.drawCalls - sceneBefore;
    glBindVertexArray(0);
}

// The lit program P with this frame's camera, light and shadow map (left in use).
void Renderer::Frame::setLitUniforms(const LitProgram& p) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    glUniform1i(p.shadows, shadows ? (quality == 2 ? 4 : 1) : 0);
    glUniform1f(p.shadowStrength, light ? std::clamp(light->shadowStrength, 0.f, 1.f) : 0.f);
    glUniform2f(p.shadowTexel, shadows ? 1.f / float(s.shadowSize) : 0.f,
                shadows ? 1.f / float(s.shadowSize) : 0.f);
    const Vec3 toLight =
        light ? -glm::normalize(light->transform().forward()) : glm::normalize(Vec3{0.3f, 0.8f, -0.5f});
    const Color lc = light ? light->color : Color{1, 1, 1, 1};
    const float li = light ? light->intensity : 0.8f;
    const Color amb = light ? light->ambientColor : Color{0.4f, 0.4f, 0.45f, 1};
    const Color ground = light ? light->groundColor : amb;
    glUniform3f(p.lightDir, toLight.x, toLight.y, toLight.z);
    glUniform3f(p.lightColor, lc.r * li, lc.g * li, lc.b * li);
    glUniform3f(p.ambient, amb.r, amb.g, amb.b);
    glUniform3f(p.groundAmbient, ground.r, ground.g, ground.b);
    glUniform1i(p.tex, 0);
    glUniform1i(p.shadow, 1);
    if (p.eye >= 0) {
        glUniform3f(p.eye, camPos.x, camPos.y, camPos.z);
        glUniform3f(p.focus, focus.x, focus.y, focus.z);
        glUniform1f(p.fadeRadius, kFadeRadius);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? s.shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
}

// Opaque draws; those that may hide the player go last, through the fading program.
void Renderer::Frame::drawOpaque() {
    auto drawBatch = [&](size_t i) {
        glBindTexture(GL_TEXTURE_2D, s.materialTexture(s.staticBatches[i].material.mainTexture, r.textures_));
        drawInstanced(s.staticBatches[i].gpu, i, 1);
        st.triangles += s.staticBatches[i].triangles;
    };
    auto drawGroup = [&](const DrawGroup& g) {
        glBindTexture(GL_TEXTURE_2D, g.tex);
        drawInstanced(*g.mesh, g.first, g.count);
        st.triangles += int64_t(g.mesh->indexCount / 3) * g.count;
    };
    std::vector<size_t> fadingBatches;
    for (size_t i = 0; i < s.staticBatches.size(); ++i) {
        if (!camView->intersects(s.staticBatches[i].bounds))
            ++st.culled;
        else if (inFadeTube(s.staticBatches[i].bounds))
            fadingBatches.push_back(i);
        else
            drawBatch(i);
    }
    bool fadingGroups = false;
    for (auto& g : groups) {
        if (g.seen && !g.fade) drawGroup(g);
        fadingGroups = fadingGroups || (g.seen && g.fade);
    }
    if (fadingBatches.empty() && !fadingGroups) return;
    glUseProgram(s.litFade.id);
    for (size_t i : fadingBatches)
        drawBatch(i);
    for (auto& g : groups)
        if (g.seen && g.fade) drawGroup(g);
    glUseProgram(s.lit.id);
}

// Camera-facing quads of every live particle, then this frame's debug lines, into the sprite
// vertices. Returns the first vertex of the lines.
size_t Renderer::Frame::buildSprites(std::vector<SpriteRun>& runs) {
    s.spriteVerts.clear();
    std::vector<ParticleEmitter*> emitters;
    Engine::current().findObjectsOfType(emitters);
    const Vec3 cr = cam->transform().right(), cu = cam->transform().up();
    auto push = [&](const Vec3& p, float u, float v, const Vec4& c) {
        s.spriteVerts.insert(s.spriteVerts.end(), {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
    };
    for (ParticleEmitter* e : emitters) {
        if (!e->enabled() || e->particles().empty()) continue;
        const size_t first = s.spriteVerts.size() / 9;
        const float hs = e->size * 0.5f;
        for (const Particle& p : e->particles()) {
            const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
            const Vec4 c = glm::mix(toVec4(e->color), toVec4(e->endColor), t);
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
        runs.push_back({first, s.spriteVerts.size() / 9 - first, e->additive});
    }
    const size_t lineFirst = s.spriteVerts.size() / 9;
    for (const Line& l : r.lines_) {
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
    glBindVertexArray(s.spriteVao);
    streamFloats(s.spriteVbo, s.spriteVerts, s.spriteCap);
    glUseProgram(s.sprite);
    glUniformMatrix4fv(s.spriteViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (const SpriteRun& run : runs) {
        if (run.additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        ++st.drawCalls;
        st.triangles += int64_t(run.count / 3);
    }
    if (!r.lines_.empty()) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_LINES, GLint(lineFirst), GLsizei(r.lines_.size() * 2));
        ++st.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Transparent objects, far to near, both faces.
void Renderer::Frame::drawTransparent() {
    if (transparents.empty()) return;
    glUseProgram(s.lit.id);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (size_t i = 0; i < transparents.size(); ++i) {
        glBindTexture(GL_TEXTURE_2D, transparents[i].tex);
        drawInstanced(*transparents[i].mesh, transFirst + i, 1);
        st.triangles += transparents[i].mesh->indexCount / 3;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Resolve, post-processing or a plain copy into the final picture.
void Renderer::Frame::postPass() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneMsaa.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.scene.fbo);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    const int postBefore = st.drawCalls;
    if (cam && cam->postProcessing) {
        bloomAndGrade();
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.finalTarget.fbo);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, W, H, GL_COLOR_BUFFER_BIT, sw == W ? GL_NEAREST : GL_LINEAR);
    }
    st.postDrawCalls = st.drawCalls - postBefore;
}

// Bright parts at half size, blurred across then down, added back with the camera's grading.
void Renderer::Frame::bloomAndGrade() {
    glBindVertexArray(s.emptyVao);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, s.bloomA.fbo);
    glViewport(0, 0, s.bloomA.w, s.bloomA.h);
    glUseProgram(s.bright);
    glUniform1i(s.brightScene, 0);
    glUniform1f(s.brightThreshold, cam->bloomThreshold);
    glBindTexture(GL_TEXTURE_2D, s.scene.tex);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(s.blur);
    glUniform1i(s.blurSrc, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, s.bloomB.fbo);
    glUniform2f(s.blurStep, 1.f / float(s.bloomA.w), 0);
    glBindTexture(GL_TEXTURE_2D, s.bloomA.tex);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, s.bloomA.fbo);
    glUniform2f(s.blurStep, 0, 1.f / float(s.bloomA.h));
    glBindTexture(GL_TEXTURE_2D, s.bloomB.tex);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, s.finalTarget.fbo);
    glViewport(0, 0, W, H);
    glUseProgram(s.composite);
    glUniform1i(s.compScene, 0);
    glUniform1i(s.compBloom, 1);
    glUniform1f(s.compBloomIntensity, std::max(0.f, cam->bloomIntensity));
    glUniform1f(s.compExposure, cam->exposure);
    glUniform1f(s.compContrast, cam->contrast);
    glUniform1f(s.compSaturation, cam->saturation);
    glUniform3f(s.compTint, cam->tint.r, cam->tint.g, cam->tint.b);
    glBindTexture(GL_TEXTURE_2D, s.scene.tex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.bloomA.tex);
    glActiveTexture(GL_TEXTURE0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    st.drawCalls += 4;
}

// The UI draw list over the final picture, at full resolution: one draw per texture and clip.
void Renderer::Frame::uiPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, s.finalTarget.fbo);
    glViewport(0, 0, W, H);
    UiDrawList list;
    if (auto& source = uiDrawSource()) source(W, H, list);
    st.uiQuads = int(list.quads.size());
    if (list.quads.empty()) return;
    std::vector<UiRun> runs;
    s.uiVerts.clear();
    for (const UiQuad& q : list.quads) {
        const GLuint tex = s.uiTexture(q.image);
        const size_t first = s.uiVerts.size() / 12;
        if (runs.empty() || runs.back().tex != tex || runs.back().clip != q.clip)
            runs.push_back({tex, q.clip, first, 0});
        runs.back().count += 6;
        pushUiQuad(s.uiVerts, q);
    }
    glBindVertexArray(s.uiVao);
    streamFloats(s.uiVbo, s.uiVerts, s.uiCap);
    glUseProgram(s.ui);
    glUniform2f(s.uiScreen, float(W), float(H));
    glUniform1i(s.uiTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiRun& run : runs) {
        if (run.clip != Vec4(0)) {
            const int x0 = int(std::floor(run.clip.x)), y0 = int(std::floor(run.clip.y));
            const int x1 = int(std::ceil(run.clip.z)), y1 = int(std::ceil(run.clip.w));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, H - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, run.tex);
        glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        ++st.drawCalls;
        ++st.uiDrawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// The final picture to the window's back buffer.
void Renderer::Frame::present() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.finalTarget.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::render() {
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
    gl_->forgetUnused();
    stats_ = f.st;
    rendered_ = true;
    governQuality();
}

// The time between two rendered frames is what the player sees, so that is what is measured.
void Renderer::governQuality() {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const double last = lastFrameAt_;
    lastFrameAt_ = now;
    if (!autoQuality_ || last < 0 || Application::qualityPinned() || governor_.settled()) return;
    const int current = Application::qualityLevel();
    const int next = governor_.addFrame(now - last, current);
    if (next < 0) return;
    logInfo("Graphics quality {} for this machine (median frame {:.1f} ms at quality {})", next,
            governor_.lastMedianMs(), current);
    Application::setQualityLevel(next);
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!gl_ || !rendered_ || !window_) return false;
    window_->makeCurrent();
    Gl& s = *gl_;
    width = s.finalTarget.w;
    height = s.finalTarget.h;
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.finalTarget.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images top to bottom. The picture is opaque.
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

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
