#pragma once

// The stored font settings of a UI text. The owning text marks itself dirty
// when they change; the record itself only keeps the values and, after
// loading, brings the sizes back into range.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/TextRendering/TextRendering.h"

namespace VezozEngine::UI
{
    class FontData final : public mrt::Object, public ISerializationCallbackReceiver
    {
        MRT_CLASS(FontData, mrt::Object)
    public:
        // Every field zero, false or null; the defaults come only from defaultFontData.
        FontData() = default;

        // A new record on every read, so callers may change it freely.
        static mrt::Ref<FontData> get_defaultFontData();

        mrt::Ref<Font> get_font() const { return m_Font; }
        void set_font(const mrt::Ref<Font>& value) { m_Font = value; }
        int32_t get_fontSize() const { return m_FontSize; }
        void set_fontSize(int32_t value) { m_FontSize = value; }
        FontStyle get_fontStyle() const { return static_cast<FontStyle>(m_FontStyle); }
        void set_fontStyle(FontStyle value) { m_FontStyle = static_cast<int32_t>(value); }
        bool get_bestFit() const { return m_BestFit; }
        void set_bestFit(bool value) { m_BestFit = value; }
        int32_t get_minSize() const { return m_MinSize; }
        void set_minSize(int32_t value) { m_MinSize = value; }
        int32_t get_maxSize() const { return m_MaxSize; }
        void set_maxSize(int32_t value) { m_MaxSize = value; }
        TextAnchor get_alignment() const { return static_cast<TextAnchor>(m_Alignment); }
        void set_alignment(TextAnchor value) { m_Alignment = static_cast<int32_t>(value); }
        bool get_alignByGeometry() const { return m_AlignByGeometry; }
        void set_alignByGeometry(bool value) { m_AlignByGeometry = value; }
        bool get_richText() const { return m_RichText; }
        void set_richText(bool value) { m_RichText = value; }
        int32_t get_horizontalOverflow() const { return m_HorizontalOverflow; }
        void set_horizontalOverflow(int32_t value) { m_HorizontalOverflow = value; }
        int32_t get_verticalOverflow() const { return m_VerticalOverflow; }
        void set_verticalOverflow(int32_t value) { m_VerticalOverflow = value; }
        float get_lineSpacing() const { return m_LineSpacing; }
        void set_lineSpacing(float value) { m_LineSpacing = value; }

        void OnBeforeSerialize() override {}
        // Loaded data may hold any sizes: afterwards 0 <= min <= size <= max <= 300.
        void OnAfterDeserialize() override;

        static void Bind(mrt::ClassBuilder<FontData>& c);

        // Stored as 32-bit integers: the enumerations keep their stored values.
        mrt::Ref<Font> m_Font;
        int32_t m_FontSize = 0;
        int32_t m_FontStyle = 0;
        bool m_BestFit = false;
        int32_t m_MinSize = 0;
        int32_t m_MaxSize = 0;
        int32_t m_Alignment = 0;
        bool m_AlignByGeometry = false;
        bool m_RichText = false;
        int32_t m_HorizontalOverflow = 0;
        int32_t m_VerticalOverflow = 0;
        float m_LineSpacing = 0.0f;
    };
}
