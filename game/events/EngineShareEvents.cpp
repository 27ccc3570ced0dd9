// Events 42 and 43: an offer for an old engine and a claim against a new
// one; events 44 and 45: shares sold to investors and bought back.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/events/EventDefinitions.h"
#include "game/events/LaterEvents.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/EventRecords.h"
#include "game/model/company/GameProject.h"
#include "game/model/messages/Notification.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    namespace LaterEvents
    {
        namespace
        {
            constexpr const char16_t* kOfferHeader = u"ev42_header";
            constexpr const char16_t* kOfferText = u"ev42_text";
            constexpr const char16_t* kShare = u"ev42_share";
            constexpr const char16_t* kLicense = u"ev42_license";
            constexpr const char16_t* kKeep = u"ev42_keep";
            constexpr const char16_t* kKept = u"ev42_kept";
            constexpr const char16_t* kLicenseLead = u"ev42_license_lead";
            constexpr const char16_t* kLicenseMood = u"ev42_license_mood";
            constexpr const char16_t* kLicenseMoodBad = u"ev42_license_mood_bad";
            constexpr const char16_t* kShareLead = u"ev42_share_lead";
            constexpr const char16_t* kShareMood = u"ev42_share_mood";
            constexpr const char16_t* kShareMoodGood = u"ev42_share_mood_good";
            constexpr const char16_t* kResult = u"ev42_result";
            constexpr const char16_t* kGained = u"ev42_followers_gained";
            constexpr const char16_t* kLost = u"ev42_followers_lost";
            constexpr const char16_t* kCosts = u"ev42_costs";
            constexpr const char16_t* kIncome = u"ev42_income";
            constexpr const char16_t* kOfferSummary = u"ev42_summary";
            // Stands in for the engine's name in the offer text when the random pick yields
            // nothing.
            constexpr const char16_t* kSomeEngine = u"our engine";
            constexpr const char16_t* kPartSeparator = u": ";
            constexpr const char16_t* kClaimHeader = u"ev43_header";
            constexpr const char16_t* kClaimText = u"ev43_text";
            constexpr const char16_t* kSettle = u"ev43_settle";
            constexpr const char16_t* kGamble = u"ev43_gamble";
            constexpr const char16_t* kCourt = u"ev43_court";
            constexpr const char16_t* kDropped = u"ev43_dropped";
            constexpr const char16_t* kLostGamble = u"ev43_lost_gamble";
            constexpr const char16_t* kCourtIntro = u"ev43_court_intro";
            constexpr const char16_t* kCourtWon = u"ev43_court_won";
            constexpr const char16_t* kCourtLost = u"ev43_court_lost";
            constexpr const char16_t* kClaimSummary = u"ev43_summary";
            constexpr const char16_t* kClaimCashLabel = u"ev43_cash_label";

            constexpr const char16_t* kSharesHeader = u"ev44_header";  // H44: header, summary key and cash-log label
            constexpr const char16_t* kShareOfferNote = u"share offer";  // N44
            constexpr const char16_t* kShareOptionNote = u"share option";  // O44
            constexpr const char16_t* kFirstSale = u"ev44_first";
            constexpr const char16_t* kMoreSale = u"ev44_more";
            constexpr const char16_t* kSellA = u"ev44_sell_a";
            constexpr const char16_t* kSellB = u"ev44_sell_b";
            constexpr const char16_t* kBuybackText = u"ev45_text";
            constexpr const char16_t* kLineA = u"ev45_line_a";
            constexpr const char16_t* kLineB = u"ev45_line_b";
            constexpr const char16_t* kBuyA = u"ev45_buy_a";
            constexpr const char16_t* kBuyB = u"ev45_buy_b";

            using Bundles = mrt::List<mrt::Ref<ResearchBundle>>;


            // Not settled and built more than 240 weeks ago.
            mrt::Ref<Bundles> OpenEngines(const Company& c)
            {
                // The comparison is strict: an engine completed in week 100 becomes open in week
                // 341, as 100 + 240 has to be below the current week. Without a bundle list the
                // result is empty but not null, so callers can count it directly.
                auto open = mrt::New<Bundles>();
                if (c.researchBundles)
                    for (const mrt::Ref<ResearchBundle>& e : *c.researchBundles)
                        if (e && !e->settled && e->completedWeek + 240 < c.week)
                            open->Add(e);
                return open;
            }

            // Mean cost of the released games that cost anything, the base for all share prices.
            // Games with a cost of 0 or less are left out of both sum and count: 100000, 0 and
            // 200000 average to 150000.
            double AverageCost(const Company& c)
            {
                double sum = 0;
                int32_t count = 0;
                if (c.releasedGames)
                    for (const mrt::Ref<GameProject>& g : *c.releasedGames)
                        if (g->totalCost > 0)
                        {
                            sum += g->totalCost;
                            ++count;
                        }
                // With no such game the average is 0, which avoids a division by zero.
                return count > 0 ? sum / count : 0;
            }

            // Uses the same filter as AverageCost, so it tells whether that average rests on a
            // real game or is just the fallback 0.
            bool HasGameOfPositiveCost(const Company& c)
            {
                if (c.releasedGames)
                    for (const mrt::Ref<GameProject>& g : *c.releasedGames)
                        if (g->totalCost > 0)
                            return true;
                return false;
            }

            // Common form of the follow-up notices of events 42 and 43. It sets no event id, so
            // effects have to be attached to the notice itself; callers add the delay and the cash
            // or audience effects before scheduling it.
            mrt::Ref<Notification> Notice(const LocalText& header, const LocalText& text, const char16_t* summary)
            {
                auto n = mrt::New<Notification>(header);
                n->SetText(text);
                n->type = NotificationType::General;
                n->showMarker = true;
                n->caption = Key(summary);
                return n;
            }

            using Parameters = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>;
        }

        // For both events, building the notice stores what is at stake in the company's progress,
        // and the answer reads it from there. The order of the random draws is part of the
        // behaviour: moving one changes which value each later draw feeds.
        void DefineEngineEvents(EventDefinitions& d)
        {
            // The handlers copy this pointer, so d has to live as long as the events that hold
            // them.
            EventDefinitions* self = &d;

            // ---- 42: an offer for an old engine ----
            GameEvent& offer = *d.EngineOffer;
            offer.Trigger = [self](Company* c) { return OpenEngines(self->GetCompany())->Count() > 0 && c->HasReached(10, 3, 4); };
            offer.BuildNotification = [self](Company* c, Character*) {
                const mrt::Ref<ResearchBundle> e = self->PickRandom(OpenEngines(*c));
                // Only the number is kept, and the answer searches for it again. 0 marks that no
                // engine was picked.
                self->State().OfferedEngineId = e ? e->number : 0;
                auto n = mrt::New<Notification>(Text(kOfferHeader));
                n->eventId = self->EngineOffer->Id;
                n->SetText(Format(Text(kOfferText), {e ? e->name : Key(kSomeEngine)}));
                // Indexes for OnChoice: 0 shares the engine, 1 licenses it, 2 keeps it.
                SetOptions(*n, {Text(kShare), Text(kLicense), Text(kKeep)});
                n->type = NotificationType::EventResult;
                n->showMarker = true;
                n->caption = Key(kOfferSummary);
                return n;
            };
            offer.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                mrt::Ref<ResearchBundle> e;
                // Searches all bundles and not just the open ones, and takes the first with the
                // stored number.
                if (c.researchBundles)
                    for (const mrt::Ref<ResearchBundle>& b : *c.researchBundles)
                        if (b && b->number == self->State().OfferedEngineId)
                        {
                            e = b;
                            break;
                        }
                // The engine is gone or none was offered, so the answer has no effect.
                if (!e)
                    return;
                const int32_t option = choice->OptionIndex;
                // Sharing or licensing settles the engine for good, which takes it out of
                // OpenEngines. Keeping it leaves it open, so it can be offered again.
                e->settled = option != 2;
                const double audience = static_cast<double>(c.audience);
                const double cDraw = self->NextRandom();
                // Base figure for followers and money, 2 percent of the audience plus up to a
                // drawn share of 5 percent. An audience of 100000 and a draw of 0.5 give 2000 +
                // 2500 = 4500; an audience of 10000 would give 450 and is lifted to 1000.
                const double amount = std::clamp(audience * 0.02 + audience * 0.05 * cDraw, 1000.0, 20000.0);
                // Only sharing uses this value, but it is drawn for every answer, ahead of the
                // draws of each branch.
                const double q = self->NextRandom();
                if (option == 2)
                {
                    const double chance = self->NextRandom();
                    // Keeping the engine usually passes without a word. Only a draw below 0.3
                    // brings a notice, and that one gains followers and moves no cash.
                    if (chance < 0.3)
                    {
                        const mrt::Ref<Notification> n = Notice(Text(kOfferHeader), Format(Text(kKept), {e->name, Amount(amount)}), kOfferSummary);
                        const double delayDraw = self->NextRandom();
                        // A draw of 0.5 gives a delay of 0.35.
                        n->delay = delayDraw * 0.3 + 0.2;
                        n->AddAudienceEffect(NearestEven(amount));
                        self->Schedule(n);
                    }
                    return;
                }
                const char16_t* lead;
                const char16_t* mood;
                double followers;
                double cash;
                // Licensing brings money and moves a fifth of the base figure in followers, up or
                // down; sharing costs money and always gains followers.
                if (option == 1)
                {
                    lead = kLicenseLead;
                    const double v = self->NextRandom();
                    mood = kLicenseMood;
                    const double signDraw = self->NextRandom();
                    // Text and sign change together. With a base figure of 4500, a draw above 0.5
                    // loses 900 followers and any other gains 900.
                    if (signDraw > 0.5)
                    {
                        mood = kLicenseMoodBad;
                        followers = -amount / 5;
                    }
                    else
                        followers = amount / 5;
                    // For a base figure of 4500 and v of 0.5 this is 9000 + 3375 = 12375.
                    cash = 2 * amount + 1.5 * amount * v;
                    const double tripleDraw = self->NextRandom();
                    // The lucky case: 12375 becomes 37125.
                    if (tripleDraw > 0.5)
                        cash *= 3;
                }
                else
                {
                    // Negative because it is a payment. A q of 0.5 gives -(1500 + 2000) = -3500,
                    // whatever the size of the audience.
                    cash = -(q * 3000 + 2000);
                    lead = kShareLead;
                    mood = kShareMood;
                    const double doubleDraw = self->NextRandom();
                    // A draw above 0.5 doubles the followers gained and picks the matching text.
                    if (doubleDraw > 0.5)
                    {
                        mood = kShareMoodGood;
                        followers = 2 * amount;
                    }
                    else
                        followers = amount;
                }
                // Rounded once, before both the text and the effects, so the numbers told are the
                // numbers booked.
                const double m = NearestEven(followers);
                const double o = NearestEven(cash);
                // The base figure is at least 1000, so m is at least 200 in size and never 0; its
                // sign alone chooses between the gained and the lost label.
                const LocalText followerPart = Join({Text(m > 0 ? kGained : kLost), Key(kPartSeparator), Amount(m)});
                // Sharing always ends in the cost text and licensing in the income text, because
                // the sign of the cash follows the option.
                const LocalText cashPart = o < 0 ? Format(Text(kCosts), {Amount(o)}) : Format(Own(kIncome), {Amount(o)});
                const mrt::Ref<Notification> n =
                    Notice(Text(kOfferHeader), Format(Text(kResult), {Text(lead), e->name, Text(mood), followerPart, cashPart}), kOfferSummary);
                const double delayDraw = self->NextRandom();
                // A draw of 0.5 gives 0.45 + 0.3 = 0.75.
                n->delay = delayDraw * 0.9 + 0.3;
                // The effects travel with the notice; this handler does not touch cash or audience
                // directly.
                n->AddCashEffect(nullptr, o);
                n->AddAudienceEffect(m);
                self->Schedule(n);
            };

            // ---- 43: a claim against the newest engine ----
            GameEvent& claim = *d.EngineClaim;
            claim.Trigger = [](Company* c) {
                // These tests also protect the code below: with at least three bundles, the index
                // of the last one is valid.
                if (c->cash < 2000000 || !c->HasReached(10, 1, 1) || !c->researchBundles || c->researchBundles->Count() < 3)
                    return false;
                // The last entry of the list is taken as the newest engine.
                const double built = (*c->researchBundles)[c->researchBundles->Count() - 1]->completedWeek;
                // Both bounds are strict. In week 500, an engine completed in weeks 481 to 498
                // qualifies, while one from week 499 is still too fresh.
                if (!(built > c->week - 20 && built < c->week - 1))
                    return false;
                const mrt::Ref<Game::EngineClaim>& k = c->progress->CurrentEngineClaim;
                // A first claim is always possible. A later one needs the previous claim to be
                // unclosed and more than 192 weeks old, so a claim closed by a win in court rules
                // out any further one.
                return !k || (!k->Closed && k->Week + 192 < c->week);
            };
            claim.BuildNotification = [self](Company* c, Character*) {
                // Replaces the previous claim, and its week is what the trigger measures the next
                // waiting time from.
                auto k = mrt::New<Game::EngineClaim>();
                k->Week = c->week;
                k->Answers = 0;
                self->State().CurrentEngineClaim = k;
                if (!c->researchBundles || c->researchBundles->Count() == 0)
                    mrt::ThrowNullReference();
                const mrt::Ref<ResearchBundle> n = (*c->researchBundles)[c->researchBundles->Count() - 1];
                const double r = self->NextRandom();
                // The larger of an eighth of the cash and a drawn sum. With 2000000 in cash and a
                // draw of 0.5 that is 250000 against 200000, so 250000 is claimed. Rich companies
                // thus pay in proportion to their wealth.
                k->Amount = std::floor(std::max(c->cash * 0.125, r * 200000 + 100000));
                // The chance in court grows with the audience in steps of 10, from 30 up to 90. An
                // audience of 75000 gives 0.5 * 6 = 3 steps, so 60 percent; from 150000 on it
                // stays at 90.
                k->WinPercent = std::floor(std::clamp(static_cast<double>(c->audience) / 150000, 0.0, 1.0) * 6) * 10 + 30;
                auto note = mrt::New<Notification>(Text(kClaimHeader));
                note->eventId = self->EngineClaim->Id;
                note->SetText(Format(Text(kClaimText), {n->name, Amount(k->Amount)}));
                // The settlement price uses the same rounding as the payment in OnChoice, so the
                // label matches the sum taken. The fixed 50 likewise mirrors the 0.5 limit tested
                // there.
                SetOptions(*note, {Format(Text(kSettle), {Amount(std::floor(k->Amount * 0.5))}), Format(Text(kGamble), {50}),
                                   Format(Text(kCourt), {Trimmed(k->WinPercent)})});
                note->type = NotificationType::Warning;
                note->highlight = true;
                return note;
            };
            claim.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                const mrt::Ref<Game::EngineClaim> k = self->State().CurrentEngineClaim;
                // The answer depends entirely on the claim stored when the notice was built, so a
                // missing one is an error.
                if (!k)
                    mrt::ThrowNullReference();
                // The extra charge for losing, a twentieth of the claim: 12500 on 250000.
                const double b = NearestEven(k->Amount / 20);
                const int32_t option = choice->OptionIndex;
                bool won = false;
                // Settling is the only answer that takes the money at once and without a follow-up
                // notice. The other two attach their outcome to a delayed one.
                if (option == 0)
                    c.AdjustCash(-std::floor(k->Amount * 0.5), nullptr);
                else if (option == 1 || option == 2)
                {
                    LocalText text;
                    double cash = 0;
                    double followers = 0;
                    // One draw decides the outcome of both the gamble and the court case; only the
                    // limit it is held against differs.
                    const double r = self->NextRandom();
                    if (option == 1)
                    {
                        // Above 0.5 the claim is dropped and costs nothing. Otherwise the full sum
                        // and the extra charge are due, 262500 on a claim of 250000.
                        if (r > 0.5)
                            text = Text(kDropped);
                        else
                        {
                            text = Format(Text(kLostGamble), {Amount(k->Amount), Amount(b)});
                            cash = -(b + k->Amount);
                        }
                    }
                    else if (r < k->WinPercent / 100)
                    {
                        // With a WinPercent of 60, every draw below 0.6 lands here. Only this
                        // branch sets won, which closes the claim at the end.
                        won = true;
                        // A second draw sets the followers gained: 0.5 gives 5000 + 10000 = 15000.
                        const double f = std::floor(self->NextRandom() * 10000 + 10000);
                        followers = f;
                        text = Join({WithNote(kCourtIntro, kVerdictNote), Format(WithNote(kCourtWon, kVerdictEndNote), {Trimmed(f)})});
                    }
                    else
                    {
                        text = Join({WithNote(kCourtIntro, kVerdictNote), Format(WithNote(kCourtLost, kVerdictEndNote), {Amount(k->Amount), Amount(b)})});
                        // Losing in court costs the same as losing the gamble; what differs is the
                        // chance and the reward for winning.
                        cash = -k->Amount - b;
                    }
                    const mrt::Ref<Notification> n = Notice(Text(kClaimHeader), text, kClaimSummary);
                    const double delayDraw = self->NextRandom();
                    // A draw of 0.5 gives a delay of 3.
                    n->delay = delayDraw * 2 + 2;
                    // A dropped claim and a won case leave cash at 0 and add no cash effect.
                    if (StaticHelpers::IsNonZero(cash, std::numeric_limits<double>::denorm_min()))
                        n->AddCashEffect(Text(kClaimCashLabel), cash);
                    if (followers != 0)
                        n->AddAudienceEffect(followers);
                    self->Schedule(n);
                }
                // A claim whose count is empty is treated as having 0 answers.
                k->Answers = k->Answers.GetValueOrDefault() + 1;
                // Settled, dropped and lost claims stay unclosed, which lets the trigger raise a
                // new one after its waiting time.
                if (won)
                    k->Closed = true;
            };
        }

        // Both events keep their prices in SharePriceA and SharePriceB, positive for a sale and
        // negative for a buyback, and hand them to AdjustCash as they are. Each notice builder
        // therefore has to write both fields, or an answer could use a price left by the other
        // event.
        void DefineShareEvents(EventDefinitions& d)
        {
            EventDefinitions* self = &d;

            // ---- 44: an investor buys shares ----
            GameEvent& sale = *d.ShareSaleOffer;
            sale.IsRandom = false;
            sale.Trigger = [self](Company* c) {
                const CompanyProgress& s = *c->progress;
                // The limit of 69 leaves room for the larger sale: 69 + 30 = 99, so the company
                // can never be sold completely. The time test counts elapsed game milliseconds
                // since the last offer was built.
                return s.SharesListed && self->ElapsedGameMs() >= s.LastShareOfferTime + 96000 && c->cash < 100000 && s.SharesSoldPercent <= 69 &&
                       c->releasedGames && c->releasedGames->Count() > 2;
            };
            sale.BuildNotification = [self](Company* c, Character*) {
                CompanyProgress& s = self->State();
                // The waiting time runs from the offer and not from the answer, so declining does
                // not bring the next one sooner.
                s.LastShareOfferTime = self->ElapsedGameMs();
                const double a = AverageCost(*c);
                // An average cost of 100000 prices the smaller share at 350000 and the larger at
                // 500000.
                s.SharePriceA = a * 3.5;
                s.SharePriceB = a * 5;
                const LocalText body =
                    s.SharesSoldPercent <= 0 ? Format(WithNote(kFirstSale, kShareOfferNote), {c->name, Amount(s.SharePriceA), Amount(s.SharePriceB)})
                                             : Format(WithNote(kMoreSale, kShareOfferNote),
                                                      {c->name, s.SharesSoldPercent, Amount(s.SharePriceA), Amount(s.SharePriceB)});
                const double r = self->NextRandom();
                // A draw of 0.5 gives 4. The hint and the notice get the same delay, so it is
                // computed once, ahead of both.
                const double delay = r * 4 + 2;
                if (self->TutorialController)
                    self->TutorialController->ShowShareSaleHint(delay);
                auto n = mrt::New<Notification>(Shared(kSharesHeader), body);
                // Indexes for OnChoice: 0 sells 20 percent, 1 sells 30 percent, 2 declines.
                SetOptions(*n, {Format(WithNote(kSellA, kShareOptionNote), {Amount(s.SharePriceA)}),
                                Format(WithNote(kSellB, kShareOptionNote), {Amount(s.SharePriceB)}), Text(kDeclineKey)});
                n->delay = delay;
                n->eventId = self->ShareSaleOffer->Id;
                n->type = NotificationType::FollowUp;
                n->caption = Key(kSharesHeader);
                return n;
            };
            sale.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                // Sent before cash and shares change, since it carries only the choice itself. The
                // buyback sends its message last because it also reports the sum paid.
                auto parameters = mrt::New<Parameters>();
                parameters->Set(mrt::Str("option"), mrt::BoxValue(choice->OptionIndex));
                parameters->Set(mrt::Str("auto"), mrt::BoxValue(choice->AutoChosen));
                SendNamed(*self, self->ShareSaleOffer->Id, parameters);
                Company& c = self->GetCompany();
                CompanyProgress& s = self->State();
                // Uses the prices stored with the offer, so the sum matches the label even if the
                // average cost has changed since. Declining matches neither branch and changes
                // nothing.
                if (choice->OptionIndex == 0)
                {
                    c.AdjustCash(s.SharePriceA, Text(kSharesHeader));
                    s.SharesSoldPercent += 20;
                }
                else if (choice->OptionIndex == 1)
                {
                    c.AdjustCash(s.SharePriceB, Text(kSharesHeader));
                    s.SharesSoldPercent += 30;
                }
            };

            // ---- 45: buying shares back ----
            GameEvent& buyback = *d.ShareBuybackOffer;
            buyback.IsRandom = false;
            buyback.Trigger = [](Company* c) {
                const CompanyProgress& s = *c->progress;
                // After an offer in year 10 the next can come from year 12, month 12 on. The test
                // for a game of positive cost is needed because an average of 0 would let any
                // positive cash pass the last comparison.
                return s.SharesListed && s.SharesSoldPercent != 0 && c->HasReached(s.LastBuybackYear + 2, 12, 2) && HasGameOfPositiveCost(*c) &&
                       c->cash > 5 * AverageCost(*c);
            };
            buyback.BuildNotification = [self](Company* c, Character*) {
                CompanyProgress& s = self->State();
                // Noted when the offer is built, so a declined offer also starts the wait.
                s.LastBuybackYear = c->get_CurrentDate()->year;
                // An average of 100000 gives prices of about -380000 and -530000.
                const double a = AverageCost(*c);
                // The single-precision values of 3.8 and 5.3, with the sign of a payment.
                s.SharePriceA = a * -3.799999952316284;
                s.SharePriceB = a * -5.300000190734863;
                std::vector<LocalText> body;
                // Adds one line of text with its line break. It writes to the local body and is
                // used only while the notice is being built.
                auto line = [&body](const LocalText& text) {
                    body.push_back(text);
                    body.push_back(Key(u"\n"));
                };
                line(Format(Text(kBuybackText), {s.SharesSoldPercent, c->name}));
                // A null text contributes nothing but the break, which makes an empty line.
                line(nullptr);
                int32_t t = 20;
                // When fewer than 20 percent are out, the smaller offer shrinks to what is left
                // and its price in proportion: 12 percent at a full price of -380000 cost -380000
                // / 20 * 12 = -228000.
                if (s.SharesSoldPercent < 20)
                {
                    t = s.SharesSoldPercent;
                    s.SharePriceA = s.SharePriceA / 20 * t;
                }
                // The stored price is a payment, so the sign is turned for display.
                line(Format(WithNote(kLineA, kShareOptionNote), {t, Amount(-s.SharePriceA)}));
                // The larger buyback is offered only when at least 30 percent are sold, which is
                // why OnChoice can subtract 30 without falling below 0.
                const bool both = s.SharesSoldPercent >= 30;
                if (both)
                    line(Format(WithNote(kLineB, kShareOptionNote), {Amount(-s.SharePriceB)}));
                auto n = mrt::New<Notification>(Shared(kSharesHeader), LocalText::Join(body));
                // With both offers, declining is index 2.
                if (both)
                    SetOptions(*n, {Format(WithNote(kBuyA, kShareOptionNote), {t, Amount(-s.SharePriceA)}),
                                    Format(WithNote(kBuyB, kShareOptionNote), {Amount(-s.SharePriceB)}), Text(kDeclineKey)});
                else
                {
                    SetOptions(*n, {Format(WithNote(kBuyA, kShareOptionNote), {t, Amount(-s.SharePriceA)}), Text(kDeclineKey)});
                    // With a single offer, declining moves up to index 1, the index of the larger
                    // buyback. The zero price is how OnChoice tells the two apart, so it must be
                    // set in this case.
                    s.SharePriceB = 0;
                }
                n->eventId = self->ShareBuybackOffer->Id;
                n->type = NotificationType::FollowUp;
                n->caption = Key(kSharesHeader);
                return n;
            };
            buyback.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& s = self->State();
                // Stays 0 when the player declines; after a purchase it is the negative amount
                // booked.
                double paid = 0;
                if (choice->OptionIndex == 0)
                {
                    c.AdjustCash(s.SharePriceA, Shared(kSharesHeader));
                    paid = s.SharePriceA;
                    // The clamp covers the shrunken offer: with 12 percent sold, 12 - 20 = -8
                    // becomes 0.
                    s.SharesSoldPercent = std::clamp(s.SharesSoldPercent - 20, 0, 100);
                }
                else if (choice->OptionIndex == 1 && !StaticHelpers::ApproxEquals(s.SharePriceB, 0, 0.001))
                {
                    // Reached only with a price clearly different from 0, so a decline at index 1
                    // takes no money and leaves the shares alone.
                    c.AdjustCash(s.SharePriceB, Shared(kSharesHeader));
                    paid = s.SharePriceB;
                    s.SharesSoldPercent -= 30;
                }
                // Built after the booking, because the message reports the sum paid along with the
                // choice.
                auto parameters = mrt::New<Parameters>();
                parameters->Set(mrt::Str("option"), mrt::BoxValue(choice->OptionIndex));
                parameters->Set(mrt::Str("auto"), mrt::BoxValue(choice->AutoChosen));
                parameters->Set(mrt::Str("paid"), mrt::BoxValue(paid));
                SendNamed(*self, self->ShareBuybackOffer->Id, parameters);
            };
        }
    }
}
