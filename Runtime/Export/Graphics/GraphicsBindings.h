#pragma once

// The native side of VezozEngine.Graphics: the operations its internal calls
// run, and the draw-texture record as it crosses by address.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class Material;
class RenderTexture;
class Texture;

// The fields before the texture and material references of the managed
// record, in its order and layout.
struct DrawTextureArguments
{
    Rectf screenRect;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBAf color;
    Vector4f borderWidths;
    Vector4f cornerRadiuses;
    int32_t pass;
};
// The managed record: the fields above, then the two references.
inline constexpr size_t kDrawTextureArgumentsSize = 120;

namespace GraphicsScripting
{
    void DrawTexture(DrawTextureArguments& arguments, Texture* texture, Material* material);
    // Pass -1 draws every pass; a 2D array source is blitted slice by slice.
    void BlitMaterial(Texture* source, RenderTexture* destination, Material& material, int32_t pass, bool setRT);
    void Blit(Texture* source, RenderTexture* destination);
    int32_t GetMaxDrawMeshInstanceCount();
}

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Graphics.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
