// Events 19, 20, 21, 22 and 29: offers and demands from outside the company.

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "game/events/EventDefinitions.h"
#include "game/events/LaterEvents.h"
#include "game/flow/DirectorState.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/EventRecords.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    namespace LaterEvents
    {
        namespace
        {
            // These values go through helpers such as Own, Shared, Key, Text and Option as keys,
            // so changing one changes which text is looked up and not the wording itself.
            constexpr const char16_t* kNameHeader = u"ev19_header";
            constexpr const char16_t* kNameText = u"ev19_text";
            constexpr const char16_t* kNamePay = u"ev19_pay";
            constexpr const char16_t* kNameCashLabel = u"ev19_cash_label";
            constexpr const char16_t* kNameFollowUp = u"ev19_followup";
            constexpr const char16_t* kNameSummary = u"ev19_summary";
            constexpr const char16_t* kOfferReminder = u"ev20_reminder";
            constexpr const char16_t* kOfferHeader = u"ev20_header";
            constexpr const char16_t* kOfferText = u"ev20_text";
            constexpr const char16_t* kTopicHeader = u"ev21_header";  // T1, also event 22
            constexpr const char16_t* kTopicText = u"ev21_text";
            constexpr const char16_t* kDetailsButton = u"ev21_details";
            constexpr const char16_t* kTopicBuy = u"ev21_buy";
            constexpr const char16_t* kDoneHeader = u"ev21_done_header";
            constexpr const char16_t* kDoneText = u"ev21_done";
            constexpr const char16_t* kTopicDone = u"ev21_topic";
            constexpr const char16_t* kOfferSummary = u"ev21_summary";  // K21, also event 22
            constexpr const char16_t* kServiceText = u"ev22_text";
            constexpr const char16_t* kServiceHire = u"ev22_hire";
            constexpr const char16_t* kServiceFollowUp = u"ev22_followup";
            constexpr const char16_t* kServiceSummary = u"ev22_summary";
            constexpr const char16_t* kFeeText = u"ev29_text";
            constexpr const char16_t* kFeePay = u"ev29_pay";
            constexpr const char16_t* kFeeRefuse = u"ev29_refuse";
            constexpr const char16_t* kFeeRefusedReply = u"ev29_refused_reply";
            constexpr const char16_t* kFeeCashLabel = u"ev29_cash_label";
            constexpr const char16_t* kFeePaidReply = u"ev29_paid_reply";
            constexpr const char16_t* kFeeFollowUp = u"ev29_followup";
            constexpr const char16_t* kFeeSummary = u"ev29_summary";
            constexpr const char16_t* kFeeSender = u"ev29_sender";
            // Labels the cash entry of both event 21 and event 22, which reach it through
            // CashLabel.
            constexpr const char16_t* kServiceCashLabel = u"ev21_cash_label";
            // Fixed texts framing the offers' bodies.
            constexpr const char16_t* kOfferLead = u"";
            constexpr const char16_t* kDoneLead = u"";
            constexpr const char16_t* kDoneSeparator = u" ";
            // Goes to the log and not to the player; the id of the offered topic is appended after
            // the colon.
            constexpr const char16_t* kMissingTopicWarning = u"TopicOffer: the offered topic is no longer in the game content: ";

            // A company without a list of released games counts as having released none, so
            // callers can compare the number without a null check of their own.
            int32_t ReleasedCount(const Company& c) { return c.releasedGames ? c.releasedGames->Count() : 0; }

            // Takes the last entry of the list as the latest release. It throws when nothing has
            // been released, so callers first make sure that ReleasedCount is above zero, as the
            // trigger of event 20 does.
            mrt::Ref<GameProject> LastReleased(const Company& c)
            {
                if (ReleasedCount(c) == 0)
                    mrt::ThrowNullReference();
                return (*c.releasedGames)[c.releasedGames->Count() - 1];
            }

            // The topics of the game content the company does not have, in content order.
            mrt::Ref<mrt::List<mrt::Ref<Topic>>> MissingTopics(EventDefinitions& d, const Company& c)
            {
                // The result is a fresh list and is never null: without a registry or topics it is
                // simply empty, which lets the trigger of event 21 call Count() on it directly.
                // Null entries in the content are skipped.
                auto missing = mrt::New<mrt::List<mrt::Ref<Topic>>>();
                if (!d.DataRegistry || !d.DataRegistry->topics)
                    return missing;
                for (const mrt::Ref<Topic>& t : *d.DataRegistry->topics)
                    if (t && !c.HasKnownItem(t->id))
                        missing->Add(t);
                return missing;
            }

            // Both in the language of the moment they are used in.
            LocalText Sender(EventDefinitions&) { return Own(kFeeSender); }
            LocalText CashLabel(EventDefinitions&) { return Own(kServiceCashLabel); }

            // Builds a notice with a single button but does not queue it; the caller passes the
            // result to InsertAtFront.
            mrt::Ref<Notification> Reply(const LocalText& header, const LocalText& text, const LocalText& button)
            {
                auto n = mrt::New<Notification>(header);
                n->SetText(text);
                SetButtons(*n, {button});
                n->type = NotificationType::General;
                return n;
            }

            // The notice that a purchase is done, put in front of the queue.
            void ShowDone(EventDefinitions& d, const LocalText& text)
            {
                // Events 21 and 22 share this notice and differ only in the text they pass in.
                auto n = mrt::New<Notification>(Shared(kDoneHeader));
                n->SetText(text);
                SetButtons(*n, {Option(kDetailsButton), Key(Notification::kDefaultButtonKey)});
                n->type = NotificationType::OwnButtons;
                InsertAtFront(d, n);
            }
        }

        // Fills in the callbacks of event objects that d already holds; each of the five is
        // dereferenced here, so they must exist before this call. In each event, Trigger tests the
        // company, BuildNotification draws the terms and records them, and OnChoice, where there
        // is one, acts on the answer.
        void DefineBusinessEvents(EventDefinitions& d)
        {
            // The lambdas copy this bare pointer, so d has to stay alive at the same address for
            // as long as any of the callbacks can run.
            EventDefinitions* self = &d;

            // ---- 19: a company with a look-alike name ----
            GameEvent& name = *d.LookalikeNameDemand;
            // The shown flag makes this a one-time event: once the notification has been built,
            // the trigger stays false for as long as the flag is set.
            name.Trigger = [](Company* c) { return c->HasReached(10, 1, 1) && !c->progress->LookalikeShown; };
            name.BuildNotification = [self](Company* c, Character*) {
                // Set when the demand is built and not when it is answered, so paying and
                // declining both use up the event.
                self->State().LookalikeShown = true;
                const mrt::Ref<mrt::String> lookalike = EventDefinitions::SwapNameLetters(c->name);
                // OnChoice reads the same table entry again when it charges the company. Both
                // places must use the same index, or the sum in the text and the sum paid would
                // differ.
                const double settlement = static_cast<double>(self->FurtherAmounts[1]);
                auto n = mrt::New<Notification>(Shared(kNameHeader));
                n->eventId = self->LookalikeNameDemand->Id;
                n->SetText(Format(Own(kNameText), {Amount(2500000), lookalike, Amount(settlement)}));
                // The order matters: OnChoice treats index 0 as paying, so the paying option has
                // to stay first.
                SetOptions(*n, {Format(Option(kNamePay), {Amount(settlement)}), Option(kDeclineKey)});
                n->type = NotificationType::Warning;
                n->showMarker = true;
                n->caption = Key(kNameHeader);
                return n;
            };
            name.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                if (choice->OptionIndex == 0)
                {
                    c.AdjustCash(-static_cast<double>(self->FurtherAmounts[1]), Own(kNameCashLabel));
                    if (!c.staff)
                        mrt::ThrowNullReference();
                    // Paying lowers the efficiency of the whole staff by 0.3 except for the first
                    // entry, which SkipFirst leaves out. Holding the list in a named value keeps
                    // it alive for the whole loop; dereferencing the returned temporary in the
                    // range itself could release the list before the first pass.
                    for (const auto held = EventDefinitions::SkipFirst(c.staff); const mrt::Ref<Character>& m : *held)
                        m->AdjustEfficiency(-0.3);
                }
                // Reported for both answers, with true only for payment. The follow-up below is
                // also scheduled in both cases.
                SendAccepted(*self, self->LookalikeNameDemand->Id, choice->OptionIndex == 0);
                auto n = mrt::New<Notification>(Shared(kFollowUpHeaderKey));
                n->SetText(Text(kNameFollowUp));
                SetDefaultButtonText(*n);
                const double r = self->NextRandom();
                // A draw of 0.5 gives a delay of 7; a draw of 0 gives the minimum of 5.
                n->delay = r * 4 + 5;
                n->type = NotificationType::Decision;
                n->showMarker = true;
                n->caption = Key(kNameSummary);
                self->Schedule(n);
            };

            // ---- 20: after a release, an offer for more work on the game ----
            GameEvent& offer = *d.PostReleaseOffer;
            offer.Trigger = [self](Company* c) {
                // The check for three releases has to come before LastReleased below, which throws
                // on an empty list.
                if (c->officeLevel < 2 || ReleasedCount(*c) < 3 || c->audience < 101)
                    return false;
                const double released = static_cast<double>(LastReleased(*c)->releaseWeek);
                // Both ends of the window are exclusive: for a game released in week 10, the
                // current week must be later than 12 and earlier than 40.
                if (!(c->week > released + 2) || !c->IsProjectInRange(0.1, {}) || !(c->week < released + 30))
                    return false;
                // Without an earlier offer there is nothing to wait for. Otherwise more than
                // 240000 must have passed on the ElapsedGameMs clock: an offer made at 100000
                // blocks the next one until the clock is past 340000.
                const mrt::Ref<PendingOffer>& pending = c->progress->PendingOffer;
                return !pending || pending->OfferedAt + 240000 < self->ElapsedGameMs();
            };
            offer.BuildNotification = [self](Company* c, Character*) {
                CompanyProgress& state = self->State();
                // The record is created on the first offer and reused afterwards, with its terms
                // overwritten, so the state holds one offer at a time.
                if (!state.PendingOffer)
                    state.PendingOffer = mrt::New<PendingOffer>();
                PendingOffer& o = *state.PendingOffer;
                // This time stamp starts the waiting period that the trigger checks.
                o.OfferedAt = self->ElapsedGameMs();
                const mrt::Ref<GameProject> g = LastReleased(*c);
                const double cost = g->totalCost;
                const double amountDraw = self->NextRandom();
                // The amount is 5 to 20 percent of the game's cost for draws from 0 to 1, cut down
                // to a multiple of 10000 and raised by one more step, so it is never below 10000
                // for a cost of zero or more. A cost of 1000000 and a draw of 0.5 give 125000, cut
                // to 120000, and so 130000.
                o.Amount = mrt::Math::Floor((cost * 0.05 + cost * 0.15 * amountDraw) / 10000) * 10000 + 10000;
                o.GameName = g->name;
                o.LowCounter = g->counterE < 5;
                o.DueAt = self->ElapsedGameMs() + 12000;
                // A game without details counts as having no audience. The loss is then zero, but
                // the draw below is still made, so the random sequence does not depend on whether
                // details exist.
                const double audience = static_cast<double>(g->details ? g->details->AudienceAtRelease : 0);
                const double lossDraw = self->NextRandom();
                // For an audience of 1234 and a draw of 0.5 the sum is 246.8, so the loss is 246.
                // It is taken from the company as soon as the offer is built, and the same figure
                // is stored in the offer.
                const double loss = mrt::Math::Floor(mrt::Math::Abs(mrt::Math::Floor(audience * 0.1 + audience * 0.2 * lossDraw)));
                c->AddAudienceChange(-loss);
                o.AudienceLoss = static_cast<int64_t>(loss);

                // A second notification, scheduled with a delay of 7, while the offer itself is
                // returned at the end. Its payload sets it apart from a plain news item.
                auto reminder = mrt::New<Notification>(Shared(kFollowUpHeaderKey));
                reminder->SetText(Format(Own(kOfferReminder), {g->name, c->name}));
                auto payload = mrt::New<OfferPayload>();
                payload->Value = true;
                reminder->payload = payload;
                reminder->delay = 7;
                reminder->type = NotificationType::News;
                reminder->highlight = true;
                self->Schedule(reminder);

                // This notification carries no event id and no options, and event 20 gets no
                // OnChoice here; the terms remain in PendingOffer.
                auto n = mrt::New<Notification>(Shared(kOfferHeader));
                n->SetText(Format(Own(kOfferText), {g->name, TutorialController::GetSharedTerm()}));
                n->highlight = true;
                n->type = NotificationType::EventResult;
                return n;
            };

            // ---- 21: a topic the company lacks, for sale ----
            GameEvent& topic = *d.TopicOffer;
            topic.Trigger = [self](Company* c) {
                // An unset count means that no offer has been made yet. The event can come twice,
                // since a count of 2 fails the test below.
                const mrt::Nullable<int32_t>& count = c->progress->TopicOfferCount;
                return c->cash > 0 && c->HasReached(4, 1, 1) && c->firstReleaseDone && MissingTopics(*self, *c)->Count() >= 4 &&
                       (!count.HasValue() || count.Value() < 2);
            };
            topic.BuildNotification = [self](Company* c, Character*) {
                CompanyProgress& state = self->State();
                // The list is built anew here and not carried over from the trigger, so the pick
                // reflects what the company lacks at this moment.
                const mrt::Ref<Topic> t = self->PickRandom(MissingTopics(*self, *c));
                if (!t)
                    mrt::ThrowNullReference();
                // The topic id and the price are kept in the progress state because OnChoice runs
                // later and cannot see the locals of this lambda.
                state.OfferedTopicId = t->id;
                // Counts offers made, not purchases: unset becomes 1, then 2, whatever the player
                // answers.
                state.TopicOfferCount = state.TopicOfferCount.GetValueOrDefault() + 1;
                const double r = self->NextRandom();
                // Prices are whole thousands starting at 5000; a draw of 0.5 gives floor(35) *
                // 1000 = 35000.
                const double price = mrt::Math::Floor(r * 60 + 5) * 1000;
                state.OfferedTopicPrice = price;
                auto n = mrt::New<Notification>(Shared(kTopicHeader));
                n->eventId = self->TopicOffer->Id;
                n->SetText(Join({Key(kOfferLead), Format(Own(kTopicText), {Amount(price)})}));
                SetButtons(*n, {Option(kDetailsButton)});
                SetOptions(*n, {Format(Own(kTopicBuy), {Amount(price)}), Option(kDeclineKey)});
                n->type = NotificationType::OwnButtons;
                n->showMarker = true;
                n->caption = Key(kOfferSummary);
                return n;
            };
            topic.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                if (choice->OptionIndex != 0)
                {
                    // The counter moves only once something has given it a value; while it is
                    // unset, a refusal leaves it unset.
                    if (state.RefusalCounter.HasValue())
                        state.RefusalCounter = state.RefusalCounter.Value() + 1;
                    CountFirstKind(*self);
                }
                else
                {
                    // The offer kept only the id, so the topic is searched for again in the
                    // current content. With duplicate ids the first match wins.
                    mrt::Ref<Topic> t;
                    if (self->DataRegistry && self->DataRegistry->topics)
                        for (const mrt::Ref<Topic>& candidate : *self->DataRegistry->topics)
                            if (candidate && mrt::String::Equals(candidate->id, state.OfferedTopicId))
                            {
                                t = candidate;
                                break;
                            }
                    // A topic that left the content is neither charged nor delivered.
                    if (!t)
                        EventDefinitions::Log()->Warning(mrt::Str(kMissingTopicWarning) + (state.OfferedTopicId ? state.OfferedTopicId : mrt::Str("")));
                    else
                    {
                        // Charges the stored price, the one named in the offer; drawing again here
                        // would give a different sum.
                        c.AdjustCash(-state.OfferedTopicPrice, CashLabel(*self));
                        auto known = mrt::New<KnownItem>();
                        // The record carries the topic's id, the same key MissingTopics asks about
                        // when it looks for topics to offer.
                        known->id = t->id;
                        c.knownItems->Add(known);
                        ShowDone(*self, Join({Key(kDoneLead), Text(kDoneText), Key(kDoneSeparator), Format(Own(kTopicDone), {t->get_DisplayName()})}));
                    }
                    // Runs for an accepted offer whether or not the topic was found.
                    CountSecondKind(*self);
                }
                SendAccepted(*self, self->TopicOffer->Id, choice->OptionIndex == 0);
            };

            // ---- 22: a paid service ----
            GameEvent& service = *d.PaidServiceOffer;
            service.Trigger = [](Company* c) {
                // Works like the limit of event 21 but with its own counter, so the two events do
                // not use up each other's offers.
                const mrt::Nullable<int32_t>& count = c->progress->ServiceOfferCount;
                return c->cash > 0 && c->HasReached(6, 1, 1) && (!count.HasValue() || count.Value() < 2);
            };
            service.BuildNotification = [self](Company*, Character*) {
                CompanyProgress& state = self->State();
                state.ServiceOfferCount = state.ServiceOfferCount.GetValueOrDefault() + 1;
                const double r = self->NextRandom();
                // Whole thousands from 50000 upwards: a draw of 0.5 gives floor(110) * 1000 =
                // 110000. The stored price is the one OnChoice charges.
                const double price = mrt::Math::Floor(r * 120 + 50) * 1000;
                state.ServiceOfferPrice = price;
                auto n = mrt::New<Notification>(Shared(kTopicHeader));
                n->eventId = self->PaidServiceOffer->Id;
                n->SetText(Pages(Key(kOfferLead), Format(Own(kServiceText), {Amount(price)})));
                SetButtons(*n, {Option(kDetailsButton)});
                SetOptions(*n, {Format(Option(kServiceHire), {Amount(price)}), Option(kDeclineKey)});
                n->type = NotificationType::OwnButtons;
                n->showMarker = true;
                n->caption = Key(kOfferSummary);
                return n;
            };
            service.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                // Unlike in event 21, a refusal here does not touch RefusalCounter.
                if (choice->OptionIndex != 0)
                    CountFirstKind(*self);
                else
                {
                    c.AdjustCash(-state.ServiceOfferPrice, CashLabel(*self));
                    ShowDone(*self, Join({Key(kDoneLead), Text(kDoneText)}));
                    CountSecondKind(*self);
                    // This draw is made and not used: the sequence of draws stays as it was.
                    (void)self->NextRandom();
                    // The name is picked after the unused draw and before the delay draw.
                    // Reordering these calls would change the results for the same random
                    // sequence.
                    const mrt::Ref<mrt::String> partner = self->PickRandom(CompanyNameLists::RandomNames());
                    auto n = mrt::New<Notification>(Shared(kFollowUpHeaderKey));
                    n->SetText(Format(Own(kServiceFollowUp), {partner}));
                    const double r = self->NextRandom();
                    // A draw of 0.5 gives a delay of 5. Only an accepted offer leads to this
                    // follow-up.
                    n->delay = r * 4 + 3;
                    n->type = NotificationType::News;
                    n->showMarker = true;
                    n->caption = Key(kServiceSummary);
                    self->Schedule(n);
                }
                SendAccepted(*self, self->PaidServiceOffer->Id, choice->OptionIndex == 0);
            };

            // ---- 29: a large fee ----
            GameEvent& fee = *d.LargeFeeRequest;
            // Cash must be strictly above 400000, so a company with exactly that sum is not asked.
            fee.Trigger = [](Company* c) { return !c->progress->FeeRequestDone && c->officeLevel >= 3 && c->HasReached(12, 1, 1) && c->cash > 400000; };
            fee.BuildNotification = [self](Company*, Character*) {
                // The payment branch of OnChoice reads this same entry again, so the index must
                // match there.
                const double amount = static_cast<double>(self->FurtherAmounts[3]);
                auto n = mrt::New<Notification>(Sender(*self));
                n->eventId = self->LargeFeeRequest->Id;
                n->SetText(Format(Own(kFeeText), {Amount(amount)}));
                SetOptions(*n, {Format(Option(kFeePay), {Amount(amount)}), Option(kFeeRefuse)});
                n->type = NotificationType::Warning;
                n->showMarker = true;
                n->caption = Key(kFeeSummary);
                return n;
            };
            fee.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                if (choice->OptionIndex != 0)
                {
                    // The two kinds do not stand for refusing and accepting: here a refusal counts
                    // as the second kind and payment as the first, the reverse of events 21 and
                    // 22.
                    CountSecondKind(*self);
                    InsertAtFront(*self, Reply(Sender(*self), Text(kFeeRefusedReply), Text(Notification::kDefaultButtonKey)));
                    // Leaves before FeeRequestDone is set, so after a refusal the trigger can hold
                    // again. Nothing is charged and no follow-up is scheduled.
                    return;
                }
                CountFirstKind(*self);
                // Set only on payment, and it keeps the trigger false from then on.
                state.FeeRequestDone = true;
                c.AdjustCash(-static_cast<double>(self->FurtherAmounts[3]), Shared(kFeeCashLabel));
                // The reply goes to the front of the queue at once, while the follow-up below
                // waits for a fixed delay of 4 and needs no random draw.
                InsertAtFront(*self, Reply(Sender(*self), Text(kFeePaidReply), Key(kButtonGood)));
                auto n = mrt::New<Notification>(Shared(kRatingHeaderKey));
                n->SetText(Format(Own(kFeeFollowUp), {c.name}));
                SetDefaultButtonText(*n);
                n->delay = 4;
                n->type = NotificationType::News;
                n->showMarker = true;
                n->caption = Key(kFeeSummary);
                self->Schedule(n);
            };
        }
    }
}
