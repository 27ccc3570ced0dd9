#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/InputEvent.h"
#include "Runtime/Logging/LogSystem.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace IMGUITest
{
    namespace
    {
        GUIFixture* s_Current = nullptr;

        void FillOptions(EngineStartOptions& options) { AddEngineAssemblies(options); }
        const EngineTestSetup s_Setup(&FillOptions);

        void Capture(void* user, const LogEntry& entry, LogType, bool)
        {
            static_cast<GUIFixture*>(user)->log.push_back(entry.message ? entry.message : "");
        }

        void Observe(const VezozEngine::GUI::SeamCall& call)
        {
            if (s_Current != nullptr)
                s_Current->seams.push_back(Seam{call.control, call.position, call.text ? call.text->ToUtf8() : std::string()});
        }
    }

    void GUIFixture::SetUp()
    {
        s_Current = this;
        RegisterLogCallback(&Capture, this);
        VezozEngine::Event::Internal_MakeMasterEventCurrent(0);
        GetGUIState().m_OnGUIDepth = 1;
        // An unclipped pass: pointer events reach the code under test.
        GetGUIState().m_CanvasGUIState.m_GUIClipState.Begin(
            *static_cast<InputEvent*>(VezozEngine::Event::get_current()->m_NativeEvent));
        VezozEngine::GUI::s_SeamObserver = &Observe;
    }

    void GUIFixture::TearDown()
    {
        VezozEngine::GUI::s_SeamObserver = nullptr;
        GetGUIState().m_OnGUIDepth = 0;
        GetGUIState().m_CanvasGUIState.m_GUIClipState.Clear();
        UnregisterLogCallback(&Capture, this);
        s_Current = nullptr;
    }

    void GUIFixture::SetType(VezozEngine::EventType type) { VezozEngine::Event::get_current()->set_type(type); }

    mrt::Ref<VezozEngine::GUIStyle> GUIFixture::Style(int margin, int padding, bool stretchWidth)
    {
        mrt::Ref<VezozEngine::GUIStyle> style = mrt::New<VezozEngine::GUIStyle>();
        ::GUIStyle& record = *static_cast<::GUIStyle*>(style->m_Ptr);
        record.m_Margin = RectOffset(margin, margin, margin, margin);
        record.m_Padding = RectOffset(padding, padding, padding, padding);
        record.m_StretchWidth = stretchWidth;
        record.m_StretchHeight = false;
        return style;
    }

    void GUIFixture::SetFixedWidth(const mrt::Ref<VezozEngine::GUIStyle>& style, float width)
    {
        static_cast<::GUIStyle*>(style->m_Ptr)->m_FixedWidth = width;
    }

    void GUIFixture::SetLayoutFields(const mrt::Ref<VezozEngine::GUIStyle>& style, float fixedHeight, int32_t imagePosition)
    {
        ::GUIStyle& record = *static_cast<::GUIStyle*>(style->m_Ptr);
        record.m_FixedHeight = fixedHeight;
        record.m_ImagePosition = imagePosition;
    }

    int GUIFixture::Logged(const std::string& fragment) const
    {
        int n = 0;
        for (const std::string& m : log)
            n += m.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
}
