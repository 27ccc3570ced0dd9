// The camera's motion of a pixel: its world position from the depth texture
// along the quad's view ray (each corner's world position in its normal;
// the camera space looks down +z), through this frame's and last frame's
// view-projections.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 _WorldSpaceCameraPos;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vs_RAY;
void main()
{
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
    vs_RAY = in_NORMAL0 - _WorldSpaceCameraPos.xyz;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp mat4 vezoz_WorldToCamera;
uniform highp mat4 _NonJitteredVP;
uniform highp mat4 _PreviousVP;
in highp vec3 vs_RAY;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    float depth = texture(_CameraDepthTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    float eye = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
    float rayDepth = (vezoz_WorldToCamera * vec4(vs_RAY, 0.0)).z;
    vec4 world = vec4(_WorldSpaceCameraPos.xyz + vs_RAY * (eye / rayDepth), 1.0);
    vec4 current = _NonJitteredVP * world;
    vec4 previous = _PreviousVP * world;
    SV_Target0 = vec4((current.xy / current.w - previous.xy / previous.w) * 0.5, 0.0, 1.0);
}
#endif
