/*
 * Offers two ways to a style: typed getters that read a slot directly, and lookup by name through
 * a map derived from the slots and the custom styles. The slots are the source and the map is a
 * cache, so a write to a slot or to the custom array must be followed by Apply, as the setters do.
 * One skin at a time is current, which is state shared by the whole program.
 */
#pragma once

// VezozEngine.GUISkin and GUISettings: the asset that gives the GUI its look
// (a default font, one style per standard control, named custom styles and
// the text-editing settings) and the lookup of styles by name.

#include <string>
#include <unordered_map>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{

    class GUISettings final : public mrt::Object
    {
        MRT_CLASS(GUISettings, mrt::Object)
    public:
        // The values here apply until saved data or a caller overwrites them.
        bool m_DoubleClickSelectsWord = true;
        bool m_TripleClickSelectsLine = true;
        Color m_CursorColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        // Any negative value means that no speed is set here and the engine's is used.
        float m_CursorFlashSpeed = -1.0f;
        Color m_SelectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);

        bool get_doubleClickSelectsWord() const { return m_DoubleClickSelectsWord; }
        bool get_tripleClickSelectsLine() const { return m_TripleClickSelectsLine; }
        Color get_cursorColor() const { return m_CursorColor; }
        // The stored speed when zero or positive, else the engine's.
        float get_cursorFlashSpeed() const;
        Color get_selectionColor() const { return m_SelectionColor; }

        static void Bind(mrt::ClassBuilder<GUISettings>& c);
    };

    // A new slot needs matching changes in kSlotCount, kSlotNames, SlotField, the build order and
    // Bind. Too short a list still compiles: the names would end in a null pointer and the build
    // order in a second 0, the box.
    class GUISkin final : public ScriptableObject
    {
        MRT_CLASS(GUISkin, ScriptableObject)
    public:
        GUISkin();

        // The twenty style slots in field order, with their fixed names.
        static constexpr int kSlotCount = 20;
        static const char16_t* const kSlotNames[kSlotCount];

        // Not a slot, so slot 0 is the box field that follows.
        mrt::Ref<Font> m_Font;
        mrt::Ref<GUIStyle> m_box;
        mrt::Ref<GUIStyle> m_button;
        mrt::Ref<GUIStyle> m_toggle;
        mrt::Ref<GUIStyle> m_label;
        mrt::Ref<GUIStyle> m_textField;
        mrt::Ref<GUIStyle> m_textArea;
        mrt::Ref<GUIStyle> m_window;
        mrt::Ref<GUIStyle> m_horizontalSlider;
        mrt::Ref<GUIStyle> m_horizontalSliderThumb;
        mrt::Ref<GUIStyle> m_verticalSlider;
        mrt::Ref<GUIStyle> m_verticalSliderThumb;
        mrt::Ref<GUIStyle> m_horizontalScrollbar;
        mrt::Ref<GUIStyle> m_horizontalScrollbarThumb;
        mrt::Ref<GUIStyle> m_horizontalScrollbarLeftButton;
        mrt::Ref<GUIStyle> m_horizontalScrollbarRightButton;
        mrt::Ref<GUIStyle> m_verticalScrollbar;
        mrt::Ref<GUIStyle> m_verticalScrollbarThumb;
        mrt::Ref<GUIStyle> m_verticalScrollbarUpButton;
        mrt::Ref<GUIStyle> m_verticalScrollbarDownButton;
        mrt::Ref<GUIStyle> m_ScrollView;
        // May be null or hold null elements; the map build copes with both.
        mrt::Ref<mrt::Array<mrt::Ref<GUIStyle>>> m_CustomStyles;
        mrt::Ref<GUISettings> m_Settings;

        // Builds the map as soon as the skin is enabled, which also fills slots that the asset
        // left empty.
        void OnEnable() { Apply(); }

        mrt::Ref<Font> get_font() const { return m_Font; }
        void set_font(mrt::Ref<Font> value);
        // Slot i (0 = box .. 19 = scroll view).
        mrt::Ref<GUIStyle> GetSlot(int i) const { return *const_cast<GUISkin*>(this)->SlotField(i); }
        void SetSlot(int i, mrt::Ref<GUIStyle> value);
        // This and the getters below bypass the map. They can return null until the first build
        // fills the slots, and a custom style of the same name does not affect them.
        mrt::Ref<GUIStyle> get_box() const { return m_box; }
        mrt::Ref<GUIStyle> get_button() const { return m_button; }
        mrt::Ref<GUIStyle> get_toggle() const { return m_toggle; }
        mrt::Ref<GUIStyle> get_label() const { return m_label; }
        mrt::Ref<GUIStyle> get_textField() const { return m_textField; }
        mrt::Ref<GUIStyle> get_textArea() const { return m_textArea; }
        mrt::Ref<GUIStyle> get_window() const { return m_window; }
        mrt::Ref<GUIStyle> get_horizontalScrollbar() const { return m_horizontalScrollbar; }
        mrt::Ref<GUIStyle> get_verticalScrollbar() const { return m_verticalScrollbar; }
        mrt::Ref<GUIStyle> get_scrollView() const { return m_ScrollView; }
        // The 3 is the label's place in kSlotNames and must follow any reordering there.
        void set_label(mrt::Ref<GUIStyle> value) { SetSlot(3, std::move(value)); }
        mrt::Ref<mrt::Array<mrt::Ref<GUIStyle>>> get_customStyles() const { return m_CustomStyles; }
        void set_customStyles(mrt::Ref<mrt::Array<mrt::Ref<GUIStyle>>> value);
        mrt::Ref<GUISettings> get_settings() const { return m_Settings; }

        void Apply();
        // Safe to repeat: it starts from empty containers and creates styles only for empty slots.
        void BuildStyleMap();
        mrt::Ref<GUIStyle> FindStyle(mrt::Ref<mrt::String> styleName);
        mrt::Ref<GUIStyle> GetStyle(mrt::Ref<mrt::String> styleName);
        void MakeCurrent();
        // Every style of the map, in map order (the enumerator's sequence).
        std::vector<mrt::Ref<GUIStyle>> Styles();

        static mrt::Ref<GUISkin> current();
        static mrt::Ref<GUIStyle> error();
        static void ClearStatics();

        static void Bind(mrt::ClassBuilder<GUISkin>& c);

    private:
        // Not const because it returns a writable pointer; GetSlot casts its const away to share
        // it and only reads.
        mrt::Ref<GUIStyle>* SlotField(int i);

        // Keys folded to upper case: compared ordinally without regard to case.
        std::unordered_map<std::u16string, mrt::Ref<GUIStyle>> m_StyleMap;
        // The keys of m_StyleMap in order of first insertion, which an unordered map does not
        // keep.
        std::vector<std::u16string> m_StyleOrder;
        // Set by BuildStyleMap and not cleared again, so after the first build only an explicit
        // Apply or BuildStyleMap refreshes the map.
        bool m_HasStyleMap = false;
    };
}
