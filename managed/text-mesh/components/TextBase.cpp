/*
 * Holds the state of a text component and turns property changes into later work. A setter stores
 * its value, usually raises some of three dirty flags (properties, size, input) through MarkDirty,
 * and asks the base graphic to redo vertices, layout or material. The work happens when
 * RegenerateLayout or a measuring method runs: stale input is parsed again into code points, the
 * auto-fit search is reset, and BuildMesh or the measuring code takes over. The last few methods
 * are single steps of layout, for one character or one squeeze at a time. Scratch arrays and tag
 * stacks belong to one text, while the rounding table is shared.
 */
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/components/ValueUtil.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Debug.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Object.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/ui/Utility/UnicodeChars.h"
#include "managed/text-mesh/components/SpriteFlipbook.h"
#include "managed/ui/Layout/LayoutElement.h"

namespace VezozEngine::TextMesh
{
    // A value passes only if it is the sum of one horizontal and one vertical entry, so a stored
    // number that matches no pair is rejected. The tables are the single source: a new alignment
    // added there is accepted here with no other change.
    bool IsValidAlignment(int32_t value)
    {
        for (int32_t horizontal : kHorizontalAlignments)
            for (int32_t vertical : kVerticalAlignments)
                if (value == horizontal + vertical)
                    return true;
        return false;
    }

    namespace
    {
        // Engine equality: a destroyed object counts as none. Read through
        // the pointer held, as the truth test reads it, without the
        // reference to the base class that passing it would count up and down.
        template <class T> bool IsLiveRef(const mrt::Ref<T>& object)
        {
            // The null test must come first, since the cached pointer is read through the
            // reference.
            return object && static_cast<const Object*>(object.Get())->GetCachedPtr() != nullptr;
        }
        // Engine equality rather than a pointer comparison, so the setters that return early on it
        // follow the same idea of "none" as IsLiveRef.
        template <class T> bool SameEngineObject(const mrt::Ref<T>& a, const mrt::Ref<T>& b) { return Object::op_Equality(a, b); }
        bool Near(Vector4 a, Vector4 b)
        {
            const Vector4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
            // Compares the squared distance with the epsilon and so needs no square root;
            // kVectorEpsilon is therefore a limit on the square, not on the distance. If a
            // component is not a number the comparison is false and the vectors count as
            // different.
            return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < MTX_TextBase::kVectorEpsilon;
        }
        // Gives the tag stacks one common depth, allocated up front when the text is constructed.
        template <class T> TagStack<T> NewStack() { return TagStack<T>::WithLength(MTX_TextBase::kTagStackDepth); }
    }

    MTX_TextBase::MTX_TextBase()
        : materialRefs(kMaterialReferenceCount), materialRefIndexById(mrt::New<MaterialReference::IndexById>()),
          materialRefStack(NewStack<MaterialReference>()), sizeStack(NewStack<float>()), weightStack(NewStack<int32_t>()),
          alignmentStack(NewStack<int32_t>()), indentStack(NewStack<float>()), colorStack(NewStack<Color32>()),
          underlineColorStack(NewStack<Color32>()), strikethroughColorStack(NewStack<Color32>()), highlightColorStack(NewStack<Color32>()),
          gradientPresetStack(NewStack<mrt::Ref<MTX_ColorGradientPreset>>()), actionStack(NewStack<int32_t>()), baselineStack(NewStack<float>()),
          styleHashStack(NewStack<int32_t>()), roundingAddends(SharedRoundingAddends())
    {
        // The tag colour starts from a float colour with half alpha turned
        // into bytes by clamping, which leaves it opaque white.
        tagColor = Color32(Color(255.0f, 255.0f, 255.0f, 128.0f));
    }

    MTX_TextBase::~MTX_TextBase() = default;

    // The table is only read: every text holds the one table.
    const mrt::Ref<mrt::Array<float>>& MTX_TextBase::SharedRoundingAddends()
    {
        // Built on the first call and held through a pointer that is not deleted, so no destructor
        // runs at exit while a text may still hold the table. Entry n is half a unit in decimal
        // place n: adding entry 2 (0.005) to 1.237 gives 1.242, which cut to two places is 1.24.
        // Writing to the array would change the rounding of all texts at once.
        static const auto* s_Table = new mrt::Ref<mrt::Array<float>>(mrt::Array<float>::From(
            {0.5f, 0.05f, 0.005f, 0.0005f, 0.00005f, 0.000005f, 0.0000005f, 0.00000005f, 0.000000005f, 0.0000000005f}));
        return *s_Table;
    }

    namespace
    {
        // Takes the member itself by reference, so the array made here stays in the text and later
        // calls return the same one. The length counts only on the call that allocates.
        template <class T> const mrt::Ref<mrt::Array<T>>& MadeAtFirstUse(mrt::Ref<mrt::Array<T>>& scratch, int32_t length)
        {
            if (!scratch)
                scratch = mrt::Array<T>::New(length);
            return scratch;
        }
    }

    // These buffers cost nothing until a text first needs them. They are reused without being
    // cleared, so a caller must track how much it has written, and the lengths given here are the
    // limits it must stay within.
    const mrt::Ref<mrt::Array<Vector3>>& MTX_TextBase::CornerScratch() { return MadeAtFirstUse(cornerScratch, 4); }
    const mrt::Ref<mrt::Array<char16_t>>& MTX_TextBase::TagChars() { return MadeAtFirstUse(tagChars, 128); }
    const mrt::Ref<mrt::Array<TagAttribute>>& MTX_TextBase::TagAttributes() { return MadeAtFirstUse(tagAttributes, 8); }
    const mrt::Ref<mrt::Array<float>>& MTX_TextBase::TagNumbers() { return MadeAtFirstUse(tagNumbers, 16); }
    const mrt::Ref<mrt::Array<char16_t>>& MTX_TextBase::FormatChars() { return MadeAtFirstUse(formatBuffer, 256); }

    // Only raises flags; a flag missing from the mask keeps its state, so several changes before
    // one rebuild add up. It requests no rebuild by itself, which is why callers follow it with
    // SetVerticesDirty, SetLayoutDirty or SetMaterialDirty.
    void MTX_TextBase::MarkDirty(uint32_t flags)
    {
        if (flags & kTextDirtyProperties)
            propertiesDirty = true;
        if (flags & kTextDirtySize)
            sizeDirty = true;
        if (flags & kTextDirtyInput)
            inputDirty = true;
    }

    // ---- properties ----

    void MTX_TextBase::set_Text(const mrt::Ref<mrt::String>& value)
    {
        // Compares the strings by content, so assigning an equal string from another object costs
        // no parse and no rebuild.
        if (mrt::String::Equals(value, text))
            return;
        lastAssignedText = value;
        text = value;
        // Records that the current characters come from the text property, so it has to be set
        // along with the text before the next parse.
        inputKind = TextProperty;
        MarkDirty(kTextDirtyProperties | kTextDirtySize | kTextDirtyInput);
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::set_RightToLeft(bool value)
    {
        // Direction affects parsing, measuring and drawing alike, hence all three flags below.
        if (value == rightToLeft)
            return;
        rightToLeft = value;
        MarkDirty(kTextDirtyProperties | kTextDirtySize | kTextDirtyInput);
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::set_FontAsset(const mrt::Ref<MTX_FontAssetData>& value)
    {
        if (SameEngineObject(fontAsset, value))
            return;
        fontAsset = value;
        // Takes no argument, so the new font must already be in the field when this runs.
        PrepareFontAsset();
        MarkDirty(kTextDirtyProperties | kTextDirtySize | kTextDirtyInput);
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::set_SharedMaterial(const mrt::Ref<Material>& value)
    {
        if (SameEngineObject(sharedMaterial, value))
            return;
        // The field is not written here: the value is handed to ApplySharedMaterial, and the flags
        // are raised only after it returns. A material swap raises no size flag and asks for no
        // layout.
        ApplySharedMaterial(value);
        MarkDirty(kTextDirtyProperties | kTextDirtyInput);
        SetVerticesDirty();
        SetMaterialDirty();
    }

    mrt::Ref<mrt::Array<mrt::Ref<Material>>> MTX_TextBase::get_SharedMaterials() { return GetSharedMaterialArray(); }

    void MTX_TextBase::set_SharedMaterials(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& value)
    {
        // There is no equality test, so assigning the same array again still redoes the material
        // and the vertices. set_Materials takes the same path; the two properties differ in their
        // getters, one reading the shared materials and the other the instances.
        SetMaterialArray(value);
        MarkDirty(kTextDirtyProperties | kTextDirtyInput);
        SetVerticesDirty();
        SetMaterialDirty();
    }

    mrt::Ref<Material> MTX_TextBase::get_Material() { return GetInstanceMaterial(sharedMaterial); }

    void MTX_TextBase::set_Material(const mrt::Ref<Material>& value)
    {
        // The held material's id is compared with the value's: a null value
        // is a null reference then, and nothing changes.
        if (IsLiveRef(sharedMaterial))
        {
            if (!value)
                mrt::ThrowNullReference();
            // Two references to the same engine object share an id, so reassigning the held
            // material stops here. Without a live held material this block is skipped and the
            // value, even null, is stored below.
            if (sharedMaterial->GetInstanceID() == value->GetInstanceID())
                return;
        }
        sharedMaterial = value;
        // ComputePadding takes no argument, so it has to follow the assignment to work from the
        // new material.
        materialPadding = ComputePadding();
        MarkDirty(kTextDirtyProperties | kTextDirtyInput);
        SetVerticesDirty();
        SetMaterialDirty();
    }

    mrt::Ref<mrt::Array<mrt::Ref<Material>>> MTX_TextBase::get_Materials() { return GetInstanceMaterialArray(materialArray); }

    void MTX_TextBase::set_Materials(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& value)
    {
        SetMaterialArray(value);
        MarkDirty(kTextDirtyProperties | kTextDirtyInput);
        SetVerticesDirty();
        SetMaterialDirty();
    }

    void MTX_TextBase::set_Color(Color value)
    {
        // Changes below the epsilon are dropped and the old colour stays. Colour needs no new
        // parse or measurement, so only the properties flag is raised.
        if (Near(color, value))
            return;
        color = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_Alpha(float value)
    {
        // An exact comparison, unlike the tolerant one in set_Color: an alpha step too small for
        // that setter still takes effect here, which suits slow fades.
        if (value == color.a)
            return;
        color.a = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_GradientEnabled(bool value)
    {
        if (value == gradientEnabled)
            return;
        gradientEnabled = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_CornerColors(const MTX_VertexGradient& value)
    {
        // Stored without a comparison, so each assignment asks for new vertices even when the four
        // colours are unchanged.
        cornerColors = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_GradientPreset(const mrt::Ref<MTX_ColorGradientPreset>& value)
    {
        // The reference is kept and not compared. Assigning the same preset again therefore still
        // requests new vertices, which is useful after its colours were edited in place.
        gradientPreset = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_SpriteSheet(const mrt::Ref<MTX_SpriteAssetData>& value)
    {
        // A different sheet can change both what a sprite tag resolves to and how much room the
        // sprite takes, so the input is parsed and measured again.
        spriteSheet = value;
        MarkDirty(kTextDirtyProperties | kTextDirtySize | kTextDirtyInput);
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::set_SpriteTint(bool value)
    {
        if (value == spriteTint)
            return;
        spriteTint = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_IgnoreColorTags(bool value)
    {
        if (value == ignoreColorTags)
            return;
        ignoreColorTags = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    Color32 MTX_TextBase::get_FillColor()
    {
        if (!sharedMaterial)
            return fillColor;
        // The material is the source of truth, and reading refreshes the cached field from it. The
        // field alone answers only when there is no material. set_FillColor compares against this
        // field, that is, against the colour last read or set here.
        fillColor = Color32(sharedMaterial->GetColor(MTX_ShaderProperties::Id(MTX_ShaderProperties::kFaceColor)));
        return fillColor;
    }

    void MTX_TextBase::set_FillColor(Color32 value)
    {
        if (MTX_ValueUtil::SameColor32(fillColor, value))
            return;
        // Called before the field is written, so an override still finds the old colour in
        // fillColor and receives the new one as its argument.
        FillColorChanged(value);
        fillColor = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
        SetMaterialDirty();
    }

    Color32 MTX_TextBase::get_EdgeColor()
    {
        if (!sharedMaterial)
            return edgeColor;
        // Same scheme as the fill colour: the value comes from the material when there is one, and
        // the field keeps the last value read.
        edgeColor = Color32(sharedMaterial->GetColor(MTX_ShaderProperties::Id(MTX_ShaderProperties::kOutlineColor)));
        return edgeColor;
    }

    void MTX_TextBase::set_EdgeColor(Color32 value)
    {
        if (MTX_ValueUtil::SameColor32(edgeColor, value))
            return;
        // As in set_FillColor, the hook runs while the field still holds the old value.
        EdgeColorChanged(value);
        edgeColor = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    float MTX_TextBase::get_EdgeWidth()
    {
        if (!sharedMaterial)
            return edgeWidth;
        edgeWidth = sharedMaterial->GetFloat(MTX_ShaderProperties::Id(MTX_ShaderProperties::kOutlineWidth));
        return edgeWidth;
    }

    void MTX_TextBase::set_EdgeWidth(float value)
    {
        if (value == edgeWidth)
            return;
        // The width hook also comes before the store, so old and new width are both available to
        // it.
        EdgeWidthChanged(value);
        edgeWidth = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_FontSize(float value)
    {
        if (value == fontSize)
            return;
        fontSize = value;
        MarkDirty(kTextDirtyProperties | kTextDirtySize);
        // With auto-fit on, the current size is a result of the search, so the base size is left
        // as it was; RegenerateLayout starts again from that base. With auto-fit off the two sizes
        // move together.
        if (!autoFit)
            baseFontSize = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

// A setter that stores a changed value, sets the flags and asks for V and L.
#define VZ_SIZE_SETTER(Name, field, input)                                                                                                      \
    void MTX_TextBase::set_##Name(decltype(MTX_TextBase::field) value)                                                                         \
    {                                                                                                                                           \
        if (value == field)                                                                                                                     \
            return;                                                                                                                             \
        field = value;                                                                                                                          \
        MarkDirty(kTextDirtyProperties | kTextDirtySize | input);                                                                               \
        SetVerticesDirty();                                                                                                                     \
        SetLayoutDirty();                                                                                                                       \
    }
// A setter that stores a changed value, sets the flags and asks for V.
#define VZ_VISUAL_SETTER(Name, field, input)                                                                                                    \
    void MTX_TextBase::set_##Name(decltype(MTX_TextBase::field) value)                                                                         \
    {                                                                                                                                           \
        if (value == field)                                                                                                                     \
            return;                                                                                                                             \
        field = value;                                                                                                                          \
        MarkDirty(kTextDirtyProperties | input);                                                                                                \
        SetVerticesDirty();                                                                                                                     \
    }
// A setter that stores a changed value and sets P only.
#define VZ_FLAG_SETTER(Name, field)                                                                                                             \
    void MTX_TextBase::set_##Name(decltype(MTX_TextBase::field) value)                                                                         \
    {                                                                                                                                           \
        if (value == field)                                                                                                                     \
            return;                                                                                                                             \
        field = value;                                                                                                                          \
        MarkDirty(kTextDirtyProperties);                                                                                                        \
    }

    // In the macros' comments P, V and L stand for the properties flag, vertices and layout. The
    // last argument adds kTextDirtyInput for values that affect parsing: changing TagsEnabled
    // forces a new parse, while changing LetterGap measures the existing code points again. The
    // parameter type is taken from the field, so the setter declared in the class must use exactly
    // that type. Floats are compared exactly.
    VZ_SIZE_SETTER(Weight, weight, kTextDirtyInput)
    VZ_SIZE_SETTER(StyleBits, styleBits, kTextDirtyInput)
    VZ_SIZE_SETTER(LetterGap, letterGap, 0u)
    VZ_SIZE_SETTER(WordGap, wordGap, 0u)
    VZ_SIZE_SETTER(LineGap, lineGap, 0u)
    VZ_SIZE_SETTER(LineGapShrinkLimit, lineGapShrinkLimit, 0u)
    VZ_SIZE_SETTER(ParagraphGap, paragraphGap, 0u)
    VZ_SIZE_SETTER(WidthSqueezeLimit, widthSqueezeLimit, 0u)
    VZ_SIZE_SETTER(Wrap, wrap, kTextDirtyInput)
    VZ_SIZE_SETTER(WrapBalance, wrapBalance, 0u)
    VZ_SIZE_SETTER(Overflow, overflow, 0u)
    VZ_SIZE_SETTER(PairAdjust, pairAdjust, 0u)
    VZ_SIZE_SETTER(TagsEnabled, tagsEnabled, kTextDirtyInput)
    VZ_SIZE_SETTER(EscapesEnabled, escapesEnabled, kTextDirtyInput)
    VZ_VISUAL_SETTER(Alignment, alignment, 0u)
    VZ_VISUAL_SETTER(FlatProjection, flatProjection, 0u)
    VZ_VISUAL_SETTER(UvModeHorizontal, uvModeHorizontal, 0u)
    VZ_VISUAL_SETTER(UvModeVertical, uvModeVertical, 0u)
    VZ_VISUAL_SETTER(UvLineShift, uvLineShift, 0u)
    VZ_VISUAL_SETTER(FirstShownCharacter, firstShownCharacter, 0u)
    VZ_VISUAL_SETTER(VisibleCharacterCount, visibleCharacterCount, 0u)
    VZ_VISUAL_SETTER(VisibleWordCount, visibleWordCount, 0u)
    VZ_VISUAL_SETTER(VisibleLineCount, visibleLineCount, kTextDirtyInput)
    VZ_VISUAL_SETTER(LimitDescender, limitDescender, kTextDirtyInput)
    VZ_VISUAL_SETTER(ShownPage, shownPage, 0u)
    VZ_FLAG_SETTER(SkipRectClipCull, skipRectClipCull)
    VZ_FLAG_SETTER(IgnoreRendererVisibility, ignoreRendererVisibility)
    VZ_FLAG_SETTER(MeshUpdateMode, meshUpdateMode)

#undef VZ_SIZE_SETTER
#undef VZ_VISUAL_SETTER
#undef VZ_FLAG_SETTER

    void MTX_TextBase::set_AutoFit(bool value)
    {
        if (value == autoFit)
            return;
        // Auto-fit and its two limits raise none of the three flags and only request a rebuild.
        // The values are read afresh each time by RegenerateLayout and StartSizeSearch, and the
        // parsed code points do not depend on them here.
        autoFit = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::set_AutoFitMin(float value)
    {
        if (value == autoFitMin)
            return;
        autoFitMin = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::set_AutoFitMax(float value)
    {
        if (value == autoFitMax)
            return;
        autoFitMax = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    // Walks the chain that starts at value, value itself included, looking for this text. With A
    // linked to B and B to C, giving C the target A visits A, B, then C and returns true; linking
    // a text to itself is caught on the first step. A destroyed text ends the chain.
    bool MTX_TextBase::LinksBackTo(const mrt::Ref<MTX_TextBase>& value)
    {
        // Chains are made through this setter, which keeps them free of
        // cycles; the bound only guards a chain built behind its back.
        int32_t steps = 0;
        for (mrt::Ref<MTX_TextBase> next = value; IsLiveRef(next) && steps < 1 << 20; next = next->linkedText, ++steps)
            if (next.Get() == this)
                return true;
        return false;
    }

    void MTX_TextBase::set_LinkedText(const mrt::Ref<MTX_TextBase>& value)
    {
        if (!SameEngineObject(linkedText, value))
        {
            // The check comes before any change, so a refused link leaves the old target and all
            // flags as they were. Turning off warnings silences the message but not the refusal.
            if (IsLiveRef(value) && LinksBackTo(value))
            {
                if (!MTX_SettingsData::get_suppressWarnings())
                    Debug::LogWarning(mrt::Str("A text cannot continue into a text that leads back to it; the link is refused."), mrt::Ref<Object>(this));
                return;
            }
            if (IsLiveRef(linkedText))
            {
                // The local reference keeps the old target alive while it is reset, whatever
                // happens to the member meanwhile.
                const mrt::Ref<MTX_TextBase> previous = linkedText;
                // The old target goes back to plain overflow, since it no longer has a place in
                // this chain.
                if (previous->overflow != RunPast)
                    previous->set_Overflow(RunPast);
                // Recurses down the old chain. With A, B, C linked in a row, giving A a new target
                // clears B's link, and that call in turn clears C's, so the whole tail comes
                // apart. It ends at the text with no link, and it relies on chains having no
                // cycles.
                previous->set_LinkedText(nullptr);
                previous->isLinkedTarget = false;
                // A former target must show its own text from the start again. The field is
                // written directly, so the flags and requests that follow are raised by hand.
                previous->firstShownCharacter = 0;
                previous->MarkDirty(kTextDirtyProperties | kTextDirtySize);
                previous->SetVerticesDirty();
                previous->SetLayoutDirty();
            }
            // A null value only unlinks: the old target has been released above and there is no
            // new one to mark.
            linkedText = value;
            if (IsLiveRef(value))
            {
                value->isLinkedTarget = true;
                value->MarkDirty(kTextDirtyProperties | kTextDirtySize);
                value->SetVerticesDirty();
                value->SetLayoutDirty();
            }
        }
        // Reached even when the target is unchanged, so assigning the same link again still has
        // this text measured and drawn anew.
        MarkDirty(kTextDirtyProperties | kTextDirtySize);
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::set_IsLinkedTarget(bool value)
    {
        isLinkedTarget = value;
        // A text that is no longer a target has no predecessor to continue from, so its first
        // shown character returns to 0. Becoming a target leaves the position alone.
        if (!value)
            firstShownCharacter = 0;
        MarkDirty(kTextDirtyProperties | kTextDirtySize);
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::set_PadExtra(bool value)
    {
        if (value == padExtra)
            return;
        padExtra = value;
        MarkDirty(kTextDirtyProperties);
        // The padding depends on padExtra, so the new value must be stored before the recheck.
        RecheckPadding();
        SetVerticesDirty();
    }

    void MTX_TextBase::set_DrawOnTop(bool value)
    {
        if (value == drawOnTop)
            return;
        drawOnTop = value;
        MarkDirty(kTextDirtyProperties);
        // Unlike the colour hooks, this one gets no argument and runs after the store: an override
        // reads the new state from drawOnTop. CullingChanged below works the same way with
        // cullOffscreen.
        OverlayChanged();
        SetVerticesDirty();
    }

    void MTX_TextBase::set_CullOffscreen(bool value)
    {
        if (value == cullOffscreen)
            return;
        cullOffscreen = value;
        MarkDirty(kTextDirtyProperties);
        CullingChanged();
    }

    void MTX_TextBase::set_QuadOrder(int32_t value)
    {
        // No comparison is made, so setting the same order again still asks for new vertices.
        quadOrder = value;
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_Margins(Vector4 value)
    {
        if (Near(margins, value))
            return;
        margins = value;
        // The margin rectangle is derived from the margins and must be brought up to date before
        // the next layout uses it.
        UpdateMarginRect();
        MarkDirty(kTextDirtyProperties);
        SetVerticesDirty();
    }

    void MTX_TextBase::set_ChangedFlag(bool value)
    {
        if (value == propertiesDirty)
            return;
        // Assigned directly because MarkDirty can raise the flag but not lower it. A change in
        // either direction marks the input stale and requests everything.
        propertiesDirty = value;
        inputDirty = true;
        SetAllDirty();
    }

    void MTX_TextBase::set_ThreeDimensional(bool value)
    {
        if (value == threeDimensional)
            return;
        // Checked before anything is written, so the exception leaves the mode and the flags
        // unchanged.
        if (!layoutInfo)
            mrt::ThrowNullReference();
        threeDimensional = value;
        MarkDirty(kTextDirtyProperties | kTextDirtyInput);
        // The mesh arrays are laid out differently for the two modes, so they are reset before the
        // requested rebuild fills them.
        layoutInfo->ResetMeshLayouts(value);
        SetVerticesDirty();
        SetLayoutDirty();
    }

    // ---- read-only ----

    float MTX_TextBase::get_PointScale()
    {
        // Without a live canvas the scale is 1. With a canvas but no font asset it is the canvas
        // scale factor. Otherwise it is the font size over the face's design size: 36 over 90
        // gives 0.4. The tests for positive sizes rule out a division by zero and fall back to 1.
        const mrt::Ref<Canvas> canvas = get_canvas();
        if (!IsLiveRef(canvas))
            return 1.0f;
        if (!IsLiveRef(fontAsset))
            return canvas->get_scaleFactor();
        if (IsLiveRef(activeFont) && activeFont->faceMetrics && activeFont->faceMetrics->designSize > 0.0f && fontSize > 0.0f)
            return fontSize / activeFont->faceMetrics->designSize;
        return 1.0f;
    }

    mrt::Ref<Transform> MTX_TextBase::get_Transform()
    {
        // The cache is tested for a live object, not just for null, so a destroyed component is
        // looked up again instead of being returned. If none is found, the lookup repeats on the
        // next call.
        if (!IsLiveRef(cachedTransform))
            cachedTransform = GetComponent<Transform>();
        return cachedTransform;
    }

    mrt::Ref<RectTransform> MTX_TextBase::get_RectTransform()
    {
        if (!IsLiveRef(cachedRectTransform))
            cachedRectTransform = GetComponent<RectTransform>();
        return cachedRectTransform;
    }

    // Reading this property can change the game object: if no flipbook component is there, one is
    // added. Code that only wants to know whether one exists should not ask through here.
    mrt::Ref<MTX_SpriteFlipbook> MTX_TextBase::get_SpriteAnimation()
    {
        if (!IsLiveRef(spriteAnimation))
        {
            spriteAnimation = GetComponent<MTX_SpriteFlipbook>();
            if (!IsLiveRef(spriteAnimation))
                spriteAnimation = get_gameObject()->AddComponent<MTX_SpriteFlipbook>();
        }
        return spriteAnimation;
    }

    // In contrast to the flipbook, a missing layout element is not created, so callers must expect
    // an empty result.
    mrt::Ref<UI::LayoutElement> MTX_TextBase::get_LayoutOverride()
    {
        if (!IsLiveRef(layoutOverride))
            layoutOverride = GetComponent<UI::LayoutElement>();
        return layoutOverride;
    }

    Bounds MTX_TextBase::get_Bounds()
    {
        // Without a live mesh there is nothing to combine, and a default Bounds is returned
        // instead of an error.
        if (!IsLiveRef(mesh))
            return Bounds();
        return GetCombinedBounds();
    }

    Bounds MTX_TextBase::get_TextBounds()
    {
        if (!layoutInfo)
            return Bounds();
        return GetCharacterBounds();
    }

    // ---- operations ----

    mrt::Ref<Material> MTX_TextBase::CopyMaterialWithKeywords(const mrt::Ref<Material>& source) { return KeywordCopy(source); }

    // Each call makes a new material, which is neither cached nor destroyed here; it belongs to
    // the caller. The keywords are set explicitly on the copy, and the suffix is added to the
    // copy's name, so the source stays untouched.
    mrt::Ref<Material> MTX_TextBase::KeywordCopy(const mrt::Ref<Material>& source)
    {
        // The engine's copy of nothing would refuse with another error; the
        // null reference is this operation's own.
        if (!source)
            mrt::ThrowNullReference();
        mrt::Ref<Material> copy = Material::New(source);
        copy->set_shaderKeywords(source->get_shaderKeywords());
        copy->set_name(mrt::String::Concat(copy->get_name(), mrt::Str(kMaterialCopySuffix)));
        return copy;
    }

    void MTX_TextBase::RegenerateLayout()
    {
        if (paddingRecheck)
            RecheckPadding();
        // A truncated text is parsed again even if its input did not change. The test must precede
        // the reset of isTruncated further down, or the request would be lost.
        if (inputDirty || isTruncated)
            RebuildCodePoints();
        // The search starts from the base size held within the limits, not from the last result:
        // with limits 18 to 72, a base of 36 starts at 36 and a base of 100 at 72. The lower limit
        // must not exceed the upper one, as std::clamp requires.
        if (autoFit)
            fontSize = std::clamp(baseFontSize, autoFitMin, autoFitMax);
        autoFitUpper = autoFitMax;
        autoFitLower = autoFitMin;
        lineGapShrink = 0.0f;
        widthSqueeze = 0.0f;
        wrapAnywhere = false;
        isTruncated = false;
        // Cleared before BuildMesh rather than after it, so a change flagged while the mesh is
        // being built survives for the next pass.
        propertiesDirty = false;
        componentDirtyA = false;
        ignoreActiveState = false;
        BuildMesh();
    }

    // Gives a measurement the full size range and no squeeze. Without it, bounds narrowed by an
    // earlier search would carry over and limit the new one.
    void MTX_TextBase::StartSizeSearch()
    {
        autoFitUpper = autoFitMax;
        autoFitLower = autoFitMin;
        widthSqueeze = 0.0f;
        autoFitPasses = 0;
    }

    void MTX_TextBase::ParseForSizePass()
    {
        if (inputDirty || isTruncated)
        {
            // Raised before the parse so that RebuildCodePoints can tell that it is serving a
            // measurement. If the input is current, the existing code points are reused and the
            // flag is not touched.
            isSizePass = true;
            RebuildCodePoints();
        }
    }

    Vector2 MTX_TextBase::ComputePreferredWidth()
    {
        StartSizeSearch();
        ParseForSizePass();
        // Both limits are the large positive constant, so the margins play no part in the
        // preferred width.
        const Vector2 size = MeasureText(true, MeasuringSize(), LargePositiveVector2.x, LargePositiveVector2.y);
        // Cleared only once the measurement has returned, so an exception leaves the width marked
        // as stale. The height follows the same order.
        preferredWidthDirty = false;
        return size;
    }

    float MTX_TextBase::ComputePreferredHeight()
    {
        StartSizeSearch();
        // A width of 0 means that there is no usable margin width, and the text is then measured
        // as if unlimited. With a width of 200 the height is that of the text laid out within 200.
        const float width = marginRectWidth != 0.0f ? marginRectWidth : LargePositiveFloat;
        ParseForSizePass();
        const float height = MeasureText(!autoFit, MeasuringSize(), width, LargePositiveFloat).y;
        preferredHeightDirty = false;
        return height;
    }

    // Measures for a box chosen by the caller, so the stale marks for the component's own
    // preferred width and height are left as they are.
    Vector2 MTX_TextBase::MeasurePreferredSize(float width, float height)
    {
        ParseForSizePass();
        return MeasureWithin(width, height);
    }

    void MTX_TextBase::SetCornerColorsFromPreset(const mrt::Ref<MTX_ColorGradientPreset>& preset)
    {
        // No preset means no change; the current corner colours are kept.
        if (!preset)
            return;
        // Copies the four colours, so later edits to the preset do not reach this text, unlike
        // set_GradientPreset, which keeps the reference.
        cornerColors = MTX_VertexGradient(preset->topLeft, preset->topRight, preset->bottomLeft, preset->bottomRight);
        SetVerticesDirty();
    }

    void MTX_TextBase::ComputeLayoutOnly(const mrt::Ref<mrt::String>& value)
    {
        // Written directly instead of through set_Text, whose early return on equal text would
        // skip the work; here the layout is computed each time.
        text = value;
        meshUpdateMode = 0;
        inputDirty = true;
        try
        {
            RebuildNow();
        }
        catch (...)
        {
            // Puts the mode back before passing the exception on; otherwise a failed rebuild would
            // leave the text in mode 0.
            meshUpdateMode = 255;
            throw;
        }
        meshUpdateMode = 255;
    }

    void MTX_TextBase::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        // The base class runs the actual fade, and the hook then gets the same arguments so that a
        // derived text can extend it to objects of its own.
        MaskableGraphic::CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha);
        CrossFadeColorHook(targetColor, duration, ignoreTimeScale, useAlpha);
    }

    void MTX_TextBase::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
    {
        MaskableGraphic::CrossFadeAlpha(alpha, duration, ignoreTimeScale);
        CrossFadeAlphaHook(alpha, duration, ignoreTimeScale);
    }

    // The fields a scene keeps with the text: its text and style, in
    // declaration order. The rest is layout state, made again on wake-up;
    // the face and outline colours live in the material.
    // alignmentMigrated is kept with the alignment, so a stored alignment
    // is not converted from the old form a second time.
    void MTX_TextBase::Bind(mrt::ClassBuilder<MTX_TextBase>& c)
    {
        c.Field("text", &MTX_TextBase::text).Protected().Attr<SerializeField>().Attr<TextAreaAttribute>(3, 10);
        c.Field("rightToLeft", &MTX_TextBase::rightToLeft).Protected().Attr<SerializeField>();
        c.Field("fontAsset", &MTX_TextBase::fontAsset).Protected().Attr<SerializeField>();
        c.Field("color", &MTX_TextBase::color).Protected().Attr<SerializeField>();
        c.Field("fontSize", &MTX_TextBase::fontSize).Protected().Attr<SerializeField>();
        // Kept beside fontSize because under auto-fit the latter is only the last search result,
        // while RegenerateLayout needs the base size to start from.
        c.Field("baseFontSize", &MTX_TextBase::baseFontSize).Protected().Attr<SerializeField>();
        c.Field("autoFit", &MTX_TextBase::autoFit).Protected().Attr<SerializeField>();
        c.Field("autoFitMin", &MTX_TextBase::autoFitMin).Protected().Attr<SerializeField>();
        c.Field("autoFitMax", &MTX_TextBase::autoFitMax).Protected().Attr<SerializeField>();
        c.Field("styleBits", &MTX_TextBase::styleBits).Protected().Attr<SerializeField>();
        c.Field("alignment", &MTX_TextBase::alignment).Protected().Attr<SerializeField>();
        c.Field("alignmentMigrated", &MTX_TextBase::alignmentMigrated).Protected().Attr<SerializeField>();
        c.Field("wrap", &MTX_TextBase::wrap).Protected().Attr<SerializeField>();
        c.Field("overflow", &MTX_TextBase::overflow).Protected().Attr<SerializeField>();
        c.Field("tagsEnabled", &MTX_TextBase::tagsEnabled).Protected().Attr<SerializeField>();
    }

    void RegisterTextBaseClasses(mrt::Assembly& textMesh)
    {
        RegisterLayoutRecordClasses(textMesh);
        textMesh.Register<MTX_TextBase>("VezozEngine.TextMesh", "MTX_TextBase");
    }

    // Returns true after adding one step, and false once the limit is reached. The limit is given
    // in percent: a limit of 3 becomes 0.03, so starting from 0 the calls yield 0.01, 0.02 and
    // 0.03, and the fourth returns false. A limit of 0 allows no step.
    bool MTX_TextBase::StepWidthSqueeze()
    {
        // Steps of 0.01 summed in single precision fall short of the limit:
        // a sum within 0.0001 of it is at the limit. A limit that is not a
        // number, or past a full squeeze, would never be reached (the sum
        // stops growing near 2^18), so it is held to 0..1.
        float limit = widthSqueezeLimit / 100.0f;
        limit = std::isfinite(limit) ? std::clamp(limit, 0.0f, 1.0f) : 0.0f;
        if (!(widthSqueeze < limit) || MTX_TextMath::NearlyEqual(widthSqueeze, limit))
            return false;
        widthSqueeze += 0.01f;
        return true;
    }

    // Restores kind, material slot and font as one set, so they describe the same element. The
    // font is looked up through the slot just stored, which must be a valid index into
    // materialRefs, as no range check is made.
    void MTX_TextBase::TakePreparedElement(const MTX_CharacterInfo& prepared)
    {
        activeElementKind = static_cast<int32_t>(prepared.elementKind);
        activeMaterialIndex = prepared.materialSlot;
        activeFont = materialRefs[static_cast<size_t>(activeMaterialIndex)].fontAsset;
    }

    // There are three outcomes. If no valid tag starts here, i stays put and the result is false,
    // so the character is laid out as text. If a tag is consumed, i moves to its end and the
    // result is true. If the tag itself produces an element, i also moves, but the result is false
    // so that the caller lays out that element.
    bool MTX_TextBase::SkipTag(int32_t c, int32_t& i)
    {
        bool skipped = false;
        if (c == '<' && tagsEnabled)
        {
            isParsingTag = true;
            // Reset before validation, so a nonzero kind afterwards can only come from this tag
            // and not from the previous character.
            activeElementKind = 0;
            int32_t end = 0;
            if (ValidateRichTextTag(codePoints, i + 1, end))
            {
                i = end;
                skipped = activeElementKind == 0;
            }
        }
        // The flag stays raised after a skipped tag and drops as soon as something is to be laid
        // out.
        if (!skipped)
            isParsingTag = false;
        return skipped;
    }

    // Changes c in place and returns the scale to draw it with. Upper case wins over lower case,
    // and both win over small caps. Under small caps alone, 'a' becomes 'A' at 0.8, so at size 36
    // it is drawn at 28.8, while an original 'A' keeps scale 1. Small caps also count when set
    // only in the component's own styleBits.
    float MTX_TextBase::ApplyCaseStyles(int32_t& c) const
    {
        namespace Chars = UI::UnicodeChars;
        const char16_t u = static_cast<char16_t>(c & 0xFFFF);
        if ((activeStyleBits & StyleUpperCase) != 0)
        {
            if (Chars::IsLower(u))
                c = Chars::ToUpper(u);
        }
        else if ((activeStyleBits & StyleLowerCase) != 0)
        {
            if (Chars::IsUpper(u))
                c = Chars::ToLower(u);
        }
        else if (((activeStyleBits | styleBits) & StyleSmallCaps) != 0 && Chars::IsLower(u))
        {
            c = Chars::ToUpper(u);
            return 0.8f;
        }
        return 1.0f;
    }
}
