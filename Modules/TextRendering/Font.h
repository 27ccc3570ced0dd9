#pragma once

// The font asset. A fixed font lists glyph rectangles placed in its texture
// when it was made; a dynamic font carries a font file (or only family
// names) and renders the glyphs a layout asks for into its own one-byte
// texture (DynamicFontTexture.cpp), finding faces through its names, its
// fallback fonts, the default names and the machine's fonts (FontFaces.cpp).
// The asset owns one FontImpl with the glyph data.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

class Material;
class Texture;
class Texture2D;
struct FT_FaceRec_;
struct FormatChange;

namespace TextRendering
{
class Font;

// One glyph of a font.
struct CharacterInfo
{
    // Character code minus the start offset (after case conversion); -1 unset.
    int32_t index = -1;
    Rectf uv;
    // Relative to the pen on the baseline, y up; the height is negative.
    Rectf vert;
    float advance = 0.0f;
    // 0: the font's own size.
    int32_t size = 0;
    int32_t style = 0;
    float scale = 1.0f;
    int32_t frame = 0;
    // The image lies transposed in the texture.
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t stored = static_cast<uint32_t>(index);
        transfer.Transfer(stored, "index");
        if (transfer.IsReading())
            index = static_cast<int32_t>(stored);
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(advance, "advance");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
        // Before version 2 the advance was the quad's width.
        if (transfer.IsReading() && !transfer.IsCurrentVersion())
            advance = vert.width;
    }
};

// The order of the character cache: index up, size up, style down, scale up.
bool CharacterInfoKeyLess(const CharacterInfo& a, const CharacterInfo& b);

// A family name with style bits (1 bold, 2 italic), ordered by name, then style.
struct FaceKey
{
    std::string name;
    uint32_t style = 0;
    bool operator<(const FaceKey& other) const
    {
        const int byName = name.compare(other.name);
        return byName != 0 ? byName < 0 : style < other.style;
    }
    bool operator==(const FaceKey& other) const { return name == other.name && style == other.style; }
};
typedef std::map<FaceKey, FT_FaceRec_*> FaceCache;

typedef SerializedMap<SerializedPair<uint16_t, uint16_t>, float> KerningTable;

class FontImpl
{
public:
    explicit FontImpl(Font& owner);
    ~FontImpl();
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;

    bool IsDynamic() const { return m_ConvertCase == -2; }
    Font& GetOwner() const { return m_Owner; }
    int32_t ConvertCharacter(int32_t code) const;
    void ApplySizeStyleRules(int32_t& size, int32_t& style, uint32_t* error) const;

    // The four look-ups; the key is built alike for each.
    bool GetGlyphInfo(int32_t code, int32_t size, int32_t style, uint32_t* error, float scale, Rectf& uv, Rectf& vert,
                      bool& flipped);
    bool IsGlyphCached(int32_t code, int32_t size, int32_t style, uint32_t* error, float scale);
    float GetGlyphAdvance(int32_t code, int32_t size, int32_t style, uint32_t* error, float scale);
    const SerializedPair<SerializedPair<uint16_t, uint16_t>, float>* GetKerning(uint16_t left, uint16_t right) const;

    InstanceID GetTextureID() const;
    int32_t CharacterIndexAtOffset(const uint16_t* text, int32_t length, int32_t size, int32_t style, float offset);

    // Glyph data of the whole cache sorted by the cache order.
    const std::vector<CharacterInfo>& GetCharacterCache() const { return m_CharacterCache; }
    void RebuildCharacterCache();
    void LoadFontData();

    // The dynamic texture (DynamicFontTexture.cpp).
    bool RequestCharacters(const uint16_t* text, int32_t length, int32_t size, int32_t style,
                           const std::vector<FormatChange>* formats, float scale);
    const uint8_t* RenderGlyph(int32_t code, int32_t size, int32_t style, float scale, int32_t& width, int32_t& rows,
                               int32_t& pitch, Rectf& vert, float& advance);
    bool PlaceGlyph(int32_t code, int32_t size, int32_t style, float scale);
    bool ResetTexture();
    void GrowTexture(int32_t largestGlyph);
    void NotifyTextureRebuilt();

    // Faces (FontFaces.cpp).
    FT_FaceRec_* FindFaceForCharacter(const dynamic_array<core::string>& names, const dynamic_array<PPtr<Font> >& fallbacks,
                                      uint32_t style, uint32_t code);
    FT_FaceRec_* GetFaceWithCharacter(const FaceKey& key, const dynamic_array<PPtr<Font> >& fallbacks, uint32_t code);
    FT_FaceRec_* GetFace(const FaceKey& key, const dynamic_array<PPtr<Font> >& fallbacks);
    FaceCache& GetFaceCache() { return m_FaceCache; }

    // Packer state, read by tests and the text layout.
    struct Position
    {
        int32_t x;
        int32_t y;
        bool operator<(const Position& o) const { return x + y != o.x + o.y ? x + y < o.x + o.y : x < o.x; }
    };
    int32_t GetTextureWidth() const { return m_TexWidth; }
    int32_t GetTextureHeight() const { return m_TexHeight; }
    int32_t GetCellSize() const { return m_CellSize; }
    int32_t GetCellIndex() const { return m_CellIndex; }
    const std::vector<RectInt>& GetPlacedRects() const { return m_PlacedRects; }
    const std::set<Position>& GetFreePositions() const { return m_FreePositions; }

    // Serialized fields, in serialized order.
    int32_t m_AsciiStartOffset = 0;
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_ConvertCase = 0;
    dynamic_array<CharacterInfo> m_CharacterRects;
    KerningTable m_KerningValues;
    float m_PixelScale = 0.1f;
    dynamic_array<char> m_FontData;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    uint32_t m_DefaultStyle = 0;
    dynamic_array<core::string> m_FontNames;
    dynamic_array<PPtr<Font> > m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;
    bool m_UseLegacyBoundsCalculation = false;
    bool m_ShouldRoundAdvanceValue = true;

private:
    friend class Font;
    // The cache entry of the key, or null; builds the key as every look-up does.
    CharacterInfo* FindGlyph(int32_t code, int32_t size, int32_t style, uint32_t* error, float scale);
    void InsertIntoCache(const CharacterInfo& info);
    void ResetPacker();
    Texture2D* ResolveTexture2D() const;

    Font& m_Owner;
    std::vector<CharacterInfo> m_CharacterCache;
    FaceCache m_FaceCache;
    int32_t m_TexWidth = 256;
    int32_t m_TexHeight = 256;
    int32_t m_CellSize = 1;
    int32_t m_CellIndex = 0;
    std::vector<RectInt> m_PlacedRects;
    std::set<Position> m_FreePositions;
    std::set<Position>::iterator m_Cursor;
    int32_t m_RebuildNesting = 0;
};

class Font : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Font(MemLabelId label);
    ~Font() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;

    FontImpl& GetImpl() { return *m_Impl; }
    const FontImpl& GetImpl() const { return *m_Impl; }
    bool HasCharacter(int32_t code);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;

private:
    FontImpl* m_Impl;
};

// The built-in "Arial.ttf" font, or null.
Font* GetDefaultFont();
// A new empty fixed font of that name, bound to the managed object (which may be null).
Font* CreateFontFromScript(const ScriptingObjectPtr& managedFont, const char* name);

// Drops the cached text layouts and re-applies every text mesh; each text
// component installs what it has to refresh.
void RefreshAllTextMeshes();
typedef void (*TextMeshRefresher)();
void AddTextMeshRefresher(TextMeshRefresher refresher);
void RemoveTextMeshRefresher(TextMeshRefresher refresher);
// Resets every font's texture, then refreshes the text meshes; no managed
// notification.
void RebuildAllFontTextures();

// Called with the font before the managed notification of a rebuilt texture
// (null for none); tests watch the notification through it.
typedef void (*TextureRebuiltObserver)(Font& font);
TextureRebuiltObserver SetTextureRebuiltObserver(TextureRebuiltObserver observer);

// FreeType load flags of a rendering mode; an unknown mode logs and takes
// the flags of mode 0.
uint32_t GetFontLoadFlags(int32_t renderingMode);

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    FontImpl& impl = *m_Impl;
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    if (transfer.IsReading() && transfer.IsVersion(1))
        m_LineSpacing += 1.0f;
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kFieldMetaRecorded);
    if (transfer.IsReading())
        m_FontSize = fontSize >= -2147483648.0f && fontSize < 2147483648.0f ? static_cast<int32_t>(fontSize) : 0;
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
        m_FontSize = static_cast<int32_t>(static_cast<float>(m_FontSize));
    transfer.Transfer(m_Texture, "m_Texture", kFieldMetaRecorded);
    transfer.Align();
    transfer.Transfer(impl.m_AsciiStartOffset, "m_AsciiStartOffset");

    // Grid fonts of version 3 and before.
    bool gridFont = false;
    int32_t countX = 0, countY = 0;
    std::vector<SerializedPair<int32_t, float> > perCharacterKerning;
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
    {
        transfer.Transfer(gridFont, "m_GridFont");
        if (gridFont)
        {
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        }
    }

    transfer.Transfer(impl.m_Tracking, "m_Tracking");
    transfer.Transfer(impl.m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(impl.m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(impl.m_ConvertCase, "m_ConvertCase");
    if (impl.IsDynamic())
    {
        // A dynamic font's glyphs are made at run time: written empty, read and dropped.
        dynamic_array<CharacterInfo> none(kMemFont);
        transfer.Transfer(none, "m_CharacterRects");
    }
    else
        transfer.Transfer(impl.m_CharacterRects, "m_CharacterRects");
    transfer.Align();
    transfer.Transfer(impl.m_KerningValues, "m_KerningValues", kFieldMetaRecorded);
    transfer.Transfer(impl.m_PixelScale, "m_PixelScale", kFieldMetaRecorded);
    transfer.Align();
    transfer.Transfer(impl.m_FontData, "m_FontData", kFieldMetaRecorded);
    transfer.Align();
    transfer.Transfer(impl.m_Ascent, "m_Ascent", kFieldMetaRecorded);
    if (transfer.IsReading() && transfer.IsVersionAtMost(4))
        impl.m_Descent = impl.m_Ascent - m_LineSpacing;
    else
        transfer.Transfer(impl.m_Descent, "m_Descent", kFieldMetaRecorded);
    transfer.Transfer(impl.m_DefaultStyle, "m_DefaultStyle", kFieldMetaRecorded);
    transfer.Transfer(impl.m_FontNames, "m_FontNames", kFieldMetaRecorded);
    transfer.Align();
    transfer.Transfer(impl.m_FallbackFonts, "m_FallbackFonts", kFieldMetaRecorded);
    transfer.Align();
    transfer.Transfer(impl.m_FontRenderingMode, "m_FontRenderingMode");
    transfer.Transfer(impl.m_UseLegacyBoundsCalculation, "m_UseLegacyBoundsCalculation", kFieldMetaRecorded);
    transfer.Transfer(impl.m_ShouldRoundAdvanceValue, "m_ShouldRoundAdvanceValue", kFieldMetaRecorded);
    transfer.Align();

    if (gridFont && countX > 0 && countY > 0 && static_cast<int64_t>(countX) * countY <= 65536)
    {
        m_Impl->m_PixelScale = static_cast<float>(-countX);
        const int32_t count = countX * countY;
        // The last entry of a character gives its advance.
        std::vector<float> advances(static_cast<size_t>(count), 1.0f);
        for (const SerializedPair<int32_t, float>& entry : perCharacterKerning)
        {
            const int64_t i = static_cast<int64_t>(entry.first) - impl.m_AsciiStartOffset;
            if (i >= 0 && i < count)
                advances[static_cast<size_t>(i)] = entry.second;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            CharacterInfo info;
            const int32_t column = i % countX, row = i / countX;
            info.index = i;
            info.uv = Rectf(static_cast<float>(column) / countX,
                            1.0f - static_cast<float>(row) / countY - 1.0f / countY, 1.0f / countX, 1.0f / countY);
            info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
            info.advance = advances[static_cast<size_t>(i)];
            impl.m_CharacterRects.push_back(info);
        }
    }
}
}
