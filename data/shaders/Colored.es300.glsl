// Vertex colour tinted by _Color: lines, gizmo-like helpers and debug quads.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform mediump vec4 _Color;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
out mediump vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0 * _Color;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
in mediump vec4 vs_COLOR0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif
