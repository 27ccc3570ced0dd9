// The main light's diffuse term; a directional light shines from
// _WorldSpaceLightPos0.xyz. With SHADOWS_SCREEN the light is attenuated by
// the screen-space shadow of the pixel. With LIGHTPROBE_SH the object's
// light probes add their light.
#ifdef VERTEX
uniform highp mat4 vezoz_ObjectToWorld;
uniform highp mat4 vezoz_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec3 in_NORMAL0;
varying highp vec3 vs_NORMAL0;
void main()
{
    vs_NORMAL0 = (vezoz_ObjectToWorld * vec4(in_NORMAL0, 0.0)).xyz;
    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
#ifdef SHADOWS_SCREEN
uniform mediump sampler2D _ShadowMapTexture;
uniform highp vec4 _ScreenParams;
#endif
#ifdef LIGHTPROBE_SH
uniform mediump vec4 vezoz_SHAr;
uniform mediump vec4 vezoz_SHAg;
uniform mediump vec4 vezoz_SHAb;
uniform mediump vec4 vezoz_SHBr;
uniform mediump vec4 vezoz_SHBg;
uniform mediump vec4 vezoz_SHBb;
uniform mediump vec4 vezoz_SHC;
// The probes' light arriving at a surface of world normal n.
mediump vec3 ProbeLight(highp vec3 n)
{
    highp vec4 a = vec4(n, 1.0);
    highp vec4 b = n.xyzz * n.yzzx;
    highp vec3 light = vec3(dot(vezoz_SHAr, a), dot(vezoz_SHAg, a), dot(vezoz_SHAb, a));
    light += vec3(dot(vezoz_SHBr, b), dot(vezoz_SHBg, b), dot(vezoz_SHBb, b));
    light += vezoz_SHC.rgb * (n.x * n.x - n.y * n.y);
    return max(light, vec3(0.0));
}
#endif
varying highp vec3 vs_NORMAL0;
void main()
{
    highp vec3 normal = normalize(vs_NORMAL0);
    highp float diffuse = max(0.0, dot(normal, normalize(_WorldSpaceLightPos0.xyz)));
#ifdef SHADOWS_SCREEN
    diffuse *= texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
#endif
    highp vec3 light = _LightColor0.rgb * diffuse;
#ifdef LIGHTPROBE_SH
    light += ProbeLight(normal);
#endif
    gl_FragColor = vec4(_Color.rgb * light, _Color.a);
}
#endif
