/*
 * Builds the content objects that controls draw and keeps a few shared ones for the process.
 * TempText refills a single object and returns it, which spares text-only controls an allocation
 * per call but makes the result valid only until the next TempText or ClearTemporaries. The object
 * from none() serves as a marker compared by identity, so it must stay the same instance.
 */
#include "managed/engine/IMGUI/GUIContent.h"

namespace VezozEngine
{
    struct GUIContent::Statics
    {
        mrt::Ref<GUIContent> tempText = mrt::New<GUIContent>();
        mrt::Ref<GUIContent> tempImage = mrt::New<GUIContent>();
        mrt::Ref<GUIContent> tempTextImage = mrt::New<GUIContent>();
        mrt::Ref<GUIContent> noneContent = mrt::New<GUIContent>(mrt::String::Empty());
    };

    GUIContent::Statics& GUIContent::S()
    {
        // Built on first use and not deleted, so the shared objects outlive static destruction.
        static Statics* s_Statics = new Statics();
        return *s_Statics;
    }

    GUIContent::GUIContent() : m_Text(mrt::String::Empty()), m_Tooltip(mrt::String::Empty()) {}
    GUIContent::GUIContent(mrt::Ref<mrt::String> text) : GUIContent(std::move(text), nullptr, mrt::String::Empty()) {}
    GUIContent::GUIContent(mrt::Ref<mrt::String> text, mrt::Ref<Texture> image, mrt::Ref<mrt::String> tooltip)
        : m_Text(std::move(text)), m_Image(std::move(image)), m_Tooltip(std::move(tooltip))
    {
    }
    // Takes over the source's string and texture references without cloning them; src must not be
    // null.
    GUIContent::GUIContent(const mrt::Ref<GUIContent>& src)
        : m_Text(src->m_Text), m_Image(src->m_Image), m_Tooltip(src->m_Tooltip)
    {
    }

    mrt::Ref<GUIContent> GUIContent::none() { return S().noneContent; }

    mrt::Ref<GUIContent> GUIContent::TempText(mrt::Ref<mrt::String> text)
    {
        Statics& s = S();
        s.tempText->m_Text = std::move(text);
        s.tempText->m_Tooltip = mrt::String::Empty();
        return s.tempText;
    }

    void GUIContent::ClearTemporaries()
    {
        Statics& s = S();
        // Dropping the references lets go of the last text and image, which the process-long
        // temporaries would otherwise hold.
        s.tempText->m_Text = nullptr;
        s.tempText->m_Tooltip = mrt::String::Empty();
        s.tempImage->m_Image = nullptr;
        s.tempImage->m_Tooltip = mrt::String::Empty();
        s.tempTextImage->m_Text = nullptr;
        s.tempTextImage->m_Image = nullptr;
    }

    void GUIContent::Bind(mrt::ClassBuilder<GUIContent>& c)
    {
        c.Field("m_Text", &GUIContent::m_Text).Private();
        c.Field("m_Image", &GUIContent::m_Image).Private();
        c.Field("m_Tooltip", &GUIContent::m_Tooltip).Private();
        c.Method("get_text", &GUIContent::get_text);
        c.Method("set_text", &GUIContent::set_text);
        c.Method("get_tooltip", &GUIContent::get_tooltip);
        c.Method("set_tooltip", &GUIContent::set_tooltip);
        c.Method("TempText", &GUIContent::TempText);
        c.Method("ClearTemporaries", &GUIContent::ClearTemporaries);
    }
}
