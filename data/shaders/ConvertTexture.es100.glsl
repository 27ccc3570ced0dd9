// One face of a cube map (_faceIndex 0 to 5: +x, -x, +y, -y, +z, -z) drawn
// into a 2D target or a face of another cube.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec2 in_TEXCOORD0;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp samplerCube _MainTex;
uniform highp float _faceIndex;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    highp vec2 st = vs_TEXCOORD0 * 2.0 - 1.0;
    highp vec3 direction;
    if (_faceIndex < 0.5)
        direction = vec3(1.0, -st.y, -st.x);
    else if (_faceIndex < 1.5)
        direction = vec3(-1.0, -st.y, st.x);
    else if (_faceIndex < 2.5)
        direction = vec3(st.x, 1.0, st.y);
    else if (_faceIndex < 3.5)
        direction = vec3(st.x, -1.0, -st.y);
    else if (_faceIndex < 4.5)
        direction = vec3(st.x, -st.y, 1.0);
    else
        direction = vec3(-st.x, -st.y, -1.0);
    gl_FragColor = textureCube(_MainTex, direction);
}
#endif
