/*
 * Declares a graphic whose font options all live in one FontData object, which is why most getters
 * are inline reads. The setters are out of line because they also have to mark the text dirty. The
 * rebuild hooks then pick up the stored values, and the layout getters measure on demand from
 * those same values.
 */
#pragma once

// The UI graphic that draws a string in one font. The engine's text generator
// lays the string out; the text copies its glyph quads into the shared vertex
// helper in canvas units. A second generator answers the layout questions, so
// measuring never disturbs what is drawn.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/Layout/ILayoutElement.h"
#include "managed/ui/Text/FontData.h"

namespace VezozEngine::UI
{
    // Needs m_FontData to be non-null at all times, since the getters dereference it unchecked.
    // The constructor fills it.
    class Text : public MaskableGraphic, public ILayoutElement
    {
        MRT_CLASS(Text, MaskableGraphic)
    public:
        // The built-in font's resource name.
        static constexpr const char16_t* kBuiltinFontName = u"Arial.ttf";

        Text();

        // Both generators are created on first call and then kept for the life of the text.
        mrt::Ref<TextGenerator> get_cachedTextGenerator();
        mrt::Ref<TextGenerator> get_cachedTextGeneratorForLayout();
        mrt::Ref<Texture> get_mainTexture() override;

        void FontTextureChanged();

        // The font itself may be null or destroyed, so callers test it with Alive before use.
        mrt::Ref<Font> get_font() const { return m_FontData->get_font(); }
        void set_font(const mrt::Ref<Font>& value);

        virtual mrt::Ref<mrt::String> get_text() { return m_Text; }
        virtual void set_text(const mrt::Ref<mrt::String>& value);

        bool get_supportRichText() const { return m_FontData->get_richText(); }
        void set_supportRichText(bool value);
        bool get_resizeTextForBestFit() const { return m_FontData->get_bestFit(); }
        void set_resizeTextForBestFit(bool value);
        int32_t get_resizeTextMinSize() const { return m_FontData->get_minSize(); }
        void set_resizeTextMinSize(int32_t value);
        int32_t get_resizeTextMaxSize() const { return m_FontData->get_maxSize(); }
        void set_resizeTextMaxSize(int32_t value);
        TextAnchor get_alignment() const { return m_FontData->get_alignment(); }
        void set_alignment(TextAnchor value);
        bool get_alignByGeometry() const { return m_FontData->get_alignByGeometry(); }
        void set_alignByGeometry(bool value);
        int32_t get_fontSize() const { return m_FontData->get_fontSize(); }
        void set_fontSize(int32_t value);
        int32_t get_horizontalOverflow() const { return m_FontData->get_horizontalOverflow(); }
        void set_horizontalOverflow(int32_t value);
        int32_t get_verticalOverflow() const { return m_FontData->get_verticalOverflow(); }
        void set_verticalOverflow(int32_t value);
        float get_lineSpacing() const { return m_FontData->get_lineSpacing(); }
        void set_lineSpacing(float value);
        FontStyle get_fontStyle() const { return m_FontData->get_fontStyle(); }
        void set_fontStyle(FontStyle value);

        // Callers divide by this to get from generator pixels to canvas units.
        float get_pixelsPerUnit();

        // The extents are in canvas units: the full rect for drawing, zero for width, and the
        // width alone for height.
        TextGenerationSettings GetGenerationSettings(Vector2 extents);
        static Vector2 GetTextAnchorPivot(TextAnchor anchor);

        void AssignDefaultFont();

        // Layout element: measured preferred sizes, nothing flexible.
        void CalculateLayoutInputHorizontal() override {}
        // Nothing is computed ahead of time, as the preferred sizes are measured when asked for.
        void CalculateLayoutInputVertical() override {}
        float get_minWidth() override { return 0.0f; }
        float get_preferredWidth() override;
        // A negative size tells the layout system that this element has no flexible width to
        // offer.
        float get_flexibleWidth() override { return -1.0f; }
        float get_minHeight() override { return 0.0f; }
        float get_preferredHeight() override;
        float get_flexibleHeight() override { return -1.0f; }
        int32_t get_layoutPriority() override { return 0; }

        static void Bind(mrt::ClassBuilder<Text>& c);

        // Writing to this object or to m_Text directly skips the dirty marks, so the change would
        // not show until something else triggers a rebuild.
        mrt::Ref<FontData> m_FontData;
        mrt::Ref<mrt::String> m_Text;

        // Set while the text fills its mesh.
        bool populating() const { return m_DisableFontTextureRebuiltCallback; }

        void UpdateGeometry() override;
        void OnPopulateMesh(VertexHelper& toFill) override;
        void OnEnable() override;
        void OnDisable() override;

    private:
        // Vertices, then layout; each setter below changes one value.
        void DirtyVerticesAndLayout();

        mrt::Ref<TextGenerator> m_TextCache;
        mrt::Ref<TextGenerator> m_TextCacheForLayout;
        // True only while OnPopulateMesh runs; FontTextureChanged returns early on it.
        bool m_DisableFontTextureRebuiltCallback = false;
        // Scratch space for one quad, with no meaning between calls.
        mrt::Ref<mrt::Array<UIVertex>> m_TempVerts;
    };

    void RegisterTextClasses(mrt::Assembly& ui);
}
