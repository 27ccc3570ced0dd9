#pragma once

// The small textures the engine makes in code once the device is up: plain
// colours materials fall back to, the normal-map default, a default per
// texture dimension, lighting lookups and dither masks. They are bound to
// the device's built-in texture properties and handed out by getters. Each
// device has a set of its own in its render context: the getters answer the
// current device's, and the set is destroyed when its device ends.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;
class Texture2D;
class Cubemap;
struct SheetTextureValue;

// Called for every pixel of mip 0, row by row.
typedef void (*BuiltinPixelFunction)(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height);

Texture2D* MakeBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                BuiltinPixelFunction pixel, int32_t colorSpace, bool mips);
Cubemap* MakeBuiltinCubemap(const char* name, const uint8_t pixel[4]);

// Makes the current device's set; a second call for the same device makes
// nothing.
void InitializeBuiltinTextures();
// Forgets the current device's built-ins and the default texture
// environments, leaving the textures to whoever destroys every object next.
void ReleaseBuiltinTextures();
// Destroys the current device's built-ins now and forgets them as above.
void DestroyBuiltinTextures();
// The current device has its set.
bool AreBuiltinTexturesInitialized();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
TextureID GetDefaultTextureIDForDimension(int32_t dimension);
// The flagged entry when flag is set, else the entry of the dimension.
const SheetTextureValue& GetDefaultTexEnv(int32_t dimension, bool flag);
// A built-in by its object name ("VezozWhite", ...), null when not made.
Texture* GetBuiltinTextureByName(const char* name);

// The mapping of the attenuation format: its texture format and the
// storage of one value.
int32_t ChooseAttenuationFormat(int32_t preferredFormat);
