# GUI textures blended inside the GUI clip.
shader "Hidden/Internal-GUITextureClip"
resource extra
property _MainTex "Texture" texture 2D white
property _ManualTex2SRGB "Gamma from linear" float 0 hideininspector
property _GUIClipTexture "Clip Texture" texture 2D white hideininspector
subshader
tag RenderType Overlay
pass
cull off
zwrite off
ztest always
blend srcalpha oneminussrcalpha
program GUITextureClip
