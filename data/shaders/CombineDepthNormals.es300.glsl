// The G-buffer's world normal turned into the view space of the camera
// depth-normals pass (looking down -z), stereographically packed into .xy,
// and the pixel's 0..1 linear depth split into two 8-bit halves in .zw, as
// that pass writes them.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 vezoz_WorldToCamera;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    vec3 world = texture(_MainTex, vs_TEXCOORD0).xyz * 2.0 - 1.0;
    vec3 n = normalize((vezoz_WorldToCamera * vec4(world, 0.0)).xyz * vec3(1.0, 1.0, -1.0));
    vec2 encoded = n.xy / (n.z + 1.0 + 1e-5) / 1.7777 * 0.5 + 0.5;
    float linear01 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, vs_TEXCOORD0).r + _ZBufferParams.y);
    vec2 depth = fract(vec2(1.0, 255.0) * clamp(linear01, 0.0, 0.9999));
    depth.x -= depth.y / 255.0;
    SV_Target0 = vec4(encoded, depth);
}
#endif
