/*
 * Builds the catalogue of company events and decides at each check which of them fire. Initialize
 * creates one GameEvent per table row, has the Define methods fill them in and hands some to the
 * session as rescue records. A check comes in through the due source to CheckEvents, which takes
 * the due events that are not random, or else lets CheckRandomEvent try a draw. Fire counts, the
 * last random event and the next draw time sit in the company's progress. GetEvents caches its
 * list on first use, so Initialize has to run before it.
 */
#include "game/events/EventDefinitions.h"

#include "game/events/RatingPrompt.h"
#include "game/model/data/ResearchItem.h"

#include <algorithm>
#include <cmath>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/SessionParts.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/staff/Character.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/rules/MilestoneNotifier.h"
#include "game/rules/TutorialController.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SpecialEvents.h"

namespace Game
{
    namespace
    {
        using Field = mrt::Ref<GameEvent> EventDefinitions::*;

        // One row per event, in catalogue order. The ids are saved with the
        // company (fire counts, the last random event, notifications):
        // they never change.
        struct CatalogueRow
        {
            // Pointer to the member that holds this row's event. Initialize writes through it,
            // while GetEvent and GetEvents read through it, so the table is the one place that
            // ties a member to its id and position.
            Field field;
            // Has to be unique in the table: fire counts are keyed by it, and ShowSequence takes
            // the first event whose id matches the answered notification.
            const char16_t* id;
            // Random events are passed over by the main walk in CheckEvents and can fire only
            // through the draw in CheckRandomEvent.
            bool isRandom;
            // Position in the list the event check walks, from 1.
            int32_t listPosition;
            bool spareA;
            bool spareB;
        };

        // Row order and list position are two separate numberings. GetEvent counts rows, so
        // GetEvent(9) is ProjectInvestorOffer, although its list position is 1 and the check walks
        // it first. The positions must cover 1 to kEventCount once each, since GetEvents uses them
        // as indexes: a gap would leave a null row pointer there, and a position of 0 would index
        // outside the array.
        constexpr CatalogueRow kCatalogue[EventDefinitions::kEventCount] = {
            {&EventDefinitions::ReleasedGameBonusOffer, u"released_game_bonus_offer", true, 3, false, false},
            {&EventDefinitions::DevelopmentBonusOffer, u"development_bonus_offer", true, 4, false, true},
            {&EventDefinitions::DevelopmentBonusPayout, u"development_bonus_payout", false, 5, false, false},
            {&EventDefinitions::ProjectVariantOffer, u"project_variant_offer", false, 6, false, true},
            {&EventDefinitions::ProjectVariantPayout, u"project_variant_payout", false, 7, false, false},
            {&EventDefinitions::OfficeExpansionOffer, u"office_expansion_offer", false, 8, false, false},
            {&EventDefinitions::EmergencyLoanOffer, u"emergency_loan_offer", false, 9, false, false},
            {&EventDefinitions::ReleasedGameAdvanceOffer, u"released_game_advance_offer", false, 10, false, false},
            {&EventDefinitions::ProjectInvestorOffer, u"project_investor_offer", false, 1, false, false},
            {&EventDefinitions::SaveRestoreQuestion, u"save_restore_question", false, 11, false, false},
            {&EventDefinitions::OfficeLevelThreeOffer, u"office_level_three_offer", false, 12, false, false},
            {&EventDefinitions::OfficeLevelFourOffer, u"office_level_four_offer", false, 13, false, false},
            {&EventDefinitions::FacilityOfferOne, u"facility_offer_one", false, 14, false, false},
            {&EventDefinitions::FacilityOfferTwo, u"facility_offer_two", false, 15, false, false},
            {&EventDefinitions::StaffDismissalQuestion, u"staff_dismissal_question", false, 41, false, false},
            {&EventDefinitions::EnjoymentQuestion, u"enjoyment_question", false, 42, false, false},
            {&EventDefinitions::RatingRequest, u"rating_request", false, 43, false, false},
            {&EventDefinitions::StaffCostRequest, u"staff_cost_request", true, 16, false, false},
            {&EventDefinitions::LookalikeNameDemand, u"lookalike_name_demand", true, 17, false, false},
            {&EventDefinitions::PostReleaseOffer, u"post_release_offer", true, 18, false, false},
            {&EventDefinitions::TopicOffer, u"topic_offer", true, 19, false, false},
            {&EventDefinitions::PaidServiceOffer, u"paid_service_offer", true, 20, false, false},
            {&EventDefinitions::TeamSpendingProposal, u"team_spending_proposal", true, 21, false, false},
            {&EventDefinitions::StaffDealProposal, u"staff_deal_proposal", true, 22, false, false},
            {&EventDefinitions::StaffGameStatement, u"staff_game_statement", true, 23, false, false},
            {&EventDefinitions::AudienceReaction, u"audience_reaction", false, 24, false, false},
            {&EventDefinitions::TeamActivityProposal, u"team_activity_proposal", true, 25, false, false},
            {&EventDefinitions::ConsequenceNotice, u"consequence_notice", true, 26, false, false},
            {&EventDefinitions::LargeFeeRequest, u"large_fee_request", true, 27, false, false},
            {&EventDefinitions::OfficeItemProposal, u"office_item_proposal", true, 28, false, false},
            {&EventDefinitions::OfficeItemSecondProposal, u"office_item_second_proposal", false, 29, false, false},
            {&EventDefinitions::OfficeItemFinalNotice, u"office_item_final_notice", false, 30, false, false},
            {&EventDefinitions::ResearchSponsorOffer, u"research_sponsor_offer", true, 31, false, false},
            {&EventDefinitions::ResearchSponsorResult, u"research_sponsor_result", false, 32, false, false},
            {&EventDefinitions::ResearchAnnouncementQuestion, u"research_announcement_question", false, 2, false, false},
            {&EventDefinitions::FollowUpQuestion, u"follow_up_question", false, 33, false, false},
            {&EventDefinitions::FollowUpNotice, u"follow_up_notice", false, 34, false, false},
            {&EventDefinitions::MediaInterviewRequest, u"media_interview_request", false, 35, true, true},
            {&EventDefinitions::MediaInterviewFollowUp, u"media_interview_follow_up", false, 36, false, false},
            {&EventDefinitions::MediaFeatureOffer, u"media_feature_offer", false, 37, false, false},
            {&EventDefinitions::MediaGenreQuiz, u"media_genre_quiz", false, 38, false, false},
            {&EventDefinitions::EngineOffer, u"engine_offer", true, 40, false, false},
            {&EventDefinitions::EngineClaim, u"engine_claim", true, 39, false, false},
            {&EventDefinitions::ShareSaleOffer, u"share_sale_offer", false, 44, false, false},
            {&EventDefinitions::ShareBuybackOffer, u"share_buyback_offer", false, 45, false, false},
        };

        // What the company asks when it collects its due notifications.
        class EventCheckSource final : public IDueNotificationSource
        {
            MRT_CLASS(EventCheckSource, IDueNotificationSource)
        public:
            // Weak because the definitions hold this source in m_DueSource; a strong reference
            // back would make a cycle that keeps both alive.
            mrt::WeakRef<EventDefinitions> Definitions;
            mrt::Ref<mrt::List<mrt::Ref<Notification>>> CollectDue(Company* company) override
            {
                // The locked reference keeps the definitions alive for the length of the call.
                // Once they are gone the result is null, whereas a check that finds nothing gives
                // an empty list.
                const mrt::Ref<EventDefinitions> definitions = Definitions.Lock();
                return definitions ? definitions->CheckEvents(company) : nullptr;
            }
            void AppendDue(Company* company, std::vector<mrt::Ref<Notification>>& due) override
            {
                // With the definitions gone, the caller's vector is left as it was.
                if (const mrt::Ref<EventDefinitions> definitions = Definitions.Lock())
                    definitions->CheckEvents(company, due);
            }
            void ScheduleStaffNotice(Company*) override
            {
                if (const mrt::Ref<EventDefinitions> definitions = Definitions.Lock())
                    definitions->ScheduleStaffNotice();
            }
        };

        // Compares the text rather than the references, as an id restored from a save is not the
        // same string object as the one in the catalogue.
        bool Is(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return mrt::String::Equals(a, b); }
    }

    // The list starts empty, and GetEvents takes an empty list to mean that it has not been built
    // yet.
    EventDefinitions::EventDefinitions() : m_List(mrt::New<Events>()) {}

    EventDefinitions::~EventDefinitions() = default;

    const mrt::Ref<TallowinCommonCore::Logger>& EventDefinitions::Log()
    {
        // Created on the first call and never deleted, so logging still works while other static
        // objects are being destroyed at exit.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<EventDefinitions>());
        return *s_Log;
    }

    // The number is the row in the catalogue, counted from 1, not the position in the checked
    // list. Anything outside 1 to kEventCount throws.
    const mrt::Ref<GameEvent>& EventDefinitions::GetEvent(int32_t number) const
    {
        if (number < 1 || number > kEventCount)
            mrt::Throw<mrt::ArgumentOutOfRangeException>("number");
        return this->*kCatalogue[number - 1].field;
    }

    // ---- building ----

    void EventDefinitions::SetOfficePrices()
    {
        // A missing processor and a missing table end in the same exception, so Initialize cannot
        // complete without office data.
        const OfficeTable* offices = WeeklyProcessor ? WeeklyProcessor->Offices.Get() : nullptr;
        if (!offices)
            mrt::Throw<mrt::InvalidOperationException>("The event catalogue needs the office table (settings/OfficeTable.json)");
        // The cast drops the fraction instead of rounding: 1999.9 becomes 1999.
        const auto price = [](double amount) { return static_cast<int64_t>(amount); };
        OfficeExpansionPrice = price(offices->Get(2).movePrice);
        OfficeLevelThreePrice = price(offices->Get(3).movePrice);
        OfficeLevelFourPrice = price(offices->Get(4).movePrice);
        FacilityOnePrice = price(offices->firstFacilityPrice);
        FacilityTwoPrice = price(offices->secondFacilityPrice);
    }

    // The order matters. The loop has to create the events before the Define methods run and
    // before the rescue records take weak references to them; a record made earlier would point at
    // nothing and its trigger would stay false.
    void EventDefinitions::Initialize()
    {
        if (WeeklyProcessor)
            WeeklyProcessor->RegisterEvent(mrt::Ref<IEventSource>(this));
        SetOfficePrices();
        for (const CatalogueRow& row : kCatalogue)
        {
            auto e = mrt::New<GameEvent>();
            e->Id = mrt::Str(std::u16string_view(row.id));
            e->IsRandom = row.isRandom;
            e->SpareFlagA = row.spareA;
            e->SpareFlagB = row.spareB;
            this->*row.field = e;
        }
        DefineEarlyBonusEvents();
        DefineOfficeEvents();
        DefineRescueEvents();
        DefineFacilityEvents();
        DefineDismissalEvent();
        DefineLaterEvents();

        // The bankruptcy handler's three rescue offers, in the order it tries them.
        if (DirectorServices* services = SessionParts::ServicesOf(Director.Get()))
        {
            auto rescues = mrt::New<SpecialEventRecords>();
            // Wraps an event as a rescue record. Its condition and builder are looked up when the
            // record is asked, not now, so a later change to the event takes effect. The record
            // uses OfferCondition, not the Trigger that the regular check asks, and does not touch
            // the fire count.
            auto rescue = [](const mrt::Ref<GameEvent>& e) {
                auto r = mrt::New<RescueEvent>();
                // The record does not keep the event alive. If the event is gone or lacks the
                // function, Trigger answers false and Builder returns null.
                const mrt::WeakRef<GameEvent> weak(e);
                r->Trigger = [weak](Company* c) {
                    const mrt::Ref<GameEvent> event = weak.Lock();
                    return event && event->OfferCondition && event->OfferCondition(c);
                };
                r->Builder = [weak](Company* c) -> mrt::Ref<Notification> {
                    const mrt::Ref<GameEvent> event = weak.Lock();
                    return event && event->BuildNotification ? event->BuildNotification(c, nullptr) : nullptr;
                };
                return r;
            };
            rescues->RecentReleaseRescue = rescue(ReleasedGameAdvanceOffer);
            rescues->GeneralRescue = rescue(EmergencyLoanOffer);
            rescues->LateDevelopmentRescue = rescue(ProjectInvestorOffer);
            rescues->ResearchAnnouncement = rescue(ResearchAnnouncementQuestion);
            services->Events = rescues;
        }
    }

    // Gives the events in check order, built once and then returned as the same list to every
    // caller. It copies the references that the members hold at that moment, so a call before
    // Initialize would store empty ones, and an event replaced later would not show up.
    mrt::Ref<EventDefinitions::Events> EventDefinitions::GetEvents()
    {
        if (m_List->Count() > 0)
            return m_List;
        // Sorts by placing each row directly at its position: EngineClaim has position 39 and
        // lands at index 38, ahead of EngineOffer at index 39, although the table names them the
        // other way round.
        std::array<const CatalogueRow*, kEventCount> byPosition{};
        for (const CatalogueRow& row : kCatalogue)
            byPosition[static_cast<size_t>(row.listPosition - 1)] = &row;
        for (const CatalogueRow* row : byPosition)
            m_List->Add(this->*row->field);
        return m_List;
    }

    // Creates the source on first use and hands out the same object from then on.
    mrt::Ref<IDueNotificationSource> EventDefinitions::AsDueSource()
    {
        if (!m_DueSource)
        {
            auto source = mrt::New<EventCheckSource>();
            source->Definitions = mrt::Ref<EventDefinitions>(this);
            m_DueSource = source;
        }
        return m_DueSource;
    }

    // ---- the event check ----

    namespace
    {
        mrt::Ref<EventDefinitions::Notifications> ListOf(const std::vector<mrt::Ref<Notification>>& found)
        {
            auto list = mrt::New<EventDefinitions::Notifications>();
            for (const mrt::Ref<Notification>& n : found)
                list->Add(n);
            return list;
        }
    }

    mrt::Ref<EventDefinitions::Notifications> EventDefinitions::CheckEvents(Company* company)
    {
        std::vector<mrt::Ref<Notification>> found;
        CheckEvents(company, found);
        return ListOf(found);
    }

    mrt::Ref<EventDefinitions::Notifications> EventDefinitions::CheckRandomEvent(Company* company)
    {
        std::vector<mrt::Ref<Notification>> found;
        CheckRandomEvent(company, found);
        return ListOf(found);
    }

    void EventDefinitions::CheckEvents(Company* /*company*/, std::vector<mrt::Ref<Notification>>& found)
    {
        // Always the director's company: in the game that is the caller.
        Company& company = GetCompany();
        // Due events are gathered first and fired in a second pass. Marking or building one
        // therefore cannot change whether another is due in the same check, and all that are due
        // fire together in list order.
        std::vector<mrt::Ref<GameEvent>> due;
        // An event with no date and no count is due when its trigger holds,
        // as IsEligible would find, and is asked here without it; one with no
        // trigger either (other paths raise it) never is.
        for (const auto events = GetEvents(); const mrt::Ref<GameEvent>& e : *events)
        {
            if (e->IsRandom)
                continue;
            // The conditional covers the whole expression: an event with a date or a count goes
            // through IsEligible, any other is decided by its trigger alone.
            if (e->NotBefore || e->MaxCount != 0 ? IsEligible(e.Get()) : e->Trigger && e->Trigger(&company))
                due.push_back(e);
        }
        // Most checks find nothing due: the random event answers them.
        if (due.empty())
        {
            CheckRandomEvent(&company, found);
            return;
        }
        for (const mrt::Ref<GameEvent>& e : due)
        {
            // The count goes up before the notification is built, so a builder that reads it finds
            // this firing already included.
            MarkFired(e.Get());
            // A fixed notification wins over the builder and is handed out as the same object at
            // every firing. An event with neither, or a builder that returns null, throws.
            mrt::Ref<Notification> n = e->FixedNotification;
            if (!n)
            {
                if (!e->BuildNotification)
                    mrt::ThrowNullReference();
                n = e->BuildNotification(&company, nullptr);
            }
            if (!n)
                mrt::ThrowNullReference();
            found.push_back(n);
        }
    }

    // Decides whether an event may fire now, without changing any state. With a date, the date and
    // a single firing settle it and the trigger is not asked. Without one, the count limit is
    // checked first and then the trigger, and an event with no trigger is not eligible.
    bool EventDefinitions::IsEligible(GameEvent* e)
    {
        if (!e)
            mrt::ThrowNullReference();
        Company& company = GetCompany();
        if (e->NotBefore)
        {
            if (!WeeklyProcessor)
                mrt::ThrowNullReference();
            // The running week is rounded down, so only completed weeks count: at week 12.9 an
            // event set for week 13 has to wait, and at 13.0 it may fire.
            if (std::floor(company.week) < WeeklyProcessor->GetWeeksOf(e->NotBefore, e->NotBeforeIsAbsolute))
                return false;
        }
        if (e->MaxCount != 0 || e->NotBefore)
        {
            int32_t fired = 0;
            const auto& counts = State().EventFireCounts;
            if (counts)
                counts->TryGetValue(e->Id, fired);
            // A dated event fires once, whatever its MaxCount says. Otherwise MaxCount is the
            // limit: with 3, a count of 2 still passes and a count of 3 stops it.
            const int32_t limit = e->NotBefore ? 1 : e->MaxCount;
            // An event that has not fired yet passes for any limit, even a negative one, which
            // then allows exactly one firing.
            if (fired != 0 && fired >= limit)
                return false;
            if (e->NotBefore)
                return true;
        }
        if (!e->Trigger)
            return false;
        return e->Trigger(&company);
    }

    // Adds one to the event's count in the company's progress, creating the dictionary at the
    // first firing. A missing entry and a stored 0 both become 1. IsEligible depends on this for
    // its limits, so each path that fires an event here calls it.
    void EventDefinitions::MarkFired(GameEvent* e)
    {
        if (!e)
            mrt::ThrowNullReference();
        CompanyProgress& state = State();
        if (!state.EventFireCounts)
            state.EventFireCounts = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, int32_t>>();
        int32_t fired = 0;
        if (state.EventFireCounts->TryGetValue(e->Id, fired) && fired != 0)
            state.EventFireCounts->Set(e->Id, fired + 1);
        else
            state.EventFireCounts->Set(e->Id, 1);
    }

    // Fires at most one random event once the stored time has been reached. A stored time of 0
    // means that no draw is planned yet: such a call only sets the first time and returns. This
    // method uses BuildNotification alone, so a random event needs a builder even if it has a
    // fixed notification.
    void EventDefinitions::CheckRandomEvent(Company* company, std::vector<mrt::Ref<Notification>>& found)
    {
        if (!company)
            mrt::ThrowNullReference();
        CompanyProgress& state = *company->progress;
        const double elapsed = ElapsedGameMs();
        const double t = state.NextRandomEventTime;
        // Taken from the old value before the block below replaces it, so the call that plans the
        // first draw cannot also make it.
        const bool due = t != 0 && t <= elapsed;
        if (t == 0)
        {
            // The first period is counted from the start of the game.
            const double r = NextRandom(*company);
            // A draw of 0 gives 192000 ms and 0.5 gives (48 + 12) * 4000 = 240000 ms. Elapsed time
            // is not added here, unlike in the later periods.
            state.NextRandomEventTime = (48 + 24 * r) * 4 * 1000;
        }
        if (!due)
            return;
        const double r = NextRandom(*company);
        // Counted from now: a draw of 0 waits 144000 ms and 0.5 waits (36 + 24) * 4000 = 240000
        // ms. The time is set before the pool is looked at, so a period without a suitable event
        // is used up and not retried at the next check.
        state.NextRandomEventTime = (36 + 48 * r) * 4 * 1000 + elapsed;

        // The previous random event is left out, so the same one does not come twice in a row. If
        // it is the only eligible one, nothing fires this period.
        auto pool = mrt::New<Events>();
        for (const auto events = GetEvents(); const mrt::Ref<GameEvent>& e : *events)
            if (e->IsRandom && !Is(e->Id, state.LastRandomEventId) && IsEligible(e.Get()))
                pool->Add(e);
        // The draw is made even for an empty pool: the sequence stays the same.
        const mrt::Ref<GameEvent> pick = PickRandom(pool);
        if (!pick)
            return;
        // Saved with the company's progress, so the rule against repeats also holds across a save
        // and load.
        state.LastRandomEventId = pick->Id;
        MarkFired(pick.Get());
        if (!pick->BuildNotification)
            mrt::ThrowNullReference();
        const mrt::Ref<Notification> n = pick->BuildNotification(company, nullptr);
        if (!n)
            mrt::ThrowNullReference();
        found.push_back(n);
    }

    // ---- shared services ----

    void EventDefinitions::ShowNow(const mrt::Ref<Notification>& notification, Done done)
    {
        if (!notification)
            mrt::ThrowNullReference();
        // The pause runs later, from the frame callback, when the session may already have ended;
        // the weak reference then turns it into a no-op.
        const mrt::WeakRef<IGameSession> director(Director);
        AppRoot::RunAfterFrames([director] {
            if (const mrt::Ref<IGameSession> d = director.Lock())
                d->PauseGame(true);
        });
        ShowSequence(notification->Expand(), std::move(done));
    }

    // Shows the notifications one after another by calling itself with the remainder from each
    // answer. For A, B and C, the answer to A opens [B, C], the answer to B opens [C], and the
    // answer to C resumes the game. A null or empty list throws, as does a session without a user
    // interface.
    void EventDefinitions::ShowSequence(const mrt::Ref<Notifications>& notifications, Done done)
    {
        if (!notifications || notifications->Count() == 0)
            mrt::ThrowNullReference();
        const DirectorServices* services = SessionParts::ServicesOf(Director.Get());
        if (!services || !services->Ui)
            mrt::ThrowNullReference();
        // The dialog's callback holds the list strongly, because the remainder is cut from it, but
        // the definitions only weakly. If they are gone when the answer arrives, the callback
        // stops at once.
        const mrt::WeakRef<EventDefinitions> self(mrt::Ref<EventDefinitions>(this));
        const mrt::Ref<Notifications> list = notifications;
        services->Ui->GetPanel<INotificationDialog>()->Show(
            (*list)[0],
            [self, list, done](mrt::Ref<Notification> answered, mrt::Function<void()>, int32_t index) {
                const mrt::Ref<EventDefinitions> definitions = self.Lock();
                if (!definitions)
                    return;
                // Found through the event id that Make puts on the notification. It stays null if
                // there is no answered notification or if no event has that id.
                mrt::Ref<GameEvent> record;
                if (answered)
                    for (const auto events = definitions->GetEvents(); const mrt::Ref<GameEvent>& e : *events)
                        if (Is(e->Id, answered->eventId))
                        {
                            record = e;
                            break;
                        }
                if (list->Count() >= 2)
                {
                    auto rest = mrt::New<Notifications>();
                    for (int32_t i = 1; i < list->Count(); ++i)
                        rest->Add((*list)[i]);
                    definitions->ShowSequence(rest);
                }
                else
                {
                    // Resumed only after the last notification, so the game does not run on
                    // between two dialogs of one sequence.
                    if (definitions->Director)
                        definitions->Director->ResumeGame(true);
                    // Of the answers shown this way only the rating request's reach its event.
                    if (record && record == definitions->RatingRequest && record->OnChoice)
                        record->OnChoice(mrt::New<EventChoice>(index, false));
                }
                if (done)
                    done();
            },
            nullptr);
    }

    // True only while a project is in development and lies within the window that the settings
    // give. Unlike most helpers here it answers false when there is no session or company, but
    // missing settings throw once a project is in development.
    bool EventDefinitions::IsProjectInEventWindow()
    {
        const mrt::Ref<Company> running = Director ? Director->GetCompany() : nullptr;
        if (!running)
            return false;
        Company& company = *running;
        if (!company.currentProject || company.currentProject->state != ProjectState::InDevelopment)
            return false;
        if (!Settings)
            mrt::ThrowNullReference();
        return company.IsProjectInRange(static_cast<double>(Settings->get_EventWindowLower()), static_cast<double>(Settings->get_EventWindowUpper()));
    }

    mrt::Ref<mrt::String> EventDefinitions::GetCompanyNameMaybeMisspelt()
    {
        Company& company = GetCompany();
        const double r = NextRandom(company);
        // The name is altered for a draw of 0.3 or less, about three times in ten. The draw is
        // used up in either case.
        if (r > 0.3)
            return company.name;
        return SwapNameLetters(company.name);
    }

    // Swaps the third and fourth characters in names of at least four, and also the sixth and
    // seventh in names of at least eight: "Star" becomes "Stra" and "Northern" becomes "Notrhren".
    // Shorter names come back unchanged, as does one like "Ball", whose swapped letters are equal.
    mrt::Ref<mrt::String> EventDefinitions::SwapNameLetters(const mrt::Ref<mrt::String>& name)
    {
        if (!name)
            mrt::ThrowNullReference();
        std::u16string text(name->View());
        if (text.size() > 3)
            std::swap(text[2], text[3]);
        if (text.size() >= 8)
            std::swap(text[5], text[6]);
        return mrt::Str(std::u16string_view(text));
    }

    // Schedules a notice in the name of the staff member who spoke most recently. It does nothing
    // while any member is still assigned the team activity, recognised by the assigned item having
    // that event's id. An empty staff list throws.
    void EventDefinitions::ScheduleStaffNotice()
    {
        static constexpr const char16_t* kHeader = u"event_staff_notice_header";
        static constexpr const char16_t* kText = u"event_staff_notice_text";
        Company& company = GetCompany();
        if (!company.staff)
            mrt::ThrowNullReference();
        const mrt::Ref<GameEvent>& activity = TeamActivityProposal;
        for (const mrt::Ref<Character>& member : *company.staff)
            if (member && member->assignedItem && activity && Is(member->assignedItem->Id, activity->Id))
                return;
        // Sorted as a copy, so the company's own staff order is not disturbed.
        std::vector<mrt::Ref<Character>> staff;
        for (const mrt::Ref<Character>& member : *company.staff)
            staff.push_back(member);
        const auto spoken = [](const mrt::Ref<Character>& c) { return c && c->condition ? c->condition->LastSpokenTime : 0.0; };
        // Latest speaker first. Members without a condition count as time 0, and the stable sort
        // keeps staff order among equal times, so the same save gives the same speaker.
        std::stable_sort(staff.begin(), staff.end(), [&](const mrt::Ref<Character>& a, const mrt::Ref<Character>& b) { return spoken(a) > spoken(b); });
        if (staff.empty() || !staff.front())
            mrt::ThrowNullReference();
        auto n = mrt::New<Notification>(Noted(kHeader));
        n->SetText(Format(Text(kText), {staff.front()->name, Amount(static_cast<double>(FurtherAmounts[2]))}));
        n->delay = 0.6;
        n->type = NotificationType::EventResult;
        n->showMarker = true;
        n->caption = Key(kHeader);
        Schedule(n);
    }

    // ---- texts ----

    LocalText EventDefinitions::Text(const char16_t* key) { return LocalText::Lookup(Key(key)); }

    LocalText EventDefinitions::Noted(const char16_t* key) { return Noted(key, StaticHelpers::kDefaultNote); }

    LocalText EventDefinitions::Noted(const char16_t* key, const char16_t* note) { return LocalText::Lookup(Key(key), Key(note)); }

    mrt::Ref<mrt::String> EventDefinitions::Key(const char16_t* key) { return mrt::Str(std::u16string_view(key)); }

    LocalText EventDefinitions::Format(const LocalText& pattern, std::initializer_list<TextArg> args) { return LocalText::Format(pattern, args); }

    LocalText EventDefinitions::Amount(double value) { return LocalText::ShortNumber(value); }

    // Builds a notification tied to its event by id, which is how ShowSequence finds the event
    // again from the answer. With a null source the id is left unset.
    mrt::Ref<Notification> EventDefinitions::Make(const GameEvent* source, const LocalText& header, const LocalText& text)
    {
        auto n = mrt::New<Notification>(header);
        n->SetText(text);
        if (source)
            n->eventId = source->Id;
        return n;
    }

    // ---- helpers ----

    Company& EventDefinitions::GetCompany() const
    {
        const mrt::Ref<Company> company = Director ? Director->GetCompany() : nullptr;
        if (!company)
            mrt::ThrowNullReference();
        // The session holds the company; the reference lives as long.
        return *company;
    }

    CompanyProgress& EventDefinitions::State() const
    {
        Company& company = GetCompany();
        if (!company.progress)
            mrt::ThrowNullReference();
        return *company.progress;
    }

    double EventDefinitions::ElapsedGameMs() const
    {
        if (!Director)
            mrt::ThrowNullReference();
        return Director->GetGameTimeMs();
    }

    double EventDefinitions::NextRandom() const { return NextRandom(GetCompany()); }

    // A RandomSource, when set, replaces the company's generator completely, and the company's own
    // sequence then does not advance.
    double EventDefinitions::NextRandom(Company& company) const { return RandomSource ? RandomSource(company) : company.NextRandom(); }

    // Returns an index from 0 to count - 1, or -1 for an empty range. The number is drawn before
    // the count is tested, so an empty range uses up one draw like any other and later results do
    // not shift.
    int32_t EventDefinitions::PickRandomIndex(int32_t count) const
    {
        const double r = NextRandom();
        if (count <= 0)
            return -1;
        // With a count of 5, a draw of 0.99 gives 4. The upper bound matters only for a draw of
        // exactly 1, which would give 5 and run past the end.
        return std::min(count - 1, static_cast<int32_t>(std::floor(r * count)));
    }

    // Only adds to the company's list of scheduled notifications and shows nothing itself. The
    // delay and the other fields should be set by then, as in ScheduleStaffNotice.
    void EventDefinitions::Schedule(const mrt::Ref<Notification>& notification) const
    {
        Company& company = GetCompany();
        if (!company.scheduledNotifications || !notification)
            mrt::ThrowNullReference();
        company.scheduledNotifications->Add(notification);
    }

    void EventDefinitions::SendAnswer(const char16_t* eventName, bool value) const
    {
        auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
        parameters->Set(mrt::Str("value"), mrt::BoxValue(value));
        Send(eventName, parameters);
    }

    // Analytics is optional: without it the call does nothing, while the other services used here
    // mostly throw when they are missing.
    void EventDefinitions::Send(const char16_t* eventName,
                                const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters) const
    {
        if (Analytics)
            Analytics->Send(mrt::Str(std::u16string_view(eventName)), parameters);
    }

    // Marks the fields that injection fills. Initialize relies on two of them: without
    // WeeklyProcessor it throws for want of the office table, and without Director the rescue
    // records are not installed.
    void EventDefinitions::Bind(mrt::ClassBuilder<EventDefinitions>& c)
    {
        c.Implements<injection::IInitialize>();
        c.Field("Director", &EventDefinitions::Director).Attr<injection::InjectAttribute>();
        c.Field("WeeklyProcessor", &EventDefinitions::WeeklyProcessor).Attr<injection::InjectAttribute>();
        c.Field("ViewRegistry", &EventDefinitions::ViewRegistry).Attr<injection::InjectAttribute>();
        c.Field("MessageCatalogue", &EventDefinitions::MessageCatalogue).Attr<injection::InjectAttribute>();
        c.Field("TutorialController", &EventDefinitions::TutorialController).Attr<injection::InjectAttribute>();
        c.Field("Analytics", &EventDefinitions::Analytics).Attr<injection::InjectAttribute>();
        c.Field("ResultController", &EventDefinitions::ResultController).Attr<injection::InjectAttribute>();
        c.Field("OneTimeLog", &EventDefinitions::OneTimeLog).Attr<injection::InjectAttribute>();
        c.Field("Settings", &EventDefinitions::Settings).Attr<injection::InjectAttribute>();
        c.Field("DataRegistry", &EventDefinitions::DataRegistry).Attr<injection::InjectAttribute>();
        c.Field("Genres", &EventDefinitions::Genres).Attr<injection::InjectAttribute>();
        c.Field("DesignConfig", &EventDefinitions::DesignConfig).Attr<injection::InjectAttribute>();
        c.Field("MilestoneNotifier", &EventDefinitions::MilestoneNotifier).Attr<injection::InjectAttribute>();
        c.Method("SwapNameLetters", &EventDefinitions::SwapNameLetters, {"name"});
    }

    void RegisterEventDefinitionsClasses(mrt::Assembly& a)
    {
        RegisterEventServicesClasses(a);
        a.Register<EventCheckSource>("Game", "EventCheckSource");
        a.Register<EventDefinitions>("Game", "EventDefinitions");
        a.Register<RatingPrompt>("Game", "RatingPrompt");
    }
}
