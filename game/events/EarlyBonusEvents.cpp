// Events 1 to 5: the small offers of the early game. Accepting gives the
// current or the next project bonus points; events 2 and 4 promise them
// first and pay them when their follow-up notice (events 3 and 5) is answered.

#include "game/events/EventDefinitions.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"

namespace Game
{
    namespace
    {
        // Event 1.
        constexpr const char16_t* kReleasedHeader = u"event_released_bonus_header";
        constexpr const char16_t* kReleasedText = u"event_released_bonus_text";
        constexpr const char16_t* kReleasedSummary = u"event_released_bonus_summary";
        constexpr const char16_t* kReleasedAccepted = u"event_released_bonus_accepted";
        constexpr const char16_t* kReleasedDeclined = u"event_released_bonus_declined";
        constexpr const char16_t* kReleasedFollowUpHeader = u"event_released_bonus_follow_up_header";
        constexpr const char16_t* kReleasedFollowUpText = u"event_released_bonus_follow_up_text";
        // Events 1 and 2.
        constexpr const char16_t* kAgree = u"event_option_agree";
        constexpr const char16_t* kRefuse = u"event_option_refuse";
        // Event 2.
        constexpr const char16_t* kDevelopmentHeader = u"event_development_bonus_header";
        constexpr const char16_t* kDevelopmentText = u"event_development_bonus_text";
        constexpr const char16_t* kDevelopmentSummary = u"event_development_summary";
        constexpr const char16_t* kDevelopmentAccepted = u"event_development_bonus_accepted";
        constexpr const char16_t* kDevelopmentDeclined = u"event_development_bonus_declined";
        constexpr const char16_t* kDevelopmentFollowUp = u"event_development_bonus_follow_up";
        constexpr const char16_t* kDevelopmentFollowUpNote = u"development bonus report: company, games released, founder, topic, genre, remark";
        constexpr const char16_t* kRemarkPolished = u"event_development_bonus_remark_polished";
        constexpr const char16_t* kRemarkPlain = u"event_development_bonus_remark_plain";
        constexpr const char16_t* kRemarkNote = u"development bonus report remark";
        // Event 4.
        constexpr const char16_t* kVariantHeader = u"event_variant_header";
        constexpr const char16_t* kVariantText = u"event_variant_text";
        constexpr const char16_t* kVariantAccept = u"event_variant_option_accept";
        constexpr const char16_t* kVariantRefuse = u"event_variant_option_refuse";
        constexpr const char16_t* kVariantClosing = u"event_variant_follow_up_closing";
        constexpr const char16_t* kVariantAcceptedFollowUp = u"event_variant_follow_up_accepted";
        constexpr const char16_t* kVariantAcceptedNote = u"variant visit report: company, founder";
        constexpr const char16_t* kVariantRefusedFollowUp = u"event_variant_follow_up_refused";
        constexpr const char16_t* kVariantAccepted = u"event_variant_accepted";
        constexpr const char16_t* kVariantDeclined = u"event_variant_declined";
        constexpr const char16_t* kVariantRefusedSummary = u"event_variant_refused_summary";
        // The generic header of the canned notices.
        constexpr const char16_t* kGenericHeader = u"event_notice_generic_header";
        // The project variant event 4 asks about: games for the young audience.
        constexpr const char16_t* kVariant = u"young";

        // Counts a refusal only once the counter has a value. In these events it is the answer to
        // event 4 that first gives it one, so refusing event 1 or 2 on an empty counter leaves it
        // empty.
        void RaiseRefusals(CompanyProgress& state)
        {
            if (state.RefusalCounter.HasValue())
                state.RefusalCounter = state.RefusalCounter.Value() + 1;
        }
    }

    // Event 1 pays as soon as it is accepted. Events 2 and 4 write their points to
    // PendingEventBonus and schedule a notice bound to event 3 or 5, whose answer runs the payout.
    // That field is assigned and not added to, so it holds one promise at a time.
    void EventDefinitions::DefineEarlyBonusEvents()
    {
        // ---- event 1 ----
        GameEvent& e1 = *ReleasedGameBonusOffer;
        e1.Trigger = [this](Company* c) {
            // The done flag is only read here; BuildNotification sets it. Until the notice is
            // built, this check can therefore succeed again.
            if (State().ReleasedGameBonusOfferDone || c->officeLevel != 1 || c->releasedGames->Count() < 2)
                return false;
            // Holds during the first year only.
            return c->IsNotAfter(2, 0, 0);
        };
        e1.BuildNotification = [this, &e1](Company* c, Character*) {
            // Set when the notice is built, so the offer counts as made whatever the player
            // answers.
            State().ReleasedGameBonusOfferDone = true;
            // The trigger asked for at least two released games. The null check below still lets
            // the text be built, with an empty name, if the pick yields none.
            const mrt::Ref<GameProject> game = PickRandom(c->releasedGames);
            auto n = Make(&e1, Noted(kReleasedHeader), Format(Text(kReleasedText), {game ? game->name : nullptr}));
            // The order fixes the indexes OnChoice tests: 0 agrees, 1 refuses.
            n->SetChoices({Noted(kAgree, kOptionNote), Noted(kRefuse, kOptionNote)});
            n->type = NotificationType::EventResult;
            n->showMarker = true;
            n->caption = Key(kReleasedSummary);
            return n;
        };
        e1.OnChoice = [this](const mrt::Ref<EventChoice>& choice) {
            Company& c = GetCompany();
            if (choice->OptionIndex == 0)
            {
                // Make gets no event here, so this reply is plain information and leads to no
                // further handler of event 1.
                auto reply = Make(nullptr, Noted(kReleasedHeader), Text(kReleasedAccepted));
                reply->type = NotificationType::EventResult;
                ShowNow(reply);
                auto followUp = Make(nullptr, Noted(kReleasedFollowUpHeader), Text(kReleasedFollowUpText));
                // The later notice only tells the story. The points are booked below, in this same
                // call, and do not wait for it.
                followUp->delay = 2;
                followUp->type = NotificationType::EventResult;
                followUp->showMarker = true;
                followUp->caption = Key(kReleasedSummary);
                Schedule(followUp);
                const double r = NextRandom();
                // A draw of 0.5 gives 8 + 2.5 = 10.5 points.
                const double points = 8 + 5 * r;
                // Between projects the points go to the company's bonus pool, so accepting is
                // never without effect.
                if (c.currentProject)
                    c.currentProject->bonus += points;
                else
                    State().bonusPool += points;
                return;
            }
            // An automatically chosen refusal is treated like a real one here: it is counted and
            // also gets the reply, unlike in events 2 and 4.
            RaiseRefusals(State());
            auto reply = Make(nullptr, Noted(kReleasedHeader), Text(kReleasedDeclined));
            reply->type = NotificationType::EventResult;
            ShowNow(reply);
        };

        // ---- event 2 ----
        GameEvent& e2 = *DevelopmentBonusOffer;
        e2.Trigger = [this](Company* c) {
            // As in event 1, the flag is set when the notice is built and not by this check.
            if (State().DevelopmentBonusOfferDone || c->officeLevel != 1)
                return false;
            // Before year 2, month 7.
            if (c->releasedGames->Count() == 0 || !c->IsNotAfter(2, 7, 0))
                return false;
            // The answer handler needs a running project for its report, so the offer is tied to
            // the project's event window.
            return IsProjectInEventWindow();
        };
        e2.BuildNotification = [this, &e2](Company*, Character*) {
            // Marks the offer as made before the player has answered, which keeps it from being
            // raised a second time.
            State().DevelopmentBonusOfferDone = true;
            auto n = Make(&e2, Noted(kDevelopmentHeader), Text(kDevelopmentText));
            n->SetChoices({Noted(kAgree, kOptionNote), Noted(kRefuse, kOptionNote)});
            n->type = NotificationType::Decision;
            n->developmentOnly = true;
            n->caption = Key(kDevelopmentSummary);
            return n;
        };
        e2.OnChoice = [this](const mrt::Ref<EventChoice>& choice) {
            Company& c = GetCompany();
            // Accepting shows the reply at once, stores the promise and schedules the report that
            // will pay it.
            if (choice->OptionIndex == 0)
            {
                auto reply = Make(nullptr, Noted(kDevelopmentHeader), Text(kDevelopmentAccepted));
                reply->type = NotificationType::Decision;
                reply->highlight = true;
                ShowNow(reply);
                const double r = NextRandom();
                // A draw of 0.5 promises 5 + 4 = 9 points. Nothing reaches the project yet; the
                // payout handler adds the stored value when the report is answered.
                State().PendingEventBonus = 5 + 8 * r;
                // The report quotes the project's topic and genre, so a missing project is an
                // error here, whereas event 1 falls back to the pool.
                if (!c.currentProject)
                    mrt::ThrowNullReference();
                GameProject& p = *c.currentProject;
                const mrt::Ref<Character> founder = c.get_Founder();
                // A project without details counts as not polished and gets the plain remark.
                const bool polished = p.details && p.details->MinorBonus;
                // Binding the notice to DevelopmentBonusPayout is what makes its answer run the
                // payout. With a null event the promise would stay in PendingEventBonus. Founder,
                // topic and genre may each be missing; their place in the text is then filled with
                // null.
                auto followUp =
                    Make(DevelopmentBonusPayout.Get(), Noted(kDevelopmentHeader),
                         Format(Noted(kDevelopmentFollowUp, kDevelopmentFollowUpNote),
                                {c.name, c.releasedGames->Count(), founder ? founder->name : nullptr, p.topic ? p.topic->get_DisplayName() : nullptr,
                                 p.genre ? p.genre->get_DisplayName() : nullptr, Noted(polished ? kRemarkPolished : kRemarkPlain, kRemarkNote)}));
                followUp->delay = 0.5;
                followUp->type = NotificationType::Decision;
                followUp->highlight = false;
                followUp->showMarker = true;
                followUp->caption = Key(kDevelopmentHeader);
                Schedule(followUp);
                return;
            }
            // Counted before the test for an automatic choice, so a refusal made without the
            // player counts as well.
            RaiseRefusals(State());
            // Nobody clicked, so no reply is shown.
            if (choice->AutoChosen)
                return;
            auto reply = Make(nullptr, Noted(kDevelopmentHeader), Text(kDevelopmentDeclined));
            reply->type = NotificationType::Decision;
            ShowNow(reply);
        };

        // ---- events 3 and 5: the payouts ----
        const GameEvent::AnswerHandler payout = [this](const mrt::Ref<EventChoice>&) {
            // Events 3 and 5 share this handler. It ignores the choice, so any answer to the
            // notice pays, and it pays whichever project is current at that moment, which need not
            // be the one the promise was made for.
            Company& c = GetCompany();
            CompanyProgress& state = State();
            if (c.currentProject && state.PendingEventBonus != 0)
                c.currentProject->bonus += state.PendingEventBonus;
            // Without a project the promise is lost.
            state.PendingEventBonus = 0;
        };
        // The payout events never raise themselves; they are reached only through the notices that
        // events 2 and 4 schedule.
        DevelopmentBonusPayout->Trigger = [](Company*) { return false; };
        DevelopmentBonusPayout->OnChoice = payout;
        ProjectVariantPayout->Trigger = [](Company*) { return false; };
        ProjectVariantPayout->OnChoice = payout;

        // ---- event 4 ----
        GameEvent& e4 = *ProjectVariantOffer;
        e4.Trigger = [this](Company* c) {
            // The window check has to come first, because the audience comparison reads
            // currentProject without a null check of its own.
            if (!IsProjectInEventWindow() || !mrt::String::Equals(c->currentProject->audienceText, Key(kVariant)))
                return false;
            CompanyProgress& state = State();
            if (state.ProjectVariantOfferDone)
                return false;
            // The trigger marks the event itself: once per company.
            state.ProjectVariantOfferDone = true;
            // From here on the event is spent, even if the notice is never shown or answered.
            // BuildNotification therefore sets no flag, unlike in events 1 and 2.
            return true;
        };
        e4.BuildNotification = [this, &e4](Company*, Character*) {
            auto n = Make(&e4, Noted(kVariantHeader), Text(kVariantText));
            n->SetChoices({Noted(kVariantAccept, kOptionNote), Noted(kVariantRefuse, kOptionNote)});
            // The condition covers both operands of the and: without settings, or with the quick
            // option off, the delay is 2, otherwise 0.
            n->delay = Settings && Settings->QuickVariantOffer ? 0 : 2;
            n->type = NotificationType::Decision;
            n->developmentOnly = true;
            n->caption = Key(kDevelopmentSummary);
            return n;
        };
        e4.OnChoice = [this](const mrt::Ref<EventChoice>& choice) {
            Company& c = GetCompany();
            CompanyProgress& state = State();
            // Either answer starts the counter. Accepting leaves it at 0 instead of empty, and
            // from then on RaiseRefusals counts in events 1 and 2 too.
            if (!state.RefusalCounter.HasValue())
                state.RefusalCounter = 0;
            // Here the quick option shortens only the wait after a refusal; the wait after
            // accepting is fixed at 1.
            const bool quick = Settings && Settings->QuickVariantOffer;
            if (choice->OptionIndex == 0)
            {
                const mrt::Ref<Character> founder = c.get_Founder();
                // Checked before anything is changed, since both the boosts and the report need
                // the founder.
                if (!founder)
                    mrt::ThrowNullReference();
                founder->AddBoostGauge(0.3);
                founder->AdjustEfficiency(0.3);
                const double r = NextRandom();
                // A draw of 0.5 promises 5 + 6 = 11 points.
                state.PendingEventBonus = 5 + 12 * r;
                // Bound to event 5, so answering this notice runs the payout. The closing text is
                // appended to the formatted part and takes no values itself.
                auto followUp = Make(ProjectVariantPayout.Get(), Noted(kGenericHeader),
                                     Format(Noted(kVariantAcceptedFollowUp, kVariantAcceptedNote), {c.name, founder->name}) + Text(kVariantClosing));
                followUp->delay = 1;
                followUp->type = NotificationType::News;
                followUp->highlight = true;
                Schedule(followUp);
                auto reply = Make(nullptr, Noted(kVariantHeader), Text(kVariantAccepted));
                reply->type = NotificationType::Decision;
                reply->highlight = true;
                ShowNow(reply);
                return;
            }
            // The counter surely has a value by now, so it is raised directly; a first refusal on
            // an empty counter ends at 1.
            state.RefusalCounter = state.RefusalCounter.Value() + 1;
            const double r = NextRandom();
            // Refusing earns a promise too, only a smaller one: a draw of 0.5 gives 2 + 2 = 4
            // points against 11 for accepting.
            state.PendingEventBonus = 2 + 4 * r;
            auto followUp = Make(ProjectVariantPayout.Get(), Noted(kGenericHeader),
                                 Format(Noted(kVariantRefusedFollowUp, kOfficeStoryNote), {c.name}) + Text(kVariantClosing));
            followUp->delay = quick ? 1 : 3;
            followUp->type = NotificationType::News;
            followUp->showMarker = true;
            followUp->caption = Key(kVariantRefusedSummary);
            Schedule(followUp);
            // By this point the refusal is counted and the paying notice scheduled, so an
            // automatic choice skips only the visible reply.
            if (choice->AutoChosen)
                return;
            auto reply = Make(nullptr, Noted(kVariantHeader), Text(kVariantDeclined));
            reply->type = NotificationType::Decision;
            reply->highlight = true;
            ShowNow(reply);
        };
    }
}
