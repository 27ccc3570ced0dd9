/*
 * Keeps a list of typed text lines and redraws the whole list in immediate mode on each Draw while
 * visible. The scroll position and the label style persist between draws, so SetVisible can move
 * the view and one style object serves all rows.
 */
#include "managed/common-framework/Core/DebugConsole.h"

#include <limits>

#include "managed/engine/Application/Screen.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUILayout.h"

namespace TallowinCommonCore
{
    namespace VE = VezozEngine;

    DebugConsole::DebugConsole()
        : lineStyle(mrt::New<VE::GUIStyle>()), scrollPosition(0.0f, 0.0f)
    {
        AddLine(mrt::Str("Debug console"), 0);
    }

    mrt::Ref<DebugConsole> DebugConsole::get_Instance()
    {
        // The reference is allocated on the heap and not freed, so no static destructor releases
        // the console at exit.
        static mrt::Ref<DebugConsole>* s_Instance = new mrt::Ref<DebugConsole>();
        if (!*s_Instance)
            *s_Instance = mrt::New<DebugConsole>();
        return *s_Instance;
    }

    // Passing true jumps to the end even when the console is already visible.
    void DebugConsole::SetVisible(bool value)
    {
        visible = value;
        // Opens scrolled to the end.
        if (value)
            scrollPosition = VE::Vector2(0.0f, std::numeric_limits<float>::max());
    }

    void DebugConsole::Draw()
    {
        if (!visible)
            return;
        const VE::Rect area(0.0f, 0.0f, (float)VE::Screen::get_width(), (float)VE::Screen::get_height() - 30.0f);
        // The skin's box, layered three times, makes a darker backdrop.
        for (int i = 0; i < 3; ++i)
            VE::GUI::Box(area, mrt::String::Empty());
        VE::GUILayout::BeginArea(area);
        // The returned position must be stored, or the user's scrolling would be lost at the next
        // draw.
        scrollPosition = VE::GUILayout::BeginScrollView(scrollPosition);
        VE::GUILayout::BeginVertical();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // Alternating brightness separates neighbouring rows: a type 0 line is grey 0.65 on
            // even rows and white on odd ones.
            const float dim = i % 2 == 0 ? 0.35f : 0.0f;
            const float bright = 1.0f - dim;
            VE::Color color(0.0f, 0.0f, 0.0f, 1.0f);
            bool known = true;
            switch (lines[i].second)
            {
                case 0: color = VE::Color(bright, bright, bright, 1.0f); break;
                case 1: color = VE::Color(bright, bright, 0.3f - dim, 1.0f); break;
                case 2: color = VE::Color(bright, 0.3f - dim, 0.3f - dim, 1.0f); break;
                case 3: color = VE::Color(bright, 0.0f, 0.0f, 1.0f); break;
                // An unknown type leaves the shared style alone, so the line takes the colour of
                // the row drawn before it.
                default: known = false; break;
            }
            if (known)
                lineStyle->get_normal()->set_textColor(color);
            VE::GUILayout::Label(lines[i].first, lineStyle);
        }
        // The groups close in the reverse order of their opening, as immediate-mode layout
        // requires.
        VE::GUILayout::EndVertical();
        VE::GUILayout::EndScrollView();
        VE::GUILayout::EndArea();
    }

    void RegisterDebugConsoleClasses(mrt::Assembly& assembly)
    {
        assembly.Register<DebugConsole>("TallowinCommonCore", "DebugConsole");
    }
}
