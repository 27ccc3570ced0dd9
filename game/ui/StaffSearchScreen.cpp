/*
 * Books a staff search against the director's company and clears it away when the hiring screen
 * closes. Start checks the seat, the running search and the cash, then hands the price to Book,
 * which pays and records. The search held in the run's UiState is the shared state: CanSearch
 * refuses while it is set, Book sets it, and EndSearch and CloseHiring clear it.
 */
#include "game/ui/StaffSearchScreen.h"

#include "game/rules/TutorialController.h"

#include <algorithm>
#include <cmath>

#include "game/flow/DirectorState.h"
#include "game/flow/SessionParts.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/GameFlowStates.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/StaffViews.h"
#include "game/ui/GameUiController.h"

namespace Game
{
    double StaffSearchScreen::PriceOf(double quality) const
    {
        // Rounds down after adding the base: quality 0.333 gives 10000 + 29970 = 39970, charged as
        // 39000. Quality outside 0..1 is clamped first, so with the default figures a price stays
        // within 10000..100000.
        return std::floor((BasePrice + QualityPrice * std::clamp(quality, 0.0, 1.0)) / 1000) * 1000;
    }

    // Quality is not clamped here, unlike in PriceOf, so the caller passes 0..1: 0.5 gives 2.25
    // weeks.
    double StaffSearchScreen::DurationOf(double quality) { return quality * 1.5 + 1.5; }

    int32_t StaffSearchScreen::SeatsOf(int32_t officeLevel)
    {
        if (officeLevel >= 4)
            return 7;
        return officeLevel >= 2 ? 5 : 1;
    }

    bool StaffSearchScreen::CanSearch() const
    {
        const mrt::Ref<Company> company = Director ? Director->GetCompany() : nullptr;
        const DirectorRunState* run = SessionParts::RunStateOf(Director.Get());
        if (!company || !company->staff || !run || !run->UiState || run->UiState->StaffSearch)
            return false;
        // At level 2, four staff members still leave a place and five do not. The level test shuts
        // out the smaller office even when its staff list is empty.
        return company->officeLevel >= 2 && company->staff->Count() < SeatsOf(company->officeLevel);
    }

    mrt::Ref<StaffSearch> StaffSearchScreen::Start(double sliderValue, const mrt::Ref<mrt::String>& specializationKey, int32_t roleCode)
    {
        if (!CanSearch())
            return nullptr;
        Company& company = *Director->GetCompany();
        const double quality = std::clamp(sliderValue / 100, 0.0, 1.0);
        // A slider value of 50 becomes quality 0.5 and costs 55000 with the default figures. Cash
        // exactly equal to the price is enough.
        const double price = PriceOf(quality);
        // The confirm button only takes what the company can pay.
        if (company.cash < price)
            return nullptr;
        mrt::Ref<StaffSearch> search = Book(price, quality, specializationKey, roleCode);
        // Back to the office while the search runs.
        if (Ui)
            Ui->EnterState(mrt::Str(CoverState::kName), nullptr);
        return search;
    }

    mrt::Ref<StaffSearch> StaffSearchScreen::Book(double price, double quality, const mrt::Ref<mrt::String>& specializationKey, int32_t roleCode)
    {
        Company& company = *Director->GetCompany();
        DirectorRunState* run = SessionParts::RunStateOf(Director.Get());
        const DirectorServices* services = SessionParts::ServicesOf(Director.Get());
        // Checked before the hint is offered and the cash moves, so a missing part of the session
        // leaves no half-made booking.
        if (!run || !services)
            mrt::ThrowNullReference();
        // The hiring hint comes while the search runs.
        if (services->Tutorial)
            services->Tutorial->OfferTimedHint(HintWeeksOf(quality));
        company.AdjustCash(-price, LocalText::Lookup(mrt::Str(kPriceLabelKey)));

        const double duration = DurationOf(quality);
        auto finished = mrt::New<Notification>(GameUiController::KindKey(GameUiController::kStaffSearchFinishedKind));
        // The notification's delay and the search's EndWeek come from the same duration and must
        // stay in step: quality 0.5 booked in week 10 gives a delay of 2.25 and an end at 12.25.
        finished->delay = duration;
        company.scheduledNotifications->Add(finished);

        auto search = mrt::New<StaffSearch>();
        search->Cost = price;
        search->Quality = quality;
        search->SpecializationKey = specializationKey ? specializationKey : mrt::String::Empty();
        search->RoleCode = roleCode;
        search->StartWeek = company.week;
        search->EndWeek = company.week + duration;
        // One draw from the company's random source, scaled to a whole number and kept with the
        // search.
        search->Seed = std::floor(company.NextRandom() * 65535);
        // CanSearch demands an existing UiState, but Book can be called directly, so it makes one
        // when there is none.
        if (!run->UiState)
            run->UiState = mrt::New<UiState>();
        run->UiState->StaffSearch = search;
        return search;
    }

    void StaffSearchScreen::EndSearch()
    {
        // Cleared before the refresh, so that views refreshed below read a state without a search.
        if (DirectorRunState* run = SessionParts::RunStateOf(Director.Get()); run && run->UiState)
            run->UiState->StaffSearch = nullptr;
        if (const DirectorServices* services = SessionParts::ServicesOf(Director.Get()); services && services->Views)
            services->Views->RefreshOfficeViews();
    }

    void StaffSearchScreen::CloseHiring(const mrt::Ref<Notification>& notification, const mrt::Function<void()>& onDone)
    {
        if (!Director)
            return;
        // Without a notification the method stops here: the search stays, the game is not resumed
        // and onDone does not run.
        if (!notification)
        {
            if (Ui && Ui->Log)
                Ui->Log->Error(mrt::Str(kNoSearchError));
            return;
        }
        if (DirectorRunState* run = SessionParts::RunStateOf(Director.Get()); run && run->UiState)
            run->UiState->StaffSearch = nullptr;
        if (const mrt::Ref<Company> company = Director->GetCompany(); company && company->notificationQueue)
            company->notificationQueue->Remove(notification);
        // The callback comes last and finds the search cleared, the notification out of the queue
        // and the game resumed.
        Director->ResumeGame(true);
        if (onDone)
            onDone();
    }

    void StaffSearchScreen::Bind(mrt::ClassBuilder<StaffSearchScreen>& c)
    {
        c.Field("Director", &StaffSearchScreen::Director);
        c.Field("Ui", &StaffSearchScreen::Ui);
        c.Field("BasePrice", &StaffSearchScreen::BasePrice);
        c.Field("QualityPrice", &StaffSearchScreen::QualityPrice);
    }

    void RegisterStaffSearchScreenClasses(mrt::Assembly& assembly) { assembly.Register<StaffSearchScreen>("Game", "StaffSearchScreen"); }
}
