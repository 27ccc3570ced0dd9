// The main light's diffuse term; a directional light shines from
// _WorldSpaceLightPos0.xyz. With SHADOWS_SCREEN the light is attenuated by
// the screen-space shadow of the pixel.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vs_NORMAL0;
void main()
{
    vs_NORMAL0 = (vezoz_ObjectToWorld * vec4(in_NORMAL0, 0.0)).xyz;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
#ifdef SHADOWS_SCREEN
uniform mediump sampler2D _ShadowMapTexture;
uniform highp vec4 _ScreenParams;
#endif
in highp vec3 vs_NORMAL0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp float diffuse = max(0.0, dot(normalize(vs_NORMAL0), normalize(_WorldSpaceLightPos0.xyz)));
#ifdef SHADOWS_SCREEN
    diffuse *= texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
#endif
    SV_Target0 = vec4(_Color.rgb * _LightColor0.rgb * diffuse, _Color.a);
}
#endif
