// Event 35: whether to announce a research item that is nearly done; events
// 36 and 37: a question and a notice of the rating prompt's family.

#include "Platform/ManagedRuntime/Exception.h"
#include "game/events/EventDefinitions.h"
#include "game/events/LaterEvents.h"
#include "game/flow/DirectorLabs.h"
#include "game/flow/SessionParts.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    namespace LaterEvents
    {
        namespace
        {
            constexpr const char16_t* kHeader = u"ev35_header";
            constexpr const char16_t* kQuestion = u"ev35_text";
            constexpr const char16_t* kAnnounce = u"ev35_announce";
            constexpr const char16_t* kKeepSecret = u"ev35_keep_secret";
            constexpr const char16_t* kKept = u"ev35_kept";
            constexpr const char16_t* kPressTopGame = u"ev35_press_top_game";
            constexpr const char16_t* kPressPlatform = u"ev35_press_platform";
            constexpr const char16_t* kClosingLow = u"ev35_closing_low";
            constexpr const char16_t* kClosingMid = u"ev35_closing_mid";
            constexpr const char16_t* kClosingHigh = u"ev35_closing_high";
            constexpr const char16_t* kAnnounced = u"ev35_announced";
            constexpr const char16_t* kSummary = u"ev35_summary";
            constexpr const char16_t* kSomeResearch = u"our latest research";
            constexpr const char16_t* kNoTopGame = u"ResearchAnnouncementQuestion: the company has no released game for the press text";
            constexpr const char16_t* kNoPlatform = u"ResearchAnnouncementQuestion: the company has no platform of its own for the press text";
            constexpr const char16_t* kNoResearch = u"ResearchAnnouncementQuestion: the research to announce is no longer running";
            constexpr const char16_t* kFollowUpText = u"ev36_text";
            constexpr const char16_t* kFollowUpAddendum = u"ev36_addendum";
            constexpr const char16_t* kFollowUpYes = u"ev36_yes";
            constexpr const char16_t* kFollowUpNo = u"ev36_no";
            constexpr const char16_t* kFollowUpReplyHeader = u"ev36_reply_header";
            constexpr const char16_t* kFollowUpReply = u"ev36_reply";
            constexpr const char16_t* kNoticeText = u"ev37_text";
            constexpr const char16_t* kNoAddendum = u"";
            constexpr const char16_t* kMarkerHeader = u"*";

            mrt::Ref<GameProject> TopReleasedGame(const Company& c)
            {
                mrt::Ref<GameProject> top;
                if (c.releasedGames)
                    for (const mrt::Ref<GameProject>& g : *c.releasedGames)
                        if (!top || g->unitsSold > top->unitsSold)
                            top = g;
                return top;
            }

            mrt::Ref<Platform> OwnPlatform(const Company& c)
            {
                if (c.ownPlatforms)
                    for (const mrt::Ref<Platform>& p : *c.ownPlatforms)
                        if (p && p->IsCustom)
                            return p;
                return nullptr;
            }

            mrt::Ref<Notification> Confirmation(const char16_t* text)
            {
                auto n = mrt::New<Notification>(Text(kHeader), Text(text));
                n->type = NotificationType::General;
                return n;
            }
        }

        mrt::Ref<ResearchItem> CurrentResearch(EventDefinitions& d)
        {
            const DirectorLabs* labs = SessionParts::AreasOf(d.Director.Get()).labs;
            return labs ? labs->GetCurrentResearch() : nullptr;
        }

        void DefineResearchNewsEvents(EventDefinitions& d)
        {
            EventDefinitions* self = &d;

            // ---- 35 ----
            GameEvent& question = *d.ResearchAnnouncementQuestion;
            question.Trigger = [](Company*) { return false; };
            question.BuildNotification = [self](Company*, Character*) {
                const mrt::Ref<ResearchItem> r = CurrentResearch(*self);
                auto n = mrt::New<Notification>(Text(kHeader));
                n->eventId = self->ResearchAnnouncementQuestion->Id;
                n->SetText(r ? Format(Own(kQuestion), {r->Name}) : LocalText(Key(kSomeResearch)));
                SetOptions(*n, {Option(kAnnounce), Option(kKeepSecret)});
                n->highlight = true;
                n->type = NotificationType::EventResult;
                return n;
            };
            question.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                const bool accepted = choice->OptionIndex == 0;
                if (!accepted)
                    self->ShowNow(Confirmation(kKept));
                else
                {
                    const mrt::Ref<ResearchItem> r = CurrentResearch(*self);
                    // Research, game and platform may all be gone by the time of the answer.
                    LocalText press;
                    if (!r)
                        EventDefinitions::Log()->Error(Key(kNoResearch));
                    else if (r->AnnouncementKind == 1)
                    {
                        const mrt::Ref<GameProject> g = TopReleasedGame(c);
                        if (!g)
                            EventDefinitions::Log()->Error(Key(kNoTopGame));
                        else
                            press = Format(Text(kPressTopGame), {c.name, g->name, r->Name});
                    }
                    else
                    {
                        const mrt::Ref<Platform> p = OwnPlatform(c);
                        if (!p)
                            EventDefinitions::Log()->Error(Key(kNoPlatform));
                        else
                        {
                            const char16_t* closing = p->Rating < 0.7 ? kClosingLow : p->Rating <= 1 ? kClosingMid : kClosingHigh;
                            press = Join({Format(Own(kPressPlatform), {c.name, r->Name, p->name}), Own(closing)});
                        }
                    }
                    self->ShowNow(Confirmation(kAnnounced));
                    if (press.Shown())
                    {
                        auto n = mrt::New<Notification>(Shared(kRatingHeaderKey));
                        n->SetText(press);
                        n->icon = r->IconName;
                        n->delay = 0.7;
                        n->type = NotificationType::General;
                        n->showMarker = true;
                        n->caption = Key(kSummary);
                        r->Announced = true;
                        self->Schedule(n);
                    }
                }
                SendAccepted(*self, self->ResearchAnnouncementQuestion->Id, accepted);
            };

            // ---- 36 ----
            GameEvent& followUp = *d.FollowUpQuestion;
            followUp.SpareFlagA = false;
            followUp.Trigger = [](Company*) { return false; };
            followUp.BuildNotification = [self](Company*, Character*) {
                auto n = mrt::New<Notification>(Shared(kReplyHeaderKey));
                n->eventId = self->FollowUpQuestion->Id;
                n->SetText(Join({Own(kFollowUpText), self->FeedbackAddendum ? Own(kFollowUpAddendum) : LocalText(Key(kNoAddendum))}));
                SetOptions(*n, {Option(kFollowUpYes), Option(kFollowUpNo)});
                n->icon = Key(kRatingIcon);
                n->highlight = true;
                n->type = NotificationType::Outcome;
                return n;
            };
            followUp.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                auto reply = mrt::New<Notification>(Shared(kFollowUpReplyHeader), Text(kFollowUpReply));
                reply->type = NotificationType::General;
                if (choice->OptionIndex == 0)
                    self->Schedule(mrt::New<Notification>(Key(kMarkerHeader)));
                self->Schedule(reply);
                SendAccepted(*self, self->FollowUpQuestion->Id, choice->OptionIndex == 0);
            };

            // ---- 37 ----
            GameEvent& notice = *d.FollowUpNotice;
            notice.SpareFlagA = false;
            notice.Trigger = [](Company*) { return false; };
            notice.BuildNotification = [](Company*, Character*) {
                auto n = mrt::New<Notification>(mrt::Str(""));
                n->SetHeader(Shared(kReplyHeaderKey));
                n->SetText(Pages(Text(kNoticeText), Text(kFollowUpReply)));
                n->icon = Key(kRatingIcon);
                n->highlight = true;
                n->type = NotificationType::Outcome;
                return n;
            };
        }
    }
}
