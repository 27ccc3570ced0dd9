# A sky computed from the view direction: a gradient from the ground colour
# below the horizon to the sky tint above, with a disc where the sun is.
shader "Skybox/Procedural"
resource extra
property _SkyTint "Sky Tint" color 0.5 0.5 0.5 1
property _GroundColor "Ground" color 0.369 0.349 0.341 1
property _Exposure "Exposure" float 1.3
property _SunSize "Sun Size" float 0.04
subshader
tag Queue Background
tag RenderType Background
tag PreviewType Skybox
pass
zwrite off
cull off
program SkyboxProcedural
