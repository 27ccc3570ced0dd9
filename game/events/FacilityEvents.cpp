// Events 13 and 14: the two facilities of the largest office, offered once a
// staff member qualifies for one. Buying pays the price, marks the facility,
// and rebuilds the office behind the result panel while the game is paused.

#include "game/events/EventDefinitions.h"
#include "game/flow/SessionParts.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    namespace
    {
        // Fills the handlers of two game events that share one set of lambdas and differ only in a
        // Facility record, a price and an unlock condition. Trigger decides whether the offer may
        // appear, BuildNotification stamps the offer time and builds the two options, and OnChoice
        // carries out a purchase and reports the answer. The handlers meet through the company
        // progress: the stamped time holds back the next offer, and the bought flag ends the
        // offers for good. A purchase pauses the game, and the last callback of the result panel
        // resumes it.
        constexpr const char16_t* kBuyOption = u"event_facility_option_buy";
        constexpr const char16_t* kStayOption = u"event_office_option_stay";
        // Not localized: the header when nobody qualifies.
        constexpr const char16_t* kFallbackName = u"Office";

        // What tells the two facilities apart.
        struct Facility
        {
            const char16_t* offerText;
            // Used three times on a purchase: as the label of the cash entry, and as the header
            // and caption of the notice.
            const char16_t* cashLabel;
            const char16_t* noticeText;
            const char16_t* analyticsEvent;
            int32_t hint;
            // Pointers to members let one handler work on either facility's fields:
            // state.*f.bought is FacilityOneBought for kFirst and FacilityTwoBought for kSecond.
            bool CompanyProgress::*bought;
            mrt::Nullable<double> CompanyProgress::*offerTime;
            int64_t CompanyProgress::*counter;
            double CompanyProgress::*amount;
            bool CharacterCondition::*qualifies;
        };

        constexpr Facility kFirst{u"event_facility_one_text",    u"event_cash_log_facility_one",  u"event_notice_facility_one_text",
                                  u"facility_one_bought",       30,
                                  &CompanyProgress::FacilityOneBought, &CompanyProgress::FacilityOneTime,
                                  &CompanyProgress::FacilityOneCounter, &CompanyProgress::FacilityOneAmount,
                                  &CharacterCondition::SpecialistFirstFlag};
        constexpr Facility kSecond{u"event_facility_two_text",   u"event_cash_log_facility_two",  u"event_notice_facility_two_text",
                                   u"facility_two_bought",      33,
                                   &CompanyProgress::FacilityTwoBought, &CompanyProgress::FacilityTwoTime,
                                   &CompanyProgress::FacilityTwoCounter, &CompanyProgress::FacilityTwoAmount,
                                   &CharacterCondition::SpecialistSecondFlag};

        // Returns the first match in list order, or null when nobody has the flag. Empty entries
        // and members without a condition are skipped.
        mrt::Ref<Character> FirstQualified(const Company& c, const Facility& f)
        {
            for (const mrt::Ref<Character>& member : *c.staff)
                if (member && member->condition && (*member->condition).*f.qualifies)
                    return member;
            return nullptr;
        }
    }

    void EventDefinitions::DefineFacilityEvents()
    {
        // The handlers keep f, and BuildNotification also e, by reference after this function has
        // returned. A Facility passed here therefore needs static storage, as kFirst and kSecond
        // have. The price and needsUnlock are copied.
        const auto define = [this](GameEvent& e, const Facility& f, int64_t price, bool needsUnlock) {
            e.Trigger = [this, &f, needsUnlock](Company* c) {
                CompanyProgress& state = State();
                if (c->officeLevel != 4)
                    return false;
                if (needsUnlock && !state.FacilityOneUnlocked)
                    return false;
                if (state.*f.bought || !FirstQualified(*c, f))
                    return false;
                // Without an earlier offer there is no wait. Otherwise 80000 ms of game time must
                // have passed: an offer made at 100000 can return once the clock reads 180000.
                const mrt::Nullable<double>& last = state.*f.offerTime;
                return !last.HasValue() || last.Value() <= ElapsedGameMs() - 80000;
            };
            e.BuildNotification = [this, &e, &f, price](Company* c, Character*) {
                CompanyProgress& state = State();
                // Stamped when the offer is built, not when it is answered, so the wait also runs
                // after a refusal.
                state.*f.offerTime = ElapsedGameMs();
                // Looked up again instead of being carried over from Trigger, so a null result has
                // to be handled here too.
                const mrt::Ref<Character> member = FirstQualified(*c, f);
                state.SelectedStaffName = member ? member->name : Key(kFallbackName);
                auto n = Make(&e, state.SelectedStaffName, Text(f.offerText));
                // The order matters: OnChoice takes index 0 as buying and any other index as
                // staying.
                n->SetChoices({Format(Noted(kBuyOption, kOptionNote), {Amount(static_cast<double>(price))}),
                               Noted(kStayOption, kOptionNote)});
                n->type = NotificationType::Warning;
                n->highlight = true;
                return n;
            };
            e.OnChoice = [this, &f, price](const mrt::Ref<EventChoice>& choice) {
                if (choice->OptionIndex == 0)
                {
                    Company& c = GetCompany();
                    CompanyProgress& state = State();
                    c.AdjustCash(-static_cast<double>(price), Text(f.cashLabel));
                    // From here on Trigger returns false for this facility. The counter and the
                    // amount start again from zero.
                    state.*f.bought = true;
                    state.*f.counter = 0;
                    state.*f.amount = 0;
                    auto notice = mrt::New<Notification>(Text(f.cashLabel), Text(f.noticeText));
                    notice->type = NotificationType::Unlocked;
                    notice->showMarker = true;
                    notice->caption = Key(f.cashLabel);
                    Schedule(notice);
                    if (TutorialController)
                        TutorialController->ShowHintNumber(f.hint);
                    // The tutorial controller may be absent, but the director is required, as it
                    // pauses the game.
                    if (!Director)
                        mrt::ThrowNullReference();
                    Director->PauseGame(true);
                    const mrt::Ref<IGameResultController> result = ResultPanel();
                    // The callbacks hold the session weakly, so a waiting panel does not keep it
                    // alive. If it is gone by then, resuming is skipped.
                    const mrt::WeakRef<IGameSession> director(Director);
                    result->ShowPanelAndInvoke([this, result, director] {
                        if (ViewRegistry)
                        {
                            ViewRegistry->ResetOfficeView();
                            ViewRegistry->RebuildOfficeItems();
                            ViewRegistry->ShowFacilities();
                        }
                        // Stands outside the view check, so the panel closes and the game resumes
                        // even when there are no views to rebuild.
                        result->HidePanelAndInvoke([director] {
                            if (const mrt::Ref<IGameSession> d = director.Lock())
                                d->ResumeGame(true);
                        });
                    });
                }
                // Reached for both answers; the flag tells a purchase from a refusal.
                SendAnswer(f.analyticsEvent, choice->OptionIndex == 0);
            };
        };
        define(*FacilityOfferOne, kFirst, FacilityOnePrice, true);
        define(*FacilityOfferTwo, kSecond, FacilityTwoPrice, false);
    }
}
