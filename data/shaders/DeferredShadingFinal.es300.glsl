// The LDR light buffer holds exp2(-light); the camera's target gets the light.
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
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    vec4 encoded = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);
    SV_Target0 = vec4(-log2(max(encoded.rgb, vec3(1.0 / 1024.0))), 1.0);
}
#endif
