#pragma once

// GLSL sources of the renderer, without their version line: GlProgram puts Gl::ShaderHeader()
// first, so that one source serves OpenGL 3.3 core and OpenGL ES 3.0.
namespace Quillway::Platform::Shaders {

// A mat4 attribute fills four locations and a mat3 three, so aModel takes 4 to 7, aNormalMat 8 to
// 10, and aTint starts at 11. vLight stays undivided because the fragment stage divides by w.
// vNormal is not unit length here and is normalised there.
inline constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;      // per instance, as the next two
layout(location = 8) in mat3 aNormalMat;
layout(location = 11) in vec4 aTint;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = aNormalMat * aNormal;
    vUv = aUv;
    vColor = aColor * aTint;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// Lit needs a depth-comparing shadow map with linear filtering, since its tap positions carry the
// weights. With f = 0.25 along an axis, wa = 1.75 and wb = 1.25 give four texels the weights 0.75,
// 1, 1, 0.25; they sum to 3, hence the division by 9 over two axes. Points outside the sun's box
// count as lit. The bias grows from 0.0006 facing the sun to 0.0025 at grazing angles, against
// self-shadowing. Unlit surfaces still get fog, which stops at 65 percent; the 0.001 floor avoids
// dividing by zero when both fog distances are equal.
inline constexpr const char* kLitFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
out vec4 oColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform int uLit;
uniform int uShadows;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform vec2 uShadowScale;  // the part of the shadow map the sun's box uses
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
#ifdef SUNLIT
float Lit(float ndl) { return 1.0; }  // drawn only where no shadow can fall
#else
float Lit(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = mix(0.0025, 0.0006, ndl);
    // The sum of nine filtered taps one texel apart (a 4 x 4 texel footprint) in four filtered
    // taps: along each axis the texels weigh (1 - f, 1, 1, f), which two taps placed between the
    // first two and the last two texels give exactly.
    vec2 size = vec2(textureSize(uShadow, 0));
    vec2 at = p.xy * uShadowScale * size - 0.5, i = floor(at), f = at - i;
    vec2 wa = 2.0 - f, wb = 1.0 + f;
    vec2 a = (i - 0.5 + 1.0 / wa) / size, b = (i + 1.5 + f / wb) / size;
    float z = p.z - bias;
    float s = wa.x * wa.y * texture(uShadow, vec3(a.x, a.y, z)) + wb.x * wa.y * texture(uShadow, vec3(b.x, a.y, z)) +
              wa.x * wb.y * texture(uShadow, vec3(a.x, b.y, z)) + wb.x * wb.y * texture(uShadow, vec3(b.x, b.y, z));
    return s / 9.0;
}
#endif
void main() {
#ifdef TEXTURED
    vec4 base = vColor * texture(uTex, vUv);
#else
    vec4 base = vColor;  // a plain white texture: its lookup would give exactly one
#endif
#ifdef CUTOUT
    if (base.a < 0.004) discard;
#endif
    vec3 toEye = uEye - vWorld;
    vec3 c = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (dot(n, toEye) < 0.0) n = -n;  // flat shapes are lit from the side that is seen
        float ndl = max(dot(n, -uLightDir), 0.0);
        float lit = uShadows == 1 && ndl > 0.0 ? Lit(ndl) : 1.0;
        float sun = ndl * mix(1.0 - uShadowStrength, 1.0, lit);
        // Sky above, a little less from below: soft low-poly shading without a second light.
        vec3 ambient = uAmbient * mix(0.8, 1.05, n.y * 0.5 + 0.5);
        c = base.rgb * (ambient + uSun * sun);
    }
    float f = clamp((length(toEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    oColor = vec4(mix(c, uFogColor, f * 0.65), base.a);
}
)";

// Locations 0 and 4 match the lit vertex shader, so the same vertex and instance layout serves
// both passes. Changing one without the other would misplace the shadows.
inline constexpr const char* kShadowVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;  // per instance
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";

// Writes no colour: the depth test stores the depth that comes from gl_Position, which is all a
// shadow map needs.
inline constexpr const char* kShadowFragment = R"(void main() {}
)";

inline constexpr const char* kOverlayVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in float aRadius;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out float vRadius;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vRadius = aRadius;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A rounded rectangle's coverage from its signed distance in pixels: a one-pixel ramp at the edge.
inline constexpr const char* kOverlayFragment = R"(in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in float vRadius;
out vec4 oColor;
uniform sampler2D uTex;
void main() {
    float cover = 1.0;
    if (vRadius >= 0.0) {
        vec2 q = abs(vShape.xy) - vShape.zw;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
        cover = clamp(0.5 - d, 0.0, 1.0);
    }
    vec4 c = vColor * texture(uTex, vUv);
    oColor = vec4(c.rgb, c.a * cover);
}
)";

// One triangle over the whole screen, for the edge filter.
inline constexpr const char* kEdgeFilterVertex = R"(out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The edge filter's test for a flat neighbourhood (its corners' brightness close to the pixel's),
// shared by its two passes so that they agree on every pixel.
inline constexpr const char* kEdgeFilterCommon = R"(in vec2 vUv;
out vec4 oColor;
uniform sampler2D uPicture;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
ivec2 pixel, last;
vec4 m;
float nw, ne, sw, se, lo, hi;
float LumaAt(int dx, int dy) { return Luma(texelFetch(uPicture, clamp(pixel + ivec2(dx, dy), ivec2(0), last), 0).rgb); }
bool Flat() {
    pixel = ivec2(gl_FragCoord.xy);
    last = textureSize(uPicture, 0) - 1;
    m = texelFetch(uPicture, pixel, 0);
    nw = LumaAt(-1, 1);
    ne = LumaAt(1, 1);
    sw = LumaAt(-1, -1);
    se = LumaAt(1, -1);
    float lm = Luma(m.rgb);
    lo = min(lm, min(min(nw, ne), min(sw, se)));
    hi = max(lm, max(max(nw, ne), max(sw, se)));
    return hi - lo < max(0.04, hi * 0.125);
}
)";

// The filter's first pass: copies the flat pixels, which the filter would leave as they are, and
// lets the stencil mark them; it drops the rest.
inline constexpr const char* kEdgeFlatFragment = R"(void main() {
    if (!Flat()) discard;
    oColor = m;
}
)";

// Smooths the stairs along contrasty edges of a picture drawn with one sample: looks for the
// edge's direction in the corners' brightness and blends along it; flat areas are left as they
// are.
inline constexpr const char* kEdgeFilterFragment = R"(uniform vec2 uTexel;
vec3 At(vec2 uv) { return texture(uPicture, uv).rgb; }
void main() {
    if (Flat()) {
        oColor = m;
        return;
    }
    vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
    vec3 a = 0.5 * (At(vUv - dir * (1.0 / 6.0)) + At(vUv + dir * (1.0 / 6.0)));
    vec3 b = 0.5 * a + 0.25 * (At(vUv - dir * 0.5) + At(vUv + dir * 0.5));
    float lb = Luma(b);
    oColor = vec4(lb < lo || lb > hi ? a : b, m.a);
}
)";

}  // namespace Quillway::Platform::Shaders
