#pragma once

// The strip with the company's cash, the game date, the fans and four marks
// for the progress of the current week. Other panels dock it over
// themselves while they show (docked is always compact); it flashes and
// shakes its cash when the company cannot pay, and its canvas rises above
// the notification dialog while that shows.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/PanelServices.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/engine/Math/Color.h"

namespace VezozEngine
{
    class GameObject;
    class Transform;
    namespace TextMesh
    {
        class MTX_CanvasText;
    }
    namespace UI
    {
        class GridLayoutGroup;
    }
}

namespace Game
{
    class Company;
    class GameConfig;
    class GameDate;
    class ICompanySource;
    class NotificationDialog;

    class DevelopmentProgressHud;

    class CompanyStatusBar final : public PanelBase
    {
        MRT_CLASS(CompanyStatusBar, PanelBase)
    public:
        static constexpr const char16_t* kFansPatternKey = u"status_fans_pattern";
        static constexpr const char16_t* kDatePatternKey = u"status_date_pattern";
        static constexpr const char16_t* kDateNote = u"year, month, week of the month";
        static constexpr const char16_t* kCashCaptionKey = u"status_cash_caption";
        static constexpr float kCellWidth = 200.0f;
        static constexpr float kCompactCellWidth = 180.0f;

        CompanyStatusBar();

        // The running company it shows (null: the root's running game).
        mrt::Ref<ICompanySource> companySource;
        // The numbers are written once it is set (the screen's installer
        // gives it the game's UI controller).
        mrt::Ref<mrt::Object> resultController;
        mrt::Ref<GameConfig> settings;
        VezozEngine::Color negativeCashColor{1.0f, 0.0f, 0.0f, 1.0f};
        VezozEngine::Color cashColor{1.0f, 1.0f, 1.0f, 1.0f};
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> dateText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> fansText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> cashText;
        mrt::Ref<VezozEngine::GameObject> extraObject;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> weekMarks;
        mrt::Ref<VezozEngine::UI::GridLayoutGroup> cellGrid;
        mrt::Ref<VezozEngine::GameObject> fullLayoutObject;
        // Shown only in the compact layout, whose fan figure goes without
        // its pattern's word: the mark that says what the figure counts.
        mrt::Ref<VezozEngine::GameObject> compactFansMark;
        // While the mark shows, the fan figure's box starts this far into
        // its cell, clear of the mark.
        float compactFansInset = 0;
        mrt::Ref<VezozEngine::Transform> content;
        mrt::Ref<VezozEngine::Transform> dockedParent;
        mrt::Ref<VezozEngine::Transform> undockedParent;
        mrt::Ref<VezozEngine::Transform> cashShakeTarget;
        int32_t dialogSortingOrder = 6;

        void Refresh();
        void RefreshFrom(Company* company);
        void SetCash(double value);
        void SetFans(int64_t value);
        void SetDate(const mrt::Ref<GameDate>& value);
        void SetDateAndMarks(const mrt::Ref<GameDate>& value);
        void SetWeekMarks(int32_t marks);
        void SetExtraVisible(bool visible);
        void SetDocked(bool dock);
        void SetCompact(bool on);
        void FlashCash();
        // The marks' index for a company's elapsed weeks: 0 while the
        // current week is at most a quarter through, 3 in its last quarter.
        static int32_t WeekMarksFor(double weeks);

        int64_t get_Fans() const { return fans; }
        const mrt::Ref<GameDate>& get_Date() const { return date; }
        double get_Cash() const { return cash; }
        int32_t get_WeekMarkCount() const { return weekMarkCount; }
        bool get_ExtraVisible() const { return extraVisible; }
        bool get_IsDocked() const { return docked; }
        bool get_IsCompact() const { return compact; }
        int32_t get_NormalSortingOrder() const { return normalSortingOrder; }

        void OnElementAwake() override;
        // A bar no state host has bound waits hidden for the first company it shows.
        void OnElementStart() override;
        void Update() override;
        void OnLanguageChanged() override;
        void OnGUI();
        // The highlight the dialogs and the bookings switch on: the bar
        // docks over them (the main screen undocks it again).
        void SetHighlight(bool on) override { SetDocked(on); }

        static void Bind(mrt::ClassBuilder<CompanyStatusBar>& c);

    private:
        // The company the bar last showed: another one (a game started or
        // loaded) is shown at once, not only at the game's next refresh,
        // which a loaded game holding its clock under a report would delay
        // with the placeholder figures on the bar.
        mrt::WeakRef<Company> shownCompany;
        // A text the bar last formatted, with what it was formatted from:
        // the bar is refreshed ten times a game week and its numbers seldom
        // change between refreshes.
        struct ShownText
        {
            int64_t first = 0;
            int64_t second = 0;
            // Held, so that no later table can take its place in memory.
            mrt::Ref<mrt::Object> table;
            mrt::Ref<mrt::String> text;
        };

        // The company running now, or null.
        mrt::Ref<Company> RunningCompany();
        void ShowCashColour(bool flashing);
        void ForgetShownTexts();

        int64_t fans = 0;
        mrt::Ref<GameDate> date;
        double cash = 0;
        int32_t weekMarkCount = 0;
        bool extraVisible = false;
        bool docked = false;
        bool compact = false;
        // From a flash of the cash to its end.
        bool cashFlashing = false;
        mrt::Ref<NotificationDialog> notificationDialog;
        mrt::Ref<DevelopmentProgressHud> progressHud;
        int32_t normalSortingOrder = 3;
        ShownText shownCash;
        ShownText shownFans;
        ShownText shownDate;
    };

    // The flow's company display: the status bar shows the company, and the
    // pending audience change joins the fans as the display shows them.
    class StatusBarAnswer final : public ICompanyStatusDisplay
    {
        MRT_CLASS(StatusBarAnswer, ICompanyStatusDisplay)
    public:
        mrt::Ref<CompanyStatusBar> panel;
        void ShowCompany(Company* company) override;
        void SignalCash() override;
        void SetDocked(bool docked) override;
    };
}
