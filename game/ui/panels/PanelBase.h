#pragma once

// The base of the game's panels and dialogs: a localized title, the close
// and background buttons, the time of the last hide, texts refreshed on a
// language change, taps that land outside every button, two companion
// panels shown and hidden with it, and the canvas scaler fitted to the
// screen. Showing and hiding belong to the framework's element.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/data/SaveConversion.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/ui/Layout/CanvasScaler.h"

namespace Game
{
    class IRunningGame;

    // The screen names the panels go back to.
    struct UiStates
    {
        // The running game with the main screen.
        static constexpr const char16_t* kInGame = u"InGame";
    };

    class PanelBase : public TallowinCommonCore::CommonUIElement
    {
        MRT_CLASS(PanelBase, TallowinCommonCore::CommonUIElement)
    public:
        using Widget = TallowinCommonCore::CommonBehaviour;

        // The types the base looks up. The game's UI sets them when it
        // provides those panels and widgets; an empty slot finds nothing.
        struct FixedTypes
        {
            // The two companion panels (the main screen's displays).
            mrt::ClassInfo* companionA = nullptr;
            mrt::ClassInfo* companionB = nullptr;
            // While this panel shows, and shortly after, no tap is outside.
            mrt::ClassInfo* blockingPanel = nullptr;
            // Found on the panel's object at wake-up and hidden (the header).
            mrt::ClassInfo* extraWidget = nullptr;
            // The widget of the button behind the content.
            mrt::ClassInfo* backgroundButton = nullptr;
            // The panel a notification dialog highlights while it shows.
            mrt::ClassInfo* highlightPanel = nullptr;
        };
        static FixedTypes& Types();

        static constexpr float kLowestTime = -3.4028235e38f;
        static constexpr float kBlockingPanelGraceSeconds = 0.5f;
        static constexpr float kOutsideTapDelaySeconds = 0.1f;
        static constexpr const char16_t* kShownReport = u"panel shown";
        static constexpr const char16_t* kHiddenReport = u"panel hidden";

        PanelBase();

        // How many panels have been made in this process (on any thread, by
        // any constructor): a search that saw every panel stays complete for
        // as long as this count stands.
        static uint64_t MadeCount();

        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<OneTimeLog> reporter;
        // The click sound, through the game's sound seam.
        mrt::Ref<ISoundService> sound;
        mrt::Ref<mrt::String> titleKey;
        mrt::Ref<ButtonWidget> closeButton;
        // A widget holding a UI button.
        mrt::Ref<Widget> backgroundButton;
        bool wasTouching = false;
        int32_t outsideTapCount = 0;
        bool touchHeldSinceShown = false;
        mrt::Ref<VezozEngine::UI::CanvasScaler> scaler;
        float hiddenAt = kLowestTime;
        mrt::Ref<Widget> extraWidget;
        mrt::Ref<PanelBase> companionA;
        mrt::Ref<PanelBase> companionB;

        bool get_IsVisible();
        // Panels that toggle more with their visibility override it.
        virtual void SetVisible(bool visible);
        float get_TimeSinceHidden();
        bool get_HasBackgroundButton();
        mrt::Ref<ButtonWidget> get_closeButton() const { return closeButton; }
        mrt::Ref<VezozEngine::UI::CanvasScaler> get_scaler();
        mrt::Ref<Widget> get_extraWidget() const { return extraWidget; }
        void set_extraWidget(const mrt::Ref<Widget>& value) { extraWidget = value; }

        // Click, then the transition back to the game; nothing while input
        // is blocked.
        virtual void RequestClose();
        // The panel's back action, also run by the device's back key.
        virtual void OnBackRequested() {}
        // A tap released over no button; `count` since the last show.
        virtual void OnOutsideTap(int32_t count) { (void)count; }
        // Puts the localized title up; overrides call it first.
        virtual void OnLanguageChanged();
        // A highlight the notification dialogs switch on (the status bar
        // docks); nothing in the base.
        virtual void SetHighlight(bool on) { (void)on; }

        // Hiding hides the companions that show; showing brings back those
        // this panel hid (a display the game had closed stays closed).
        void SetCompanionPanelsVisible(bool visible);
        void OnCloseButtonClicked();
        void OnBackgroundButtonClicked();

        // The element's hooks: wake-up, show, hide, and the frame.
        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        virtual void Update();

        static void Bind(mrt::ClassBuilder<PanelBase>& c);

    protected:
        // The running game of the root the panel was handed, null without
        // one: what a panel the scene or a test gave none reads.
        mrt::Ref<IRunningGame> RootRunningGame() const;
        // A service of the root the panel was handed, null without one.
        template <class T> mrt::Ref<T> RootService(mrt::Ref<T> AppRoot::*field) const { return appRoot ? (*appRoot).*field : nullptr; }
        // The first registered panel of the type, or null; a non-panel in
        // its place is an invalid cast.
        mrt::Ref<PanelBase> FindPanel(mrt::ClassInfo* type);
        // One error per reference the scene left unset, found at wake-up
        // rather than at the first click.
        void ReportMissingReferences();

    private:
        void LanguageChanged();
        bool IsOutsideTap();

        mrt::Ref<mrt::Action<>> m_LanguageHandler;
        // The companions the last hide took off the screen.
        bool m_HidCompanionA = false;
        bool m_HidCompanionB = false;
        // Counts every construction of a panel, copies included.
        struct MadeMark
        {
            MadeMark();
            MadeMark(const MadeMark&);
            MadeMark& operator=(const MadeMark&) = default;
        };
        [[no_unique_address]] MadeMark m_MadeMark;
    };

    void RegisterPanelBaseClasses(mrt::Assembly& assembly);
}
