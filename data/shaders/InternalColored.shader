# Vertex colours tinted by _Color, with blending, culling and depth set by
# the caller's material.
shader "Hidden/Internal-Colored"
resource builtin 69 "Internal-Colored.shader"
property _Color "Color" color 1 1 1 1
property _SrcBlend "SrcBlend" float 5 hideininspector
property _DstBlend "DstBlend" float 10 hideininspector
property _ZWrite "ZWrite" float 1 hideininspector
property _ZTest "ZTest" float 4 hideininspector
property _Cull "Cull" float 0 hideininspector
property _ZBias "ZBias" float 0 hideininspector
subshader
tag Queue Transparent
tag IgnoreProjector True
tag RenderType Transparent
pass
blend [_SrcBlend] [_DstBlend]
zwrite [_ZWrite]
ztest [_ZTest]
cull [_Cull]
offset [_ZBias] [_ZBias]
program Colored
