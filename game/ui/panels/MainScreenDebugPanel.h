#pragma once

// The developers' panel over the main screen, drawn with the engine's
// immediate-mode GUI: a quick-save button that can stay without it, and,
// while the root's debug switch is on, ten rows that change the game's
// speed, the company's cash, points, fans, research and engines, the
// calendar, load the test saves, try sounds, bubbles, symbols, trainings,
// the side extensions, the cloud copy, the camera, the rating notice and the
// clipboard. An exception inside the rows is logged and ends that event's
// drawing; the GUI's own exit exception goes on to the GUI. Pasted text
// reaches the opened address only escaped, as one query value.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class AppRoot;
    class AtlasUnloader;
    class BackgroundBlur;
    class CameraHolder;
    class Character;
    class GameConfig;
    class GameDataRegistry;
    class Company;
    class EventDefinitions;
    class IAchievementService;
    class IGameDebugTools;
    class IGameSession;
    class IClipboard;
    class ISaveStore;
    class ISoundService;
    class ITutorialHints;
    class IViewRegistry;
    class MainScreenPanel;
    class OfficeView;
    class ResearchItem;
    class StaffActionCatalog;
    class WeeklyProcessor;

    class MainScreenDebugPanel final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(MainScreenDebugPanel, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr double kYearMs = 48 * 4000.0;
        static constexpr double kCashStep = 100000000.0;
        static constexpr int32_t kPointsStep = 1000;
        static constexpr int32_t kLowestSaveLevel = 4;
        static constexpr int32_t kHighestSaveLevel = 7;
        static constexpr const char* kAreaFailed = "MainScreenDebugPanel: the debug panel failed: ";
        static constexpr double kFansStep = 1000000.0;
        static constexpr int32_t kExtensionLevel = 4;
        // A test save's name: this prefix, its level, its caption; its file
        // extension is not part of its resource path.
        static constexpr const char16_t* kSaveNamePrefix = u"level";
        static constexpr const char16_t* kSaveNameExtension = u".json";
        static constexpr const char* kMissingSaveError = "MainScreenDebugPanel: the test save is not among the resources: ";
        // The symbol every member's bubble shows on the symbol test.
        static constexpr int32_t kTestSymbol = 3;
        static constexpr int32_t kHighestTrainingAmount = 20;
        static constexpr const char16_t* kBubbleKey = u"debug_speech_bubble";
        static constexpr const char16_t* kDefaultBubbleText = u"Hello from the office";
        static constexpr float kDelayedBubbleSeconds = 3.0f;
        // The settings' default bubble time, for a panel without settings.
        static constexpr double kFallbackBubbleMilliseconds = 2000.0;
        static constexpr double kRatingNoticeDelayWeeks = 0.5;
        // The pasted text goes to this page, escaped, as its one query value.
        static constexpr const char* kPastedAddressPrefix = "https://www.vezoz.example/debug?text=";
        static constexpr const char16_t* kEngineName = u"Debug Engine";
        static constexpr double kEnginePrice = 10000.0;
        // The extensions' tutorial hint.
        static constexpr const char16_t* kExtensionHint = u"hint8";
        // Looks above this index are the large ones.
        static constexpr int32_t kLastSmallLook = 8;

        // ---- set in the scene, else taken from the running game ----
        mrt::Ref<AppRoot> appRoot;
        // The root's running game when not set.
        mrt::Ref<IGameSession> runningGame;
        // What the panel does to the running game beyond its company; the
        // running game's when not set.
        mrt::Ref<IGameDebugTools> debugTools;
        // The events the rating notice is scheduled with.
        mrt::Ref<EventDefinitions> eventDefinitions;
        mrt::Ref<AtlasUnloader> atlasUnloader;
        mrt::Ref<GameConfig> assetLookup;
        mrt::Ref<IViewRegistry> viewRegistry;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<ITutorialHints> tutorial;
        mrt::Ref<OfficeView> officeScene;
        mrt::Ref<GameDataRegistry> dataRegistry;
        mrt::Ref<StaffActionCatalog> researchCatalog;
        // The items the extra-item registry grants (the root's list).
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> extraItemRegistry;
        mrt::Ref<WeeklyProcessor> weeklyProcessor;
        // The platform game service, reached through the root's achievements.
        mrt::Ref<IAchievementService> gameService;
        mrt::Ref<ISaveStore> saveManager;
        mrt::Ref<CameraHolder> cameraHolder;
        // The pasteboard (the system clipboard when none is set).
        mrt::Ref<IClipboard> clipboard;

        // ---- state ----
        bool quickSaveButtonShown = false;
        // What the last copy put on (or the last paste took from) the clipboard.
        mrt::Ref<mrt::String> clipboardText;
        int32_t debugSaveLevel = 6;
        mrt::Ref<mrt::String> debugBubbleText;
        int32_t debugLookA = 1;
        int32_t debugLookB = 1;
        // Closes the main screen's command menu when it is open; unset, the
        // main screen the root's panels hold.
        mrt::Function<void()> closeCommandMenu;

        MainScreenDebugPanel();

        void OnGUI();

        // Game time moves on by whole years (48 weeks each); the week counter follows at once.
        void DebugAddYears(int32_t years);
        // The company's cash, directly: no cash-log entry.
        void DebugAddCash(double amount);
        void DebugAddPoints(int32_t points);
        void ChangeSaveLevel(int32_t delta);
        void DebugAddFans(double fans);
        // The progress record's extra command, on and already announced.
        void DebugEnableExtraCommand();
        // Two members drawn apart: the first qualifies for the top office's
        // first facility, the second for its second.
        void DebugSetProfileFlags();
        // Every research item but the three never offered, the registry's
        // extra ones, every staff action's completion on the founder, the
        // extra items and a new engine.
        void DebugResearchEverything();
        void DebugAddEngine();
        void DebugRichCompany();
        // The first member's looks become the panel's two indices; every
        // staff view is made again.
        void DebugApplyLooks();
        // The test saves of the current level: their resource names (the
        // name without its extension) and their captions (that without the
        // prefix and level).
        struct TestSave
        {
            mrt::Ref<mrt::String> resourceName;
            mrt::Ref<mrt::String> caption;
        };
        std::vector<TestSave> TestSavesOfLevel() const;
        // The text asset loaded into the running game, or an error logged.
        void LoadTestSave(const mrt::Ref<mrt::String>& resourceName);
        void PlayClickSound();
        // Whether a new game could start and every member's state, a line each.
        void AppendStaffDiagnostics();
        // A research item drawn from all of them joins the research on offer.
        void DebugAddRandomResearch();
        // The registry's development-unlock item (the one whose research
        // gives the engine hint) joins the researched items.
        void DebugAddCreationHintItem();
        // A member drawn at random says the text, for the settings' bubble time.
        void ShowBubbleOnRandomMember(const mrt::Ref<mrt::String>& text);
        void ShowTestBubble();
        // The headquarters' two extensions open only at the top office level.
        bool ShowsExtensionRow() const;
        void DebugOpenExtension(bool first);
        void DebugShowTestSymbols();
        // A stat drawn from the four and an amount from 1 to 20 for the first member.
        void DebugTrainingTest();
        void ToggleStatusLog();
        // The cloud copy fetched quietly, the status HUD's other panel switched.
        void FetchCloudAndSwitchPanel();
        void CallGameService();
        void ToggleCameraShift();
        void ScheduleRatingNotice();
        // The root's debug log onto the clipboard (empty when there is none).
        void CopyDebugLog();
        // The pasteboard's text, escaped, opened under the fixed address.
        void OpenPastedAddress();
        static mrt::Ref<mrt::String> PastedAddress(const mrt::Ref<mrt::String>& pasted);
        // The panel closes; three seconds later the typed text is a bubble.
        void ShowDelayedBubble();
        void QuickSave();
        // Runs the rows; a failure is logged and ends them for this event.
        static void Guarded(const mrt::Function<void()>& rows);
        // What the panel reaches of the running game, taken once it is there.
        void ResolveServices();

        static void Bind(mrt::ClassBuilder<MainScreenDebugPanel>& c);

    private:
        // The root's running game and its debug tools, unless set.
        void TakeRunningGame();
        mrt::Ref<Company> RunningCompany() const;
        mrt::Ref<Character> PickRandomMember() const;
        mrt::Ref<MainScreenPanel> MainScreen() const;
        void DrawQuickSave();
        void DrawRows();
    };

    void RegisterMainScreenDebugClasses(mrt::Assembly& assembly);
}
