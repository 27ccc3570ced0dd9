#pragma once

// The staff search and the hiring screen, without their widgets: what the
// search screen does once the player confirms a search (pay, schedule the
// search-finished notification, keep the search for the candidates) and what
// the hiring screen does around `GameUiController`'s candidates and hire when
// it closes. The office's hire spot opens the search through
// `GameUiController::OpenStaffSearchState` with the free desk.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Candidate;
    class Company;
    class GameUiController;
    class IGameSession;
    class Notification;
    class StaffSearch;

    class StaffSearchScreen final : public mrt::Object
    {
        MRT_CLASS(StaffSearchScreen, mrt::Object)
    public:
        // The cash-log label of the search price.
        static constexpr const char16_t* kPriceLabelKey = u"cash_staff_search";
        static constexpr const char* kNoSearchError = "StaffSearchScreen: the hiring screen closed without a search notification";
        // The office has desks 1..6; a level-2 or level-3 office seats five, the
        // largest seven, the first office only its founder.
        static constexpr int32_t kDeskCount = 6;

        mrt::Ref<IGameSession> Director;
        mrt::Ref<GameUiController> Ui;
        // The price of a search: the base plus the quality's share, in whole thousands.
        double BasePrice = 10000;
        double QualityPrice = 90000;

        double PriceOf(double quality) const;
        // In weeks: quality × 1.5 + 1.5.
        static double DurationOf(double quality);
        // When the hiring hint of a search of that quality (0..1) arrives:
        // 1.5 weeks for the cheapest search, 3 for the best.
        static double HintWeeksOf(double quality) { return quality * 1.5 + 1.5; }
        // How many staff members the company's office seats.
        static int32_t SeatsOf(int32_t officeLevel);
        // Whether the office shows its hire spot: room for one more and no search running.
        bool CanSearch() const;

        // The player confirmed a search (slider value 0..100): pays it, schedules
        // the search-finished notification and keeps the search in the
        // director's interface state. Null, and nothing changed, without a
        // company, while a search runs or when the office has no free desk.
        mrt::Ref<StaffSearch> Start(double sliderValue, const mrt::Ref<mrt::String>& specializationKey, int32_t roleCode);

        // The booking itself, at a price the caller has checked: pays it under
        // the search's label, schedules the search-finished notification for
        // the search's weeks and keeps the search in the director's interface state.
        mrt::Ref<StaffSearch> Book(double price, double quality, const mrt::Ref<mrt::String>& specializationKey, int32_t roleCode);

        // The search ends and the office places its hire spot again; the
        // hiring screen ends it so before its close.
        void EndSearch();

        // The hiring screen's close: the search ends whether or not someone was
        // hired, its notification leaves the queue, the game resumes and onDone runs.
        void CloseHiring(const mrt::Ref<Notification>& notification, const mrt::Function<void()>& onDone);

        static void Bind(mrt::ClassBuilder<StaffSearchScreen>& c);
    };

    void RegisterStaffSearchScreenClasses(mrt::Assembly& assembly);
}
