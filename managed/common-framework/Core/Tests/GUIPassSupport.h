#pragma once

// Immediate-mode GUI passes on the small engine for the framework's and the
// game's overlay tests: the GUI module's assembly listed, a skin of the
// test's own, behaviour passes whose control ids persist, and a record of
// what the controls drew and the line colours set on the way.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Mono/MonoManager.h"
#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/IMGUI/IMGUIModule.h"

namespace FrameworkGUITest
{
namespace VE = VezozEngine;

// What the controls drew, in order: labels with their text, and the line
// colours as the console set them.
struct Drawn
{
    std::string kind;
    std::string text;
    VE::Color color;
    VE::Rect position;
};
inline std::vector<Drawn> s_Drawn;

inline void Observe(const VE::GUI::SeamCall& call)
{
    s_Drawn.push_back(Drawn{call.control, call.text ? call.text->ToUtf8() : std::string(), VE::Color(), call.position});
}
inline void RecordColor(mrt::Object*, void* color)
{
    s_Drawn.push_back(Drawn{"color", "", *static_cast<VE::Color*>(color), VE::Rect::get_zero()});
}

// A behaviour's GUI passes on the small engine, with a skin of its own.
class OverlayPass : public EngineTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The GUI's classes are looked up in its module assembly, which the
        // small engine does not list by default.
        std::vector<core::string>& names = GetMonoManager().GetAssemblyNames();
        if (std::find(names.begin(), names.end(), VE::kIMGUIModuleAssembly) == names.end())
        {
            names.push_back(VE::kIMGUIModuleAssembly);
            GetMonoManager().AwakeAfterLoad(0);
        }
        mrt::RegisterInternalCall("VezozEngine.GUIStyleState::set_textColor_Injected(VezozEngine.Color&)", &RecordColor);
        VE::Event::Internal_MakeMasterEventCurrent(0);
        GetGUIState().m_OnGUIDepth = 1;
        GetGUIState().m_CanvasGUIState.m_GUIClipState.Begin(*static_cast<InputEvent*>(VE::Event::get_current()->m_NativeEvent));
        skin = VE::ScriptableObject::CreateInstance<VE::GUISkin>();
        skin->OnEnable();
        VE::GUI::ApplySkin(skin);
        VE::GUI::s_SeamObserver = &Observe;
        s_Drawn.clear();
    }
    void TearDown() override
    {
        VE::GUI::s_SeamObserver = nullptr;
        VE::GUI::ApplySkin(nullptr);
        GetGUIState().m_ObjectGUIState = nullptr;
        IDList::ReleaseStorage(&ids);
        GetGUIState().m_OnGUIDepth = 0;
        GetGUIState().m_CanvasGUIState.m_GUIClipState.Clear();
        EngineFixture::TearDown();
    }
    template <class F> void Pass(VE::EventType type, F body)
    {
        VE::Event::get_current()->set_type(type);
        GetGUIState().BeginOnGUI(&ids);
        GetGUIState().m_OnGUIDepth = 1;
        VE::GUIUtility::BeginGUI(0, 9100, 1);
        // Without player data there is no default skin: the test's own stands in.
        VE::GUI::ApplySkin(skin);
        body();
        VE::Event::get_current()->set_type(type);
        VE::GUIUtility::EndGUI(1);
        GetGUIState().m_ObjectGUIState = nullptr;
    }
    // The master event's pointer.
    static void SetMouse(VE::Vector2 position)
    {
        static_cast<InputEvent*>(VE::Event::get_current()->m_NativeEvent)->mousePosition = Vector2f(position.x, position.y);
    }
    // The colour each line was drawn in: the last one set before it.
    std::vector<VE::Color> LineColors(const std::vector<std::string>& texts) const
    {
        std::vector<VE::Color> colors;
        VE::Color current(-9.0f, -9.0f, -9.0f, -9.0f);
        for (const Drawn& d : s_Drawn)
            if (d.kind == "color")
                current = d.color;
            else if (d.kind == "Label")
                for (const std::string& t : texts)
                    if (d.text == t)
                        colors.push_back(current);
        return colors;
    }

    mrt::Ref<VE::GUISkin> skin;
    IDList ids{};
};

}
