#pragma once

// The company's lesser notifications as a column of up to six entries at
// the side of the main screen. They arrive from a queue a quarter of a game
// second apart, stay their lifetime, draw attention, blink before they
// expire and then apply their default answer; a tap (or, for mandatory
// ones, a delay) expands an entry into the notification dialog. What the
// bar shows is part of the save.

#include <cstdint>
#include <limits>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/PanelServices.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/SideNotificationEntry.h"
#include "managed/engine/Math/AnimationCurve.h"

namespace Game
{
    class GameConfig;
    class GameUiController;
    class IGameSession;
    class INotificationAutoShow;
    class WeeklyProcessor;

    class SideNotificationBar final : public PanelBase, public IModalView
    {
        MRT_CLASS(SideNotificationBar, PanelBase)
    public:
        static constexpr int32_t kSlots = 6;
        static constexpr const char16_t* kAnchorName = u"SideSlot";
        static constexpr const char16_t* kCoroutineHostName = u"SideNotificationRoutines";
        static constexpr const char* kSeveralAnswersWarning = "SideNotificationBar: a notification with several answers took its default answer: ";
        static constexpr const char* kNoNotificationWarning = "SideNotificationBar: an entry without a notification was dismissed";
        static constexpr const char* kNoEntryError = "SideNotificationBar: no entry free for the notification ";
        static constexpr const char* kExpansionRunningWarning = "SideNotificationBar: an entry is already expanding";

        SideNotificationBar();
        ~SideNotificationBar() override;

        // ---- set in the scene ----
        mrt::Ref<SideNotificationEntry> entryPrefab;
        mrt::Ref<GameUiController> resultController;
        // The root's running game when not set: its company, pause and time.
        mrt::Ref<IGameSession> runningGame;
        // Which notifications open by itself; handed by the screen's installer.
        mrt::Ref<INotificationAutoShow> autoShow;
        // Applies a dismissed notification's default answer.
        mrt::Ref<WeeklyProcessor> effectsApplier;
        mrt::Ref<GameConfig> settings;
        mrt::Ref<VezozEngine::Transform> anchorContainer;
        mrt::Ref<VezozEngine::Transform> spawnPoint;
        mrt::Ref<VezozEngine::Transform> exitPoint;
        mrt::Ref<VezozEngine::GameObject> expandView;
        mrt::Ref<VezozEngine::AnimationCurve> expandCurveX;
        mrt::Ref<VezozEngine::AnimationCurve> expandCurveY;
        mrt::Ref<VezozEngine::RectTransform> expandRect;
        mrt::Ref<VezozEngine::Transform> expandTarget;
        mrt::Ref<VezozEngine::Transform> entryContainer;

        float expandDuration = 1.0f;
        float attentionDelay = 6.0f;
        VezozEngine::Vector2 expandStartSize{130, 100};
        float dequeueInterval = 0.25f;
        // Seconds at most the entries wait to move up into a place an entry
        // left while the pointer rests on them (or on that place): an entry
        // does not slide away from under a tap aimed at it.
        float reflowHoldSeconds = 1.5f;

        void Enqueue(const mrt::Ref<Notification>& notification);
        mrt::Ref<SideNotificationState> CaptureState();
        void RestoreState(const mrt::Ref<SideNotificationState>& state);
        bool get_IsBlocking() const { return isBlocking; }
        void set_IsBlocking(bool value) { isBlocking = value; }
        void Clear();

        // The entries on screen, oldest first; the waiting notifications.
        const std::vector<mrt::Ref<SideNotificationEntry>>& Visible() const { return visible; }
        const std::vector<mrt::Ref<Notification>>& Queued() const { return queue; }
        const std::vector<mrt::Ref<VezozEngine::RectTransform>>& Anchors() const { return anchors; }
        size_t PooledCount() const { return pool.size(); }

        mrt::Ref<SideNotificationEntry> Show(const mrt::Ref<Notification>& notification, bool immediate);
        void Dismiss(const mrt::Ref<SideNotificationEntry>& entry, bool removeNow);
        void RemoveEntry(const mrt::Ref<SideNotificationEntry>& entry, bool removeNow);
        void RemoveFromQueue(const mrt::Ref<Notification>& notification);
        bool Expand(const mrt::Ref<SideNotificationEntry>& entry);
        void Recycle(const mrt::Ref<SideNotificationEntry>& entry);

        void OnElementAwake() override;
        void Update() override;
        // The entries' headers in the new language.
        void OnLanguageChanged() override;

        // Modal while an entry expands; that also holds up the other notifications.
        bool IsModalShown() override { return isBlocking; }
        bool IsBlockingShown() override { return isBlocking; }

        static void Bind(mrt::ClassBuilder<SideNotificationBar>& c);

    private:
        // The director, the dialog's controller and the answer's applier of
        // the running game where the scene sets none (the bar is placed in
        // the scene before any game is up).
        void ResolveServices();
        double GameTimeMs() const;
        // The notification's texts in the language of the moment, its header on the entry.
        static void ShowHeader(SideNotificationEntry& entry, Notification& notification);
        // The scene's settings, else the root's, else the defaults.
        const GameConfig& Settings();
        double Lifetime();
        bool IsDevelopmentDecision(const Notification& notification) const;
        bool ProgressBetween(double upper) const;
        void StepEntry(const mrt::Ref<SideNotificationEntry>& entry, double now);
        void StepExpansion(float deltaSeconds);
        void EndExpansion();
        // The entry expands on its next tap.
        void ArmTap(SideNotificationEntry& entry);
        // Stops a running expansion and gives back the pause it took.
        void CancelExpansion();
        // Whether the pointer rests on a visible entry or on the place one left.
        bool PointerOnEntries() const;
        // Every visible entry to its own slot.
        void Reflow();

        std::vector<mrt::Ref<VezozEngine::RectTransform>> anchors;
        std::vector<mrt::Ref<SideNotificationEntry>> visible;
        std::vector<mrt::Ref<SideNotificationEntry>> removed;
        std::vector<mrt::Ref<SideNotificationEntry>> pool;
        std::vector<mrt::Ref<SideNotificationEntry>> leaving;
        std::vector<mrt::Ref<Notification>> queue;
        VezozEngine::Vector2 expandStart{};
        VezozEngine::Vector2 expandFullSize{};
        double lastDequeueTime = std::numeric_limits<double>::lowest();
        mrt::Ref<VezozEngine::GameObject> coroutineHost;
        bool isBlocking = false;
        mrt::Ref<SideNotificationEntry> expanding;
        float expandElapsed = 0;
        // The entries wait to move up (since reflowHeld seconds): the place
        // first left while they wait, and the highest one left.
        bool reflowPending = false;
        float reflowHeld = 0;
        int32_t vacatedSlot = -1;
        int32_t reflowFrom = -1;
        mrt::Ref<GameConfig> defaults;
    };
}
