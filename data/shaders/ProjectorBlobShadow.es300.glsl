// The projector's texture space (vezoz_Projector, per object) gives the
// place in the blob: full shadow at its middle, none from its rim outwards
// and behind the projector.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp mat4 vezoz_Projector;
in highp vec4 in_POSITION0;
out highp vec4 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = vezoz_Projector * in_POSITION0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
in highp vec4 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp vec2 uv = vs_TEXCOORD0.w > 0.0 ? vs_TEXCOORD0.xy / vs_TEXCOORD0.w : vec2(-1.0);
    mediump float rim = clamp(length(uv * 2.0 - 1.0), 0.0, 1.0);
    mediump float shade = mix(0.25, 1.0, rim * rim);
    SV_Target0 = vec4(shade, shade, shade, 1.0);
}
#endif
