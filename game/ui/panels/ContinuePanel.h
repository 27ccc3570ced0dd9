#pragma once

// The start screen: it waits for the platform's sign-in (asking after ten
// seconds whether to keep waiting), fetches the cloud copy of the saves
// when the player is signed in, has the root load the game data and set the
// game up, and then offers one button: continue the newest save, or start a
// new game when there is none. A cloud fetch that does not answer within
// its time-out is given up, so a hung fetch cannot hold the screen.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/ui/panels/PanelBase.h"

namespace VezozEngine::TextMesh
{
    class MTX_CanvasText;
}

namespace Game
{
    class AnimatedText;
    class DialogPanel;
    class IMenuClock;
    class IMenuSaving;
    class IPlatformAccount;
    class IRunningGame;
    class ISaveStore;
    class OverlayPanel;
    class SlotSummary;

    class ContinuePanel final : public PanelBase
    {
        MRT_CLASS(ContinuePanel, PanelBase)
    public:
        static constexpr const char16_t* kTimeoutTitleKey = u"start_sign_in_timeout_title";
        static constexpr const char16_t* kTimeoutTextKey = u"start_sign_in_timeout_text";
        static constexpr const char16_t* kKeepWaitingKey = u"start_sign_in_keep_waiting";
        static constexpr const char16_t* kGoOnKey = u"start_sign_in_go_on";
        static constexpr const char16_t* kContinueKey = u"start_continue";
        static constexpr const char16_t* kNewGameKey = u"start_new_game";
        static constexpr const char16_t* kLoadingKey = u"start_loading";
        static constexpr const char* kSignInTimeoutWarning = "ContinuePanel: the sign-in has not finished after 10 s; asking the player";
        static constexpr const char* kFetchTimeoutWarning = "ContinuePanel: the cloud saves did not arrive within 15 s; going on with the saves on the device";
        static constexpr const char* kNotReadyWarning = "ContinuePanel: the start screen is not ready yet; the press is ignored";
        static constexpr const char* kDataLoadError = "ContinuePanel: the game data did not load; the start screen cannot go on";
        static constexpr const char* kContinueFailedError = "ContinuePanel: the newest save did not load: ";

        ContinuePanel();

        // Handed by the screen's installer; the running game and the
        // platform account are the root's when none is.
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<IMenuSaving> menuSaving;
        mrt::Ref<IMenuClock> menuClock;
        mrt::Ref<ISaveStore> saveManager;
        mrt::Ref<IPlatformAccount> gameServices;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> continueLabel;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> newestSlotText;
        mrt::Ref<ButtonWidget> continueButton;
        mrt::Ref<AnimatedText> loadingText;

        float proceedDelay = 2.0f;
        bool ready = false;
        // The game data loaded and the game set up, once for the screen.
        bool setUp = false;
        bool waitingForSignIn = true;
        float signInTimeout = 10.0f;
        bool signInTimerArmed = true;
        float signInWaitStart = 0.0f;
        float fetchTimeout = 15.0f;
        bool fetchPending = false;
        bool fetchTimerArmed = true;
        float fetchStart = 0.0f;
        mrt::Ref<OverlayPanel> overlayPanel;
        mrt::Ref<DialogPanel> dialogPanel;
        // Loads the game data and sets the game up, then calls back; false
        // when the data did not load. Null: the root's own steps.
        mrt::Function<bool(mrt::Function<void()> done)> setUpGame;

        // The platform's game service, as the texts name it.
        static mrt::Ref<mrt::String> get_ServiceName();

        void OnElementAwake() override;
        void OnElementStart() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void Update() override;
        void OnGUI();

        void RestartSignInTimer();
        void Proceed();
        void FetchAndInitialize();
        void Initialize();
        void OnReady();
        void OnContinuePressed();
        void LoadNewestOrStartNew();
        void EnterGame();
        void ReturnToTitle();
        // The save with the latest date, the earlier one in the slot list on
        // a tie; null without saves.
        mrt::Ref<SlotSummary> NewestSlot();

        static void Bind(mrt::ClassBuilder<ContinuePanel>& c);

    private:
        mrt::Ref<IRunningGame> RunningGame();
        bool IsSignedIn();
        void HideDialog();
        // The fetch step's completion, once per fetch: by the store or by the time-out.
        void FinishFetch(uint32_t round);
        uint32_t fetchRound = 0;
    };
}
