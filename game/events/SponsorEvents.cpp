// Events 31 and 32: the office item offered again and finally bought anyway;
// events 33 and 34: a sponsor pays for one research item and judges the game
// made with it.

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/events/EventDefinitions.h"
#include "game/events/LaterEvents.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"

namespace Game
{
    namespace LaterEvents
    {
        namespace
        {
            constexpr const char16_t* kSecondText = u"ev31_text";
            constexpr const char16_t* kFinalText = u"ev32_text";
            constexpr const char16_t* kSponsorHeader = u"ev33_header";
            constexpr const char16_t* kSponsorText = u"ev33_text";
            constexpr const char16_t* kSponsorAccept = u"ev33_accept";
            constexpr const char16_t* kSponsorSummary = u"ev33_summary";  // also the cash-log label
            constexpr const char16_t* kSponsorFollowUpHeader = u"ev33_followup_header";  // S0
            constexpr const char16_t* kSponsorFollowUp = u"ev33_followup";
            constexpr const char16_t* kResultMatched = u"ev34_matched";
            constexpr const char16_t* kResultOther = u"ev34_other";
            constexpr const char16_t* kSponsorIcon = u"icon_sponsor";
            constexpr double kSponsorPayment = 200000;

            bool IsOfficeItemWindow(const Company& c)
            {
                return !c.progress->OfficeItemBought && (c.officeLevel == 2 || c.officeLevel == 3) && c.staff && c.staff->Count() >= 4 &&
                       c.cash >= 200000;
            }

            bool IsAfter(const mrt::Nullable<double>& week, const Company& c) { return week.HasValue() && week.Value() < c.week; }

            mrt::Ref<Notification> FromOtherStaff(EventDefinitions& d, const Company& c)
            {
                if (!c.staff)
                    mrt::ThrowNullReference();
                const mrt::Ref<Character> m = d.PickRandom(EventDefinitions::SkipFirst(c.staff));
                if (!m)
                    mrt::ThrowNullReference();
                auto n = mrt::New<Notification>(m->name);
                n->showMarker = true;
                n->caption = Key(kOfficeItemSummaryKey);
                return n;
            }

            void ShowOfficeItem(EventDefinitions& d)
            {
                d.State().OfficeItemBought = true;
                if (d.ViewRegistry)
                    d.ViewRegistry->ShowEventItem();
            }

            bool HasItem(const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& items, const mrt::Ref<ResearchItem>& item)
            {
                if (!items || !item)
                    return false;
                for (const mrt::Ref<ResearchItem>& i : *items)
                    if (i == item)
                        return true;
                return false;
            }
        }

        void DefineSponsorEvents(EventDefinitions& d)
        {
            EventDefinitions* self = &d;

            // ---- 31: the office item once more, at twice the price ----
            GameEvent& second = *d.OfficeItemSecondProposal;
            second.IsRandom = false;
            second.Trigger = [](Company* c) {
                return IsOfficeItemWindow(*c) && !c->progress->OfficeItemSecondShown && IsAfter(c->progress->OfficeItemRetryWeek, *c);
            };
            second.BuildNotification = [self](Company* c, Character*) {
                self->State().OfficeItemSecondShown = true;
                const double price = 2 * static_cast<double>(self->FurtherAmounts[4]);
                const mrt::Ref<Notification> n = FromOtherStaff(*self, *c);
                n->eventId = self->OfficeItemSecondProposal->Id;
                n->SetText(Format(Own(kSecondText), {Amount(price)}));
                SetOptions(*n, {Format(Option(kOfficeItemBuyKey), {Amount(price)}), Text(kNoKey)});
                n->type = NotificationType::Warning;
                return n;
            };
            second.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                if (choice->OptionIndex != 0)
                {
                    if (!c.staff)
                        mrt::ThrowNullReference();
                    for (const mrt::Ref<Character>& m : *c.staff)
                        m->AdjustEfficiency(-0.4);
                    const double r = self->NextRandom();
                    self->State().OfficeItemFinalRetryWeek = c.week + r * 15 + 15;
                }
                else
                {
                    c.AdjustCash(-2 * static_cast<double>(self->FurtherAmounts[4]), Shared(kOfficeItemCashLabelKey));
                    ShowOfficeItem(*self);
                }
                SendAccepted(*self, self->OfficeItemSecondProposal->Id, choice->OptionIndex == 0);
            };

            // ---- 32: the item comes anyway ----
            GameEvent& last = *d.OfficeItemFinalNotice;
            last.IsRandom = false;
            last.Trigger = [](Company* c) {
                return IsOfficeItemWindow(*c) && !c->progress->OfficeItemFinalShown && IsAfter(c->progress->OfficeItemFinalRetryWeek, *c);
            };
            last.BuildNotification = [self](Company* c, Character*) {
                self->State().OfficeItemFinalShown = true;
                const mrt::Ref<Notification> n = FromOtherStaff(*self, *c);
                n->eventId = self->OfficeItemFinalNotice->Id;
                n->SetText(Text(kFinalText));
                n->type = NotificationType::General;
                return n;
            };
            last.OnChoice = [self](const mrt::Ref<EventChoice>&) {
                self->State().TallyB -= 2;
                self->Send(kTallyBEvent, nullptr);
                ShowOfficeItem(*self);
                SendNamed(*self, self->OfficeItemFinalNotice->Id, nullptr);
            };

            // ---- 33: a sponsor at office level 4 ----
            GameEvent& sponsor = *d.ResearchSponsorOffer;
            sponsor.Trigger = [](Company* c) { return c->officeLevel >= 4 && !c->progress->SponsorOffered; };
            sponsor.BuildNotification = [self](Company*, Character*) {
                self->State().SponsorOffered = true;
                const LocalText text = Format(Own(kSponsorText), {Amount(kSponsorPayment)});
                auto n = mrt::New<Notification>(mrt::Str(""));
                n->SetHeader(Shared(kSponsorHeader));
                n->eventId = self->ResearchSponsorOffer->Id;
                n->SetText(text);
                SetOptions(*n, {Option(kSponsorAccept), Text(kNoKey)});
                n->type = NotificationType::EventResult;
                n->showMarker = true;
                n->caption = Key(kSponsorSummary);
                return n;
            };
            sponsor.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                if (choice->OptionIndex == 0)
                {
                    Company& c = self->GetCompany();
                    c.AdjustCash(kSponsorPayment, Own(kSponsorSummary));
                    auto n = mrt::New<Notification>(Shared(kSponsorFollowUpHeader), Own(kSponsorFollowUp));
                    n->type = NotificationType::General;
                    n->showMarker = true;
                    n->caption = Key(kSponsorSummary);
                    const mrt::Ref<Company::Notifications>& queue = c.get_NotificationQueue();
                    if (!queue)
                        mrt::ThrowNullReference();
                    queue->Add(n);
                    self->State().SponsorAccepted = true;
                    if (self->DataRegistry && self->DataRegistry->SponsorResearchItem && c.extraResearch)
                        c.extraResearch->Add(self->DataRegistry->SponsorResearchItem);
                }
                SendAccepted(*self, self->ResearchSponsorOffer->Id, choice->OptionIndex == 0);
            };

            // ---- 34: the sponsor's verdict on the game made with its item ----
            GameEvent& result = *d.ResearchSponsorResult;
            result.Trigger = [self](Company* c) {
                const CompanyProgress& s = *c->progress;
                if (!s.SponsorAccepted || s.SponsorResultShown || !c->releasedGames || c->releasedGames->Count() == 0)
                    return false;
                const mrt::Ref<ResearchItem> item = self->DataRegistry ? self->DataRegistry->SponsorResearchItem : nullptr;
                return HasItem((*c->releasedGames)[c->releasedGames->Count() - 1]->features, item);
            };
            result.BuildNotification = [self](Company* c, Character*) {
                self->State().SponsorResultShown = true;
                const mrt::Ref<ResearchItem> item = self->DataRegistry ? self->DataRegistry->SponsorResearchItem : nullptr;
                if (c->extraResearch)
                    c->extraResearch->Remove(item);
                if (!c->releasedGames || c->releasedGames->Count() == 0)
                    mrt::ThrowNullReference();
                const mrt::Ref<GameProject> g = (*c->releasedGames)[c->releasedGames->Count() - 1];
                const mrt::Ref<GameGenreType> first = self->Genres ? self->Genres->GetAll()->Count() > 0 ? (*self->Genres->GetAll())[0] : nullptr : nullptr;
                const bool matched = g->genre && first && mrt::String::Equals(g->genre->id, first->id);
                if (matched)
                    self->State().SponsorGenreMatched = true;
                auto n = mrt::New<Notification>(Shared(kSponsorFollowUpHeader), Format(Own(matched ? kResultMatched : kResultOther), {g->name}),
                                                Text(Notification::kDefaultButtonKey), 4);
                n->type = NotificationType::EventResult;
                n->showMarker = true;
                n->caption = Key(kSponsorSummary);
                if (matched)
                {
                    n->icon = Key(kSponsorIcon);
                    n->AddAchievementEffect(Key(EventDefinitions::kSponsorAchievementId));
                }
                auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
                parameters->Set(mrt::Str("matched"), mrt::BoxValue(matched));
                SendNamed(*self, self->ResearchSponsorResult->Id, parameters);
                return n;
            };
        }
    }
}
