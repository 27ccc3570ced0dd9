// Halos: the vertex colour times a falloff from the disc's centre (texture
// coordinate 0.5, 0.5) to its rim, squared.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute mediump vec4 in_COLOR0;
attribute highp vec2 in_TEXCOORD0;
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0 * 2.0 - 1.0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
varying mediump vec4 vs_COLOR0;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    mediump float falloff = max(0.0, 1.0 - length(vs_TEXCOORD0));
    gl_FragColor = vs_COLOR0 * (falloff * falloff);
}
#endif
