// A renderer's lightmap UVs as positions in the unit square: the static set
// (first lightmap UVs) or the realtime set, scaled and offset into the atlas.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vezoz_MatrixVP;
uniform highp vec4 vezoz_LightmapST;
uniform highp vec4 vezoz_DynamicLightmapST;
uniform highp float _StaticUV1;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD1;
in highp vec2 in_TEXCOORD2;
void main()
{
    highp vec2 uv = _StaticUV1 > 0.5 ? in_TEXCOORD1 * vezoz_LightmapST.xy + vezoz_LightmapST.zw
                                     : in_TEXCOORD2 * vezoz_DynamicLightmapST.xy + vezoz_DynamicLightmapST.zw;
    gl_Position = vezoz_MatrixVP * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform mediump vec4 _Color;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = _Color;
}
#endif
