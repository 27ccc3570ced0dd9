#pragma once

// The base of both rich-text components. It holds the source text and the
// styling properties; setters never lay out: they compare, store, set the
// dirty flags (propertiesDirty P, sizeDirty S, inputDirty I) and ask the UI
// layer to rebuild (SetVerticesDirty V, SetLayoutDirty L, SetMaterialDirty
// M, SetAllDirty A). It also holds the running state that the layout passes
// and the rich-text tags share (fields only, reset by each pass), the
// layout result, and the virtual operations the two components implement.

#include <cstdint>
#include <optional>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/assets/AssetBase.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/MaterialReference.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/components/LayoutRecords.h"
#include "managed/text-mesh/components/SpriteFlipbook.h"
#include "managed/text-mesh/core/TagStack.h"
#include "managed/text-mesh/core/TextRecords.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/Layout/LayoutElement.h"

namespace mrt::Text
{
    class StringBuilder;
}

namespace VezozEngine::TextMesh
{
    struct MTX_TagScan;

    // Sum of one horizontal and one vertical value; a horizontal part that
    // is none of the six gets no alignment offset.
    enum TextAlignment : int32_t
    {
        AlignLeft = 1,
        AlignCenter = 2,
        AlignRight = 4,
        AlignJustified = 8,
        AlignJustifiedAllLines = 16,
        AlignCenterOnGeometry = 32,
        AlignTop = 256,
        AlignMiddle = 512,
        AlignBottom = 1024,
        AlignBaseline = 2048,
        AlignGeometryMiddle = 4096,
        AlignCapMiddle = 8192,
        AlignTopLeft = AlignTop + AlignLeft,
    };
    inline constexpr int32_t kHorizontalAlignments[6] = {AlignLeft, AlignCenter, AlignRight, AlignJustified, AlignJustifiedAllLines,
                                                         AlignCenterOnGeometry};
    inline constexpr int32_t kVerticalAlignments[6] = {AlignTop, AlignMiddle, AlignBottom, AlignBaseline, AlignGeometryMiddle, AlignCapMiddle};
    // One of the 36 sums of a horizontal and a vertical value.
    bool IsValidAlignment(int32_t value);

    enum FontStyleBits : int32_t
    {
        StyleNormal = 0,
        StyleBold = 1,
        StyleItalic = 2,
        StyleUnderline = 4,
        StyleLowerCase = 8,
        StyleUpperCase = 16,
        StyleSmallCaps = 32,
        StyleStrikethrough = 64,
        StyleSuperscript = 128,
        StyleSubscript = 256,
        StyleHighlight = 512,
    };

    enum OverflowKind : int32_t
    {
        RunPast = 0,
        CutWithEllipsis = 1,
        RunPastSecond = 2,
        CutAtFit = 3,
        RunPastFourth = 4,
        Paged = 5,
        ContinueLinked = 6,
    };

    enum UvMapping : int32_t
    {
        PerCharacter = 0,
        PerLine = 1,
        WholeText = 2,
        KeepAspect = 3,
    };

    enum InputKind : int32_t
    {
        TextWithEscapes = 0,
        FormatBuffer = 1,
        CodePointsReady = 2,
        TextProperty = 3,
    };

    // What a change asks the next regeneration to redo: the properties (P),
    // the size (S), the input (I).
    enum TextDirtyFlags : uint32_t
    {
        kTextDirtyProperties = 1u << 0,
        kTextDirtySize = 1u << 1,
        kTextDirtyInput = 1u << 2,
    };

    class MTX_TextBase : public UI::MaskableGraphic
    {
        MRT_CLASS(MTX_TextBase, UI::MaskableGraphic)
    public:
        static constexpr Color32 WhiteColor32{255, 255, 255, 255};
        static constexpr Vector2 LargePositiveVector2{2147483648.0f, 2147483648.0f};
        static constexpr Vector2 LargeNegativeVector2{-2147483648.0f, -2147483648.0f};
        static constexpr float LargePositiveFloat = 32767.0f;
        static constexpr float LargeNegativeFloat = -32767.0f;
        static constexpr int32_t LargePositiveInt = 2147483647;
        static constexpr int32_t LargeNegativeInt = -2147483647;
        static constexpr int32_t kMaterialReferenceCount = 32;
        static constexpr int32_t kTagStackDepth = 16;
        // Below this squared distance two colours (or margins) are equal.
        static constexpr float kVectorEpsilon = 9.9999994e-11f;
        // Appended to the name of a material copied with its keywords.
        static constexpr const char* kMaterialCopySuffix = " (Instance)";

        MTX_TextBase();
        ~MTX_TextBase() override;

        // ---- properties (getters return the field unless noted) ----
        const mrt::Ref<mrt::String>& get_Text() const { return text; }
        void set_Text(const mrt::Ref<mrt::String>& value);
        bool get_RightToLeft() const { return rightToLeft; }
        void set_RightToLeft(bool value);
        const mrt::Ref<MTX_FontAssetData>& get_FontAsset() const { return fontAsset; }
        void set_FontAsset(const mrt::Ref<MTX_FontAssetData>& value);
        const mrt::Ref<Material>& get_SharedMaterial() const { return sharedMaterial; }
        void set_SharedMaterial(const mrt::Ref<Material>& value);
        mrt::Ref<mrt::Array<mrt::Ref<Material>>> get_SharedMaterials();
        void set_SharedMaterials(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& value);
        mrt::Ref<Material> get_Material();
        // NullReferenceException for a null value while a material is set.
        void set_Material(const mrt::Ref<Material>& value);
        mrt::Ref<mrt::Array<mrt::Ref<Material>>> get_Materials();
        void set_Materials(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& value);
        Color get_Color() const { return color; }
        void set_Color(Color value);
        float get_Alpha() const { return color.a; }
        void set_Alpha(float value);
        bool get_GradientEnabled() const { return gradientEnabled; }
        void set_GradientEnabled(bool value);
        const MTX_VertexGradient& get_CornerColors() const { return cornerColors; }
        void set_CornerColors(const MTX_VertexGradient& value);
        const mrt::Ref<MTX_ColorGradientPreset>& get_GradientPreset() const { return gradientPreset; }
        void set_GradientPreset(const mrt::Ref<MTX_ColorGradientPreset>& value);
        const mrt::Ref<MTX_SpriteAssetData>& get_SpriteSheet() const { return spriteSheet; }
        void set_SpriteSheet(const mrt::Ref<MTX_SpriteAssetData>& value);
        bool get_SpriteTint() const { return spriteTint; }
        void set_SpriteTint(bool value);
        bool get_IgnoreColorTags() const { return ignoreColorTags; }
        void set_IgnoreColorTags(bool value);
        // Read from the shared material when there is one.
        Color32 get_FillColor();
        void set_FillColor(Color32 value);
        Color32 get_EdgeColor();
        void set_EdgeColor(Color32 value);
        float get_EdgeWidth();
        void set_EdgeWidth(float value);
        float get_FontSize() const { return fontSize; }
        void set_FontSize(float value);
        int32_t get_Weight() const { return weight; }
        void set_Weight(int32_t value);
        bool get_AutoFit() const { return autoFit; }
        void set_AutoFit(bool value);
        float get_AutoFitMin() const { return autoFitMin; }
        void set_AutoFitMin(float value);
        float get_AutoFitMax() const { return autoFitMax; }
        void set_AutoFitMax(float value);
        int32_t get_StyleBits() const { return styleBits; }
        void set_StyleBits(int32_t value);
        int32_t get_Alignment() const { return alignment; }
        void set_Alignment(int32_t value);
        float get_LetterGap() const { return letterGap; }
        void set_LetterGap(float value);
        float get_WordGap() const { return wordGap; }
        void set_WordGap(float value);
        float get_LineGap() const { return lineGap; }
        void set_LineGap(float value);
        float get_LineGapShrinkLimit() const { return lineGapShrinkLimit; }
        void set_LineGapShrinkLimit(float value);
        float get_ParagraphGap() const { return paragraphGap; }
        void set_ParagraphGap(float value);
        float get_WidthSqueezeLimit() const { return widthSqueezeLimit; }
        void set_WidthSqueezeLimit(float value);
        bool get_Wrap() const { return wrap; }
        void set_Wrap(bool value);
        float get_WrapBalance() const { return wrapBalance; }
        void set_WrapBalance(float value);
        int32_t get_Overflow() const { return overflow; }
        void set_Overflow(int32_t value);
        const mrt::Ref<MTX_TextBase>& get_LinkedText() const { return linkedText; }
        // A value whose chain of linked texts reaches this one is refused
        // with a warning.
        void set_LinkedText(const mrt::Ref<MTX_TextBase>& value);
        bool get_IsLinkedTarget() const { return isLinkedTarget; }
        void set_IsLinkedTarget(bool value);
        bool get_PairAdjust() const { return pairAdjust; }
        void set_PairAdjust(bool value);
        bool get_PadExtra() const { return padExtra; }
        void set_PadExtra(bool value);
        bool get_TagsEnabled() const { return tagsEnabled; }
        void set_TagsEnabled(bool value);
        bool get_EscapesEnabled() const { return escapesEnabled; }
        void set_EscapesEnabled(bool value);
        bool get_DrawOnTop() const { return drawOnTop; }
        void set_DrawOnTop(bool value);
        bool get_FlatProjection() const { return flatProjection; }
        void set_FlatProjection(bool value);
        bool get_CullOffscreen() const { return cullOffscreen; }
        void set_CullOffscreen(bool value);
        bool get_SkipRectClipCull() const { return skipRectClipCull; }
        void set_SkipRectClipCull(bool value);
        bool get_IgnoreRendererVisibility() const { return ignoreRendererVisibility; }
        void set_IgnoreRendererVisibility(bool value);
        int32_t get_UvModeHorizontal() const { return uvModeHorizontal; }
        void set_UvModeHorizontal(int32_t value);
        int32_t get_UvModeVertical() const { return uvModeVertical; }
        void set_UvModeVertical(int32_t value);
        float get_UvLineShift() const { return uvLineShift; }
        void set_UvLineShift(float value);
        int32_t get_MeshUpdateMode() const { return meshUpdateMode; }
        void set_MeshUpdateMode(int32_t value);
        int32_t get_QuadOrder() const { return quadOrder; }
        void set_QuadOrder(int32_t value);
        int32_t get_FirstShownCharacter() const { return firstShownCharacter; }
        void set_FirstShownCharacter(int32_t value);
        int32_t get_VisibleCharacterCount() const { return visibleCharacterCount; }
        void set_VisibleCharacterCount(int32_t value);
        int32_t get_VisibleWordCount() const { return visibleWordCount; }
        void set_VisibleWordCount(int32_t value);
        int32_t get_VisibleLineCount() const { return visibleLineCount; }
        void set_VisibleLineCount(int32_t value);
        bool get_LimitDescender() const { return limitDescender; }
        void set_LimitDescender(bool value);
        int32_t get_ShownPage() const { return shownPage; }
        void set_ShownPage(int32_t value);
        bool get_ChangedFlag() const { return propertiesDirty; }
        void set_ChangedFlag(bool value);
        bool get_ThreeDimensional() const { return threeDimensional; }
        // NullReferenceException before the layout result exists.
        void set_ThreeDimensional(bool value);
        bool get_LegacyAnimationPresent() const { return legacyAnimationPresent; }
        void set_LegacyAnimationPresent(bool value) { legacyAnimationPresent = value; }

        // Read-only.
        float get_FontScale() const { return fontScale; }
        bool get_UsesBold() const { return usesBold; }
        bool get_IsOverflowing() const { return overflowStart != -1; }
        int32_t get_OverflowStart() const { return overflowStart; }
        bool get_IsTruncated() const { return isTruncated; }
        const mrt::Ref<TextLayoutInfo>& get_TextInfo() const { return layoutInfo; }
        float get_PointScale();
        mrt::Ref<Transform> get_Transform();
        mrt::Ref<RectTransform> get_RectTransform();
        // Adds a flipbook to the object when it has none.
        mrt::Ref<MTX_SpriteFlipbook> get_SpriteAnimation();
        mrt::Ref<UI::LayoutElement> get_LayoutOverride();
        // Empty without a live mesh.
        Bounds get_Bounds();
        // Empty without a layout result.
        Bounds get_TextBounds();

        // ---- virtual accessors, in this order ahead of the operations ----
        virtual Vector4 get_Margins() { return margins; }
        virtual void set_Margins(Vector4 value);
        virtual bool get_SizeRectToText() { return resizeContainer; }
        virtual void set_SizeRectToText(bool value) { resizeContainer = value; }
        virtual mrt::Ref<Mesh> get_Mesh() { return mesh; }
        virtual float get_LayoutFlexibleHeight() { return layoutFlexibleHeight; }
        virtual float get_LayoutFlexibleWidth() { return layoutFlexibleWidth; }
        virtual float get_LayoutMinWidth() { return layoutMinWidth; }
        virtual float get_LayoutMinHeight() { return layoutMinHeight; }
        // The measured sizes, measured again only after a change.
        virtual float get_PreferredWidth();
        virtual float get_PreferredHeight();
        // Of the shown characters of the last layout.
        virtual float get_DrawnWidth() { return GetDrawnSize().x; }
        virtual float get_DrawnHeight() { return GetDrawnSize().y; }
        virtual int32_t get_LayoutPriority() { return layoutPriority; }

        // ---- virtual operations, in slot order, with the base bodies ----
        virtual void PrepareFontAsset() {}
        virtual void ApplySharedMaterial(const mrt::Ref<Material>& material) { (void)material; }
        virtual mrt::Ref<Material> GetInstanceMaterial(const mrt::Ref<Material>& material)
        {
            (void)material;
            return nullptr;
        }
        virtual void MaterialHook() {}
        virtual mrt::Ref<mrt::Array<mrt::Ref<Material>>> GetSharedMaterialArray() { return nullptr; }
        virtual void SetMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials) { (void)materials; }
        virtual mrt::Ref<mrt::Array<mrt::Ref<Material>>> GetInstanceMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials)
        {
            (void)materials;
            return nullptr;
        }
        // A copy that also takes the source's keywords, named with the
        // copy suffix. NullReferenceException for a null source.
        virtual mrt::Ref<Material> CopyMaterialWithKeywords(const mrt::Ref<Material>& source);
        virtual void FillColorChanged(Color32 value) { (void)value; }
        virtual void EdgeColorChanged(Color32 value) { (void)value; }
        virtual void EdgeWidthChanged(float value) { (void)value; }
        virtual void OverlayChanged() {}
        virtual void CullingChanged() {}
        virtual float ComputePadding() { return 0.0f; }
        virtual float ComputePaddingFor(const mrt::Ref<Material>& material)
        {
            (void)material;
            return 0.0f;
        }
        virtual mrt::Ref<mrt::Array<Vector3>> GetRectCorners() { return nullptr; }
        virtual void RebuildNow() {}
        virtual void MeshHookA() {}
        virtual void PushSingleMesh(const mrt::Ref<Mesh>& target, int32_t materialIndex)
        {
            (void)target;
            (void)materialIndex;
        }
        // Channel flags: 1 positions, 2 first and 4 second texture
        // coordinates, 16 colours.
        virtual void PushMeshChannels(int32_t channels) { (void)channels; }
        virtual void PushMeshData() {}
        virtual void MeshHookD() {}
        virtual void RecheckPadding() {}
        virtual void CrossFadeColorHook(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
        {
            (void)targetColor;
            (void)duration;
            (void)ignoreTimeScale;
            (void)useAlpha;
        }
        virtual void CrossFadeAlphaHook(float alpha, float duration, bool ignoreTimeScale)
        {
            (void)alpha;
            (void)duration;
            (void)ignoreTimeScale;
        }
        virtual int32_t PrepareCharacterArrays(const mrt::Ref<mrt::Array<int32_t>>& points)
        {
            (void)points;
            return 0;
        }
        virtual void BuildMesh() {}
        // The measuring pass (TextMeasure.cpp); not overridden by the
        // components. Without fixedSize it searches the size that fits
        // between autoFitMin and autoFitMax.
        virtual Vector2 MeasureText(bool fixedSize, float size, float widthLimit, float heightLimit);
        virtual Bounds GetCombinedBounds() { return Bounds(); }
        virtual void ShiftLineGeometry(int32_t firstElement, int32_t lastElement, float offset)
        {
            (void)firstElement;
            (void)lastElement;
            (void)offset;
        }
        virtual mrt::Ref<mrt::Object> ComponentHookA() { return nullptr; }
        virtual void UpdateMarginRect() {}
        virtual void StoreGlyphVertices(Color32 vertexColor, float padding, float stylePadding);
        virtual void StoreSpriteVertices(Color32 vertexColor);
        virtual void FillCharacterQuad(int32_t element, int32_t vertexBase);
        virtual void FillCharacterGeometry(int32_t element, int32_t vertexBase, bool boxGeometry);
        virtual void FillSpriteQuad(int32_t element, int32_t vertexBase);
        virtual void BuildLineDecoration(int32_t& index, Color32 decorationColor, Vector3 start, Vector3 end, float startScale, float endScale,
                                         float largestScale, float xScale);
        virtual void BuildHighlight(int32_t& index, Color32 highlight, Vector3 start, Vector3 end);
        virtual void SetSubMeshesActive(bool active) { (void)active; }
        virtual void ComponentHookB() {}
        virtual void ClearAllMeshes() {}
        virtual void ClearMeshGeometry(bool uploadMesh) { (void)uploadMesh; }
        // The right-to-left setter's remembered alignment, which each
        // component holds as its own field; the base has none.
        virtual mrt::Nullable<int32_t>* RememberedAlignmentSlot() { return nullptr; }

        // ---- other operations ----
        // Nothing for a null preset; else its four colours, then V.
        void SetCornerColorsFromPreset(const mrt::Ref<MTX_ColorGradientPreset>& preset);
        // Lays the string out into layoutInfo without uploading a mesh.
        void ComputeLayoutOnly(const mrt::Ref<mrt::String>& value);
        // The preferred sizes through the measuring pass: the width with
        // unlimited room (x), the height at the margin rectangle's width
        // (unlimited when 0), and both within the given limits. The first
        // two parse the input first when it changed and clear their dirty
        // flag; the cached values stay.
        Vector2 ComputePreferredWidth();
        float ComputePreferredHeight();
        Vector2 MeasurePreferredSize(float width, float height);
        // Within the limits, without parsing and without the caches.
        float ComputePreferredWidth(Vector2 limits);
        float ComputePreferredHeight(Vector2 limits);
        // (ComputePreferredWidth().x, ComputePreferredHeight()).
        Vector2 MeasurePreferredSize();
        // Another string, unlimited or within the limits: its code points
        // replace the text's until the next update parses the text again.
        Vector2 MeasurePreferredSize(const mrt::Ref<mrt::String>& value);
        Vector2 MeasurePreferredSize(const mrt::Ref<mrt::String>& value, float width, float height);
        // Bounds of the last layout's shown characters, from their left
        // corners; with the visible limits (onlyVisible) or every character,
        // from their pen positions. Without any, the inverted start extents.
        Bounds GetCharacterBounds();
        Bounds GetCharacterBounds(bool onlyVisible);
        Vector2 GetDrawnSize();
        Vector2 GetDrawnSize(bool onlyVisible);
        float GetDrawnWidth() { return GetDrawnSize().x; }
        float GetDrawnWidth(bool onlyVisible) { return GetDrawnSize(onlyVisible).x; }
        float GetDrawnHeight() { return GetDrawnSize().y; }
        float GetDrawnHeight(bool onlyVisible) { return GetDrawnSize(onlyVisible).y; }
        using UI::Graphic::CrossFadeColor;
        void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override;
        void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;

        // ---- word-wrap snapshots and line growth ----
        void SaveWrapState(WordWrapState& state, int32_t breakIndex, int32_t savedCharCount);
        // Sets charCount to the saved count + 1; returns the break index.
        int32_t RestoreWrapState(const WordWrapState& state);
        void GrowLineRecords(int32_t count);

        // ---- input to code points and rich-text tags (their own files) ----
        // Input to code points (TextBaseInput.cpp).
        void RebuildCodePoints();
        void CopyInputToCharBuffer(const mrt::Ref<mrt::String>& source, mrt::Ref<mrt::Array<int32_t>>& buffer);
        void CopyBuilderToCharBuffer(const mrt::Ref<mrt::Text::StringBuilder>& source, mrt::Ref<mrt::Array<int32_t>>& buffer);
        void CopyFormatBufferToCharBuffer(const mrt::Ref<mrt::Array<char16_t>>& source, mrt::Ref<mrt::Array<int32_t>>& buffer);
        // The scratch of the tag reader and the number writer, made at first
        // use at their lengths (4 corners, 128 tag characters, 8 attributes,
        // 16 tag numbers, 256 formatted characters): most texts, the panels
        // nobody has shown yet among them, never read a tag or write a number.
        const mrt::Ref<mrt::Array<Vector3>>& CornerScratch();
        const mrt::Ref<mrt::Array<char16_t>>& TagChars();
        const mrt::Ref<mrt::Array<TagAttribute>>& TagAttributes();
        const mrt::Ref<mrt::Array<float>>& TagNumbers();
        const mrt::Ref<mrt::Array<char16_t>>& FormatChars();
        static const mrt::Ref<mrt::Array<float>>& SharedRoundingAddends();
        // The second argument is ignored.
        void SetTextImmediate(const mrt::Ref<mrt::String>& value, bool unused = false);
        void SetTextFromBuilder(const mrt::Ref<mrt::Text::StringBuilder>& value);
        // Null and empty arrays and zero lengths change nothing; a range
        // outside the array raises ArgumentOutOfRangeException first.
        void SetTextFromChars(const mrt::Ref<mrt::Array<char16_t>>& value);
        void SetTextFromCharRange(const mrt::Ref<mrt::Array<char16_t>>& value, int32_t start, int32_t length);
        void SetTextFromCodePoints(const mrt::Ref<mrt::Array<int32_t>>& value, int32_t start, int32_t length);
        // "{n}" and "{n:d}" print number n; the missing numbers are 255.
        // NullReferenceException for a null pattern.
        void SetFormattedText(const mrt::Ref<mrt::String>& pattern, float a, float b, float c);
        void SetFormattedText(const mrt::Ref<mrt::String>& pattern, float a, float b) { SetFormattedText(pattern, a, b, 255.0f); }
        void SetFormattedText(const mrt::Ref<mrt::String>& pattern, float a) { SetFormattedText(pattern, a, 255.0f, 255.0f); }
        void AppendNumber(int32_t& write, int32_t decimals, float value);
        void AppendInteger(int32_t value, int32_t& write);

        // The tag at startIndex (just after `<`) applied to the running
        // state; false leaves it to be laid out as text (RichTextTags.cpp).
        bool ValidateRichTextTag(const mrt::Ref<mrt::Array<int32_t>>& chars, int32_t startIndex, int32_t& endIndex);

        // Lookups and utilities (TextBaseInput.cpp).
        void ApplyDefaultSettings();
        // Whether the font has U+2026.
        bool CacheSpecialGlyphs(const mrt::Ref<MTX_FontAssetData>& font);
        // The weight table's entry weight / 100, clamped to 0..9.
        mrt::Ref<MTX_FontAssetData> FontForWeight(int32_t weightValue);
        static float PackUnitPair(float x, float y);
        // (trunc(x * 511) * 4096 + trunc(y * 511), scale), in single precision.
        static Vector2 PackTexCoord(float x, float y, float scale);
        // A copy of the source that takes its keywords, named with the copy
        // suffix. NullReferenceException for a null source.
        static mrt::Ref<Material> KeywordCopy(const mrt::Ref<Material>& source);
        mrt::Ref<mrt::String> GetLaidOutText();
        static void ReplaceCodeRun(const mrt::Ref<mrt::Array<int32_t>>& codes, int32_t index, int32_t length, int32_t code);

        static void Bind(mrt::ClassBuilder<MTX_TextBase>& c);

        // ---- fields, in declaration order ----
        mrt::Ref<mrt::String> text;
        bool rightToLeft = false;
        mrt::Ref<MTX_FontAssetData> fontAsset;
        mrt::Ref<MTX_FontAssetData> activeFont;
        bool materialHasFeature = false;
        mrt::Ref<Material> sharedMaterial;
        mrt::Ref<Material> activeMaterial;
        MaterialReference::Deferred materialRefs;
        mrt::Ref<MaterialReference::IndexById> materialRefIndexById;
        TagStack<MaterialReference> materialRefStack;
        int32_t activeMaterialIndex = 0;
        mrt::Ref<mrt::Array<mrt::Ref<Material>>> materialArray;
        mrt::Ref<Material> instanceMaterial;
        mrt::Ref<mrt::Array<mrt::Ref<Material>>> instanceMaterialArray;
        bool componentFlag = false;
        Color32 color32{255, 255, 255, 255};
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        Color32 underlineColor = WhiteColor32;
        Color32 strikethroughColor = WhiteColor32;
        Color32 highlightColor = WhiteColor32;
        bool gradientEnabled = false;
        MTX_VertexGradient cornerColors;
        mrt::Ref<MTX_ColorGradientPreset> gradientPreset;
        mrt::Ref<MTX_SpriteAssetData> spriteSheet;
        bool spriteTint = false;
        bool activeSpriteTint = false;
        Color32 activeSpriteColor{0, 0, 0, 0};
        bool ignoreColorTags = false;
        Color32 fillColor{255, 255, 255, 255};
        Color32 edgeColor{0, 0, 0, 255};
        float edgeWidth = 0.0f;
        float fontSize = 36.0f;
        float activeFontSize = 36.0f;
        TagStack<float> sizeStack;
        float baseFontSize = 36.0f;
        int32_t weight = 400;
        int32_t activeWeight = 400;
        TagStack<int32_t> weightStack;
        bool autoFit = false;
        float autoFitMin = 0.0f;
        float autoFitMax = 0.0f;
        float autoFitUpper = 0.0f;
        float autoFitLower = 0.0f;
        int32_t styleBits = 0;
        int32_t activeStyleBits = 0;
        MTX_StyleCounts styleNesting;
        bool usesBold = false;
        int32_t alignment = AlignTopLeft;
        int32_t activeAlignment = AlignTopLeft;
        TagStack<int32_t> alignmentStack;
        mrt::Ref<mrt::Array<Vector3>> cornerScratch;
        bool alignmentMigrated = false;
        float letterGap = 0.0f;
        float activeLetterGap = 0.0f;
        float monoAdvance = 0.0f;
        float wordGap = 0.0f;
        float lineGap = 0.0f;
        float lineGapShrink = 0.0f;
        float lineGapShrinkLimit = 0.0f;
        float lineHeight = LargeNegativeFloat;
        float paragraphGap = 0.0f;
        float widthSqueeze = 0.0f;
        float widthSqueezeLimit = 0.0f;
        // What the layout and the measuring pass do first at each element:
        // take the prepared record's kind, material slot and font; then, at
        // a '<' with tags on, parse the tag, true when it was a tag that is
        // no element (i is then at its end).
        void TakePreparedElement(const MTX_CharacterInfo& prepared);
        bool SkipTag(int32_t c, int32_t& i);
        // The active case styles applied to a glyph's code; the small
        // capitals' scale (0.8) or 1.
        float ApplyCaseStyles(int32_t& c) const;
        // One more 0.01 of width squeeze while below the limit; false at it.
        // The limit is held to a full squeeze, so the search always ends.
        bool StepWidthSqueeze();
        bool wrap = false;
        bool wrapAnywhere = false;
        bool noBreak = false;
        float wrapBalance = 0.4f;
        bool posTagFlag = false;
        int32_t overflow = RunPast;
        int32_t overflowStart = -1;
        mrt::Ref<MTX_TextBase> linkedText;
        bool isLinkedTarget = false;
        bool isTruncated = false;
        bool pageBreakPending = false;
        bool pairAdjust = false;
        bool padExtra = false;
        bool paddingRecheck = false;
        bool tagsEnabled = true;
        bool escapesEnabled = true;
        bool drawOnTop = false;
        bool flatProjection = false;
        bool cullOffscreen = false;
        bool skipRectClipCull = false;
        bool ignoreRendererVisibility = true;
        int32_t uvModeHorizontal = PerCharacter;
        int32_t uvModeVertical = PerCharacter;
        float uvLineShift = 0.0f;
        int32_t meshUpdateMode = 255;
        int32_t quadOrder = 0;
        int32_t firstShownCharacter = 0;
        int32_t visibleCharacterCount = 99999;
        int32_t visibleWordCount = 99999;
        int32_t visibleLineCount = 99999;
        bool limitDescender = true;
        int32_t shownPage = 1;
        Vector4 margins{0.0f, 0.0f, 0.0f, 0.0f};
        float marginLeftAbs = 0.0f;
        float marginRightAbs = 0.0f;
        float marginRectWidth = 0.0f;
        float marginRectHeight = 0.0f;
        float layoutWidthLimit = -1.0f;
        mrt::Ref<TextLayoutInfo> layoutInfo;
        bool propertiesDirty = false;
        bool legacyAnimationPresent = false;
        mrt::Ref<Transform> cachedTransform;
        mrt::Ref<RectTransform> cachedRectTransform;
        bool resizeContainer = false;
        bool componentProperty = false;
        mrt::Ref<Mesh> mesh;
        bool threeDimensional = false;
        mrt::Ref<MTX_SpriteFlipbook> spriteAnimation;
        float fontScale = 0.0f;
        float fontScaleFactor = 0.0f;
        float lineIndent = 0.0f;
        float tagIndent = 0.0f;
        TagStack<float> indentStack;
        bool noParseActive = false;
        bool isParsingTag = false;
        Matrix4x4 tagMatrix{};
        bool tagMatrixActive = false;
        float layoutFlexibleHeight = -1.0f;
        float layoutFlexibleWidth = -1.0f;
        float layoutMinWidth = 0.0f;
        float layoutMinHeight = 0.0f;
        float layoutMaxWidth = 0.0f;
        float layoutMaxHeight = 0.0f;
        mrt::Ref<UI::LayoutElement> layoutOverride;
        float preferredWidthCache = 0.0f;
        bool preferredWidthDirty = false;
        float preferredHeightCache = 0.0f;
        bool preferredHeightDirty = false;
        bool isSizePass = false;
        int32_t autoFitPasses = 0;
        int32_t layoutPriority = 0;
        bool sizeDirty = false;
        bool componentDirtyA = false;
        bool componentDirtyB = false;
        bool componentDirtyC = false;
        bool componentReady = false;
        bool inputDirty = false;
        int32_t inputKind = TextWithEscapes;
        mrt::Ref<mrt::String> lastAssignedText;
        mrt::Ref<mrt::Array<char16_t>> tagChars;
        mrt::Ref<mrt::Array<TagAttribute>> tagAttributes;
        mrt::Ref<mrt::Array<float>> tagNumbers;
        mrt::Ref<mrt::Array<int32_t>> codePoints;
        // Scratch records of the measuring pass.
        std::vector<MTX_CharacterInfo> layoutCharacters;
        mrt::Ref<mrt::Array<char16_t>> formatBuffer;
        int32_t formatLength = 0;
        int32_t totalCharacterCount = 0;
        int32_t charCount = 0;
        int32_t lineFirstChar = 0;
        int32_t lineFirstVisibleChar = 0;
        int32_t lineLastChar = 0;
        int32_t lineLastVisibleChar = 0;
        int32_t lineNumber = 0;
        int32_t lineVisibleChars = 0;
        int32_t pageNumber = 0;
        float maxAscent = 0.0f;
        float maxCapHeight = 0.0f;
        float maxDescent = 0.0f;
        float maxLineAscent = 0.0f;
        float maxLineDescent = 0.0f;
        float lineStartAscent = 0.0f;
        float lineDrop = 0.0f;
        MTX_Extents inkExtents;
        // Opaque white: the bytes of the float colour (255, 255, 255, 128).
        Color32 tagColor{255, 255, 255, 255};
        TagStack<Color32> colorStack;
        TagStack<Color32> underlineColorStack;
        TagStack<Color32> strikethroughColorStack;
        TagStack<Color32> highlightColorStack;
        mrt::Ref<MTX_ColorGradientPreset> activeGradientPreset;
        TagStack<mrt::Ref<MTX_ColorGradientPreset>> gradientPresetStack;
        TagStack<int32_t> actionStack;
        float baselineShift = 0.0f;
        TagStack<float> baselineStack;
        TagStack<int32_t> styleHashStack;
        float cursorX = 0.0f;
        int32_t activeElementKind = 0;
        mrt::Ref<MTX_ElementRecord> activeElement;
        mrt::Ref<MTX_SpriteAssetData> activeSpriteSheet;
        int32_t spriteCount = 0;
        int32_t activeSpriteIndex = 0;
        int32_t spareInt = 0;
        float materialPadding = 0.0f;
        mrt::Ref<MTX_GlyphRecord> underscoreGlyph;
        mrt::Ref<MTX_GlyphRecord> ellipsisGlyph;
        mrt::Ref<MTX_SpriteAssetData> defaultSpriteSheet;
        bool ignoreActiveState = false;
        // Half a unit of the last printed decimal, by decimals 0..9.
        mrt::Ref<mrt::Array<float>> roundingAddends;

    protected:
        // P, S and I as a setter sets them (TextDirtyFlags).
        void MarkDirty(uint32_t flags);
        // A regeneration once a component's own checks have passed: the
        // padding recheck and the parse when pending, the auto-fit search
        // and wrap state from the start, the dirty flags cleared, then the
        // generator.
        void RegenerateLayout();
        // The character walk's step at a '<' (CharacterPreparation.cpp):
        // true where a tag was read, i then at its end; a sprite tag is
        // recorded as an element.
        bool PrepareTagAt(const mrt::Ref<mrt::Array<int32_t>>& codes, int32_t& i, int32_t& sprites);
        // The active weight's own face, where the font has one, as the
        // active font; true where it has.
        bool TakeWeightFace();

    private:
        bool LinksBackTo(const mrt::Ref<MTX_TextBase>& value);
        // The tag table: a scanned tag's effect (RichTextTags.cpp).
        bool ApplyTag(const MTX_TagScan& scan, int32_t startIndex);
        // The table's groups, each answering nothing for a tag outside it.
        struct TagArgs;
        std::optional<bool> ApplyStyleTag(const TagArgs& a);
        std::optional<bool> ApplyScriptOrCaseTag(const TagArgs& a);
        std::optional<bool> ApplySizeTag(const TagArgs& a);
        std::optional<bool> ApplySpacingTag(const TagArgs& a);
        std::optional<bool> ApplyFlowTag(const TagArgs& a);
        std::optional<bool> ApplyFontTag(const TagArgs& a);
        std::optional<bool> ApplySpriteTag(const TagArgs& a);
        std::optional<bool> ApplyLinkTag(const TagArgs& a);
        std::optional<bool> ApplyTableTag(const TagArgs& a);
        // A style bit switched off when its nesting count reaches 0.
        void CloseStyle(int32_t bit);
        float SpaceWidth() const;
        void RecomputeFontScale();
        // Before every measurement: the auto-fit search starts afresh.
        void StartSizeSearch();
        void ParseForSizePass();
        // The width, then the height, each from a fresh search state.
        Vector2 MeasureWithin(float width, float height);
        float MeasuringSize() const { return autoFit ? autoFitMax : fontSize; }
    };

    void RegisterTextBaseClasses(mrt::Assembly& textMesh);
}
