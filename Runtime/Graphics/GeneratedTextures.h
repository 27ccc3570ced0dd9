#pragma once

// The small textures the engine makes in code once the device is up: plain
// colours materials fall back to, the normal-map default, a default per
// texture dimension, lighting lookups and dither masks. They are bound to
// the device's built-in texture properties and handed out by getters.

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

// Once per graphics initialisation; a second call makes nothing.
void InitializeBuiltinTextures();
// Forgets every built-in and the default texture environments.
void ReleaseBuiltinTextures();
// Destroys the built-ins still made, then forgets them as above: for a
// program that stops graphics without destroying every object first.
void DestroyBuiltinTextures();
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
