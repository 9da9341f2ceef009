// render/shaders: GLSL 3.30 sources of the renderer's passes (private to render/).
#pragma once

namespace hb::shaders {

// Instanced lit surfaces. Per vertex: position, normal, uv, ambient light (baked occlusion,
// 1 = open). Per instance: model matrix, colour, emission (alpha 1 = unlit), tiling (xy) and
// offset (zw).
inline const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iTileOffset;
layout(location = 10) in float aAo;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmission;
out vec4 vLightPos;
out vec3 vWorld;
out float vAo;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 world = m * vec4(aPos, 1.0);
    // Inverse-transpose for rotation × scale without a per-vertex inverse.
    vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
    vNormal = mat3(m) * (aNormal / max(s2, vec3(1e-8)));
    vUv = vec2(aUv.x, 1.0 - aUv.y) * iTileOffset.xy + iTileOffset.zw;
    vColor = iColor;
    vEmission = iEmission;
    vLightPos = uLightViewProj * world;
    vWorld = world.xyz;
    vAo = aAo;
    gl_Position = uViewProj * world;
}
)";

// The lit surface. Built twice: as is, and with FADE defined for the draws that may stand
// between the camera and the player (a dithered hole around the line of sight; see
// renderer.cpp), so the plain draws keep the driver's early depth test.
inline const char* const kLitFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
in vec4 vLightPos;
in vec3 vWorld;
in float vAo;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform int uShadows; // 0 none, 1 one filtered tap, 4 four taps (softer edges)
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform vec3 uLightDir;   // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;       // from the sky, on surfaces facing up
uniform vec3 uGroundAmbient; // bounced off the floor, on surfaces facing down
#ifdef FADE
uniform vec3 uEye;
uniform vec3 uFocus;
uniform float uFadeRadius;
#endif
out vec4 fragColor;
float shadowLight() {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    if (uShadows == 1) return texture(uShadow, vec3(p.xy, p.z - 0.002));
    float s = 0.0;
    s += texture(uShadow, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - 0.002));
    s += texture(uShadow, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - 0.002));
    s += texture(uShadow, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - 0.002));
    s += texture(uShadow, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - 0.002));
    return s * 0.25;
}
#ifdef FADE
// Drops most pixels of a surface inside the cone from the eye to just short of the player,
// in an ordered pattern, so the player shows through; floors and tops stay whole.
void fadeOccluder(vec3 n) {
    vec3 seg = uFocus - uEye;
    float len = length(seg);
    vec3 dir = seg / max(len, 1e-4);
    vec3 rel = vWorld - uEye;
    float t = dot(rel, dir);
    if (t <= 0.0 || t >= len - 0.7 || n.y > 0.7) return;
    // A cone rather than a tube: near the eye the player covers less of the view, so less has to go.
    float radius = uFadeRadius * (0.2 + 0.8 * t / len);
    float off = length(rel - dir * t);
    float k = 1.0 - smoothstep(radius * 0.6, radius, off);
    int x = int(gl_FragCoord.x) & 3, y = int(gl_FragCoord.y) & 3;
    const float bayer[16] = float[16](0., 8., 2., 10., 12., 4., 14., 6., 3., 11., 1., 9., 15., 7., 13., 5.);
    if (k * 0.8 > (bayer[y * 4 + x] + 0.5) / 16.0) discard;
}
#endif
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#ifdef FADE
    fadeOccluder(n);
#endif
    vec4 base = texture(uTex, vUv) * vColor;
    vec3 c = base.rgb;
    if (vEmission.a < 0.5) {
        float ndl = max(dot(n, uLightDir), 0.0);
        float sh = uShadows != 0 ? mix(1.0, shadowLight(), uShadowStrength) : 1.0;
        vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
        // Occlusion takes most of the ambient light and a little of the direct light.
        c = base.rgb * (ambient * vAo + uLightColor * ndl * sh * (0.7 + 0.3 * vAo));
    }
    fragColor = vec4(c + vEmission.rgb, base.a);
}
)";

// Shares attribute locations 0 and 3 to 6 with kLitVertex, so a vertex layout that feeds the lit
// pass can feed this one too; change a location in both places. The transform also has to match:
// kLitVertex computes vLightPos with its own uLightViewProj, and the depth comparison only lines
// up when both programs get the same matrix.
inline const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// The body is empty because the depth value comes from the rasteriser and no colour is needed.
// Nothing is sampled or discarded here, so a texture's alpha does not thin or cut the shadow:
// every covered pixel of a caster writes its full depth.
inline const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// Billboard particles and debug lines: world position, uv (round soft sprite), colour.
inline const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The distance r is 0 at the middle of the quad, 1 at the middle of an edge and about 1.41 in a
// corner. Opacity stays full up to r = 0.5 and then fades out: uv (0.875, 0.5) gives r = 0.75 and
// half the alpha, and the corners are discarded. Geometry whose uv stays at (0.5, 0.5) gets r = 0
// and is drawn solid.
inline const char* const kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv - 0.5) * 2.0;
    float a = 1.0 - smoothstep(0.5, 1.0, r);
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Full-screen passes draw one triangle from gl_VertexID.
inline const char* const kFullscreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Keeps the part of each pixel above uThreshold, measured on its strongest channel, so that a
// saturated colour can pass as well as white. Scaling all three channels by one factor keeps the
// hue: with a threshold of 0.8, (1.0, 0.5, 0.0) gives k = 0.2 and becomes (0.2, 0.1, 0.0). The
// lower bound of 1e-4 avoids dividing by zero on black.
inline const char* const kBrightFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform float uThreshold;
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    float l = max(c.r, max(c.g, c.b));
    float k = max(l - uThreshold, 0.0) / max(l, 1e-4);
    fragColor = vec4(c * k, 1.0);
}
)";

// One axis of a separable Gaussian blur, so a full blur takes a horizontal and a vertical pass.
// The fractional offsets fall between two texels: with linear filtering and uStep equal to one
// source texel, five fetches cover nine texels. The weights add up to 1 (0.227 + 2 × 0.316 + 2 ×
// 0.070), so repeated passes neither brighten nor darken the image.
inline const char* const kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSrc;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSrc, vUv).rgb * 0.227027;
    c += texture(uSrc, vUv + uStep * 1.384615).rgb * 0.316216;
    c += texture(uSrc, vUv - uStep * 1.384615).rgb * 0.316216;
    c += texture(uSrc, vUv + uStep * 3.230769).rgb * 0.070270;
    c += texture(uSrc, vUv - uStep * 3.230769).rgb * 0.070270;
    fragColor = vec4(c, 1.0);
}
)";

// The order matters: bloom is added first so that it is graded with the scene, contrast then
// pivots around 0.5, and saturation blends from the grey of the same luminance (0 gives a grey
// image). Contrast can push values below 0 or above 1, so the clamp comes last. The vignette
// multiplies by 1 in the centre and by 1 - 0.5 * 0.35 = 0.825 in the corners.
inline const char* const kCompositeFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
uniform float uExposure;
uniform float uContrast;
uniform float uSaturation;
uniform vec3 uTint;
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb + texture(uBloom, vUv).rgb * uBloomIntensity;
    c *= uExposure * uTint;
    c = (c - 0.5) * uContrast + 0.5;
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(l), c, uSaturation);
    vec2 d = vUv - 0.5;
    c *= 1.0 - dot(d, d) * 0.35; // a soft vignette
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// UI quads in pixels (origin top-left). Per vertex: position, uv, colour, position inside
// the quad (0..1, y down) and fill (method, amount).
inline const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vFill;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vFill = aFill;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Fill methods cut the quad by vLocal: 1 keeps the left part, 2 the bottom part, 3 a clockwise
// sector from the top, and other values draw it whole. With method 3 and amount 0.25, the bottom
// middle lies at half a turn and is dropped, so the top right quarter remains. The method arrives
// as an interpolated float, so it must be equal at all corners of a quad, and 0.5 is added before
// truncation to round it.
inline const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vFill;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    int method = int(vFill.x + 0.5);
    float amount = vFill.y;
    if (method == 1 && vLocal.x > amount) discard;
    if (method == 2 && 1.0 - vLocal.y > amount) discard;
    if (method == 3) {
        vec2 d = vLocal - 0.5;
        float a = atan(d.x, -d.y); // 0 at the top, growing clockwise on screen
        if (a < 0.0) a += 6.2831853;
        if (a / 6.2831853 > amount) discard;
    }
    fragColor = texture(uTex, vUv) * vColor;
}
)";

} // namespace hb::shaders
