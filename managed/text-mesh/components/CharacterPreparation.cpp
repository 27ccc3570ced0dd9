#include "managed/text-mesh/components/CharacterPreparation.h"

#include <algorithm>
#include <string>

#include "managed/engine/Debug.h"
#include "managed/text-mesh/assets/MaterialRegistry.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/core/TagStack.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Utility/UnicodeChars.h"

namespace VezozEngine::TextMesh
{
    namespace Chars = UI::UnicodeChars;

    int32_t ApplyCaseStyle(int32_t code, int32_t activeStyle, int32_t baseStyle)
    {
        // Basic-plane tables: a wider code point keeps its case.
        if (code > 0xFFFF)
            return code;
        const char16_t unit = static_cast<char16_t>(code);
        // Upper case wins over lower case, and both over small caps, because each branch returns.
        // Small caps also apply when only the base style has them; the other two look at the
        // active style alone.
        if ((activeStyle & StyleUpperCase) != 0)
            return Chars::IsLower(unit) ? Chars::ToUpper(unit) : code;
        if ((activeStyle & StyleLowerCase) != 0)
            return Chars::IsUpper(unit) ? Chars::ToLower(unit) : code;
        if (((activeStyle | baseStyle) & StyleSmallCaps) != 0 && Chars::IsLower(unit))
            return Chars::ToUpper(unit);
        return code;
    }

    // No space lies outside the basic plane; cut to 16 bits, U+13000 would
    // read as the ideographic space and go uncounted.
    bool CountsTowardsMaterial(int32_t code)
    {
        // The zero-width space is named separately because Unicode does not class it as
        // whitespace, though it draws nothing either.
        return code > 0xFFFF || (code != 0x200B && !Chars::IsWhiteSpace(static_cast<char16_t>(code)));
    }

    // Expects activeFont to be the new font already, while activeMaterial is still the old one,
    // which a matched material is made from. The material is replaced even if the result is
    // negative, so the caller has to put the old one back.
    int32_t AddFallbackReference(MTX_TextBase& text)
    {
        text.activeMaterial = MTX_SettingsData::get_matchFallbackMaterials()
                                  ? MTX_MaterialRegistry::AcquireFallbackMaterial(text.activeMaterial, text.activeFont->material)
                                  : text.activeFont->material;
        return MaterialReference::AddFontReference(text.activeMaterial, text.activeFont, text.materialRefs, text.materialRefIndexById);
    }

    bool MTX_TextBase::TakeWeightFace()
    {
        const mrt::Ref<MTX_FontAssetData> face = FontForWeight(activeWeight);
        // With no face for the weight the active font stays, and the false result tells the caller
        // that no switch took place.
        if (!face)
            return false;
        activeFont = face;
        return true;
    }

    bool MTX_TextBase::PrepareTagAt(const mrt::Ref<mrt::Array<int32_t>>& codes, int32_t& i, int32_t& sprites)
    {
        // Read before the tag is parsed, since a sprite tag sets the index to its sheet's material
        // and the text after it must return to this one.
        const int32_t indexBeforeTag = activeMaterialIndex;
        int32_t end = 0;
        if (!ValidateRichTextTag(codes, i + 1, end))
            return false;
        // Set to the tag's last position only on success; a failed parse leaves i alone, so the
        // '<' can be drawn as text.
        i = end;
        // Set by the first tag that leaves bold active and not cleared when bold ends, so it holds
        // for the whole text.
        if ((activeStyleBits & StyleBold) != 0)
            usesBold = true;
        if (activeElementKind == static_cast<int32_t>(TextElementKind::Sprite))
        {
            // Counted while the index still points at the sprite's material, before it is set back
            // below.
            ++materialRefs[static_cast<size_t>(activeMaterialIndex)].useCount;
            MTX_CharacterInfo& sprite = layoutInfo->characters[static_cast<size_t>(totalCharacterCount)];
            sprite.code = static_cast<char16_t>(0xE000 + activeSpriteIndex);
            sprite.spriteNumber = activeSpriteIndex;
            sprite.font = activeFont;
            sprite.spriteSheet = activeSpriteSheet;
            sprite.materialSlot = activeMaterialIndex;
            sprite.elementKind = TextElementKind::Sprite;
            activeElementKind = static_cast<int32_t>(TextElementKind::Glyph);
            activeMaterialIndex = indexBeforeTag;
            ++sprites;
            ++totalCharacterCount;
        }
        return true;
    }

    namespace
    {
        bool FindSprite(const mrt::Ref<MTX_SpriteAssetData>& sheet, int32_t code, MTX_StandIn& result)
        {
            if (!sheet)
                return false;
            int32_t index = -1;
            mrt::Ref<MTX_SpriteAssetData> found = MTX_SpriteAssetData::SearchByUnicode(sheet, code, index);
            // The result is written only after both checks pass, so a failed sprite search leaves
            // it untouched for the next step.
            if (index == -1 || !found)
                return false;
            result.sheet = found;
            result.spriteIndex = index;
            result.code = code;
            return true;
        }

        bool FindInSettingsFonts(int32_t code, MTX_StandIn& result)
        {
            const mrt::Ref<MTX_FontAssetData::FontList> fallbacks = MTX_SettingsData::get_fallbackFonts();
            if (fallbacks && fallbacks->Count() > 0)
            {
                // The font is overwritten even when the search fails, so callers must judge
                // success by the glyph and not by the font.
                result.font = MTX_FontAssetData::FindGlyphInFonts(fallbacks, code, result.glyph);
                if (result.glyph)
                    return true;
            }
            if (const mrt::Ref<MTX_FontAssetData> defaultFont = MTX_SettingsData::get_defaultFont())
            {
                result.font = MTX_FontAssetData::FindGlyphWithFallbacks(defaultFont, code, result.glyph);
                if (result.glyph)
                    return true;
            }
            return false;
        }
    }

    // The text's own sprite sheet comes before the fonts of the settings, and the default sheet
    // after them. Only when all three fail is the character replaced, first by the missing-glyph
    // code and then by a space.
    MTX_StandIn FindStandIn(MTX_TextBase& text, const mrt::Ref<MTX_FontAssetData>& font, int32_t code, mrt::Array<int32_t>& codes,
                            int32_t index)
    {
        MTX_StandIn result;
        result.code = code;
        if (FindSprite(text.spriteSheet, code, result))
            return result;
        if (FindInSettingsFonts(code, result))
            return result;
        if (FindSprite(MTX_SettingsData::get_defaultSpriteSheet(), code, result))
            return result;

        const int32_t setting = MTX_SettingsData::get_missingGlyphCode();
        const int32_t replacement = setting == 0 ? MTX_SettingsData::kDefaultMissingGlyph : setting;
        // Written back into the text's codes as well, so whoever reads the array later sees the
        // replacement and not the original character.
        codes[index] = replacement;
        result.code = replacement;
        result.font = MTX_FontAssetData::FindGlyphWithFallbacks(font, replacement, result.glyph);
        if (result.glyph || FindInSettingsFonts(replacement, result))
            return result;

        codes[index] = 32;
        result.code = 32;
        result.font = MTX_FontAssetData::FindGlyphWithFallbacks(font, 32, result.glyph);
        // Reached only if the replacement had no glyph either; a character drawn as the
        // missing-glyph sign gives no warning. The message names the original code, which the
        // array no longer holds.
        if (!MTX_SettingsData::get_suppressWarnings())
            Debug::LogWarning(mrt::Str("The character with code " + std::to_string(code) +
                                       " is in none of the text's fonts, fallbacks or sprite sheets and is drawn as a space."),
                              mrt::Ref<Object>(&text));
        return result;
    }

    // Returns 0 for a missing object, so two missing ones compare equal; callers that need a real
    // match test for 0 first.
    int32_t InstanceIdOf(const mrt::Ref<Object>& object) { return Object::op_Implicit(object) ? object->GetInstanceID() : 0; }

    mrt::Ref<Texture> MainTextureOf(const mrt::Ref<Material>& material)
    {
        using P = MTX_ShaderProperties;
        if (!Object::op_Implicit(material) || !material->HasProperty(P::Id(P::kMainTexture)))
            return nullptr;
        return material->GetTexture(P::Id(P::kMainTexture));
    }

    bool SameMainTexture(const mrt::Ref<Material>& a, const mrt::Ref<Material>& b)
    {
        const int32_t id = InstanceIdOf(MainTextureOf(a));
        // Two materials that both lack a main texture do not count as sharing one.
        return id != 0 && id == InstanceIdOf(MainTextureOf(b));
    }

    bool ResizeMeshBlock(MTX_MeshInfo& block, int32_t count, bool boxGeometry)
    {
        if (!block.positions)
            return false;
        // A flat quad has 4 vertices and a box 8, so 100 elements need 400 or 800.
        const int32_t needed = (boxGeometry ? 8 : 4) * count;
        const int32_t vertices = block.positions->Length();
        // For flat quads, a count of 100 in a buffer of 200 vertices grows to 128 quads, and a
        // count of 2000 to 2256. Shrinking waits until more than 1024 vertices are spare, so small
        // changes of length do not reallocate: 10 quads in 4096 vertices drop to 256 quads.
        if (vertices < needed)
            block.ResizeBuffers(count > 1024 ? count + 256 : detail::NextPowerOfTwo(count), boxGeometry);
        else if (vertices > needed + 1024)
            block.ResizeBuffers(count > 1024 ? count + 256 : std::max(detail::NextPowerOfTwo(count), 256), boxGeometry);
        // True means the block has buffers that are large enough, whether or not they were
        // resized.
        return true;
    }
}
