// The G-buffer of the diffuse shader: albedo with full occlusion, the
// specular colour (for reflections; the lights are diffuse), the world
// normal packed into 0 .. 1, and no emission (encoded as exp2(-0) in the LDR
// light buffer, which the lights multiply into).
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vs_NORMAL0;
void main()
{
    vs_NORMAL0 = (vezoz_ObjectToWorld * vec4(in_NORMAL0, 0.0)).xyz;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform mediump vec4 _Color;
uniform mediump vec4 _SpecColor;
in highp vec3 vs_NORMAL0;
layout(location = 0) out mediump vec4 SV_Target0;
layout(location = 1) out mediump vec4 SV_Target1;
layout(location = 2) out mediump vec4 SV_Target2;
layout(location = 3) out mediump vec4 SV_Target3;
void main()
{
    SV_Target0 = vec4(_Color.rgb, 1.0);
    SV_Target1 = vec4(_SpecColor.rgb, 0.0);
    SV_Target2 = vec4(normalize(vs_NORMAL0) * 0.5 + 0.5, 1.0);
#ifdef VEZOZ_HDR_ON
    SV_Target3 = vec4(0.0, 0.0, 0.0, 1.0);
#else
    SV_Target3 = vec4(1.0);
#endif
}
#endif
