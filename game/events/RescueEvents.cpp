// Events 7, 8 and 9: the rescue deals the bankruptcy handler offers when the
// game would end. Each pays at once and schedules its repayment as a notice
// whose effect takes the money back; refusing one runs the bankruptcy check
// again, which can end the game.

#include "game/events/EventDefinitions.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/SessionParts.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    namespace
    {
        constexpr const char16_t* kPayoutLabel = u"event_cash_log_rescue_payout";
        constexpr const char16_t* kRescueHeader = u"event_rescue_header";
        constexpr const char16_t* kRepaymentText = u"event_rescue_repayment_text";
        constexpr const char16_t* kRepaymentLabel = u"event_cash_log_rescue_repayment";
        constexpr const char16_t* kAcceptOption = u"event_rescue_option_accept";
        constexpr const char16_t* kRefuseOption = u"event_rescue_option_refuse";
        constexpr const char16_t* kLoanTextA = u"event_loan_text_offer";
        constexpr const char16_t* kLoanTextB = u"event_loan_text_terms";
        constexpr const char16_t* kLoanSeparator = u"\n\n";
        constexpr const char16_t* kLoanHeader = u"event_loan_header";
        constexpr const char16_t* kLoanReminder = u"event_loan_reminder_text";
        constexpr const char16_t* kAdvanceText = u"event_advance_text";
        constexpr const char16_t* kInvestorText = u"event_investor_text";
        // The repayment's effects clear the running loan and its answered flag.
        constexpr const char16_t* kClearLoanSwitch = u"clear_entry";
        constexpr const char16_t* kClearAnsweredSwitch = u"company_flag_1";
        constexpr const char* kNoScheduledList = "EventDefinitions: the investor's repayment has no scheduled list";
        constexpr const char* kNoProject = "EventDefinitions: the investor's repayment has no project, company or record";
        constexpr const char* kNoDirector = "EventDefinitions: the investor's repayment has no director";
        constexpr const char16_t* kLoanEvent = u"rescue_loan";

        // The loan's factor by office level.
        constexpr double kLoanFactors[4] = {1.5, 2, 3.2, 2.5};

        // Full writes the amounts in the body of an offer, Short the ones on its buttons and the
        // fees.
        LocalText Full(double amount) { return LocalText::TrimmedNumber(amount); }
        LocalText Short(double amount) { return LocalText::ShortNumber(amount); }
    }

    // Builds a notice that belongs to no event and carries the repayment as a cash effect. The
    // change is added to the cash, so it must be negative to take money back. The caller still has
    // to schedule the result.
    mrt::Ref<Notification> EventDefinitions::MakeRepayment(double shownAmount, double change, double delayWeeks)
    {
        auto n = Make(nullptr, Noted(kRescueHeader), Format(Text(kRepaymentText), {Full(shownAmount)}));
        n->type = NotificationType::FlowNotice;
        n->highlight = true;
        n->AddCashEffect(Noted(kRepaymentLabel), change);
        n->delay = delayWeeks;
        return n;
    }

    // Multiplies the size of the cash balance by the level's factor and rounds down to whole
    // thousands. At level 1 a balance of -12,345 gives 18,517.5 and so a loan of 18,000; a balance
    // of -500 gives 750 and so 0.
    double EventDefinitions::ComputeLoanAmount(const Company& company)
    {
        const int32_t level = company.officeLevel;
        // The level indexes a table of four factors, so anything outside 1 to 4 is stopped before
        // the read.
        if (level < 1 || level > 4)
            mrt::Throw<mrt::IndexOutOfRangeException>("office level");
        return mrt::Math::Floor(mrt::Math::Abs(company.cash) * kLoanFactors[level - 1] / 1000) * 1000;
    }

    // The three deals share one course: OfferCondition says whether a deal is open,
    // BuildNotification works out the amount and stores it, and OnChoice pays the stored amount.
    // Storing it matters because the cash may have changed by the time of the answer, and the
    // player must get the sum that was shown.
    void EventDefinitions::DefineRescueEvents()
    {
        // Accept comes first and refuse second; the three OnChoice handlers rely on index 0 being
        // accept.
        const auto setRescueOptions = [](Notification& n, double amount) {
            n.SetChoices({Format(Noted(kAcceptOption, kOptionNote), {Short(amount)}), Noted(kRefuseOption, kOptionNote)});
        };
        // The clock is looked up at each call. Without one the check is skipped and the refusal
        // has no further effect.
        const auto checkBankruptcy = [this] {
            if (DirectorClock* clock = SessionParts::AreasOf(Director.Get()).clock)
                clock->CheckBankruptcy();
        };

        // ---- event 7: the loan ----
        GameEvent& e7 = *EmergencyLoanOffer;
        e7.Trigger = [](Company*) { return false; };
        // A loan entry that is not zero blocks a second offer, and with no due time on record the
        // way is free. Otherwise a pause applies: a loan taken at 0 ms is due at 192000 ms, and
        // the next offer is possible only after 288000 ms.
        e7.OfferCondition = [this](Company*) {
            CompanyProgress& state = State();
            if (state.clearableEntry != 0)
                return false;
            if (!state.LoanDueTime.HasValue())
                return true;
            // 24 weeks after the last loan was due.
            return state.LoanDueTime.Value() < ElapsedGameMs() - 96000;
        };
        e7.BuildNotification = [this, &e7, setRescueOptions](Company* c, Character*) {
            CompanyProgress& state = State();
            const double amount = ComputeLoanAmount(*c);
            // The cast loses nothing, since ComputeLoanAmount returns whole thousands.
            state.clearableEntry = static_cast<int64_t>(amount);
            state.LoanRepayment = amount * LoanRepaymentFactor;
            // The two texts are joined before formatting, so the amount and the repayment are
            // numbered across both and either text can use them.
            const LocalText pattern = LocalText::Join({Text(kLoanTextA), Key(kLoanSeparator), Text(kLoanTextB)});
            auto n = Make(&e7, Noted(kLoanHeader), Format(pattern, {Full(amount), Full(state.LoanRepayment)}));
            setRescueOptions(*n, amount);
            n->highlight = true;
            n->type = NotificationType::EventNotice;
            return n;
        };
        e7.OnChoice = [this, checkBankruptcy](const mrt::Ref<EventChoice>& choice) {
            Company& c = GetCompany();
            CompanyProgress& state = State();
            if (choice->OptionIndex == 0)
            {
                // Taken from the state and not computed again: ComputeLoanAmount would use the
                // cash at the time of the answer.
                const double amount = static_cast<double>(state.clearableEntry);
                const double repayment = amount * LoanRepaymentFactor;
                c.AdjustCash(amount, Noted(kPayoutLabel));
                // 192000 ms are the 48 weeks after which the repayment below falls due. The two
                // must be changed together, or the pause in OfferCondition counts from the wrong
                // moment.
                state.LoanDueTime = ElapsedGameMs() + 192000;
                // The count has no value before the first loan, so that loan starts it at 1.
                state.LoanCount = state.LoanCount.HasValue() ? state.LoanCount.Value() + 1 : 1;
                auto reminder = Make(nullptr, Noted(kRescueHeader), Format(Text(kLoanReminder), {Full(repayment)}));
                reminder->type = NotificationType::EventNotice;
                reminder->showMarker = true;
                reminder->caption = Key(kPayoutLabel);
                // Twelve weeks before the repayment, which gives the player time to raise the
                // money.
                reminder->delay = 36;
                Schedule(reminder);
                auto repay = MakeRepayment(repayment, -repayment, 48);
                // Ends the loan together with its repayment. If the entry were not cleared,
                // OfferCondition would keep turning down new loans.
                repay->AddFlagEffect(Key(kClearLoanSwitch), false);
                repay->AddFlagEffect(Key(kClearAnsweredSwitch), false);
                Schedule(repay);
            }
            // Set for both answers, since it records that the offer was answered and not that the
            // loan was taken.
            state.companyFlag1 = true;
            auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            parameters->Set(mrt::Str("value"), mrt::BoxValue(choice->OptionIndex == 0));
            parameters->Set(mrt::Str("year"), mrt::BoxValue(c.get_CurrentDate()->year));
            Send(kLoanEvent, parameters);
            // Comes last because the check can end the game; by now the answer has been recorded
            // and sent.
            if (choice->OptionIndex != 0)
                checkBankruptcy();
        };

        // ---- event 8: the advance against the game released last ----
        GameEvent& e8 = *ReleasedGameAdvanceOffer;
        // The advance is tied to the newest release: once used, it is open again only after
        // another game has come out. With no release there is nothing to lend against.
        e8.OfferCondition = [](Company* c) {
            if (c->releasedGames->Count() == 0)
                return false;
            const mrt::Ref<GameProject>& last = (*c->releasedGames)[c->releasedGames->Count() - 1];
            return !last->details->AdvanceTaken;
        };
        e8.BuildNotification = [this, &e8, setRescueOptions](Company* c, Character*) {
            // Relies on OfferCondition having ruled out an empty list, where this index would be
            // -1.
            const mrt::Ref<GameProject>& last = (*c->releasedGames)[c->releasedGames->Count() - 1];
            // Marked as soon as the offer is built, so a refusal uses up the advance for this game
            // as well.
            last->details->AdvanceTaken = true;
            if (!WeeklyProcessor)
                mrt::ThrowNullReference();
            // Covers the shortfall and two months of costs. With cash at -30,000 and monthly costs
            // of 10,000 the amount is 50,000, which leaves 20,000 after the payout.
            const double amount = mrt::Math::Abs(c->cash) + 2 * WeeklyProcessor->GetMonthlyCosts(mrt::Ref<Company>(c));
            State().AdvanceAmount = amount;
            auto n = Make(&e8, Noted(kRescueHeader),
                          Format(Text(kAdvanceText), {last->name, Full(amount), Short(static_cast<double>(AdvanceFee))}));
            setRescueOptions(*n, amount);
            n->highlight = true;
            n->type = NotificationType::EventNotice;
            return n;
        };
        e8.OnChoice = [this, checkBankruptcy](const mrt::Ref<EventChoice>& choice) {
            if (choice->OptionIndex != 0)
            {
                checkBankruptcy();
                return;
            }
            const double amount = State().AdvanceAmount;
            GetCompany().AdjustCash(amount, Noted(kPayoutLabel));
            // The amount and the fee go back in one sum, so 50,000 paid out costs 50,000 plus
            // AdvanceFee eight weeks later.
            const double change = -amount - static_cast<double>(AdvanceFee);
            Schedule(MakeRepayment(change, change, 8));
        };

        // ---- event 9: an investor for the current project ----
        GameEvent& e9 = *ProjectInvestorOffer;
        // Must be asked only while a project is in development; without one it throws instead of
        // answering false.
        e9.OfferCondition = [](Company* c) {
            if (!c->currentProject)
                mrt::ThrowNullReference();
            // One deal per project: a refused offer does not come back.
            const GameProjectDetails& record = *c->currentProject->details;
            return !record.EventAmount.HasValue() && !record.InvestorRefused;
        };
        e9.BuildNotification = [this, &e9, setRescueOptions](Company* c, Character*) {
            if (!c->currentProject || !WeeklyProcessor)
                mrt::ThrowNullReference();
            GameProject& p = *c->currentProject;
            const double amount =
                mrt::Math::Abs(c->cash) + WeeklyProcessor->GetMonthlyCosts(mrt::Ref<Company>(c)) * (WeeklyProcessor->GetDevelopmentWeeksDone(&p) + 6);
            // Kept with the project and not in the company's progress, because the repayment is
            // worked out from it when this project is released. Its presence also closes the offer
            // for the project.
            p.details->EventAmount = amount;
            auto n = Make(&e9, Noted(kRescueHeader), Format(Text(kInvestorText), {p.name, Full(amount), Short(amount * InvestorFeeRate)}));
            setRescueOptions(*n, amount);
            n->highlight = true;
            n->type = NotificationType::EventNotice;
            return n;
        };
        e9.OnChoice = [this, checkBankruptcy](const mrt::Ref<EventChoice>& choice) {
            Company& c = GetCompany();
            GameProjectDetails* record = c.currentProject ? c.currentProject->details.Get() : nullptr;
            if (choice->OptionIndex == 0)
            {
                // Only the payout happens here. No repayment is scheduled yet, as its date depends
                // on the release.
                if (record && record->EventAmount.HasValue())
                    c.AdjustCash(record->EventAmount.Value(), Noted(kPayoutLabel));
                return;
            }
            // The amount stays with the project (its offer never comes back),
            // marked as never paid, so that its release books no repayment.
            if (record)
                record->InvestorRefused = true;
            checkBankruptcy();
        };
        // Books the investor's repayment when the project comes out. Missing parts are logged and
        // end the call instead of throwing, so the release can go on.
        e9.OnProjectReleased = [this](GameProject* p, double weeks) {
            if (!Director)
            {
                Log()->Error(mrt::Str(kNoDirector));
                return;
            }
            const mrt::Ref<Company> c = Director->GetCompany();
            if (!c || !p || !p->details)
            {
                Log()->Error(mrt::Str(kNoProject));
                return;
            }
            // The notice is added to this list directly below, without Schedule, so the list has
            // to be checked here.
            if (!c->scheduledNotifications)
            {
                Log()->Error(mrt::Str(kNoScheduledList));
                return;
            }
            // Two cases owe nothing: an offer that was refused, which still has its amount, and a
            // project that never had an offer.
            if (p->details->InvestorRefused || !p->details->EventAmount.HasValue())
                return;
            const double b = p->details->EventAmount.Value();
            // The whole amount plus the investor's share of it, both negative because the effect
            // adds to the cash.
            const double change = -b - b * InvestorFeeRate;
            // Due five weeks after the given number of weeks: with 10 passed in, the delay is 15.
            c->scheduledNotifications->Add(MakeRepayment(change, change, weeks + 5));
        };
    }
}
