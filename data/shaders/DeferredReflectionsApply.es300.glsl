// The reflections buffer added to the emission target: as it is in HDR,
// as exp2(-reflection) multiplied into the LDR light buffer.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _CameraReflectionsTexture;
uniform highp vec4 _ScreenParams;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    vec3 reflection = texture(_CameraReflectionsTexture, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#ifdef VEZOZ_HDR_ON
    SV_Target0 = vec4(reflection, 0.0);
#else
    SV_Target0 = vec4(exp2(-reflection), 1.0);
#endif
}
#endif
