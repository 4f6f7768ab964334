/*
 * Builds the GLSL text of the scene passes as strings; compiling and linking happen elsewhere. The
 * surface and sky fragment texts are glued together in a fixed order: version line, switches for
 * the surfaces, the shared colour functions, then the body, which uses names declared before it.
 * The other shaders are complete sources with their own version line. Stages meet by name, so
 * vWorld, vUv, vShadow, vLight and vNdc must be declared alike on both sides, and a surface
 * program needs both its texts from the same variant.
 */
#include "platform/render/gl_shaders.h"

namespace eng::shaders {
namespace {

// Shared by the sky and the surfaces: display <-> linear, the tone curve, and the sky's
// colour in a direction (gradient, haze towards the horizon, the sun's glow). uSkyL,
// uHorizonL, uGroundL and uSunColorL are linear.
const char* const kCommon = R"(
uniform vec3 uSkyL;
uniform vec3 uHorizonL;
uniform vec3 uGroundL;
uniform vec3 uSunDir;
uniform vec3 uSunColorL;
vec3 toLinear(vec3 c) { return c * c; }
vec3 toneMap(vec3 x) {
    vec3 over = max(x - 0.7, 0.0);
    return min(x, vec3(0.7)) + 0.3 * (1.0 - exp(-over / 0.3));
}
vec3 toDisplay(vec3 lin) { return sqrt(toneMap(max(lin, 0.0))); }
vec3 skyColour(vec3 d) {
    vec3 c;
    if (d.y >= 0.0) c = mix(uHorizonL, uSkyL, sqrt(d.y));
    else c = mix(uHorizonL, uGroundL, min(1.0, -d.y * 6.0));
    float s = max(dot(d, uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
    c += uSunColorL * (s8 * 0.10 + s8 * s8 * s8 * s8 * 0.22);
    return c;
}
)";

}  // namespace

// Normals go through the inverse transpose, so they stay perpendicular under uneven scaling:
// computed per vertex from aModel when instanced, otherwise taken ready-made from uNormalMat.
// aModel fills locations 3 to 6, one per column. The ambient weight n.y * 0.5 + 0.5 gives 1 for a
// normal facing up (all sky), 0.5 for a wall and 0 facing down (all ground).
const char* const kSurfaceVsBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uUvScale;
#if INSTANCED
layout(location = 3) in mat4 aModel;  // one pose per instance
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
#if TAPS > 0
out vec4 vShadow;
#endif
#if VERTEX_LIGHT
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec3 vLight;
#endif
void main() {
#if INSTANCED
    vec4 w = aModel * vec4(aPos, 1.0);
    vNormal = normalize(transpose(inverse(mat3(aModel))) * aNormal);
#else
    vec4 w = uModel * vec4(aPos, 1.0);
    vNormal = normalize(uNormalMat * aNormal);
#endif
    vWorld = w.xyz;
    vUv = aUv * uUvScale;
#if TAPS > 0
    vShadow = uLightViewProj * w;
#endif
#if VERTEX_LIGHT
    vec3 n = vNormal;
    vLight = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) +
             uSunColorL * max(dot(n, uSunDir), 0.0);
#endif
    gl_Position = uViewProj * w;
}
)";

// Lighting: a hemisphere ambient from the sky and ground colours, the sun with a shadow-map
// lookup, the lamps with a smooth range fall-off; glossy materials ("_gloss") add a sun
// highlight and a Fresnel reflection of the sky. "_variation" breaks up tiling with a
// large-scale noise in world space (patches of darker and drier ground). The dissolve
// cut-off hides the pixels whose block noise is below "_cutoff". Every feature a material
// or a quality level leaves out is compiled out of its variant: on the software rasteriser
// even a skipped branch costs every pixel its test.
const char* const kSurfaceBody = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
#if TAPS > 0
in vec4 vShadow;
#endif
#if VERTEX_LIGHT
in vec3 vLight;
#endif
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform sampler2D uNoise;
uniform float uCutoff;
uniform float uGloss;
uniform float uVariation;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDir[8];
uniform vec3 uCameraPos;
uniform vec2 uFog;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float shadowAt(vec3 n) {
#if TAPS == 0
    return 1.0;
#else
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = max(0.0012, 0.0035 * (1.0 - dot(n, uSunDir)));
    float z = p.z - bias;
#if TAPS == 1
    return texture(uShadowMap, vec3(p.xy, z));
#elif TAPS == 4
    float t = uShadowTexel * 0.9;
    return 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-t, -t * 0.4), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(t, t * 0.4), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(-t * 0.4, t), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(t * 0.4, -t), z)));
#else
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.3, z));
    return sum / 9.0;
#endif
#endif
}
void main() {
#if CUTOFF
    if (hash(floor(vUv * 48.0)) < uCutoff) discard;
#endif
    vec4 base = uColor;
#if TEX
    base *= texture(uTex, vUv);
#endif
    vec3 albedo = toLinear(base.rgb);
#if VARIATION
    {
        float a = texture(uNoise, vWorld.xz * 0.011).r;
        float b = fract(a * 3.7 + 0.2);
        albedo *= 1.0 + uVariation * (a - 0.5) * 1.1;
        albedo = mix(albedo, albedo * vec3(1.35, 1.12, 0.55), uVariation * smoothstep(0.58, 0.8, b));
    }
#endif
    vec3 rgb;
    vec3 toEye = uCameraPos - vWorld;
    float dist = length(toEye);
#if LIT && VERTEX_LIGHT
    rgb = albedo * vLight + toLinear(uEmission);
#elif LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float sun = max(dot(n, uSunDir), 0.0);
#if TAPS > 0
    float shade = sun > 0.0 ? shadowAt(n) : 0.0;
#else
    float shade = 1.0;
#endif
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    light += uSunColorL * (sun * shade);
#if LAMPS > 0
    for (int i = 0; i < LAMPS; ++i) {
        // Lamps reach only their range: whole blocks of pixels beyond it skip the rest.
        vec3 d = uLightPos[i].xyz - vWorld;
        float len = length(d);
        if (uLightColor[i].w < 0.5 || len < uLightPos[i].w) {
            vec3 l = uLightColor[i].w < 0.5 ? -uLightDir[i].xyz : d / max(len, 1e-4);
            float r = uLightColor[i].w < 0.5 ? 1.0 : 1.0 - len / uLightPos[i].w;
            float fall = r * r;
            if (uLightColor[i].w > 1.5)
                fall *= smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.25),
                                   dot(-l, uLightDir[i].xyz));
            light += uLightColor[i].rgb * (max(dot(n, l), 0.0) * fall);
        }
    }
#endif
    rgb = albedo * light;
#if GLOSS
    {
        vec3 v = toEye / max(dist, 1e-4);
        vec3 h = normalize(v + uSunDir);
        float nh = max(dot(n, h), 0.0);
        float nh2 = nh * nh, nh4 = nh2 * nh2, nh8 = nh4 * nh4, nh16 = nh8 * nh8;
        float spec = nh16 * nh16 * nh16 * shade;
        float nv = 1.0 - max(dot(n, v), 0.0);
        float nv2 = nv * nv;
        float fresnel = uGloss * (0.05 + 0.95 * nv2 * nv2 * nv);
        rgb = mix(rgb, skyColour(reflect(-v, n)) * (0.35 + 0.65 * shade), fresnel);
        rgb += uSunColorL * (spec * uGloss * 3.0);
    }
#endif
    rgb += toLinear(uEmission);
#else
    rgb = albedo + toLinear(uEmission);
#endif
#if FOG == 2
    {
        float f = clamp((dist - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        vec3 d = -toEye / max(dist, 1e-4);
        rgb = mix(rgb, skyColour(vec3(d.x, max(d.y, 0.0) * 0.3, d.z)), f * (2.0 - f));
    }
#elif FOG == 1
    {
        // The plain form: the horizon's colour whatever the direction.
        float f = clamp((dist - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        rgb = mix(rgb, uHorizonL, f * (2.0 - f));
    }
#endif
    fragColor = vec4(toDisplay(rgb), base.a);
}
)";

namespace {
// Writes every switch, zeros included, because the bodies test them by value with #if and GLSL,
// unlike C, does not read an undefined name as 0. A variant with two lamps yields "#define LAMPS
// 2". A new field in SurfaceVariant needs a line here and bits of its own in key(), or different
// programs would share a cache key.
std::string surfaceDefines(const SurfaceVariant& v) {
    auto line = [](const char* name, int value) {
        return std::string("#define ") + name + " " + std::to_string(value) + "\n";
    };
    // The version directive has to come before everything but blanks and comments, so it leads
    // here and the bodies carry none.
    return std::string("#version 330 core\n") + line("LAMPS", v.lamps) + line("TAPS", v.taps) +
           line("TEX", v.texture) + line("LIT", v.lit) + line("GLOSS", v.gloss) +
           line("VARIATION", v.variation) + line("CUTOFF", v.cutoff) + line("FOG", v.fog) +
           line("VERTEX_LIGHT", v.vertexLight) + line("INSTANCED", v.instanced);
}
}  // namespace

// kCommon comes first even here: the per-vertex lighting reads its uSunDir and uSunColorL.
std::string surfaceVs(const SurfaceVariant& v) {
    return surfaceDefines(v) + kCommon + kSurfaceVsBody;
}

// Lamps, shadows and gloss act only in the per-pixel lit branch; LIT 0 or VERTEX_LIGHT bypasses
// them. uLightColor.w picks the lamp's kind: below 0.5 directional, above 1.5 with a cone, between
// them a plain point. Fall-off is squared, so half the range leaves 0.25 of the light. Fog eases
// as f * (2 - f), 0.75 at the midpoint, and divides by uFog.y - uFog.x, so the ends must differ.
// The shadow bias grows from 0.0012 facing the sun to 0.0035 at grazing angles.
std::string surfaceFs(const SurfaceVariant& v) {
    return surfaceDefines(v) + kCommon + kSurfaceBody;
}

// uLightViewProj must be the matrix the surface pass gets: there vShadow is divided by w and
// mapped from -1..1 to 0..1 (0.5 becomes 0.75) to find the texel written here.
const char* const kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";
// Keeps aModel at the location the surface shader uses, so one vertex layout can serve both
// passes.
const char* const kShadowInstancedVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";
// Empty because only depth is wanted, and that is written without a colour output. Nothing is
// discarded, so the dissolve cuts no holes in a shadow.
const char* const kShadowFs = R"(#version 330 core
void main() {}
)";

// Particles, trails, sprites and developer lines: world-space vertices with a colour.
const char* const kColorVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
// Features are run-time switches here, not variants. The soft disc is solid out to 0.55 of the
// radius and gone at 1: vUv (0.5, 0.5) gives length 0, (1, 0.5) gives 1 and alpha 0. Fog is off
// unless uFog.y exceeds uFog.x, which also guards the division. Additive colours fade to black,
// since adding black leaves the background as it is. No tone curve is applied, so colours and
// uFogColor are expected in display values.
const char* const kColorFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uSoftDisc;
uniform vec4 uTint;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uAdditive;
void main() {
    vec4 c = vColor * uTint;
    if (uHasTex != 0) c *= texture(uTex, vUv);
    if (uSoftDisc != 0) c.a *= 1.0 - smoothstep(0.55, 1.0, length(vUv * 2.0 - 1.0));
    if (c.a <= 0.003) discard;
    if (uFog.y > uFog.x) {
        float f = clamp((length(vWorld - uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        c.rgb = mix(c.rgb, uAdditive != 0 ? vec3(0.0) : uFogColor, f);
    }
    fragColor = c;
}
)";

// Needs no vertex buffer: ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), one triangle covering
// the whole screen without a diagonal seam. With z equal to w the depth is exactly 1, so against a
// buffer cleared to 1 the depth test must accept equal values.
const char* const kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where nothing else is
}
)";

// The sky: the shared gradient and glow, a sun disc, and a layer of clouds: a tiling noise
// projected on a plane high above, drifting with the wind, lit warmer on the sun's side and
// thinned towards the horizon (uClouds 0 leaves them out).
const char* const kSkyBody = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform sampler2D uNoise;
uniform float uClouds;
uniform vec2 uWind;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = skyColour(d);
    float s = dot(d, uSunDir);
    c += uSunColorL * 6.0 * smoothstep(0.99955, 0.99975, s);
    if (uClouds > 0.0 && d.y > 0.0) {
        vec2 p = d.xz / (d.y + 0.06);
        float n = texture(uNoise, p * 0.22 + uWind).r * 0.65 + texture(uNoise, p * 0.61 - uWind * 1.7).r * 0.35;
        float cover = smoothstep(0.5, 0.78, n) * smoothstep(0.0, 0.22, d.y) * uClouds;
        float lit = 0.5 + 0.5 * max(s, 0.0);
        vec3 cloud = mix(uHorizonL * 0.85, vec3(1.0, 0.97, 0.92), 0.45 + 0.4 * (n - 0.5) + 0.3 * lit);
        c = mix(c, cloud, cover * 0.92);
    }
    fragColor = vec4(toDisplay(c), 1.0);
}
)";

// Maps vNdc from -1..1 to texture coordinates 0..1. The scene already holds display values, so the
// colour is copied without a second tone curve, and alpha is forced to 1.
const char* const kPresentFs = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform sampler2D uScene;
void main() { fragColor = vec4(texture(uScene, vNdc * 0.5 + 0.5).rgb, 1.0); }
)";

// The view ray is the difference of the pixel's unprojected far and near points, so uInvViewProj
// must invert the camera's matrix. In skyColour the gradient follows sqrt(d.y), halfway to the
// zenith colour at d.y 0.25, and below the horizon reaches the ground colour at -1/6. The sun disc
// compares cosines, full within about 1.3 degrees and gone by 1.7, which needs a unit uSunDir. The
// 0.06 in the cloud projection keeps it finite at the horizon.
std::string skyFs() {
    return std::string("#version 330 core\n") + kCommon + kSkyBody;
}

}  // namespace eng::shaders
