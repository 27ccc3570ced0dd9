#pragma once

// VezozEngine.GUIContent: what a GUI control shows. The engine reads the
// three fields by name, so their names and order are fixed; text-only
// controls share one temporary instead of making a content per call.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Texture.h"

namespace VezozEngine
{
    class GUIContent final : public mrt::Object
    {
        MRT_CLASS(GUIContent, mrt::Object)
    public:
        GUIContent();
        explicit GUIContent(mrt::Ref<mrt::String> text);
        GUIContent(mrt::Ref<mrt::String> text, mrt::Ref<Texture> image, mrt::Ref<mrt::String> tooltip);
        explicit GUIContent(const mrt::Ref<GUIContent>& src);

        mrt::Ref<mrt::String> get_text() const { return m_Text; }
        void set_text(mrt::Ref<mrt::String> value) { m_Text = std::move(value); }
        mrt::Ref<Texture> get_image() const { return m_Image; }
        void set_image(mrt::Ref<Texture> value) { m_Image = std::move(value); }
        mrt::Ref<mrt::String> get_tooltip() const { return m_Tooltip; }
        void set_tooltip(mrt::Ref<mrt::String> value) { m_Tooltip = std::move(value); }

        static mrt::Ref<GUIContent> none();
        static mrt::Ref<GUIContent> TempText(mrt::Ref<mrt::String> text);
        static void ClearTemporaries();

        mrt::Ref<mrt::String> m_Text;
        mrt::Ref<Texture> m_Image;
        mrt::Ref<mrt::String> m_Tooltip;

        static void Bind(mrt::ClassBuilder<GUIContent>& c);

    private:
        friend struct GUIContentTestAccess;
        struct Statics;
        static Statics& S();
    };
}
