// The G-buffer of the diffuse shader: albedo with full occlusion, the
// specular colour (for reflections; the lights are diffuse), the world
// normal packed into 0 .. 1, and as emission the light of the object's probes
// with LIGHTPROBE_SH, else none (encoded as exp2(-light) in the LDR light
// buffer, which the lights multiply into).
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
#ifdef LIGHTPROBE_SH
uniform mediump vec4 vezoz_SHAr;
uniform mediump vec4 vezoz_SHAg;
uniform mediump vec4 vezoz_SHAb;
uniform mediump vec4 vezoz_SHBr;
uniform mediump vec4 vezoz_SHBg;
uniform mediump vec4 vezoz_SHBb;
uniform mediump vec4 vezoz_SHC;
// The probes' light arriving at a surface of world normal n.
mediump vec3 ProbeLight(highp vec3 n)
{
    highp vec4 a = vec4(n, 1.0);
    highp vec4 b = n.xyzz * n.yzzx;
    highp vec3 light = vec3(dot(vezoz_SHAr, a), dot(vezoz_SHAg, a), dot(vezoz_SHAb, a));
    light += vec3(dot(vezoz_SHBr, b), dot(vezoz_SHBg, b), dot(vezoz_SHBb, b));
    light += vezoz_SHC.rgb * (n.x * n.x - n.y * n.y);
    return max(light, vec3(0.0));
}
#endif
in highp vec3 vs_NORMAL0;
layout(location = 0) out mediump vec4 SV_Target0;
layout(location = 1) out mediump vec4 SV_Target1;
layout(location = 2) out mediump vec4 SV_Target2;
layout(location = 3) out mediump vec4 SV_Target3;
void main()
{
    highp vec3 normal = normalize(vs_NORMAL0);
    SV_Target0 = vec4(_Color.rgb, 1.0);
    SV_Target1 = vec4(_SpecColor.rgb, 0.0);
    SV_Target2 = vec4(normal * 0.5 + 0.5, 1.0);
    highp vec3 emission = vec3(0.0);
#ifdef LIGHTPROBE_SH
    emission = _Color.rgb * ProbeLight(normal);
#endif
#ifdef VEZOZ_HDR_ON
    SV_Target3 = vec4(emission, 1.0);
#else
    SV_Target3 = vec4(exp2(-emission), 1.0);
#endif
}
#endif
