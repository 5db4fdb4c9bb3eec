/*
 * Holds the GLSL for one vertex and one fragment stage that cover several kinds of drawing, chosen
 * per draw by the uniform uMode. The bodies carry no #version line, so WithVersion has to be
 * applied before they are compiled. The stages meet in the four `v` varyings and both declare
 * uMode, so a change to either must be made in both strings.
 */
#include "engine/render/internal/Shaders.h"

namespace engine::render_internal {

// Mode 3 reads aPosition.xy as clip coordinates and ignores the camera: x from -1 to 1 gives u
// from 0 to 1. Skinned vertices skip uModel because the bone matrices already lead to world space.
// The four weights are used as given, so they should sum to 1, and bone indices must stay within 0
// to 31.
const char* VertexShaderBody() {
    return R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aBones;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aColor;

uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform int uMode;
uniform bool uSkinned;
uniform mat4 uBones[32];

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;

void main() {
    vUv = aUv;
    vColor = aColor;
    if (uMode == 3) {
        // Backdrop: a full-screen triangle at the far plane.
        vUv = aPosition.xy * 0.5 + 0.5;
        vWorldPosition = vec3(0.0);
        vNormal = vec3(0.0, 0.0, -1.0);
        gl_Position = vec4(aPosition.xy, 0.99999, 1.0);
        return;
    }
    vec4 world;
    vec3 normal;
    if (uSkinned) {
        mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                    uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
        world = skin * vec4(aPosition, 1.0);
        normal = mat3(skin) * aNormal;
    } else {
        world = uModel * vec4(aPosition, 1.0);
        normal = uNormalMatrix * aNormal;
    }
    vWorldPosition = world.xyz;
    vNormal = normal;
    gl_Position = uViewProjection * world;
}
)GLSL";
}

// Modes 1 and 4 return before any lighting, so they need no normals or light uniforms; a value
// other than 1 to 4 gets the full lit path. In mode 4 the spot fades from radius 0.55 to 1, which
// leaves the corners of the quad (radius about 1.41) clear. With uWrap 0.5, a surface edge-on to
// the light still gets wrapped = 0.5 / 1.5, about 0.33. Glass seen head-on has rim 0, so its edge
// term adds 0.15 * 0.55, about 0.08, to alpha.
const char* FragmentShaderBody() {
    return R"GLSL(
precision highp float;
// ES fragment shaders default ints to mediump while vertex shaders use highp; an int uniform seen by
// both stages must agree or WebGL refuses to link the program.
precision highp int;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;

uniform int uMode;
uniform vec4 uColor;
uniform vec4 uTopColor;
uniform vec4 uBottomColor;
uniform bool uUseTexture;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;   // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uWrap;
uniform float uSmoothness;
uniform float uRim;

void main() {
    if (uMode == 3) {
        vec3 c = mix(uBottomColor.rgb, uTopColor.rgb, smoothstep(0.0, 1.0, vUv.y));
        vec2 d = vUv - vec2(0.5, 0.55);
        c *= 1.0 - 0.18 * dot(d, d) * 2.0;   // a gentle vignette pulls the eye to the jar
        fragColor = vec4(c, 1.0);
        return;
    }
    vec4 base = uColor;
    if (uUseTexture) base *= texture(uTexture, vUv);
    if (uMode == 1) { fragColor = base * vColor; return; }
    if (uMode == 4) {
        float r = length(vUv * 2.0 - 1.0);
        fragColor = vec4(vColor.rgb * base.rgb, vColor.a * base.a * (1.0 - smoothstep(0.55, 1.0, r)));
        return;
    }

    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = normalize(-uLightDirection);
    vec3 v = normalize(uCameraPosition - vWorldPosition);
    // Wrapped diffuse, then a soft two-step ramp: a cartoon terminator without hard banding.
    float wrapped = clamp((dot(n, l) + uWrap) / (1.0 + uWrap), 0.0, 1.0);
    float diffuse = mix(smoothstep(0.05, 0.55, wrapped), wrapped, 0.35);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    float facing = max(dot(n, v), 0.0);
    float rim = pow(1.0 - facing, 3.0);
    vec3 h = normalize(l + v);
    float shininess = mix(8.0, 96.0, uSmoothness);
    float specular = smoothstep(0.45, 0.6, pow(max(dot(n, h), 0.0), shininess)) * uSmoothness;

    if (uMode == 2) {
        // Glass: a faint tinted body, strong edges and a crisp highlight, so the jar reads as a vessel.
        vec3 body = base.rgb * (ambient * 0.6 + uLightColor * diffuse * 0.5);
        float edge = 0.15 + 0.85 * rim;
        float alpha = clamp(base.a + edge * 0.55 + specular, 0.0, 0.9);
        fragColor = vec4(body + vec3(edge * 0.35 + specular), alpha);
        return;
    }
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse);
    lit += rim * uRim * mix(uSkyColor, vec3(1.0), 0.5) * (0.4 + 0.6 * diffuse);
    lit += vec3(specular) * 0.6;
    fragColor = vec4(lit, base.a);
}
)GLSL";
}

std::string WithVersion(const char* body, bool gles) {
    // GLSL ES 3.00 accepts #version only at the very start of the source, so it goes ahead of the
    // body.
    return std::string(gles ? "#version 300 es\n" : "#version 330 core\n") + body;
}

}  // namespace engine::render_internal
