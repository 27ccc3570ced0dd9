# The sky as six textures, one per cube face: pass n draws face n of the
# cube the engine draws around the camera, at the far plane.
shader "Skybox/6 Sided"
resource extra
property _FrontTex "Front [+-]" texture 2D grey
property _BackTex "Back [+-]" texture 2D grey
property _LeftTex "Left [+-]" texture 2D grey
property _RightTex "Right [+-]" texture 2D grey
property _UpTex "Up [+-]" texture 2D grey
property _DownTex "Down [+-]" texture 2D grey
subshader
tag Queue Background
tag RenderType Background
tag PreviewType Skybox
pass
name "FRONT"
zwrite off
cull off
program SkyboxFront
pass
name "BACK"
zwrite off
cull off
program SkyboxBack
pass
name "LEFT"
zwrite off
cull off
program SkyboxLeft
pass
name "RIGHT"
zwrite off
cull off
program SkyboxRight
pass
name "UP"
zwrite off
cull off
program SkyboxUp
pass
name "DOWN"
zwrite off
cull off
program SkyboxDown
