// Particles in their vertex colour. This device level has no instance data:
// its mesh particles are drawn as expanded copies, already in world space.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute mediump vec4 in_COLOR0;
varying mediump vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
varying mediump vec4 vs_COLOR0;
void main()
{
    gl_FragColor = vs_COLOR0;
}
#endif
