#pragma once
// Engine textures of the realtime GI: the atlas textures the kit's solution
// is written into, and one debug texture per system and GI texture type
// (charting, albedo, emission, irradiance, directionality, lit input points).
#include <cstdint>

#include "Runtime/Utilities/Hash128.h"

class Texture2D;
struct ColorRGBA32;

// 0 charting, 1 albedo, 2 emissive, 3 irradiance, 4 directionality, 5 to 14
// baked and input-workspace views.
typedef int32_t GITextureType;

struct RuntimeTextureRequest
{
    GITextureType m_Type = 0;
    Hash128 m_RequestHash;
    // The system's input system hash in the scene mapping.
    Hash128 m_SystemHash;
    // Types 3 and 4: the system's atlas texture of that output.
    Texture2D* m_SourceTexture = nullptr;

    RuntimeTextureRequest() = default;
    RuntimeTextureRequest(const RuntimeTextureRequest&) = delete;
    RuntimeTextureRequest& operator=(const RuntimeTextureRequest&) = delete;
    // A texture still held goes with the request.
    ~RuntimeTextureRequest() { SetResult(nullptr); }

    Texture2D* GetResult() const { return m_Result; }
    // The old result is destroyed.
    void SetResult(Texture2D* texture);
    // The caller takes the result over.
    Texture2D* TakeResult();

private:
    Texture2D* m_Result = nullptr;
};

// Status of the fills.
enum RuntimeTextureFillStatus : int32_t
{
    kRuntimeTextureFilled = 0,
    kRuntimeTextureNoSize = 2,
    kRuntimeTextureNotInMapping = 3,
    kRuntimeTextureNoSource = 4,
    kRuntimeTextureDataMissing = 5,
    kRuntimeTextureNoTexture = 6,
};

// A hidden texture named "Vezoz GI (<w>x<h>)" and the type's suffix, zeroed
// and uploaded; null when it cannot be made.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, GITextureType type);
bool GetRuntimeTextureSize(const Hash128& systemHash, GITextureType type, int32_t& width, int32_t& height);
bool FillRuntimeTexturePixels(const Hash128& systemHash, GITextureType type, ColorRGBA32* texels, int32_t texelCount);
int32_t FillRuntimeTexture8Bit(RuntimeTextureRequest& request, const Hash128& systemHash, GITextureType type);
int32_t FillRuntimeTextureFloat(RuntimeTextureRequest& request, const Hash128& systemHash, GITextureType type);
int32_t FillRuntimeTexture(RuntimeTextureRequest& request, const Hash128& systemHash, GITextureType type);
bool CreateRuntimeTexture(RuntimeTextureRequest& request);
// The filled and uploaded texture, which the caller then owns; null (logging
// nothing) when something is missing.
Texture2D* CreateAndFillRuntimeTexture(RuntimeTextureRequest& request);
