// Events 6, 10, 11 and 12: the moves to the next office and the question
// that loads the copy saved when the office was reached. Each move is saved
// into a slot of its own before the automatic save.

#include "game/events/EventDefinitions.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/SessionParts.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    namespace
    {
        constexpr const char16_t* kExpansionHeader = u"event_office_expansion_header";
        constexpr const char16_t* kExpansionText = u"event_office_expansion_text";
        constexpr const char16_t* kMoveOption = u"event_office_option_move";
        constexpr const char16_t* kMoveOptionNote = u"office move option: price";
        constexpr const char16_t* kStayOption = u"event_office_option_stay";
        constexpr const char16_t* kInfoText = u"event_office_expansion_info";
        constexpr const char16_t* kInfoNote = u"office move information: cash";
        // Not localized: the notice names the office by its place.
        constexpr const char16_t* kInfoHeader = u"Garage";
        constexpr const char16_t* kExpansionLabel = u"event_cash_log_office_two";
        constexpr const char16_t* kLevelThreeLabel = u"event_cash_log_office_three";
        constexpr const char16_t* kLevelFourLabel = u"event_cash_log_office_four";
        constexpr const char16_t* kMovedText = u"event_notice_office_moved_text";
        constexpr const char16_t* kMovedSummary = u"event_notice_office_moved_summary";
        constexpr const char16_t* kRestoreHeader = u"event_summary_panel_header";
        constexpr const char16_t* kRestoreText = u"event_restore_office_text";
        constexpr const char16_t* kRestoreLoad = u"event_restore_office_option_load";
        constexpr const char16_t* kRestoreKeep = u"event_restore_office_option_keep";
        constexpr const char16_t* kLevelThreeText = u"event_office_three_text";
        constexpr const char16_t* kLevelThreeOption = u"event_office_three_option_move";
        constexpr const char16_t* kLevelThreeMovedHeader = u"event_notice_office_three_moved_header";
        constexpr const char16_t* kLevelThreeMovedText = u"event_notice_office_three_moved_text";
        constexpr const char16_t* kLevelFourText = u"event_office_four_text";
        // The switch the level-three moved notice sets when it is closed.
        constexpr const char16_t* kLevelThreeSwitch = u"company_flag_2";
        // Slot names: the company's slot followed by these.
        // The earliest dates of the later moves.
        constexpr const char16_t* kLevelThreeDate = u"4/1/1";
        constexpr const char16_t* kLevelFourDate = u"9/1/1";
        // The names the answers are sent under. Event 10 and SendSaveRestoreAnswer share the
        // restore name, so both routes to that answer are reported alike.
        constexpr const char16_t* kExpansionEvent = u"office_move_two";
        constexpr const char16_t* kRestoreEvent = u"office_restore";
        constexpr const char16_t* kLevelThreeEvent = u"office_move_three";
        constexpr const char16_t* kLevelFourEvent = u"office_move_four";
    }

    // The waiting time shared by events 6, 11 and 12, whose builders all stamp
    // LastOfficeOfferTime. Without an earlier offer it is true at once. After one at 100000 ms it
    // is true again from 180000 ms on, that moment included; at the rate event 7 uses (96000 ms
    // for 24 weeks) this is 20 weeks.
    bool EventDefinitions::OfficeOfferAllowed()
    {
        const mrt::Nullable<double>& last = State().LastOfficeOfferTime;
        return !last.HasValue() || last.Value() <= ElapsedGameMs() - 80000;
    }

    // The notice after the move to level two. Its header is the label of the cash entry for the
    // same move, so a change to that text shows in both places.
    void EventDefinitions::ScheduleOfficeMovedNotice()
    {
        auto n = mrt::New<Notification>(Text(kExpansionLabel), Text(kMovedText));
        // Delays are counted in weeks, so the notice follows shortly after the move and not at the
        // same moment.
        n->delay = 0.3;
        n->type = NotificationType::Offer;
        n->showMarker = true;
        n->caption = Key(kMovedSummary);
        Schedule(n);
    }

    // The level-four move has no moved notice of its own; the catalogue schedules a chain for the
    // company instead. The catalogue must be set before event 12 can be answered with a move,
    // since this throws without it.
    void EventDefinitions::ScheduleTopOfficeNotice()
    {
        if (!MessageCatalogue)
            mrt::ThrowNullReference();
        MessageCatalogue->ScheduleEventChain(&GetCompany());
    }

    // Saves the company under the checkpoint slot of its current office level. The caller must
    // therefore set the new level, and make every other change the copy should hold, before
    // calling this; event 10 later finds the slot by the same level.
    void EventDefinitions::SaveOfficeSlot()
    {
        DirectorSaving* saving = SessionParts::AreasOf(Director.Get()).saving;
        if (!saving)
            mrt::ThrowNullReference();
        // The callback may run after the session has ended. A weak reference neither keeps the
        // session alive nor leaves a dangling pointer behind.
        const mrt::WeakRef<IGameSession> director(Director);
        saving->SaveWithRatings(
            GetCompany().OfficeCheckpointSlot(GetCompany().officeLevel),
            [director] {
                // The saving part is looked up again instead of capturing the pointer from above,
                // which is only known to be valid now. If the session or its saving part is gone,
                // no automatic save follows.
                if (const mrt::Ref<IGameSession> d = director.Lock())
                    if (DirectorSaving* running = SessionParts::AreasOf(d.Get()).saving)
                        running->AutoSave();
            },
            {.flush = true, .saveRatings = true});
    }

    // Only starts the visible move; level and cash are the business of the OnChoice handlers.
    // Without a view registry nothing is shown and the move still counts.
    void EventDefinitions::MoveOffice()
    {
        if (ViewRegistry)
            ViewRegistry->StartOfficeMove();
    }

    void EventDefinitions::RefreshOffice()
    {
        if (ViewRegistry)
            ViewRegistry->RefreshOfficeViews();
    }

    // Fills in the handlers of the four events. Trigger decides whether an offer is due,
    // BuildNotification stamps the time and composes the question, and OnChoice applies the
    // answer. The event objects must exist before this runs, and because the handlers capture this
    // object and references to the events, both must outlive them.
    void EventDefinitions::DefineOfficeEvents()
    {
        // Copied into the three triggers and evaluated on each call, so it reflects the session at
        // that time and not at definition.
        const auto isIdle = [this] { return SessionParts::IsCreationIdle(Director.Get()); };

        // ---- event 6 ----
        GameEvent& e6 = *OfficeExpansionOffer;
        // Needs the first office, a released game, the cash and the waiting time. It is not a pure
        // test: with OfficeOfferInfoOnly set it schedules a notice and changes the state.
        e6.Trigger = [this, isIdle](Company* c) {
            if (!isIdle() || c->officeLevel != 1)
                return false;
            // The negated comparison also turns down a cash value that is not a number, which a
            // plain "less than" would let through.
            if (c->releasedGames->Count() < 1 || !(c->cash >= 1000000))
                return false;
            if (!OfficeOfferAllowed())
                return false;
            // Missing settings count as the normal offer. In the information-only mode the trigger
            // never returns true, so the move itself is not offered.
            if (!(Settings && Settings->OfficeOfferInfoOnly))
                return true;
            CompanyProgress& state = State();
            if (state.OfficeOfferInfoShown)
                return false;
            auto info = mrt::New<Notification>(LocalText(Key(kInfoHeader)), Format(Noted(kInfoText, kInfoNote), {Amount(c->cash)}));
            info->type = NotificationType::Warning;
            info->highlight = true;
            Schedule(info);
            // Remembered in the progress so that the next call of the trigger does not schedule
            // the same notice again.
            state.OfficeOfferInfoShown = true;
            return false;
        };
        e6.BuildNotification = [this, &e6](Company*, Character*) {
            // Stamped when the question is built, not when it is answered, so an offer that is
            // turned down starts the waiting time too.
            State().LastOfficeOfferTime = ElapsedGameMs();
            auto n = Make(&e6, Noted(kExpansionHeader), Text(kExpansionText));
            // The order of the choices is a contract with OnChoice: index 0 moves, index 1 stays.
            n->SetChoices({Format(Noted(kMoveOption, kMoveOptionNote), {Amount(static_cast<double>(OfficeExpansionPrice))}),
                           Noted(kStayOption, kOptionNote)});
            n->type = NotificationType::Offer;
            n->highlight = true;
            return n;
        };
        e6.OnChoice = [this](const mrt::Ref<EventChoice>& choice) {
            if (choice->OptionIndex == 0)
            {
                Company& c = GetCompany();
                // Must come before SaveOfficeSlot, which picks the slot from this value: with 2
                // set here the copy goes to the checkpoint of level two, not of the office just
                // left.
                c.officeLevel = 2;
                // AdjustCash adds what it is given, so a price goes in as a negative amount.
                c.AdjustCash(-static_cast<double>(OfficeExpansionPrice), Text(kExpansionLabel));
                MoveOffice();
                ScheduleOfficeMovedNotice();
                if (TutorialController)
                    TutorialController->ShowHint32();
                // Last of the changes, so that the copy is taken with the new level, the price
                // paid and the notice scheduled.
                SaveOfficeSlot();
            }
            // Sent for both answers, with true for a move.
            SendAnswer(kExpansionEvent, choice->OptionIndex == 0);
        };

        // ---- event 10 ----
        GameEvent& e10 = *SaveRestoreQuestion;
        // This question never comes up by its trigger; it appears only when its notification is
        // built directly.
        e10.Trigger = [](Company*) { return false; };
        e10.BuildNotification = [&e10](Company*, Character*) {
            auto n = Make(&e10, Noted(kRestoreHeader), Text(kRestoreText));
            n->SetChoices({Noted(kRestoreLoad, kOptionNote), Noted(kRestoreKeep, kOptionNote)});
            n->type = NotificationType::General;
            n->highlight = true;
            return n;
        };
        e10.OnChoice = [this](const mrt::Ref<EventChoice>& choice) {
            // Checked before the answer is looked at, so keeping the current game also needs the
            // saving part.
            DirectorSaving* saving = SessionParts::AreasOf(Director.Get()).saving;
            if (!saving)
                mrt::ThrowNullReference();
            const mrt::WeakRef<IGameSession> director(Director);
            // ReturnToOffice works on the session's panels, so it is skipped when the session no
            // longer exists by the time this runs.
            const auto returnToOffice = [this, director] {
                if (director.Lock())
                    ReturnToOffice();
            };
            if (choice->OptionIndex == 0)
            {
                // The same level and slot rule as in SaveOfficeSlot, so a company at level three
                // asks for the copy written by its move to level three.
                const mrt::Ref<mrt::String> slot = GetCompany().OfficeCheckpointSlot(GetCompany().officeLevel);
                saving->LoadGame(slot, returnToOffice, nullptr, false);
            }
            else
                returnToOffice();
            SendAnswer(kRestoreEvent, choice->OptionIndex == 0);
        };

        // ---- event 11 ----
        GameEvent& e11 = *OfficeLevelThreeOffer;
        // Two staff members are the least the question needs: its builder skips the first and
        // picks the sender from the rest.
        e11.Trigger = [this, isIdle](Company* c) {
            if (!isIdle() || c->officeLevel != 2)
                return false;
            if (c->staff->Count() < 2 || !(c->cash >= 500000))
                return false;
            if (!WeeklyProcessor)
                mrt::ThrowNullReference();
            // The date is turned into a week number and compared with the company's week; the week
            // of the date itself already passes.
            if (c->week < WeeklyProcessor->ParseDateToWeeks(Key(kLevelThreeDate), true))
                return false;
            return OfficeOfferAllowed();
        };
        e11.BuildNotification = [this, &e11](Company* c, Character*) {
            State().LastOfficeOfferTime = ElapsedGameMs();
            // Throws when the first staff member is the only one, which can happen only if the
            // question is built without the trigger having passed.
            const mrt::Ref<Character> colleague = PickRandom(SkipFirst(c->staff));
            if (!colleague)
                mrt::ThrowNullReference();
            auto n = Make(&e11, colleague->name, Text(kLevelThreeText));
            n->SetChoices({Format(Noted(kLevelThreeOption, kOptionNote), {Amount(static_cast<double>(OfficeLevelThreePrice))}),
                           Noted(kStayOption, kOptionNote)});
            n->type = NotificationType::Warning;
            n->highlight = true;
            return n;
        };
        e11.OnChoice = [this](const mrt::Ref<EventChoice>& choice) {
            if (choice->OptionIndex == 0)
            {
                Company& c = GetCompany();
                c.officeLevel = 3;
                c.AdjustCash(-static_cast<double>(OfficeLevelThreePrice), Text(kLevelThreeLabel));
                MoveOffice();
                auto moved = mrt::New<Notification>(Text(kLevelThreeMovedHeader), Format(Noted(kLevelThreeMovedText, kOfficeStoryNote), {c.name}));
                moved->type = NotificationType::Report;
                moved->showMarker = true;
                moved->caption = Key(kLevelThreeMovedHeader);
                moved->delay = 2;
                // The switch is an effect of the notice, so it does not change at the moment of
                // the move.
                moved->AddFlagEffect(Key(kLevelThreeSwitch), true);
                Schedule(moved);
                // After Schedule, so that the notice is already in place when the copy is made.
                SaveOfficeSlot();
            }
            SendAnswer(kLevelThreeEvent, choice->OptionIndex == 0);
        };

        // ---- event 12 ----
        GameEvent& e12 = *OfficeLevelFourOffer;
        // Follows the pattern of event 11 with stricter terms: level three, at least four staff
        // members and a later date.
        e12.Trigger = [this, isIdle](Company* c) {
            if (!isIdle() || c->officeLevel != 3)
                return false;
            // Twice the price: the move must not empty the account.
            if (c->staff->Count() < 4 || !(c->cash >= 16000000))
                return false;
            if (!WeeklyProcessor)
                mrt::ThrowNullReference();
            if (c->week < WeeklyProcessor->ParseDateToWeeks(Key(kLevelFourDate), true))
                return false;
            return OfficeOfferAllowed();
        };
        e12.BuildNotification = [this, &e12](Company* c, Character*) {
            State().LastOfficeOfferTime = ElapsedGameMs();
            // The sender is read by index 1 below. The trigger guarantees four staff members, but
            // the builder can be called without it.
            if (c->staff->Count() < 2)
                mrt::ThrowNullReference();
            // The second staff member sends this one each time, where event 11 picks at random.
            auto n = Make(&e12, (*c->staff)[1]->name, Format(Noted(kLevelFourText, kOfficeStoryNote), {c->name}));
            n->SetChoices({Format(Noted(kMoveOption, kMoveOptionNote), {Amount(static_cast<double>(OfficeLevelFourPrice))}),
                           Noted(kStayOption, kOptionNote)});
            n->type = NotificationType::Offer;
            n->highlight = true;
            return n;
        };
        e12.OnChoice = [this](const mrt::Ref<EventChoice>& choice) {
            if (choice->OptionIndex == 0)
            {
                Company& c = GetCompany();
                c.officeLevel = 4;
                // Set before SaveOfficeSlot so that the checkpoint holds it together with the new
                // level.
                c.stageCounter = 7;
                c.AdjustCash(-static_cast<double>(OfficeLevelFourPrice), Text(kLevelFourLabel));
                MoveOffice();
                ScheduleTopOfficeNotice();
                SaveOfficeSlot();
            }
            SendAnswer(kLevelFourEvent, choice->OptionIndex == 0);
        };
    }

    // Reports an answer to the restore question without running event 10's OnChoice, so nothing is
    // loaded and no panel is hidden.
    void EventDefinitions::SendSaveRestoreAnswer(bool load) const { SendAnswer(kRestoreEvent, load); }

    // Hides the result panel first and then refreshes the office views. ResultPanel never returns
    // null, so its result is used unchecked.
    void EventDefinitions::ReturnToOffice()
    {
        ResultPanel()->HidePanelAndInvoke({});
        RefreshOffice();
    }

    // Looks for the panel in three places: the one the session's user interface knows, then the
    // controller set on this object, then a new NoGameResultController. The cast gives null for a
    // panel of another type, which leads on to the next place.
    mrt::Ref<IGameResultController> EventDefinitions::ResultPanel()
    {
        if (const DirectorServices* services = SessionParts::ServicesOf(Director.Get()); services && services->Ui)
            if (const mrt::Ref<IGameResultController> panel =
                    mrt::As<IGameResultController>(services->Ui->FindPanel(mrt::TypeOf<IGameResultController>::Get())))
                return panel;
        return ResultController ? ResultController : mrt::New<NoGameResultController>();
    }
}
