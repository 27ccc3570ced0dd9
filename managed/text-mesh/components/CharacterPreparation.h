#pragma once

// The steps both text components' character preparations take alike: the
// case styles applied to a code, which codes a material counts, the search
// for a stand-in when a font and its fallbacks lack a code, and, after the
// walk, the material of a sub-mesh part and the size of a mesh block.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Object.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/MaterialReference.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/assets/SpriteAsset.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    // Upper case, else lower case, else small capitals (from either style),
    // first match wins; the code as a 16-bit unit.
    int32_t ApplyCaseStyle(int32_t code, int32_t activeStyle, int32_t baseStyle);

    // White space and U+200B get records but no quad of any material.
    bool CountsTowardsMaterial(int32_t code);

    // What stands in for a code missing from the font and its fallbacks:
    // a sprite (sheet set, index of the sprite) or a glyph of a font; `code`
    // is the one finally drawn.
    struct MTX_StandIn
    {
        mrt::Ref<MTX_FontAssetData> font;
        mrt::Ref<MTX_GlyphRecord> glyph;
        mrt::Ref<MTX_SpriteAssetData> sheet;
        int32_t spriteIndex = -1;
        int32_t code = 0;

        bool IsSprite() const { return static_cast<bool>(sheet); }
    };

    // In order: the text's sprite sheet, the settings' fallback fonts, their
    // default font, their default sprite sheet; then the settings' missing
    // glyph code (9633 when 0) in the font, the fallback fonts and the
    // default font; then a space, with a warning naming the code unless the
    // settings suppress warnings. A replacement or space is written into
    // codes[index], so later passes see it.
    MTX_StandIn FindStandIn(MTX_TextBase& text, const mrt::Ref<MTX_FontAssetData>& font, int32_t code, mrt::Array<int32_t>& codes,
                            int32_t index);

    // A glyph drawn from another face than the text's: the face's material
    // (or the settings' matched fallback of the active one) as the active
    // material, and its reference; negative where the references are full.
    int32_t AddFallbackReference(MTX_TextBase& text);

    // 0 for none or a destroyed object.
    int32_t InstanceIdOf(const mrt::Ref<Object>& object);
    // The main (atlas) texture; none without the property.
    mrt::Ref<Texture> MainTextureOf(const mrt::Ref<Material>& material);
    // Both draw from one existing main texture.
    bool SameMainTexture(const mrt::Ref<Material>& a, const mrt::Ref<Material>& b);

    // A sub-mesh part (either kind) that does not hold its reference's
    // material takes it with its font and sprite sheet, unless the
    // reference is an asset's own material over the atlas the part draws
    // already; a fallback reference always sets the part's fallback.
    template <class Part> void RefreshSubPartMaterial(Part& part, const MaterialReference& reference)
    {
        const mrt::Ref<Material>& current = part.GetSharedMaterial();
        if (!Object::op_Implicit(current) || InstanceIdOf(current) != InstanceIdOf(reference.renderMaterial))
        {
            part.isAssetMaterial = reference.isAssetMaterial;
            if (!(reference.isAssetMaterial && SameMainTexture(current, reference.renderMaterial)))
            {
                part.AssignSharedMaterial(reference.renderMaterial);
                part.fontAsset = reference.fontAsset;
                part.spriteSet = reference.spriteSet;
            }
        }
        if (reference.isFallback)
        {
            part.SetFallbackMaterial(reference.renderMaterial);
            part.fallbackSource = reference.fallbackSource;
        }
    }

    // A block too small for count characters grows to the next power of
    // two (count + 256 above 1024 characters); one with more than 1024
    // spare vertices shrinks to the larger of that and 256. False for a
    // block without positions: the caller makes it (the two components
    // make theirs differently).
    bool ResizeMeshBlock(MTX_MeshInfo& block, int32_t count, bool boxGeometry);
}
