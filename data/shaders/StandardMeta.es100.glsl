// The surface as the realtime GI sees it: drawn at its lightmap UVs, the
// albedo (boosted and held below the brightest value the solver takes) or
// the emission, fully covered so that chart borders can be grown.
#ifdef VERTEX
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 vezoz_LightmapST;
uniform highp vec4 vezoz_DynamicLightmapST;
uniform highp vec4 vezoz_MetaVertexControl;
uniform highp vec4 _MainTex_ST;
attribute highp vec4 in_POSITION0;
attribute highp vec2 in_TEXCOORD0;
attribute highp vec2 in_TEXCOORD1;
attribute highp vec2 in_TEXCOORD2;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    highp vec2 staticUV = in_TEXCOORD1 * vezoz_LightmapST.xy + vezoz_LightmapST.zw;
    highp vec2 dynamicUV = in_TEXCOORD2 * vezoz_DynamicLightmapST.xy + vezoz_DynamicLightmapST.zw;
    highp vec2 uv = staticUV * vezoz_MetaVertexControl.x + dynamicUV * vezoz_MetaVertexControl.y;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vezoz_MatrixVP * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform mediump vec4 _Color;
uniform mediump vec4 _EmissionColor;
uniform lowp sampler2D _MainTex;
uniform highp vec4 vezoz_MetaFragmentControl;
uniform highp float vezoz_OneOverOutputBoost;
uniform highp float vezoz_MaxOutputValue;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    highp vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
    if (vezoz_MetaFragmentControl.x > 0.0)
    {
        highp vec3 albedo = (texture2D(_MainTex, vs_TEXCOORD0) * _Color).rgb;
        result.rgb = clamp(pow(albedo, vec3(vezoz_OneOverOutputBoost)), 0.0, vezoz_MaxOutputValue);
    }
    if (vezoz_MetaFragmentControl.y > 0.0)
        result.rgb = _EmissionColor.rgb;
    gl_FragColor = result;
}
#endif
