#pragma once

// The developers' panel over the main screen, drawn with the engine's
// immediate-mode GUI: a quick-save button that can stay without it, and,
// while the root's debug switch is on, rows that change the game's speed,
// the company's cash, fans and extra command, the calendar, the test-save
// level, staff diagnostics, the side rooms of the headquarters, the large
// atlases, the message log and the clipboard. An exception inside the rows
// is logged and ends that event's drawing; the GUI's own exit exception goes
// on to the GUI. Nothing here opens an address made from pasted text.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class AppRoot;
    class AtlasUnloader;
    class GameDirector;

    class MainScreenDebugPanel final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(MainScreenDebugPanel, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr double kYearMs = 48 * 4000.0;
        static constexpr double kCashStep = 100000000.0;
        static constexpr int32_t kLowestSaveLevel = 4;
        static constexpr int32_t kHighestSaveLevel = 7;
        static constexpr const char* kAreaFailed = "MainScreenDebugPanel: the debug panel failed: ";
        static constexpr double kFansStep = 1000000.0;
        static constexpr int32_t kExtensionLevel = 4;

        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<GameDirector> gameDirector;
        mrt::Ref<AtlasUnloader> atlasUnloader;
        bool quickSaveButtonShown = false;
        // What the last copy put on (or the last paste took from) the clipboard.
        mrt::Ref<mrt::String> clipboardText;
        int32_t debugSaveLevel = 6;
        // Closes the main screen's command menu when it is open; unset, the
        // main screen the root's panels hold.
        mrt::Function<void()> closeCommandMenu;

        void OnGUI();

        // Game time moves on by whole years (48 weeks each); the week counter follows at once.
        void DebugAddYears(int32_t years);
        // The company's cash, directly: no cash-log entry.
        void DebugAddCash(double amount);
        void ChangeSaveLevel(int32_t delta);
        void DebugAddFans(double fans);
        // The progress record's extra command, on and already announced.
        void DebugEnableExtraCommand();
        // The headquarters' two side rooms open only at the top office level.
        bool ShowsExtensionRow() const;
        void DebugOpenExtension(bool first);
        // Whether a new game could start and every member's state, a line each.
        void AppendStaffDiagnostics();
        // The root's debug log onto the clipboard (empty when there is none).
        void CopyDebugLog();
        void ToggleStatusLog();
        void QuickSave();
        // Runs the rows; a failure is logged and ends them for this event.
        static void Guarded(const mrt::Function<void()>& rows);

        static void Bind(mrt::ClassBuilder<MainScreenDebugPanel>& c);

    private:
        void DrawQuickSave();
        void DrawRows();
    };

    void RegisterMainScreenDebugClasses(mrt::Assembly& assembly);
}
