/*
 * Turns a skin's fixed style slots and its custom styles into one map from upper-case name to
 * style, and answers lookups from it. The setters for font, slots and custom styles end in Apply,
 * which rebuilds the whole map; FindStyle and Styles build it on first use if that has not
 * happened yet. GetStyle adds a fallback to FindStyle: a warning and a shared error style in place
 * of null. The current skin and the error style are shared by all skins, and the current skin's
 * font is also the default font of GUIStyle.
 */
#include "managed/engine/IMGUI/GUISkin.h"

#include "managed/engine/Debug.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/TextRendering/TextRendering.h"

// Has to stand before the next include, because a header sees only macros that are already
// defined.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUISettings.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // The holder is created on first use and never deleted, so no destructor touches the
        // managed reference at program exit. ErrorStyle works the same way.
        mrt::Ref<GUISkin>& CurrentSkin()
        {
            static mrt::Ref<GUISkin>* s_Current = new mrt::Ref<GUISkin>();
            return *s_Current;
        }
        mrt::Ref<GUIStyle>& ErrorStyle()
        {
            static mrt::Ref<GUIStyle>* s_Error = new mrt::Ref<GUIStyle>();
            return *s_Error;
        }
        // Both storing and looking up go through this, so "Button" and "button" meet at the key
        // "BUTTON". The text is copied because the view is only good while the managed string
        // lives.
        std::u16string Fold(std::u16string_view s)
        {
            mrt::Ref<mrt::String> upper = mrt::String::New(s)->ToUpperInvariant();
            return std::u16string(upper->View());
        }
        // The map's build order: box, button, toggle, label, window, the two
        // text styles, then the sliders, scrollbars and scroll view.
        constexpr int kBuildOrder[GUISkin::kSlotCount] = {0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    }

    float GUISettings::get_cursorFlashSpeed() const
    {
        // Zero counts as a stored speed. The default of -1 fails the test, and so does NaN, and
        // both go on to the engine's value.
        if (m_CursorFlashSpeed >= 0.0f)
            return m_CursorFlashSpeed;
        return icall::GUISettings::Internal_GetCursorFlashSpeed();
    }

    void GUISettings::Bind(mrt::ClassBuilder<GUISettings>& c)
    {
        // The quoted names are the ones used for saved data and differ from the C++ members.
        // Changing one would cut existing assets off from their stored value.
        c.Serializable();
        c.Field("selectWordOnDoubleClick", &GUISettings::m_DoubleClickSelectsWord).Private().Attr<SerializeField>();
        c.Field("selectLineOnTripleClick", &GUISettings::m_TripleClickSelectsLine).Private().Attr<SerializeField>();
        c.Field("cursorColor", &GUISettings::m_CursorColor).Private().Attr<SerializeField>();
        c.Field("cursorFlashSpeed", &GUISettings::m_CursorFlashSpeed).Private().Attr<SerializeField>();
        c.Field("selectionColor", &GUISettings::m_SelectionColor).Private().Attr<SerializeField>();
        c.Method("get_cursorFlashSpeed", &GUISettings::get_cursorFlashSpeed);
    }

    // The slot names: the field names in lower case, so that a scrollbar's
    // name and a part's suffix name that part's slot.
    const char16_t* const GUISkin::kSlotNames[GUISkin::kSlotCount] = {
        u"box", u"button", u"toggle", u"label", u"textfield", u"textarea", u"window", u"horizontalslider",
        u"horizontalsliderthumb", u"verticalslider", u"verticalsliderthumb", u"horizontalscrollbar",
        u"horizontalscrollbarthumb", u"horizontalscrollbarleftbutton", u"horizontalscrollbarrightbutton",
        u"verticalscrollbar", u"verticalscrollbarthumb", u"verticalscrollbarupbutton", u"verticalscrollbardownbutton",
        u"scrollview"};

    // Does not build the style map; that waits for OnEnable or the first lookup. The one custom
    // element may stay empty, since BuildStyleMap skips empty ones.
    GUISkin::GUISkin()
    {
        m_Settings = mrt::New<GUISettings>();
        m_CustomStyles = mrt::Array<mrt::Ref<GUIStyle>>::New(1);
    }

    // Maps a slot number to its field, in the same order as kSlotNames: 3 is the label in both.
    // The index must be from 0 to 19. The caller gets a pointer into this skin and may write
    // through it.
    mrt::Ref<GUIStyle>* GUISkin::SlotField(int i)
    {
        mrt::Ref<GUIStyle>* slots[kSlotCount] = {
            &m_box, &m_button, &m_toggle, &m_label, &m_textField, &m_textArea, &m_window, &m_horizontalSlider,
            &m_horizontalSliderThumb, &m_verticalSlider, &m_verticalSliderThumb, &m_horizontalScrollbar,
            &m_horizontalScrollbarThumb, &m_horizontalScrollbarLeftButton, &m_horizontalScrollbarRightButton,
            &m_verticalScrollbar, &m_verticalScrollbarThumb, &m_verticalScrollbarUpButton, &m_verticalScrollbarDownButton,
            &m_ScrollView};
        return slots[i];
    }

    void GUISkin::set_font(mrt::Ref<Font> value)
    {
        m_Font = std::move(value);
        // Only the current skin may change the shared default font. Any other skin just stores its
        // font, and MakeCurrent hands it over later.
        if (CurrentSkin().Get() == this)
            GUIStyle::SetDefaultFont(m_Font);
        Apply();
    }

    void GUISkin::SetSlot(int i, mrt::Ref<GUIStyle> value)
    {
        *SlotField(i) = std::move(value);
        // Needed because the map holds its own reference to the old style. It also means that
        // setting a slot to null leaves a fresh blank style there, not null.
        Apply();
    }

    // Replacing the array rebuilds the map. Changing an element in place or renaming a style does
    // not, so Apply has to be called afterwards.
    void GUISkin::set_customStyles(mrt::Ref<mrt::Array<mrt::Ref<GUIStyle>>> value)
    {
        m_CustomStyles = std::move(value);
        Apply();
    }

    void GUISkin::Apply()
    {
        // A null array is logged but does not stop the build; the map then holds the twenty slots
        // alone.
        if (!m_CustomStyles)
            Debug::Log(mrt::Str(u"customStyles is null"));
        BuildStyleMap();
    }

    void GUISkin::BuildStyleMap()
    {
        // Fills every empty slot first, so the naming loop below can use each style without a null
        // check.
        for (int i : kBuildOrder)
            if (!*SlotField(i))
                *SlotField(i) = mrt::New<GUIStyle>();
        // Both containers are emptied together, as m_StyleOrder must list exactly the keys of
        // m_StyleMap.
        m_StyleMap.clear();
        m_StyleOrder.clear();
        auto put = [&](std::u16string_view name, const mrt::Ref<GUIStyle>& style) {
            std::u16string key = Fold(name);
            // A repeated name replaces the style but keeps its first place in the order. A custom
            // style named "Button" takes over the key "BUTTON" in second place, while get_button
            // still returns the slot's own style.
            auto [it, added] = m_StyleMap.insert_or_assign(key, style);
            // The map has copied the key by now, so moving it away here is harmless.
            if (added)
                m_StyleOrder.push_back(std::move(key));
        };
        for (int i : kBuildOrder)
        {
            const mrt::Ref<GUIStyle>& style = *SlotField(i);
            put(kSlotNames[i], style);
            // Renames the style object itself to the slot name. One object placed in several slots
            // ends up with the name of the last one in build order.
            style->set_name(mrt::Str(std::u16string_view(kSlotNames[i])));
        }
        if (m_CustomStyles)
            for (int32_t i = 0; i < m_CustomStyles->Length(); ++i)
            {
                const mrt::Ref<GUIStyle>& style = (*m_CustomStyles)[i];
                if (!style)
                    continue;
                // Kept in a local so that the string outlives the view passed to put.
                mrt::Ref<mrt::String> name = style->get_name();
                put(mrt::ViewOf(name), style);
            }
        m_HasStyleMap = true;
        // The error style gets its stretching and red text here, on each build, and not in
        // error(), which only creates and names it.
        mrt::Ref<GUIStyle> e = error();
        e->set_stretchHeight(true);
        e->get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    }

    // Returns null for an unknown name without logging it, so callers can probe for a style. Use
    // GetStyle where a style is required.
    mrt::Ref<GUIStyle> GUISkin::FindStyle(mrt::Ref<mrt::String> styleName)
    {
        // The test goes through the engine's own object conversion instead of the this pointer,
        // which cannot tell whether the engine still regards the object as present.
        if (!Object::op_Implicit(mrt::Ref<Object>(this)))
        {
            Debug::LogError(mrt::Str(u"GUISkin is NULL"));
            return nullptr;
        }
        if (!m_HasStyleMap)
            BuildStyleMap();
        auto found = m_StyleMap.find(Fold(mrt::ViewOf(styleName)));
        return found != m_StyleMap.end() ? found->second : mrt::Ref<GUIStyle>();
    }

    mrt::Ref<GUIStyle> GUISkin::GetStyle(mrt::Ref<mrt::String> styleName)
    {
        mrt::Ref<GUIStyle> style = FindStyle(styleName);
        if (style)
            return style;
        mrt::Ref<Event> current = Event::get_current();
        // The warning names the event being handled; with no current event the fixed text takes
        // its place. Nothing remembers earlier misses, so each failed lookup warns again.
        mrt::Ref<mrt::String> when = current ? EventTypeName(current->get_type()) : mrt::Str(u"<called outside OnGUI>");
        Debug::LogWarning(mrt::Format(u"Unable to find style '{0}' in skin '{1}' {2}", styleName, get_name(), when));
        return error();
    }

    // Passes the font on even when it is null, so the font of the previous skin does not linger as
    // the default.
    void GUISkin::MakeCurrent()
    {
        CurrentSkin() = mrt::Ref<GUISkin>(this);
        GUIStyle::SetDefaultFont(m_Font);
    }

    std::vector<mrt::Ref<GUIStyle>> GUISkin::Styles()
    {
        if (!m_HasStyleMap)
            BuildStyleMap();
        std::vector<mrt::Ref<GUIStyle>> out;
        // Walks the key list because the hash map has no useful order. Each key is in the map, so
        // the [] operator never inserts here.
        for (const std::u16string& key : m_StyleOrder)
            out.push_back(m_StyleMap[key]);
        return out;
    }

    mrt::Ref<GUISkin> GUISkin::current() { return CurrentSkin(); }

    mrt::Ref<GUIStyle> GUISkin::error()
    {
        mrt::Ref<GUIStyle>& e = ErrorStyle();
        if (!e)
        {
            e = mrt::New<GUIStyle>();
            e->set_name(mrt::Str(u"error"));
        }
        return e;
    }

    // Drops the references but keeps their holders, so later calls still work: current() gives
    // null and error() creates a new style.
    void GUISkin::ClearStatics()
    {
        CurrentSkin() = nullptr;
        ErrorStyle() = nullptr;
    }

    void GUISkin::Bind(mrt::ClassBuilder<GUISkin>& c)
    {
        // The style map, its order and its flag are not registered; they are derived from these
        // fields and rebuilt.
        c.Field("font", &GUISkin::m_Font).Private().Attr<SerializeField>();
        c.Field("box", &GUISkin::m_box).Private().Attr<SerializeField>();
        c.Field("button", &GUISkin::m_button).Private().Attr<SerializeField>();
        c.Field("toggle", &GUISkin::m_toggle).Private().Attr<SerializeField>();
        c.Field("label", &GUISkin::m_label).Private().Attr<SerializeField>();
        c.Field("textField", &GUISkin::m_textField).Private().Attr<SerializeField>();
        c.Field("textArea", &GUISkin::m_textArea).Private().Attr<SerializeField>();
        c.Field("window", &GUISkin::m_window).Private().Attr<SerializeField>();
        c.Field("horizontalSlider", &GUISkin::m_horizontalSlider).Private().Attr<SerializeField>();
        c.Field("horizontalSliderThumb", &GUISkin::m_horizontalSliderThumb).Private().Attr<SerializeField>();
        c.Field("verticalSlider", &GUISkin::m_verticalSlider).Private().Attr<SerializeField>();
        c.Field("verticalSliderThumb", &GUISkin::m_verticalSliderThumb).Private().Attr<SerializeField>();
        c.Field("horizontalScrollbar", &GUISkin::m_horizontalScrollbar).Private().Attr<SerializeField>();
        c.Field("horizontalScrollbarThumb", &GUISkin::m_horizontalScrollbarThumb).Private().Attr<SerializeField>();
        c.Field("horizontalScrollbarLeftButton", &GUISkin::m_horizontalScrollbarLeftButton).Private().Attr<SerializeField>();
        c.Field("horizontalScrollbarRightButton", &GUISkin::m_horizontalScrollbarRightButton).Private().Attr<SerializeField>();
        c.Field("verticalScrollbar", &GUISkin::m_verticalScrollbar).Private().Attr<SerializeField>();
        c.Field("verticalScrollbarThumb", &GUISkin::m_verticalScrollbarThumb).Private().Attr<SerializeField>();
        c.Field("verticalScrollbarUpButton", &GUISkin::m_verticalScrollbarUpButton).Private().Attr<SerializeField>();
        c.Field("verticalScrollbarDownButton", &GUISkin::m_verticalScrollbarDownButton).Private().Attr<SerializeField>();
        c.Field("scrollView", &GUISkin::m_ScrollView).Private().Attr<SerializeField>();
        // The attribute lets assets saved under the older name "customStyles" still load into this
        // field.
        c.Field("m_CustomStyles", &GUISkin::m_CustomStyles)
            .Private()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("customStyles"));
        c.Field("settings", &GUISkin::m_Settings).Private().Attr<SerializeField>();
        c.Method("OnEnable", &GUISkin::OnEnable);
        c.Method("Apply", &GUISkin::Apply);
        c.Method("MakeCurrent", &GUISkin::MakeCurrent);
        c.Method("FindStyle", &GUISkin::FindStyle);
        c.Method("GetStyle", &GUISkin::GetStyle);
    }
}
