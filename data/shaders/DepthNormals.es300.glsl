// View-space normal, stereographically packed into .xy, and the 0..1 linear
// depth split into two 8-bit halves in .zw.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixV;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 _ProjectionParams;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec4 vs_TEXCOORD0;
void main()
{
    highp vec4 world = vezoz_ObjectToWorld * in_POSITION0;
    vs_TEXCOORD0.xyz = (vezoz_MatrixV * (vezoz_ObjectToWorld * vec4(in_NORMAL0, 0.0))).xyz;
    vs_TEXCOORD0.w = -(vezoz_MatrixV * world).z * _ProjectionParams.w;
    gl_Position = vezoz_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
in highp vec4 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    vec3 n = normalize(vs_TEXCOORD0.xyz);
    vec2 encoded = n.xy / (n.z + 1.0 + 1e-5) / 1.7777 * 0.5 + 0.5;
    vec2 depth = vec2(1.0, 255.0) * clamp(vs_TEXCOORD0.w, 0.0, 0.9999);
    depth = fract(depth);
    depth.x -= depth.y / 255.0;
    SV_Target0 = vec4(encoded, depth);
}
#endif
