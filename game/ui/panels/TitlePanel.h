#pragma once

// The panel of the title state: entering the state takes the game back to
// the title. The state's status bar is hidden, the office behind is
// blurred, the sound goes on and the game's loading brings the title's scenes
// behind the overlay, which this panel lowers once they are in, but only
// while the title state is still the current one.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/panels/PanelBase.h"

namespace Game
{
    class BackgroundBlur;
    class IGameLoading;
    class OverlayPanel;
    class SaveManager;
    class SceneGroupLoader;

    class TitlePanel final : public PanelBase
    {
        MRT_CLASS(TitlePanel, PanelBase)
    public:
        using Names = mrt::List<mrt::Ref<mrt::String>>;

        TitlePanel();

        mrt::Ref<BackgroundBlur> cameraHolder;
        // Both handed by the screen's installer when the scene sets none.
        mrt::Ref<IGameLoading> gameLoading;
        mrt::Ref<SaveManager> saveManager;
        mrt::Ref<SceneGroupLoader> sceneLoader;
        mrt::Ref<OverlayPanel> overlayPanel;

        void OnElementAwake() override;
        // A title no state host has bound stays hidden.
        void OnElementStart() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        // Gone, the title no longer wishes the office blurred (a cover still
        // shown keeps it so).
        void OnHidden() override;
        void OnScenesLoaded(mrt::Ref<Names> scenes);
        void OnGUI();
        // The debug row's buttons: the persistent data's hint mode (0 once
        // per player, 1 once per company, 2 off), in memory only.
        void SetHintMode(int32_t mode);

        static void Bind(mrt::ClassBuilder<TitlePanel>& c);

    private:
        bool IsTitleCurrent();
        mrt::Ref<mrt::Delegate<void(mrt::Ref<Names>)>> m_Loaded;
    };
}
