#pragma once

// Announces newly unlocked achievements one at a time: a toast slides in,
// stays and slides out along a curve over six seconds of real time, so it
// keeps moving while the game is paused. Achievements unlocked meanwhile
// wait in a queue, oldest first. While the final score is open (its card
// fills the screen's height, its company's name where the toast slides in)
// the toasts wait and show once it has closed. The panel's rect clips the
// toast: where the status bar shows it ends at the bar's foot, so the toast
// comes out from under the bar; elsewhere it reaches the top edge, and the
// toast comes in from there to the same place.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/PanelServices.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace Game
{
    class AchievementEntry;
    class AchievementView;
    class FinalScorePanel;
    class YearlyEventBookingPanel;

    class AchievementToastPanel final : public PanelBase
    {
        MRT_CLASS(AchievementToastPanel, PanelBase)
    public:
        static constexpr const char16_t* kToastSound = u"achievement_toast";
        static constexpr double kToastVolume = 0.3;
        static constexpr const char* kAlreadyShowing = "AchievementToastPanel: a toast is already showing; the achievement waits";

        AchievementToastPanel();

        // The moving toast; active only while a toast shows.
        mrt::Ref<VezozEngine::RectTransform> toast;
        mrt::Ref<AchievementView> achievementView;
        // Its anchored position is the toast's off-screen position.
        mrt::Ref<VezozEngine::RectTransform> hiddenAnchor;
        // Elapsed fraction to slide amount (0 hidden, 1 shown).
        mrt::Ref<VezozEngine::AnimationCurve> slideCurve;
        float duration = 6.0f;
        VezozEngine::Vector2 shownPosition{0, 0};
        mrt::Ref<mrt::List<mrt::Ref<AchievementEntry>>> queue;
        bool isShowing = false;
        float shownAt = 0;
        // The definition the toast shows; it goes back to the queue's front
        // when its place is taken before it ends.
        mrt::Ref<AchievementEntry> shown;
        mrt::Ref<FinalScorePanel> finalScore;
        // The yearly show's booking: its card reaches up past the bar's foot.
        mrt::Ref<YearlyEventBookingPanel> booking;
        // How far below the top edge the clip ends while the status bar
        // shows: the panel's rect as built.
        float barFoot = 0;

        void Enqueue(const mrt::Ref<AchievementEntry>& definition);
        // Ends the toast at once; the queue goes on.
        void Dismiss();
        void OnElementAwake() override;
        void Update() override;
        // The first waiting definition, unless a toast shows already.
        void ShowNext();
        void SetSlide(float amount);
        // True while a panel whose card takes the toast's place is open.
        bool IsPlaceTaken();
        // True while the company's status bar is on the screen.
        bool IsStatusBarShown();

        static void Bind(mrt::ClassBuilder<AchievementToastPanel>& c);
    };

    // The director's unlocked definitions, as the toast shows them.
    class AchievementToastAnswer final : public IAchievementsPanel
    {
        MRT_CLASS(AchievementToastAnswer, IAchievementsPanel)
    public:
        mrt::Ref<AchievementToastPanel> panel;
        void Show(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& unlocked) override;
    };

    void RegisterAchievementToastClasses(mrt::Assembly& assembly);
}
