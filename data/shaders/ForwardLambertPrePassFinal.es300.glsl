// The legacy deferred final pass of the diffuse shader: the colour times the
// light gathered in the light buffer, which holds exp2(-light) in LDR.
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
uniform mediump vec4 _Color;
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#ifndef VEZOZ_HDR_ON
    light = -log2(max(light, vec3(1.0 / 1024.0)));
#endif
    SV_Target0 = vec4(_Color.rgb * light, _Color.a);
}
#endif
