#pragma once

// The result of a text's last layout: one record per laid-out character,
// the words, links, lines and pages found, and one vertex-buffer set per
// material. Records are plain values overwritten in place from build to
// build; counts say how many are valid, arrays only grow (the character
// array may also shrink). Also the snapshot of a pass's running state that
// a word wrap rewinds to, and the tag parser's attribute record.
//
// Quads: a record's corners and vertices are top-left, bottom-left,
// top-right, bottom-right; in the mesh buffers a character's four vertices
// are bottom-left, top-left, top-right, bottom-right.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/text-mesh/assets/AssetBase.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/MaterialReference.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/core/TagStack.h"
#include "managed/text-mesh/core/TextRecords.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
    class TextLayoutInfo;

    enum class TextElementKind : int32_t
    {
        Glyph = 0,
        Sprite = 1,
    };

    struct MTX_GlyphVertex
    {
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector2 texCoord0{0.0f, 0.0f};
        // x: the face mapping packed into one float; y: the x scale
        // (negative for synthetic bold).
        Vector2 texCoord1{0.0f, 0.0f};
        Vector2 texCoord2{0.0f, 0.0f};
        Color32 vertexColor{0, 0, 0, 0};
    };

    struct MTX_CharacterInfo
    {
        char16_t code = 0;
        int32_t sourceIndex = 0;
        TextElementKind elementKind = TextElementKind::Glyph;
        mrt::Ref<MTX_ElementRecord> textElement;
        mrt::Ref<MTX_FontAssetData> font;
        mrt::Ref<MTX_SpriteAssetData> spriteSheet;
        int32_t spriteNumber = 0;
        mrt::Ref<Material> renderMaterial;
        int32_t materialSlot = 0;
        bool usesAlternateFace = false;
        float size = 0.0f;
        int32_t lineIndex = 0;
        int32_t pageIndex = 0;
        int32_t firstVertex = 0;
        MTX_GlyphVertex vertexTopLeft;
        MTX_GlyphVertex vertexBottomLeft;
        MTX_GlyphVertex vertexTopRight;
        MTX_GlyphVertex vertexBottomRight;
        Vector3 topLeftCorner{0.0f, 0.0f, 0.0f};
        Vector3 bottomLeftCorner{0.0f, 0.0f, 0.0f};
        Vector3 topRightCorner{0.0f, 0.0f, 0.0f};
        Vector3 bottomRightCorner{0.0f, 0.0f, 0.0f};
        float penX = 0.0f;
        float ascent = 0.0f;
        float baselineY = 0.0f;
        float descent = 0.0f;
        float nextPenX = 0.0f;
        float aspect = 0.0f;
        float glyphScale = 0.0f;
        Color32 vertexColor{0, 0, 0, 0};
        Color32 underlineTint{0, 0, 0, 0};
        Color32 strikeTint{0, 0, 0, 0};
        Color32 markTint{0, 0, 0, 0};
        int32_t styleBits = 0;
        bool shown = false;
    };

    // The quad conventions in one place: the four vertex records of a
    // character in record order, and the order they go into a mesh buffer.
    struct MTX_QuadOrder
    {
        // Record order: top-left, bottom-left, top-right, bottom-right.
        static const MTX_GlyphVertex* RecordVertex(const MTX_CharacterInfo& c, int32_t corner);
        // Buffer slot k (0..3) holds record vertex kBufferFromRecord[k].
        static constexpr int32_t kBufferFromRecord[4] = {1, 0, 2, 3};
        // Writes the four corners (given in record order) in buffer order.
        static void WriteBufferOrder(mrt::Array<Vector3>& target, int32_t firstVertex, const Vector3 (&recordCorners)[4]);
        static void WriteBufferOrder(mrt::Array<Vector2>& target, int32_t firstVertex, const Vector2 (&recordCorners)[4]);
    };

    struct MTX_WordInfo
    {
        mrt::WeakRef<MTX_TextBase> textComponent;
        int32_t firstCharIndex = 0;
        int32_t lastCharIndex = 0;
        int32_t numChars = 0;

        // The codes of characters firstCharIndex..lastCharIndex of the
        // owner's layout; "" without an owner.
        mrt::Ref<mrt::String> GetWord() const;
    };

    struct MTX_LinkInfo
    {
        mrt::WeakRef<MTX_TextBase> textComponent;
        int32_t idHash = 0;
        int32_t idStart = 0;
        int32_t idLength = 0;
        int32_t textStart = 0;
        int32_t textLength = 0;
        mrt::Ref<mrt::Array<char16_t>> idChars;

        // The first idLength units of idChars; "" without a live owner.
        mrt::Ref<mrt::String> ReadLinkId() const;
        // The codes of the link's characters; needs the owner.
        mrt::Ref<mrt::String> ReadLinkText() const;
        // idChars grows to length when shorter and is never shrunk.
        void StoreLinkId(const mrt::Ref<mrt::Array<char16_t>>& chars, int32_t start, int32_t length);
    };

    struct MTX_LineRecord
    {
        int32_t numChars = 0;
        int32_t numVisibleChars = 0;
        int32_t numSpaces = 0;
        int32_t numWords = 0;
        int32_t firstCharIndex = 0;
        int32_t firstVisibleCharIndex = 0;
        int32_t lastCharIndex = 0;
        int32_t lastVisibleCharIndex = 0;
        float textLength = 0.0f;
        float lineAdvance = 0.0f;
        float ascent = 0.0f;
        float baselineY = 0.0f;
        float descent = 0.0f;
        float maxPenAdvance = 0.0f;
        float availableWidth = 0.0f;
        float leftMargin = 0.0f;
        float rightMargin = 0.0f;
        int32_t justification = 0;
        Vector2 extentMin{0.0f, 0.0f};
        Vector2 extentMax{0.0f, 0.0f};
    };

    struct MTX_PageRecord
    {
        int32_t firstCharIndex = 0;
        int32_t lastCharIndex = 0;
        float ascent = 0.0f;
        float baselineY = 0.0f;
        float descent = 0.0f;
    };

    // One tag attribute as the tag parser splits it.
    enum class TagValueKind : int32_t
    {
        None = 0,
        Numeric = 1,
        String = 2,
        ColorCode = 4,
    };
    struct TagAttribute
    {
        int32_t nameHash = 0;
        TagValueKind valueType = TagValueKind::None;
        int32_t valueStart = 0;
        int32_t valueLength = 0;
        int32_t valueHash = 0;

        static void Bind(mrt::ClassBuilder<TagAttribute>& c);
    };

    // A tag stack as a wrap snapshot keeps it: position, capacity and
    // default, and its own copy of the entries, so a rewound wrap gives
    // back the entries as they were at the save even when a pop and a push
    // overwrote one in between. Copying a snapshot copies the entries.
    template <class T> struct WrapStackCopy
    {
        std::vector<T> entries;
        int32_t index = 0;
        int32_t capacity = 0;
        T defaultItem{};

        void Save(const TagStack<T>& live)
        {
            if (live.Made())
            {
                const T* first = live.items->begin();
                entries.assign(first, first + live.items->Length());
            }
            else
                entries.clear();
            index = live.index;
            capacity = live.capacity;
            defaultItem = live.defaultItem;
        }
        // Into the live stack's own items (which only ever grow).
        void Restore(TagStack<T>& live) const
        {
            const int32_t length = live.Made() ? live.Made()->Length() : 0;
            const int32_t kept = static_cast<int32_t>(entries.size()) < length ? static_cast<int32_t>(entries.size()) : length;
            if (kept > 0)
                std::copy(entries.begin(), entries.begin() + kept, live.items->begin());
            live.index = index;
            live.capacity = length > capacity ? length : capacity;
            live.defaultItem = defaultItem;
        }
    };

    // The running state of a layout pass at a break opportunity.
    struct WordWrapState
    {
        int32_t breakIndex = 0;
        int32_t charCount = 0;
        int32_t lineVisibleChars = 0;
        int32_t linkCount = 0;
        int32_t lineFirstChar = 0;
        int32_t lineFirstVisibleChar = 0;
        int32_t lineLastVisibleChar = 0;
        int32_t lineNumber = 0;
        float maxCapHeight = 0.0f;
        float maxAscent = 0.0f;
        float maxDescent = 0.0f;
        float maxLineAscent = 0.0f;
        float maxLineDescent = 0.0f;
        float lineStartAscent = 0.0f;
        float penX = 0.0f;
        float preferredWidth = 0.0f;
        float preferredHeight = 0.0f;
        int32_t styleBits = 0;
        float fontScale = 0.0f;
        float fontScaleMultiplier = 0.0f;
        float fontSize = 0.0f;
        float baselineOffset = 0.0f;
        float lineOffset = 0.0f;
        // Never set by the save.
        mrt::WeakRef<TextLayoutInfo> textInfo;
        MTX_LineRecord line;
        Color32 vertexColor{0, 0, 0, 0};
        Color32 underlineTint{0, 0, 0, 0};
        Color32 strikeTint{0, 0, 0, 0};
        Color32 markTint{0, 0, 0, 0};
        MTX_StyleCounts styleCounters;
        WrapStackCopy<Color32> colorStack;
        WrapStackCopy<Color32> underlineColorStack;
        WrapStackCopy<Color32> strikeColorStack;
        WrapStackCopy<Color32> markColorStack;
        WrapStackCopy<mrt::Ref<MTX_ColorGradientPreset>> gradientPresetStack;
        WrapStackCopy<float> sizeStack;
        WrapStackCopy<float> indentStack;
        WrapStackCopy<int32_t> weightStack;
        WrapStackCopy<int32_t> styleStack;
        WrapStackCopy<float> baselineStack;
        WrapStackCopy<int32_t> actionStack;
        WrapStackCopy<MaterialReference> materialStack;
        WrapStackCopy<int32_t> alignmentStack;
        int32_t spareInt = 0;
        mrt::Ref<MTX_FontAssetData> font;
        mrt::Ref<MTX_SpriteAssetData> spriteSheet;
        mrt::Ref<Material> material;
        int32_t materialSlot = 0;
        MTX_Extents meshExtents;
        bool noParsing = false;
        bool noBreak = false;
    };

    class TextLayoutInfo final : public mrt::Object
    {
        MRT_CLASS(TextLayoutInfo, mrt::Object)
    public:
        static constexpr Vector2 MaxExtent16{32767.0f, 32767.0f};
        static constexpr Vector2 MinExtent16{-32767.0f, -32767.0f};

        // Arrays at their first lengths; words 16; no component, counts 0.
        TextLayoutInfo();
        // Words 4, one mesh buffer bound to the component's mesh.
        explicit TextLayoutInfo(const mrt::Ref<MTX_TextBase>& component);

        mrt::WeakRef<MTX_TextBase> textComponent;
        int32_t numChars = 0;
        int32_t numSprites = 0;
        int32_t numSpaces = 0;
        int32_t numWords = 0;
        int32_t numLinks = 0;
        int32_t numLines = 0;
        int32_t numPages = 0;
        int32_t numMaterials = 0;
        // Held by value; an empty array stands for none.
        std::vector<MTX_CharacterInfo> characters;
        std::vector<MTX_WordInfo> words;
        std::vector<MTX_LinkInfo> links;
        std::vector<MTX_LineRecord> lines;
        std::vector<MTX_PageRecord> pages;
        std::vector<MTX_MeshInfo> meshes;
        // Empty until CopyMeshesToBackup first runs.
        std::vector<MTX_MeshInfo> meshesBackup;

        // Counts 0 and every buffer's used count 0; numMaterials and the
        // records stay.
        void ResetCounts();
        // Every line record (2 made when there are none) to no characters
        // and the reset extents; the other fields stay.
        void ResetLineRecords();
        void ZeroMeshPositions(bool updateMeshes);
        void ZeroAllMeshPositions();
        // Every buffer to no characters in the chosen geometry form.
        void ResetMeshLayouts(bool boxGeometry);
        void ClearMeshPositionBuffers();
        // Positions, both texture coordinates and colours of every buffer,
        // into arrays reused while their lengths hold.
        std::vector<MTX_MeshInfo>& CopyMeshesToBackup();

        // The layout arrays' growth (block lengths), for every record type.
        template <class T> static void ResizeArray(std::vector<T>& records, int32_t size)
        {
            records.resize(static_cast<size_t>(detail::LayoutArrayLength(size)));
        }
        template <class T> static void ResizeArray(std::vector<T>& records, int32_t size, bool blockRounding)
        {
            const int32_t length = blockRounding ? detail::LayoutArrayLength(size) : size;
            if (static_cast<int32_t>(records.size()) != length)
                records.resize(static_cast<size_t>(length));
        }
        // After preparation: more than 256 free entries shrink the array to
        // the block length of max(count + 1, 256).
        void ShrinkCharacters(int32_t count);

        static void Bind(mrt::ClassBuilder<TextLayoutInfo>& c);
    };

    // The records the text base keeps in managed arrays, and the layout result.
    void RegisterLayoutRecordClasses(mrt::Assembly& textMesh);
}
