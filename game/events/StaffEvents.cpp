// Events 18, 23, 27 and 30: a staff member's request or proposal; and events
// 24, 25, 26 and 28: a staff member puts the company's reputation at stake.

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "game/events/EventDefinitions.h"
#include "game/events/LaterEvents.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/SessionParts.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"

namespace Game
{
    namespace LaterEvents
    {
        namespace
        {
            constexpr const char16_t* kCostText = u"ev18_text";
            constexpr const char16_t* kCostPay = u"ev18_pay";
            constexpr const char16_t* kCostRefused = u"ev18_refused";
            constexpr const char16_t* kCostPaid = u"ev18_paid";
            constexpr const char16_t* kCostCashLabel = u"ev18_cash_label";
            constexpr const char16_t* kCostSummary = u"ev18_summary";
            constexpr const char16_t* kSpendText = u"ev23_text";
            constexpr const char16_t* kSpendOption = u"ev23_spend";
            constexpr const char16_t* kSpendCashLabel = u"ev23_cash_label";
            constexpr const char16_t* kSpendFollowUp = u"ev23_followup";
            constexpr const char16_t* kSpendSummary = u"ev23_summary";
            constexpr const char16_t* kStaffNewsSummary = u"ev23_followup_summary";  // K23F, also event 24's follow-up
            constexpr const char16_t* kTripText = u"ev27_text";
            constexpr const char16_t* kTripRefused = u"ev27_refused";
            constexpr const char16_t* kTripAccepted = u"ev27_accepted";
            constexpr const char16_t* kTripSummary = u"ev27_summary";
            constexpr const char16_t* kItemText = u"ev30_text";

            constexpr const char16_t* kDealText = u"ev24_text";
            constexpr const char16_t* kDealAccept = u"ev24_accept";
            constexpr const char16_t* kDealRefuse = u"ev24_refuse";
            constexpr const char16_t* kDealRefusedBody = u"ev24_refused_body";
            constexpr const char16_t* kDealReactionIntro = u"ev24_reaction_intro";
            constexpr const char16_t* kAudienceGain = u"ev24_gain";  // G6, also event 26
            constexpr const char16_t* kDealAcceptedBody = u"ev24_accepted_body";
            constexpr const char16_t* kDealAcceptedResult = u"ev24_accepted_result";
            constexpr const char16_t* kDealCashLabel = u"ev24_cash_label";
            constexpr const char16_t* kDealSummary = u"ev24_summary";
            constexpr const char16_t* kStatementText = u"ev25_text";
            constexpr const char16_t* kStatementSay = u"ev25_say_it";
            constexpr const char16_t* kStatementQuiet = u"ev25_keep_quiet";
            constexpr const char16_t* kStatementQuietBody = u"ev25_quiet_body";
            constexpr const char16_t* kStatementReactionHeader = u"ev25_reaction_header";
            constexpr const char16_t* kStatementSaidBody = u"ev25_said_body";
            constexpr const char16_t* kStatementSummary = u"ev25_summary";
            constexpr const char16_t* kReactionHeader = u"ev26_header";
            constexpr const char16_t* kReactionLoss = u"ev26_loss";
            constexpr const char16_t* kConsequenceText = u"ev28_text";
            constexpr const char16_t* kConsequenceSummary = u"ev28_summary";
            // Stand in for a missing speaker or game of event 25.
            constexpr const char16_t* kSomeoneName = u"A developer";
            constexpr const char16_t* kSomeGameName = u"our last hit";

            using Staff = mrt::List<mrt::Ref<Character>>;

            int32_t StaffCount(const Company& c) { return c.staff ? c.staff->Count() : 0; }

            mrt::Ref<Staff> AllStaff(const Company& c)
            {
                if (!c.staff)
                    mrt::ThrowNullReference();
                return c.staff;
            }

            // A random pick of the staff without the founder.
            mrt::Ref<Character> PickOther(EventDefinitions& d, const Company& c)
            {
                const mrt::Ref<Character> m = d.PickRandom(EventDefinitions::SkipFirst(AllStaff(c)));
                if (!m)
                    mrt::ThrowNullReference();
                return m;
            }

            void StaffHeadedDecision(Notification& n, const Character& m, const mrt::Ref<mrt::String>& eventId, int32_t type, const char16_t* summary)
            {
                n.SetHeader(m.name);
                n.eventId = eventId;
                n.type = type;
                n.showMarker = true;
                n.caption = Key(summary);
            }

            mrt::Ref<Notification> StaffReply(const mrt::Ref<mrt::String>& header, const LocalText& text, int32_t type)
            {
                auto n = mrt::New<Notification>(header ? header : mrt::Str(""));
                n->SetText(text);
                n->type = type;
                return n;
            }

            void Scheduled(EventDefinitions& d, const mrt::Ref<Notification>& n) { d.Schedule(n); }
        }

        void DefineStaffEvents(EventDefinitions& d)
        {
            EventDefinitions* self = &d;

            // ---- 18: a staff member asks the company to pay for them ----
            GameEvent& cost = *d.StaffCostRequest;
            cost.Trigger = [](Company* c) { return StaffCount(*c) >= 2 && !c->progress->StaffCostPaid.HasValue(); };
            cost.BuildNotification = [self](Company* c, Character*) {
                const double amount = static_cast<double>(self->FurtherAmounts[0]);
                const mrt::Ref<Character> m = PickOther(*self, *c);
                self->State().SelectedStaffId = m->id;
                auto n = mrt::New<Notification>(m->name);
                StaffHeadedDecision(*n, *m, self->StaffCostRequest->Id, NotificationType::Warning, kCostSummary);
                n->SetText(Format(Own(kCostText), {Amount(amount)}));
                SetOptions(*n, {Format(Option(kCostPay), {Amount(amount)}), Text(kNoKey)});
                return n;
            };
            cost.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                mrt::Ref<Character> m = c.FindCharacterById(state.SelectedStaffId);
                mrt::Ref<mrt::String> header;
                if (m)
                {
                    m->AdjustEfficiency(choice->OptionIndex == 1 ? -0.3 : 0.3);
                    header = m->name;
                }
                LocalText text;
                if (choice->OptionIndex == 0)
                {
                    text = Text(kCostPaid);
                    state.StaffCostPaid = 1;
                    c.AdjustCash(-static_cast<double>(self->FurtherAmounts[0]), Text(kCostCashLabel));
                }
                else
                    text = Text(kCostRefused);
                const mrt::Ref<Notification> reply = StaffReply(header, text, NotificationType::General);
                if (!choice->AutoChosen)
                    self->ShowNow(reply);
            };

            // ---- 23: a staff member proposes spending on the staff ----
            GameEvent& spend = *d.TeamSpendingProposal;
            spend.Trigger = [](Company* c) {
                return !c->progress->TeamSpendingShown && c->cash > 0 && c->HasReached(9, 1, 1) && StaffCount(*c) > 1;
            };
            spend.BuildNotification = [self](Company* c, Character*) {
                const mrt::Ref<Character> m = PickOther(*self, *c);
                const double r = self->NextRandom();
                const double price = mrt::Math::Floor(r * 7 + 4) * 10000;
                CompanyProgress& state = self->State();
                state.TeamSpendingPrice = price;
                state.TeamSpendingShown = true;
                auto n = mrt::New<Notification>(m->name);
                StaffHeadedDecision(*n, *m, self->TeamSpendingProposal->Id, NotificationType::EventResult, kSpendSummary);
                n->SetText(Text(kSpendText));
                SetOptions(*n, {Format(Option(kSpendOption), {Amount(price)}), Option(kDeclineKey)});
                return n;
            };
            spend.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                if (choice->OptionIndex != 0)
                {
                    for (const auto held = EventDefinitions::SkipFirst(AllStaff(c)); const mrt::Ref<Character>& m : *held)
                        m->AdjustEfficiency(-0.3);
                }
                else
                {
                    c.AdjustCash(-state.TeamSpendingPrice, Shared(kSpendCashLabel));
                    for (const auto staff = AllStaff(c); const mrt::Ref<Character>& m : *staff)
                    {
                        m->AddBoostGauge(0.3);
                        m->AdjustEfficiency(0.3);
                    }
                    auto n = mrt::New<Notification>(Shared(kFollowUpHeaderKey));
                    n->SetText(Format(Own(kSpendFollowUp), {c.name, c.get_FounderName()}));
                    const double r = self->NextRandom();
                    n->delay = r * 6 + 2;
                    n->type = NotificationType::News;
                    n->showMarker = true;
                    n->caption = Key(kStaffNewsSummary);
                    state.TeamSpendingPaid = true;
                    Scheduled(*self, n);
                    CountFirstKind(*self);
                }
                SendAccepted(*self, self->TeamSpendingProposal->Id, choice->OptionIndex == 0);
            };

            // ---- 27: a staff member proposes an activity for everyone ----
            if (!d.TeamActivityTemplate)
            {
                d.TeamActivityTemplate = mrt::New<ResearchItem>();
                d.TeamActivityTemplate->Id = Key(EventDefinitions::kTeamActivityId);
                d.TeamActivityTemplate->Name = Key(EventDefinitions::kTeamActivityId);
            }
            GameEvent& trip = *d.TeamActivityProposal;
            trip.Trigger = [](Company* c) {
                if (c->officeLevel < 2 || c->progress->TeamActivityDone || StaffCount(*c) < 5 || c->cash <= 150000 || c->currentProject)
                    return false;
                for (const mrt::Ref<Character>& m : *c->staff)
                {
                    const int32_t s = m->get_State();
                    if (s == 2 || s == 5 || s == 6)
                        return false;
                }
                return true;
            };
            trip.BuildNotification = [self](Company* c, Character*) {
                const mrt::Ref<Character> m = PickOther(*self, *c);
                self->State().SelectedStaffName = m->name;
                auto n = mrt::New<Notification>(m->name);
                StaffHeadedDecision(*n, *m, self->TeamActivityProposal->Id, NotificationType::Report, kTripSummary);
                n->SetText(Format(Text(kTripText), {Amount(static_cast<double>(self->FurtherAmounts[2]))}));
                SetOptions(*n, {Text(kYesKey), Text(kNoKey)});
                return n;
            };
            trip.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                if (choice->OptionIndex != 0)
                {
                    for (const auto staff = AllStaff(c); const mrt::Ref<Character>& m : *staff)
                        if (mrt::String::Equals(m->name, state.SelectedStaffName))
                            m->AdjustEfficiency(-0.4);
                    if (!choice->AutoChosen)
                    {
                        const mrt::Ref<Notification> n = StaffReply(state.SelectedStaffName, Text(kTripRefused), NotificationType::Report);
                        SetButtons(*n, {Key(kButtonBad)});
                        self->ShowNow(n);
                    }
                    return;
                }
                state.TeamActivityDone = true;
                if (!choice->AutoChosen)
                    self->ShowNow(StaffReply(state.SelectedStaffName, Text(kTripAccepted), NotificationType::Report));
                DirectorRunState* run = SessionParts::RunStateOf(self->Director.Get());
                DirectorResearch* research = SessionParts::AreasOf(self->Director.Get()).research;
                if (!run || !research)
                    mrt::ThrowNullReference();
                for (const auto staff = AllStaff(c); const mrt::Ref<Character>& m : *staff)
                {
                    if (!run->UiState)
                        run->UiState = mrt::New<UiState>();
                    run->UiState->SelectedCharacterId = m->id;
                    research->StartResearchCopy(self->TeamActivityTemplate, Key(EventDefinitions::kTeamActivityTag));
                }
            };

            // ---- 30: a staff member proposes an office item ----
            GameEvent& item = *d.OfficeItemProposal;
            item.Trigger = [](Company* c) {
                return (c->officeLevel == 2 || c->officeLevel == 3) && StaffCount(*c) >= 4 && !c->progress->OfficeItemShown && c->cash >= 200000;
            };
            item.BuildNotification = [self](Company* c, Character*) {
                const double price = static_cast<double>(self->FurtherAmounts[4]);
                self->State().OfficeItemShown = true;
                const mrt::Ref<Character> m = PickOther(*self, *c);
                auto n = mrt::New<Notification>(m->name);
                StaffHeadedDecision(*n, *m, self->OfficeItemProposal->Id, NotificationType::Warning, kOfficeItemSummaryKey);
                n->SetText(Format(Text(kItemText), {Amount(price)}));
                SetOptions(*n, {Format(Option(kOfficeItemBuyKey), {Amount(price)}), Text(kNoKey)});
                return n;
            };
            item.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                if (choice->OptionIndex != 0)
                {
                    for (const auto staff = AllStaff(c); const mrt::Ref<Character>& m : *staff)
                        m->AdjustEfficiency(-0.3);
                    const double r = self->NextRandom();
                    state.OfficeItemRetryWeek = c.week + r * 15 + 15;
                }
                else
                {
                    c.AdjustCash(-static_cast<double>(self->FurtherAmounts[4]), Shared(kOfficeItemCashLabelKey));
                    state.OfficeItemBought = true;
                    if (self->ViewRegistry)
                        self->ViewRegistry->ShowEventItem();
                }
                SendAccepted(*self, self->OfficeItemProposal->Id, choice->OptionIndex == 0);
            };
        }

        void DefineReputationEvents(EventDefinitions& d)
        {
            EventDefinitions* self = &d;

            // ---- 24: a paid story about the last released game ----
            GameEvent& deal = *d.StaffDealProposal;
            // Also needs a released game: the builder reads the last one.
            deal.Trigger = [](Company* c) {
                const CompanyProgress& s = *c->progress;
                return !s.SharesListed && StaffCount(*c) >= 2 && c->HasReached(5, 1, 1) && (!s.DealGameName || s.DealGameName->Length() == 0) &&
                       c->releasedGames && c->releasedGames->Count() > 0;
            };
            deal.BuildNotification = [self](Company* c, Character*) {
                const mrt::Ref<Character> m = PickOther(*self, *c);
                if (!c->releasedGames || c->releasedGames->Count() == 0)
                    mrt::ThrowNullReference();
                const mrt::Ref<GameProject> g = (*c->releasedGames)[c->releasedGames->Count() - 1];
                CompanyProgress& state = self->State();
                state.DealGameName = g->name;
                state.SelectedStaffName = m->name;
                auto n = mrt::New<Notification>(m->name);
                StaffHeadedDecision(*n, *m, self->StaffDealProposal->Id, NotificationType::EventResult, kDealSummary);
                n->SetText(Format(Own(kDealText), {g->name}));
                SetOptions(*n, {Option(kDealAccept), Option(kDealRefuse)});
                n->delay = 0;
                return n;
            };
            deal.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                if (!choice->AutoChosen)
                    self->ShowNow(StaffReply(state.SelectedStaffName, Text(kStaffReplyKey), NotificationType::General));
                const double audienceDraw = self->NextRandom();
                const bool accepted = choice->OptionIndex == 0;
                const double a = accepted ? mrt::Math::Floor(-(audienceDraw * 1300 + 1000)) : mrt::Math::Floor(audienceDraw * 300 + 100);
                auto n = mrt::New<Notification>(Shared(kFollowUpHeaderKey));
                if (!accepted)
                {
                    CountFirstKind(*self);
                    n->SetText(Pages(Pages(Format(Own(kDealRefusedBody), {c.name, state.DealGameName}), Text(kDealReactionIntro)),
                                     Format(Text(kAudienceGain), {Trimmed(a)})));
                }
                else
                {
                    CountSecondKind(*self);
                    const double cashDraw = self->NextRandom();
                    const double t = mrt::Math::Floor(cashDraw * 7 + 2) * 10000;
                    n->SetText(Pages(Pages(Format(Own(kDealAcceptedBody), {c.name, state.DealGameName}), Text(kDealReactionIntro)),
                                     Format(Own(kDealAcceptedResult), {Trimmed(a), Amount(t)})));
                    n->AddCashEffect(Own(kDealCashLabel), t);
                }
                const double delayDraw = self->NextRandom();
                n->delay = delayDraw * 3 + 2;
                n->type = NotificationType::News;
                n->showMarker = true;
                n->caption = Key(kStaffNewsSummary);
                n->AddAudienceEffect(a);
                self->Schedule(n);
                SendAccepted(*self, self->StaffDealProposal->Id, accepted);
            };

            // ---- 25: a statement about a well-reviewed game ----
            GameEvent& statement = *d.StaffGameStatement;
            statement.Trigger = [](Company* c) {
                if (c->progress->AudienceLossChosen.HasValue() || StaffCount(*c) <= 1 || !c->releasedGames)
                    return false;
                for (const mrt::Ref<GameProject>& g : *c->releasedGames)
                    if (g->score > 6)
                        return true;
                return false;
            };
            statement.BuildNotification = [self](Company* c, Character*) {
                CompanyProgress& state = self->State();
                state.AudienceLossChosen = true;
                const mrt::Ref<Character> m = self->PickRandom(EventDefinitions::SkipFirst(AllStaff(*c)));
                auto rated = mrt::New<mrt::List<mrt::Ref<GameProject>>>();
                if (c->releasedGames)
                    for (const mrt::Ref<GameProject>& g : *c->releasedGames)
                        if (g->score > 6)
                            rated->Add(g);
                const mrt::Ref<GameProject> g = self->PickRandom(rated);
                state.SelectedStaffName = m ? m->name : Key(kSomeoneName);
                state.StatementGameName = g ? g->name : Key(kSomeGameName);
                auto n = mrt::New<Notification>(state.SelectedStaffName);
                n->eventId = self->StaffGameStatement->Id;
                n->SetText(Format(Own(kStatementText), {state.StatementGameName}));
                SetOptions(*n, {Option(kStatementSay), Option(kStatementQuiet)});
                n->type = NotificationType::EventResult;
                n->showMarker = true;
                n->caption = Key(kStatementSummary);
                return n;
            };
            statement.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                mrt::Ref<Notification> n;
                if (choice->OptionIndex != 0)
                {
                    state.AudienceLossChosen = false;
                    CountFirstKind(*self);
                    n = mrt::New<Notification>(Shared(kReplyHeaderKey));
                    n->SetText(Format(Own(kStatementQuietBody), {state.StatementGameName, c.name}));
                }
                else
                {
                    state.AudienceLossChosen = true;
                    if (!choice->AutoChosen)
                        self->ShowNow(StaffReply(state.SelectedStaffName, Text(kStaffReplyKey), NotificationType::General));
                    CountSecondKind(*self);
                    n = mrt::New<Notification>(Shared(kStatementReactionHeader));
                    n->SetText(Format(Own(kStatementSaidBody), {state.StatementGameName}));
                }
                n->eventId = self->AudienceReaction->Id;
                const double r = self->NextRandom();
                n->delay = r * 3 + 2;
                n->type = NotificationType::EventResult;
                n->showMarker = true;
                n->caption = Key(kStatementSummary);
                self->Schedule(n);
                SendAccepted(*self, self->StaffGameStatement->Id, choice->OptionIndex == 0);
            };

            // ---- 26: the audience's reaction to event 25, when its follow-up is closed ----
            d.AudienceReaction->OnChoice = [self](const mrt::Ref<EventChoice>&) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                const double share = static_cast<double>(c.audience) * 0.05;
                const double r = self->NextRandom();
                double e = mrt::Math::Floor(share + r * share);
                if (state.AudienceLossChosen.HasValue() && state.AudienceLossChosen.Value())
                    e = -e;
                c.AddAudienceChange(e);
                if (e == 0)
                    return;
                auto n = mrt::New<Notification>(Shared(kReactionHeader));
                n->type = NotificationType::General;
                if (e < 0)
                {
                    n->SetText(Format(Text(kReactionLoss), {Trimmed(e)}));
                    SetButtons(*n, {Key(kButtonBad)});
                }
                else
                {
                    n->SetText(Format(Text(kAudienceGain), {Trimmed(e)}));
                    SetButtons(*n, {Key(kButtonGood)});
                }
                InsertAtFront(*self, n);
            };

            // ---- 28: a notice after more than one answer of the second kind ----
            GameEvent& consequence = *d.ConsequenceNotice;
            consequence.Trigger = [](Company* c) {
                const CompanyProgress& s = *c->progress;
                return c->cash > 50000 && !s.ConsequenceNoticeShown && StaffCount(*c) >= 2 && s.TallyB > 1;
            };
            consequence.BuildNotification = [self](Company* c, Character*) {
                CompanyProgress& state = self->State();
                state.ConsequenceNoticeShown = true;
                state.ConsequenceAmount = c->cash * 0.007;
                const mrt::Ref<Character> m = PickOther(*self, *c);
                auto n = mrt::New<Notification>(m->name);
                StaffHeadedDecision(*n, *m, self->ConsequenceNotice->Id, NotificationType::OwnButtons, kConsequenceSummary);
                n->SetText(Format(Text(kConsequenceText), {Trimmed(state.ConsequenceAmount)}));
                SetButtons(*n, {Key(kButtonBad)});
                n->delay = 12;
                return n;
            };
            consequence.OnChoice = [self](const mrt::Ref<EventChoice>&) { self->State().ConsequenceNoticeRead = true; };
        }
    }
}
