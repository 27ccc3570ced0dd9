# Graphics.Blit's copy of a depth texture: its depth into every channel.
shader "Hidden/BlitCopyDepth"
resource extra
property _MainTex "Texture" texture 2D white
subshader
pass
ztest always
zwrite off
cull off
program BlitCopyDepth
