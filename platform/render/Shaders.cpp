#include "platform/render/Shaders.h"

#include <string>

namespace hy::shaders {

// Shared lighting: the uniforms and functions both the meshes and the ropes use.
#define HY_LIGHTING                                                                                          \
    "uniform vec3 sunDir;\n" /* towards the sun */                                                           \
    "uniform vec3 sunColor;\n"                                                                               \
    "uniform vec3 skyZenith;\n"                                                                              \
    "uniform vec3 skyHorizon;\n"                                                                             \
    "uniform vec3 groundColor;\n"                                                                            \
    "uniform vec3 ambientSky;\n"                                                                             \
    "uniform vec3 ambientGround;\n"                                                                          \
    "uniform vec3 camPos;\n"                                                                                 \
    "uniform float fogDensity;\n"                                                                            \
    "uniform int lightCount;\n"                                                                              \
    "uniform vec4 lightPos[8];\n"   /* xyz, range */                                                         \
    "uniform vec4 lightColor[8];\n" /* rgb x intensity, 1 for a spot */                                      \
    "uniform vec4 lightDir[8];\n"   /* spot direction, cos of the half angle */                              \
    "vec3 skyAt(vec3 d) {\n"                                                                                 \
    "    float h = clamp(d.y, 0.0, 1.0);\n"                                                                  \
    "    return mix(skyHorizon, skyZenith, pow(h, 0.6));\n"                                                  \
    "}\n"                                                                                                    \
    "vec3 localLights(vec3 p, vec3 n, vec3 albedo) {\n"                                                      \
    "    vec3 sum = vec3(0.0);\n"                                                                            \
    "    for (int i = 0; i < lightCount; ++i) {\n"                                                           \
    "        vec3 d = lightPos[i].xyz - p;\n"                                                                \
    "        float dist = length(d);\n"                                                                      \
    "        vec3 l = d / max(dist, 1e-4);\n"                                                                \
    "        float fall = clamp(1.0 - dist / lightPos[i].w, 0.0, 1.0);\n"                                    \
    "        fall *= fall;\n"                                                                                \
    "        if (lightColor[i].w > 0.5) fall *= smoothstep(lightDir[i].w, mix(lightDir[i].w, 1.0, 0.3),\n"   \
    "                                                     dot(-l, lightDir[i].xyz));\n"                      \
    "        sum += albedo * lightColor[i].rgb * fall * max(dot(n, l), 0.0);\n"                              \
    "    }\n"                                                                                                \
    "    return sum;\n"                                                                                      \
    "}\n"                                                                                                    \
    "vec3 fogged(vec3 c, vec3 p) {\n"                                                                        \
    "    float f = exp(-fogDensity * length(p - camPos));\n"                                                 \
    "    return mix(skyHorizon, c, clamp(f, 0.0, 1.0));\n"                                                   \
    "}\n"

// The model matrix fills locations 4 to 7, one per column. Dividing the normal by the squared
// scale before multiplying by the matrix leaves it divided by the scale once. With scale (2, 1,
// 1), a normal along (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched
// surface, whose edge (1, -1, 0) became (2, -1, 0). The result is not unit length, so the fragment
// shader normalises it. The light positions are mapped from -1..1 to 0..1 without a divide by w,
// which holds only while the light matrices are orthographic.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 nrm;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 tint;
layout(location = 4) in mat4 model;
uniform mat4 viewProj;
uniform mat4 lightViewProj[2]; // the sun's near and far cascades
uniform vec4 uvTransform; // tiling xy, offset zw
out vec3 wpos;
out vec3 wn;
out vec2 tuv;
out vec4 vtint;
out vec3 lpos0;
out vec3 lpos1;
void main() {
    vec4 w = model * vec4(pos, 1.0);
    wpos = w.xyz;
    // The inverse-transpose of a rotation times a scale: divide by the squared scale.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    wn = mat3(model) * (nrm / max(s2, vec3(1e-8)));
    tuv = uv * uvTransform.xy + uvTransform.zw;
    vtint = tint;
    lpos0 = (lightViewProj[0] * w).xyz * 0.5 + 0.5;
    lpos1 = (lightViewProj[1] * w).xyz * 0.5 + 0.5;
    gl_Position = viewProj * w;
})";

// Compiled once per shadow filter and local-light use (meshFragment): llvmpipe pays for
// every branch and loop a pixel could take, even one no pixel takes, so what a frame does
// not use is left out of its program rather than skipped at run time.
const char* const kMeshFragmentBody = HY_LIGHTING R"(
in vec3 wpos;
in vec3 wn;
in vec2 tuv;
in vec4 vtint;
in vec3 lpos0;
in vec3 lpos1;
uniform vec4 color;
uniform int textured;
uniform sampler2D tex;
// The sun's cascades side by side in one depth texture, compared by the sampler with
// bilinear filtering, so each tap is already a 2 x 2 percentage-closer filter.
uniform sampler2DShadow shadowMap;
uniform vec4 shadowAtlas; // 1 / atlas width, 1 / height (texels), cascades (1 or 2)
uniform vec2 shadowDepth; // a shadow texel's width in depth units, per cascade
uniform vec3 emissive;
uniform float specular;     // strength of the sun's highlight
uniform float reflectivity; // how much of the sky the surface mirrors at a glance
out vec4 frag;

float sunShadow(float ndl) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    // The near cascade where the point is well inside it, so its taps stay on its side;
    // with one cascade both positions are the same. Written without branches.
    float m = 2.5 * shadowAtlas.y;
    vec2 inner = step(vec2(m), lpos0.xy) * step(lpos0.xy, vec2(1.0 - m));
    float c = (1.0 - inner.x * inner.y * step(lpos0.z, 1.0)) * step(1.5, shadowAtlas.z);
    vec3 p = mix(lpos0, lpos1, c);
    vec2 edge = step(vec2(0.0), p.xy) * step(p.xy, vec2(1.0));
    float inside = edge.x * edge.y * step(p.z, 1.0);
    // Bias by a texel's depth and the surface's slope to the sun, so lit faces do not
    // shadow themselves between texels.
    float slope = min(sqrt(max(1.0 - ndl * ndl, 0.0)) / max(ndl, 0.05), 6.0);
    float z = p.z - mix(shadowDepth.x, shadowDepth.y, c) * (1.0 + 1.2 * slope);
    float lo = c / shadowAtlas.z;
    vec2 t = shadowAtlas.xy;
    vec2 uv = vec2(lo + p.x / shadowAtlas.z, p.y);
    vec2 uvMin = vec2(lo + 1.5 * t.x, 0.0), uvMax = vec2(lo + 1.0 / shadowAtlas.z - 1.5 * t.x, 1.0);
#define TAP(dx, dy) texture(shadowMap, vec3(clamp(uv + vec2(dx, dy) * t, uvMin, uvMax), z))
#if SHADOW_TAPS == 1
    float s = TAP(0.0, 0.0);
#elif SHADOW_TAPS == 4
    // Four filtered taps a texel out each way: a 4 x 4 texel footprint.
    float s = 0.25 * (TAP(-1.0, -1.0) + TAP(1.0, -1.0) + TAP(-1.0, 1.0) + TAP(1.0, 1.0));
#else
    float s = (TAP(-1.2, -1.2) + TAP(0.0, -1.2) + TAP(1.2, -1.2) + TAP(-1.2, 0.0) + TAP(0.0, 0.0) +
               TAP(1.2, 0.0) + TAP(-1.2, 1.2) + TAP(0.0, 1.2) + TAP(1.2, 1.2)) / 9.0;
#endif
    return mix(1.0, s, inside);
#endif
}

void main() {
    vec4 base = color;
    if (textured == 1) base *= texture(tex, tuv);
    vec3 albedo = mix(vtint.rgb, base.rgb, vtint.a);
    vec3 n = normalize(wn);
    n = gl_FrontFacing ? n : -n;
    vec3 v = normalize(camPos - wpos);
    float ndl = max(dot(n, sunDir), 0.0);
    float sh = sunShadow(ndl);
    vec3 ambient = mix(ambientGround, ambientSky, n.y * 0.5 + 0.5) * albedo;
    vec3 diffuse = albedo * sunColor * ndl * sh;
    vec3 h = normalize(sunDir + v);
    vec3 highlight = sunColor * specular * pow(max(dot(n, h), 0.0), 48.0) * sh * step(0.0, ndl);
    vec3 c = ambient + diffuse + highlight;
#if LOCAL_LIGHTS
    c += localLights(wpos, n, albedo);
#endif
    float fres = reflectivity + (1.0 - reflectivity) * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    c = mix(c, skyAt(reflect(-v, n)), fres * step(0.001, reflectivity));
    c += emissive;
    frag = vec4(fogged(c, wpos), base.a);
})";

std::string meshFragment(int shadowTaps, bool localLights) {
    int taps = shadowTaps <= 0 ? 0 : shadowTaps <= 1 ? 1 : shadowTaps <= 4 ? 4 : 9;
    return "#version 330 core\n#define SHADOW_TAPS " + std::to_string(taps) + "\n#define LOCAL_LIGHTS " +
           (localLights ? "1" : "0") + "\n" + kMeshFragmentBody;
}

// Uses the same attribute locations as the mesh program, so one vertex layout serves both. It
// takes a single light matrix where the mesh program takes two, so each draw fills one cascade.
// Positions must be computed from the same model matrix and light matrix as in kMeshVertex, or
// shadows would drift away from their casters.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 4) in mat4 model;
uniform mat4 lightViewProj;
void main() { gl_Position = lightViewProj * (model * vec4(pos, 1.0)); })";

// There is no colour output: the depth that the rasteriser writes is the whole result.
const char* const kShadowFragment = R"(#version 330 core
void main() {})";

// The corners come from gl_VertexID alone, (-1, -1), (3, -1) and (-1, 3), so a draw of three
// vertices needs no vertex attributes. With z and w both 1 the depth is exactly 1, which passes
// against a buffer cleared to 1 only if the depth test accepts equal values. The ray adds camRight
// and camUp in full at the screen's edges, so their lengths must already carry the field of view
// and aspect ratio. It is left unnormalised so that it interpolates linearly across the screen.
const char* const kSkyVertex = R"(#version 330 core
uniform vec3 camRight;
uniform vec3 camUp;
uniform vec3 camForward;
out vec3 ray;
void main() {
    // One triangle that covers the screen, at the far plane: drawn after the opaque
    // meshes with the depth test, it shades only the pixels they leave.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    ray = camForward + p.x * camRight + p.y * camUp;
    gl_Position = vec4(p, 1.0, 1.0);
})";

// The haze below the horizon starts from skyHorizon, the colour skyAt gives at height 0, so no
// seam shows there. It reaches its full mix with the ground colour at d.y = -0.25. The two powers
// of `s` make a wide faint glow and a tighter bright one around the sun. The disc fades in between
// cosines 0.9994 and 0.9997, about 2.0 and 1.4 degrees from its centre.
const char* const kSkyFragment = "#version 330 core\n" HY_LIGHTING R"(
in vec3 ray;
out vec4 frag;
void main() {
    vec3 d = normalize(ray);
    vec3 c = skyAt(d);
    // Below the horizon the haze thickens to the ground colour seen far away.
    if (d.y < 0.0) c = mix(skyHorizon, mix(skyHorizon, groundColor, 0.35), clamp(-d.y * 4.0, 0.0, 1.0));
    float s = max(dot(d, sunDir), 0.0);
    c += sunColor * (0.35 * pow(s, 24.0) + 0.25 * pow(s, 200.0));
    c = mix(c, vec3(1.0, 0.98, 0.92), smoothstep(0.9994, 0.9997, s)); // the disc
    frag = vec4(c, 1.0);
})";

// The cross product is at right angles to both the rope and the view, so the ribbon turns to face
// the camera at each point. A half width of 0.05 moves the two vertices 0.05 either way, for a
// ribbon 0.1 wide. Where the rope points straight at the camera the product shrinks to nothing,
// and a fixed x axis avoids dividing by zero. Tilting the normals outwards by 0.6, about 31
// degrees at the edges, makes the flat ribbon shade as if it were round.
const char* const kRopeVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 along; // the rope's direction here
layout(location = 2) in vec2 side;  // -1 or 1 across, half width
uniform mat4 viewProj;
uniform vec3 camPos;
out vec3 wpos;
out vec3 wn;
void main() {
    vec3 toCam = normalize(camPos - pos);
    vec3 across = cross(along, toCam);
    float l = length(across);
    across = l > 1e-5 ? across / l : vec3(1.0, 0.0, 0.0);
    wpos = pos + across * side.x * side.y;
    wn = normalize(toCam + across * side.x * 0.6);
    gl_Position = viewProj * vec4(wpos, 1.0);
})";

// Interpolating between the two tilted edge normals shortens them, hence the normalise. Ropes get
// ambient, plain sunlight and fog, but no shadows, highlight or local lights. The lighting block
// still declares uniforms this program never uses, such as lightPos; the linker may drop them, and
// their location is then -1.
const char* const kRopeFragment = "#version 330 core\n" HY_LIGHTING R"(
in vec3 wpos;
in vec3 wn;
uniform vec4 color;
out vec4 frag;
void main() {
    vec3 n = normalize(wn);
    vec3 c = mix(ambientGround, ambientSky, n.y * 0.5 + 0.5) * color.rgb + color.rgb * sunColor * max(dot(n, sunDir), 0.0);
    frag = vec4(fogged(c, wpos), color.a);
})";

const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 centre; // xyz, size across
layout(location = 1) in vec4 tint;   // rgb, alpha
uniform mat4 viewProj;
uniform vec3 camRight;
uniform vec3 camUp;
out vec2 corner;
out vec4 ptint;
out vec3 wpos;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    corner = c;
    ptint = tint;
    wpos = centre.xyz + (camRight * c.x + camUp * c.y) * (0.5 * centre.w);
    gl_Position = viewProj * vec4(wpos, 1.0);
})";

const char* const kParticleFragment = "#version 330 core\n" HY_LIGHTING R"(
in vec2 corner;
in vec4 ptint;
in vec3 wpos;
uniform vec3 camRight;
uniform vec3 camUp;
out vec4 frag;
void main() {
    float r2 = dot(corner, corner);
    if (r2 > 1.0) discard;
    // A ball's normal under this pixel: lit on its sun side, the sky's fill all round.
    vec3 toCam = normalize(cross(camRight, camUp));
    vec3 n = normalize(camRight * corner.x + camUp * corner.y + toCam * sqrt(1.0 - r2));
    vec3 c = ptint.rgb * (mix(ambientGround, ambientSky, n.y * 0.5 + 0.5) * 1.6 +
                          sunColor * (0.35 + 0.65 * max(dot(n, sunDir), 0.0)));
    float a = ptint.a * (1.0 - r2) * (1.0 - r2);
    frag = vec4(fogged(c, wpos), a);
})";

} // namespace hy::shaders
