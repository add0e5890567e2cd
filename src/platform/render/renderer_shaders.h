#pragma once

// GLSL sources of the renderer, without their version line: GlProgram puts Gl::ShaderHeader()
// first, so that one source serves OpenGL 3.3 core and OpenGL ES 3.0.
namespace Quillway::Platform::Shaders {

inline constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vColor = aColor;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kLitFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
out vec4 oColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec4 uColor;
uniform int uLit;
uniform int uShadows;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
float Lit(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = mix(0.0025, 0.0006, ndl);
    vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            s += texture(uShadow, vec3(p.xy + vec2(x, y) * texel, p.z - bias));
    return s / 9.0;
}
void main() {
    vec4 base = uColor * vColor * texture(uTex, vUv);
    if (base.a < 0.004) discard;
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

inline constexpr const char* kShadowVertex = R"(layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

inline constexpr const char* kShadowFragment = R"(void main() {}
)";

inline constexpr const char* kOverlayVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFragment = R"(in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTex;
void main() { oColor = vColor * texture(uTex, vUv); }
)";

}  // namespace Quillway::Platform::Shaders
