/*
 * Turns a string and its font settings into glyph quads for the UI mesh, and measures the same
 * string for layout. Setters compare, store and mark the text dirty without building anything; a
 * later rebuild reaches OnPopulateMesh, which runs the drawing generator, scales the vertices to
 * canvas units and passes them on in fours. GetGenerationSettings and get_pixelsPerUnit serve both
 * drawing and measuring, so a change to either moves both. OnEnable and OnDisable register the
 * text with the font tracker, and FontTextureChanged discards generated glyphs once the font's
 * texture has moved them.
 */
#include "managed/ui/Text/Text.h"

#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/Text/FontUpdateTracker.h"

namespace VezozEngine::UI
{
    // The four-slot vertex array is allocated once here and reused for each quad that
    // OnPopulateMesh emits.
    Text::Text()
        : m_FontData(FontData::get_defaultFontData()), m_Text(mrt::String::Empty()), m_TempVerts(mrt::Array<UIVertex>::New(4))
    {
        set_useLegacyMeshGeneration(false);
    }

    mrt::Ref<TextGenerator> Text::get_cachedTextGenerator()
    {
        // Created on first use. The text length at that moment is only a starting size: "Hello"
        // passes 5, and a longer text set later keeps the same generator. Null or empty text takes
        // the plain constructor, so Length is not called on null.
        if (!m_TextCache)
            m_TextCache = mrt::String::IsNullOrEmpty(m_Text) ? mrt::New<TextGenerator>() : mrt::New<TextGenerator>(m_Text->Length());
        return m_TextCache;
    }

    mrt::Ref<TextGenerator> Text::get_cachedTextGeneratorForLayout()
    {
        if (!m_TextCacheForLayout)
            m_TextCacheForLayout = mrt::New<TextGenerator>();
        return m_TextCacheForLayout;
    }

    // Tries three sources in order: the texture of the font's material, which holds the glyphs,
    // then the graphic's own material, then the base class. A destroyed object at any step of the
    // font route falls through to the next source.
    mrt::Ref<Texture> Text::get_mainTexture()
    {
        const mrt::Ref<Font> font = get_font();
        if (Alive(font))
        {
            const mrt::Ref<Material> material = mrt::As<Material>(font->get_material());
            if (Alive(material))
            {
                const mrt::Ref<Texture> texture = material->get_mainTexture();
                if (Alive(texture))
                    return texture;
            }
        }
        if (Alive(m_Material))
            return m_Material->get_mainTexture();
        return MaskableGraphic::get_mainTexture();
    }

    void Text::FontTextureChanged()
    {
        // A reference can outlive the engine object behind it, so a destroyed text is turned away
        // before its members are used.
        if (!Alive(mrt::RefTo(this)))
            return;
        // Filling the generator can itself make a dynamic font rebuild its texture, which would
        // call back here in the middle of OnPopulateMesh.
        if (m_DisableFontTextureRebuiltCallback)
            return;
        // Runs even for an inactive text, because the cached glyph coordinates are stale either
        // way.
        get_cachedTextGenerator()->Invalidate();
        if (!IsActive())
            return;
        // Marking dirty queues work for a rebuild; while one is already running, the geometry is
        // redone on the spot instead.
        if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
            UpdateGeometry();
        else
            SetAllDirty();
    }

    void Text::set_font(const mrt::Ref<Font>& value)
    {
        if (SameObject(m_FontData->get_font(), value))
            return;
        // Untracked while get_font still returns the old font, and tracked again once it returns
        // the new one. Swapping these steps would show the tracker the wrong font.
        FontUpdateTracker::UntrackText(mrt::RefTo(this));
        m_FontData->set_font(value);
        FontUpdateTracker::TrackText(mrt::RefTo(this));
        SetAllDirty();
    }

    void Text::set_text(const mrt::Ref<mrt::String>& value)
    {
        // Null and empty count as the same value: null over an empty text changes nothing, and
        // null over "abc" stores the empty string, so this setter never leaves m_Text null.
        if (mrt::String::IsNullOrEmpty(value))
        {
            if (mrt::String::IsNullOrEmpty(m_Text))
                return;
            m_Text = mrt::String::Empty();
            SetVerticesDirty();
            return;
        }
        // Compares contents, not references, so an equal string in another object costs no
        // rebuild.
        if (mrt::String::Equals(m_Text, value))
            return;
        m_Text = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void Text::DirtyVerticesAndLayout()
    {
        SetVerticesDirty();
        SetLayoutDirty();
    }

// Builds one setter that does nothing when the value is unchanged. Property is the name on Text
// and Member the name on FontData, so resizeTextForBestFit writes bestFit. Both names are pasted
// into identifiers and must match existing accessors.
#define VZ_TEXT_FONT_PROPERTY(Property, Type, Member)             \
    void Text::set_##Property(Type value)                         \
    {                                                             \
        if (m_FontData->get_##Member() == value)                  \
            return;                                               \
        m_FontData->set_##Member(value);                          \
        DirtyVerticesAndLayout();                                 \
    }
    VZ_TEXT_FONT_PROPERTY(supportRichText, bool, richText)
    VZ_TEXT_FONT_PROPERTY(resizeTextForBestFit, bool, bestFit)
    VZ_TEXT_FONT_PROPERTY(resizeTextMinSize, int32_t, minSize)
    VZ_TEXT_FONT_PROPERTY(resizeTextMaxSize, int32_t, maxSize)
    VZ_TEXT_FONT_PROPERTY(alignment, TextAnchor, alignment)
    VZ_TEXT_FONT_PROPERTY(fontSize, int32_t, fontSize)
    VZ_TEXT_FONT_PROPERTY(horizontalOverflow, int32_t, horizontalOverflow)
    VZ_TEXT_FONT_PROPERTY(verticalOverflow, int32_t, verticalOverflow)
    VZ_TEXT_FONT_PROPERTY(lineSpacing, float, lineSpacing)
    VZ_TEXT_FONT_PROPERTY(fontStyle, FontStyle, fontStyle)
#undef VZ_TEXT_FONT_PROPERTY

    void Text::set_alignByGeometry(bool value)
    {
        if (m_FontData->get_alignByGeometry() == value)
            return;
        m_FontData->set_alignByGeometry(value);
        // Layout is left unmarked here, unlike in the macro's setters.
        SetVerticesDirty();
    }

    // Font pixels per canvas unit. A dynamic font is rasterised for the screen, so the canvas
    // scale is the answer; a static font has one baked size, so the ratio of sizes is. Baked at 32
    // and shown at 16, it gives 2, and OnPopulateMesh then halves each position.
    float Text::get_pixelsPerUnit()
    {
        const mrt::Ref<Canvas> canvas = get_canvas();
        if (!Alive(canvas))
            return 1.0f;
        const mrt::Ref<Font> font = get_font();
        if (!Alive(font) || font->get_dynamic())
            return canvas->get_scaleFactor();
        // Keeps a zero size from causing a division by zero here or a zero result that callers
        // would divide by.
        if (m_FontData->get_fontSize() <= 0 || font->get_fontSize() <= 0)
            return 1.0f;
        return static_cast<float>(font->get_fontSize()) / static_cast<float>(m_FontData->get_fontSize());
    }

    TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
    {
        const mrt::Ref<Font> font = get_font();
        const bool dynamicFont = Alive(font) && font->get_dynamic();
        TextGenerationSettings settings;
        settings.font = font;
        settings.color = get_color();
        // A static font cannot be rasterised at another size, so its sizes go in as 0 and the
        // requested size acts through scaleFactor instead.
        settings.fontSize = dynamicFont ? m_FontData->get_fontSize() : 0;
        settings.lineSpacing = m_FontData->get_lineSpacing();
        settings.richText = m_FontData->get_richText();
        settings.scaleFactor = get_pixelsPerUnit();
        settings.fontStyle = m_FontData->get_fontStyle();
        settings.anchor = m_FontData->get_alignment();
        settings.alignByGeometry = m_FontData->get_alignByGeometry();
        settings.bestFit = m_FontData->get_bestFit();
        settings.bestFitMinSize = dynamicFont ? m_FontData->get_minSize() : 0;
        settings.bestFitMaxSize = dynamicFont ? m_FontData->get_maxSize() : 0;
        settings.boundsFromText = false;
        settings.verticalOverflow = m_FontData->get_verticalOverflow();
        settings.horizontalOverflow = m_FontData->get_horizontalOverflow();
        settings.extents = extents;
        settings.pivot = get_rectTransform()->get_pivot();
        settings.keepOutOfBoundsLines = false;
        return settings;
    }

    // Maps an anchor to a point in the unit square, with x growing rightwards and y upwards:
    // UpperRight is (1, 1). A value outside the nine cases yields the lower left corner.
    Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
    {
        switch (anchor)
        {
        case TextAnchor::UpperLeft: return Vector2(0.0f, 1.0f);
        case TextAnchor::UpperCenter: return Vector2(0.5f, 1.0f);
        case TextAnchor::UpperRight: return Vector2(1.0f, 1.0f);
        case TextAnchor::MiddleLeft: return Vector2(0.0f, 0.5f);
        case TextAnchor::MiddleCenter: return Vector2(0.5f, 0.5f);
        case TextAnchor::MiddleRight: return Vector2(1.0f, 0.5f);
        case TextAnchor::LowerLeft: return Vector2(0.0f, 0.0f);
        case TextAnchor::LowerCenter: return Vector2(0.5f, 0.0f);
        case TextAnchor::LowerRight: return Vector2(1.0f, 0.0f);
        }
        return Vector2(0.0f, 0.0f);
    }

    void Text::AssignDefaultFont()
    {
        // Going through set_font keeps the tracker and the dirty marks in step, and costs no
        // rebuild if the font is already set.
        set_font(mrt::As<Font>(Resources::GetBuiltinResource(mrt::TypeOf<Font>::Get()->GetTypeObject(), mrt::Str(kBuiltinFontName))));
    }

    void Text::UpdateGeometry()
    {
        if (Alive(get_font()))
            MaskableGraphic::UpdateGeometry();
    }

    void Text::OnPopulateMesh(VertexHelper& toFill)
    {
        if (!Alive(get_font()))
            return;
        m_DisableFontTextureRebuiltCallback = true;
        // Cleared however the population ends: a stuck flag would mute every later notification.
        struct Restore
        {
            bool& flag;
            ~Restore() { flag = false; }
        } restore{m_DisableFontTextureRebuiltCallback};

        const Vector2 extents = get_rectTransform()->get_rect().get_size();
        const TextGenerationSettings settings = GetGenerationSettings(extents);
        const mrt::Ref<TextGenerator> generator = get_cachedTextGenerator();
        // Reads the string through the virtual getter, so a derived class can draw something other
        // than m_Text.
        generator->PopulateAndLog(get_text(), settings, get_gameObject());

        const mrt::Ref<mrt::List<UIVertex>> verts = generator->get_vertices();
        const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
        // The generator's last quad is never drawn.
        const int32_t vertCount = verts->Count() - 4;
        // Twelve vertices leave 8, which is two quads. Four leave 0 and none leave -4; both must
        // empty the mesh, or the previous text would stay visible.
        if (vertCount <= 0)
        {
            toFill.Clear();
            return;
        }
        // Finds how far the first vertex lies from the pixel grid and moves the whole text by that
        // amount, which keeps the glyph spacing intact. If x is 10.3 and snaps to 10, each vertex
        // shifts by -0.3.
        Vector2 roundingOffset = Vector2((*verts)[0].position.x, (*verts)[0].position.y) * unitsPerPixel;
        roundingOffset = PixelAdjustPoint(roundingOffset) - roundingOffset;
        const bool shift = roundingOffset != Vector2::get_zero();
        toFill.Clear();
        mrt::Array<UIVertex>& quad = *m_TempVerts;
        for (int32_t i = 0; i < vertCount; ++i)
        {
            // Cycles through 0 to 3, so the scratch array holds a complete quad when j reaches 3.
            // It is overwritten by the next four vertices.
            const int32_t j = i & 3;
            quad[j] = (*verts)[i];
            quad[j].position = quad[j].position * unitsPerPixel;
            if (shift)
            {
                quad[j].position.x += roundingOffset.x;
                quad[j].position.y += roundingOffset.y;
            }
            if (j == 3)
                toFill.AddUIVertexQuad(m_TempVerts);
        }
    }

    void Text::OnEnable()
    {
        MaskableGraphic::OnEnable();
        // Texture changes that came while the text was untracked went unnoticed, so old glyphs are
        // not reused.
        get_cachedTextGenerator()->Invalidate();
        FontUpdateTracker::TrackText(mrt::RefTo(this));
    }

    void Text::OnDisable()
    {
        FontUpdateTracker::UntrackText(mrt::RefTo(this));
        MaskableGraphic::OnDisable();
    }

    // Measures with zero extents, then converts pixels to canvas units: 120 pixels at 1.5 pixels
    // per unit is 80.
    float Text::get_preferredWidth()
    {
        const TextGenerationSettings settings = GetGenerationSettings(Vector2::get_zero());
        return get_cachedTextGeneratorForLayout()->MeasureWidth(m_Text, settings) / get_pixelsPerUnit();
    }

    // Height depends on where lines wrap, so the current width is passed in. A layout pass has to
    // settle the width before this answer is meaningful.
    float Text::get_preferredHeight()
    {
        const TextGenerationSettings settings = GetGenerationSettings(Vector2(GetPixelAdjustedRect().get_size().x, 0.0f));
        return get_cachedTextGeneratorForLayout()->MeasureHeight(m_Text, settings) / get_pixelsPerUnit();
    }

    void Text::Bind(mrt::ClassBuilder<Text>& c)
    {
        c.Implements<ILayoutElement>();
        // The quoted names identify the serialized fields, so renaming one cuts it off from data
        // saved under the old name.
        c.Field("m_FontData", &Text::m_FontData).Private().Attr<SerializeField>();
        c.Field("m_Text", &Text::m_Text).Protected().Attr<SerializeField>().Attr<TextAreaAttribute>(3, 10);
        c.Method("get_text", &Text::get_text);
        c.Method("set_text", &Text::set_text);
        c.Method("FontTextureChanged", &Text::FontTextureChanged);
        c.Method("AssignDefaultFont", &Text::AssignDefaultFont);
    }

    void RegisterTextClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        // FontData comes first because Text has a field of that type.
        ui.Register<FontData>(kNamespace, "FontData");
        ui.Register<Text>(kNamespace, "Text").Attr<AddComponentMenu>("UI/Text", 10);
    }
}
