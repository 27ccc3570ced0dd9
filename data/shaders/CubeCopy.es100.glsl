// The cube map's texel (OpenGL ES 2 samples the base level).
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec3 in_TEXCOORD0;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp samplerCube _MainTex;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    gl_FragColor = textureCube(_MainTex, vs_TEXCOORD0);
}
#endif
