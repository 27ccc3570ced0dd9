#pragma once

// The in-game screen's panels on the widget test world: panels made asleep
// with the root, a recording sound and a reporter, the panel host of the
// root, and frames that also step the root (its deferred calls and the
// overlay watchdog) with a given number of fingers down.

#include <string>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "game/flow/AppRootStartup.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/root/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/ui/panels/PanelBase.h"

namespace ScreenPanelTest
{
    using namespace WidgetTest;

    class CountingSound final : public Game::ISoundService
    {
        MRT_CLASS(CountingSound, Game::ISoundService)
    public:
        std::vector<std::string> played;
        void Play(const mrt::Ref<mrt::String>& name, double, double) override { played.push_back(mrt::ToUtf8(name)); }
    };

    void RegisterSupportClasses();

    class PanelFixture : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterSupportClasses();
            WidgetFixture::SetUp();
            root = Game::AppRoot::Get();
            savedPanels = root->Panels;
            savedInitialised = root->isInitialised;
            root->holdSeconds = 0;
            host = mrt::New<Game::RootPanelHost>();
            root->Panels = host;
            sound = mrt::New<CountingSound>();
            Game::PanelBase::Types() = Game::PanelBase::FixedTypes{};
            madeInput = GetInputManagerPtr() == nullptr;
            if (madeInput)
                CreateInputManager();
            RegisterLogCallback(&CaptureEngineLog, this);
        }
        void TearDown() override
        {
            root->Panels = savedPanels;
            root->isInitialised = savedInitialised;
            root->Overlay = nullptr;
            root->LanguageChanged.Clear();
            // Neither the click lock nor deferred calls of this test may reach the next one.
            Game::ButtonWidget::set_IsLocked(false);
            for (int i = 0; i < 4; ++i)
                Game::AppRoot::StepFrameDelays();
            UnregisterLogCallback(&CaptureEngineLog, this);
            if (madeInput)
                DestroyInputManager();
            WidgetFixture::TearDown();
        }

        // Made asleep so that its references are in place when it wakes.
        template <class T> mrt::Ref<T> NewPanel(const char* name, bool wake = true)
        {
            mrt::Ref<VE::GameObject> go = UiObject(name);
            go->SetActive(false);
            mrt::Ref<T> panel = go->template AddComponent<T>();
            panel->appRoot = root;
            panel->sound = sound;
            panel->reporter = mrt::New<Game::OneTimeLog>();
            panel->reporter->logger = TallowinCommonCore::Logger::For<Game::PanelBase>();
            if (wake)
                go->SetActive(true);
            return panel;
        }
        // A button widget on a button object under the parent.
        mrt::Ref<Game::ButtonWidget> ButtonIn(const mrt::Ref<VE::GameObject>& parent, const char* name)
        {
            const mrt::Ref<VE::GameObject> go = ButtonObject(name);
            go->get_transform()->SetParent(parent->get_transform(), false);
            return go->AddComponent<Game::ButtonWidget>();
        }
        // One frame of the root: its deferred calls, then (once initialised)
        // the watchdog with that many fingers down.
        void RootFrame(int32_t fingers = 0, float dt = 0.1f) { root->Update(dt, fingers); }
        // The back key goes down for one call of the panel's frame.
        template <class T> void PressBack(T& panel)
        {
            const int32_t escape = 27;
            GetInputManager().SetKeyState(escape, true);
            panel.Update();
            GetInputManager().SetKeyState(escape, false);
            GetInputManager().InputEndFrame();
        }
        int CountWith(TallowinCommonCore::LogLevel level, const std::string& part) const
        {
            int n = 0;
            for (const LogLine& l : logged)
                n += l.level == level && l.text.find(part) != std::string::npos ? 1 : 0;
            return n;
        }

        // Engine warnings (the framework's null-action warning among them).
        int EngineWarnings(const std::string& part) const
        {
            int n = 0;
            for (const std::string& text : engineWarnings)
                n += text.find(part) != std::string::npos ? 1 : 0;
            return n;
        }
        static void CaptureEngineLog(void* user, const LogEntry& entry, LogType type, bool)
        {
            if (type == kLogTypeWarning)
                static_cast<PanelFixture*>(user)->engineWarnings.push_back(entry.message ? entry.message : "");
        }

        std::vector<std::string> engineWarnings;
        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<Game::RootPanelHost> host;
        mrt::Ref<CountingSound> sound;
        mrt::Ref<Game::IPanelHost> savedPanels;
        bool savedInitialised = false;
        bool madeInput = false;
    };
}
