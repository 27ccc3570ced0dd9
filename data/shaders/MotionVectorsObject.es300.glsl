// An object's motion: its position through this frame's non-jittered
// view-projection against last frame's position through last frame's
// matrices; nothing when forced to no motion.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp mat4 _NonJitteredVP;
uniform highp mat4 _PreviousVP;
uniform highp mat4 _PreviousM;
uniform highp float _MotionVectorDepthBias;
in highp vec4 in_POSITION0;
out highp vec4 vs_CURRENT;
out highp vec4 vs_PREVIOUS;
void main()
{
    highp vec4 world = vezoz_ObjectToWorld * in_POSITION0;
    gl_Position = vezoz_MatrixVP * world;
    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;
    vs_CURRENT = _NonJitteredVP * world;
    vs_PREVIOUS = _PreviousVP * (_PreviousM * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp float _ForceNoMotion;
in highp vec4 vs_CURRENT;
in highp vec4 vs_PREVIOUS;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    vec2 motion = (vs_CURRENT.xy / vs_CURRENT.w - vs_PREVIOUS.xy / vs_PREVIOUS.w) * 0.5;
    SV_Target0 = vec4(_ForceNoMotion > 0.5 ? vec2(0.0) : motion, 0.0, 1.0);
}
#endif
