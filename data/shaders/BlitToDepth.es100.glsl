// The first channel of _MainTex as the fragment's depth (where the device
// can write fragment depths).
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 _MainTex_ST;
attribute highp vec4 in_POSITION0;
attribute highp vec2 in_TEXCOORD0;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#ifdef GL_EXT_frag_depth
#extension GL_EXT_frag_depth : enable
#endif
precision highp float;
uniform highp sampler2D _MainTex;
varying highp vec2 vs_TEXCOORD0;
void main()
{
#ifdef GL_EXT_frag_depth
    gl_FragDepthEXT = texture2D(_MainTex, vs_TEXCOORD0).r;
#endif
    gl_FragColor = vec4(0.0);
}
#endif
