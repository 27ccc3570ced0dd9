// The legacy deferred base pass of the diffuse shader: the world normal
// packed into 0 .. 1 and no specular power.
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
in highp vec3 vs_NORMAL0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(normalize(vs_NORMAL0) * 0.5 + 0.5, 0.0);
}
#endif
