/*
 * Turns the title screen on and off around a scene load. Showing it hides the status bar, blurs
 * the camera, starts the sound and asks gameLoading for the title; the ScenesLoaded event,
 * subscribed at awake, later comes back to lower the overlay. The handler ignores the scene names
 * it is handed and checks the current app state instead. The hint buttons are a debug row apart
 * from this path.
 */
#include "game/ui/panels/TitlePanel.h"

#include "game/flow/GameLoading.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/model/data/SaveManager.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/widgets/SceneGroupLoader.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/engine/IMGUI/GUILayout.h"

namespace Game
{
    namespace VE = VezozEngine;

    TitlePanel::TitlePanel() = default;

    void TitlePanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // The cast leaves this null when no overlay is found, so the later use checks it with
        // IsLive.
        overlayPanel = mrt::As<OverlayPanel>(FindPanel(mrt::TypeOf<OverlayPanel>::Get()));
        // Subscribed for the panel's lifetime: it decides on each load whether it is its own.
        if (IsLive(sceneLoader))
        {
            m_Loaded = mrt::Delegate<void(mrt::Ref<Names>)>::Create(mrt::RefTo(this), &TitlePanel::OnScenesLoaded);
            sceneLoader->ScenesLoaded.Add(m_Loaded);
        }
    }

    void TitlePanel::OnElementStart()
    {
        PanelBase::OnElementStart();
        if (!get_StateMachine())
            SetVisible(false);
    }

    void TitlePanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The headless start enters the title with nobody at the screen and no game to leave.
        if (AppRoot::StartScreenBypassed)
            return;
        // Placed after the bypass check, so a headless start skips even the base class's showing.
        PanelBase::OnShown(argument);
        // The title state holds the status bar among its views.
        if (const mrt::Ref<TallowinCommonCore::AppState> state = get_CurrentState())
            if (const auto views = state->get_Elements())
                for (const mrt::Ref<TallowinCommonCore::CommonUIElement>& view : *views)
                    if (const mrt::Ref<CompanyStatusBar> bar = mrt::As<CompanyStatusBar>(view))
                    {
                        bar->SetVisible(false);
                        break;
                    }
        if (IsLive(cameraHolder))
            cameraHolder->SetBlurred(true);
        if (sound)
            sound->Activate();
        // Comes last: the event that lowers the overlay was hooked up at awake, so the answer to
        // this load has a listener.
        if (gameLoading)
            gameLoading->LoadTitle();
    }

    void TitlePanel::OnHidden()
    {
        PanelBase::OnHidden();
        if (IsLive(cameraHolder))
            cameraHolder->SetBlurred(false);
    }

    bool TitlePanel::IsTitleCurrent()
    {
        const mrt::Ref<TallowinCommonCore::AppState> state = get_CurrentState();
        // A state without an owner counts as not current.
        return state && state->get_Owner() && state->get_IsCurrent();
    }

    void TitlePanel::OnScenesLoaded(mrt::Ref<Names>)
    {
        if (IsTitleCurrent() && IsLive(overlayPanel) && overlayPanel->get_IsVisible())
            overlayPanel->SetShown(false);
    }

    void TitlePanel::SetHintMode(int32_t mode)
    {
        // The order is the mode number itself: mode 1, the "Once per company" button, picks
        // kEveryGame. A mode outside 0 to 2 leaves the stored text as it was.
        static const char16_t* const kModes[] = {PersistentSettings::kOnce, PersistentSettings::kEveryGame, PersistentSettings::kOff};
        if (mode < 0 || mode > 2 || !saveManager || !saveManager->persistentData)
            return;
        saveManager->persistentData->hintModeText = mrt::Str(kModes[mode]);
    }

    void TitlePanel::OnGUI()
    {
        // Leaves before BeginHorizontal, so each opened row is also closed by EndHorizontal.
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        VE::GUILayout::BeginHorizontal();
        VE::GUILayout::Label(mrt::Str("Hints:"));
        if (VE::GUILayout::Button(mrt::Str("Off")))
            SetHintMode(2);
        if (VE::GUILayout::Button(mrt::Str("Once per company")))
            SetHintMode(1);
        if (VE::GUILayout::Button(mrt::Str("Once per player")))
            SetHintMode(0);
        VE::GUILayout::EndHorizontal();
    }

    void TitlePanel::Bind(mrt::ClassBuilder<TitlePanel>& c)
    {
        c.Field("cameraHolder", &TitlePanel::cameraHolder);
        c.Field("sceneLoader", &TitlePanel::sceneLoader);
        // No method of this class calls OnGUI; registering it by name lets the runtime find it.
        c.Method("OnGUI", &TitlePanel::OnGUI);
        c.Method("OnScenesLoaded", &TitlePanel::OnScenesLoaded);
    }
}
