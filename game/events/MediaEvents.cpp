// Events 38 to 41: a media contact takes an interest in the game in
// development: an interview request, then a feature offer or a question
// which of two design items suits the game.

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "game/events/EventDefinitions.h"
#include "game/events/LaterEvents.h"
#include "game/flow/DirectorState.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/EventRecords.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/messages/Notification.h"
#include "game/rules/MilestoneNotifier.h"

namespace Game
{
    namespace LaterEvents
    {
        namespace
        {
            // Runs a short conversation with a media contact in steps that hand over to each
            // other. The interview request picks a contact and stores it in the progress; the
            // later steps read it from there. Accepting puts either a feature offer or a genre
            // question at the front of the queue, while refusing may schedule a reaction with a
            // project bonus. The question's solution waits in the project's details until it is
            // answered. Each answer handler fetches the current project anew, because it may have
            // gone since the question was built.
            constexpr const char16_t* kRequestHeader = u"ev38_header";
            constexpr const char16_t* kRequestText = u"ev38_text";
            constexpr const char16_t* kRequestAccept = u"ev38_accept";
            constexpr const char16_t* kRefusedIntro = u"ev38_refused_intro";
            constexpr const char16_t* kHighScore = u"ev38_high_score";
            constexpr const char16_t* kMidScore = u"ev38_mid_score";
            constexpr const char16_t* kLowScore = u"ev38_low_score";
            // The media summary key, shared with the development bonus offer.
            constexpr const char16_t* kMediaSummary = u"event_development_summary";
            constexpr const char16_t* kNoReleasedGame = u"MediaInterviewRequest: no released game; the reaction is about the current project";
            constexpr const char16_t* kNoProject = u"Media contact: the project of the interview is gone; the answer changes nothing more";
            constexpr const char16_t* kNoQuiz = u"Media contact: the project carries no genre question; the answer changes nothing";
            constexpr const char16_t* kFeatureText = u"ev40_text";
            constexpr const char16_t* kFeatureAccept = u"ev40_accept";
            constexpr const char16_t* kFeatureRefuse = u"ev40_refuse";
            constexpr const char16_t* kThanks = u"ev40_reply";
            constexpr const char16_t* kQuizText = u"ev41_text";
            constexpr const char16_t* kQuizOption = u"ev41_option";
            constexpr const char16_t* kQuizNoComment = u"ev41_no_comment";
            constexpr const char16_t* kVerdict = u"ev41_verdict";
            constexpr const char16_t* kNothing = u"ev41_nothing";
            constexpr const char16_t* kRight = u"ev41_right";
            constexpr const char16_t* kWrong = u"ev41_wrong";
            constexpr const char16_t* kSubjectSeparator = u" / ";


            // Throws when no contact is stored, so it may run only after the interview request has
            // set CurrentContact. The reference points into the stored object; don't keep it
            // beyond the current call, since the next request replaces the contact.
            const MediaContact& Contact(EventDefinitions& d)
            {
                const mrt::Ref<MediaContact>& c = d.State().CurrentContact;
                if (!c)
                    mrt::ThrowNullReference();
                return *c;
            }

            mrt::Ref<Notification> FromContact(EventDefinitions& d, const LocalText& text)
            {
                auto n = mrt::New<Notification>(Contact(d).Name);
                n->SetText(text);
                n->type = NotificationType::Decision;
                n->highlight = true;
                return n;
            }

            // Shown at once, unlike the reactions and verdicts, which are scheduled with a delay.
            void ShowThanks(EventDefinitions& d)
            {
                const mrt::Ref<Notification> n = FromContact(d, Text(kThanks));
                d.ShowNow(n);
            }
        }

        // Returns null when there is no design configuration or when one of the two groups is
        // empty; the follow-up event then falls back to the feature offer. On success the solution
        // is stored in the project's details for the answer handler.
        mrt::Ref<Notification> BuildGenreQuiz(EventDefinitions& d, Company& company, GameProject& p)
        {
            if (!d.DesignConfig)
                return nullptr;
            auto good = mrt::New<mrt::List<mrt::Ref<ConfigurationItem>>>();
            auto bad = mrt::New<mrt::List<mrt::Ref<ConfigurationItem>>>();
            for (const mrt::Ref<ConfigurationItem>& item : *d.DesignConfig->GetAllItems())
                (d.DesignConfig->GetItemGenreFit(item, &p) >= 0.9 ? good : bad)->Add(item);
            // Without a fitting and a non-fitting item there is no question to ask.
            if (good->Count() == 0 || bad->Count() == 0)
                return nullptr;
            const MediaContact& c = Contact(d);
            const mrt::Ref<ConfigurationItem> e = d.PickRandom(good);
            const mrt::Ref<ConfigurationItem> t = d.PickRandom(bad);
            const double x = d.NextRandom();
            // Decides which item is named first. A draw of 0.7 puts the fitting item first with
            // CorrectIndex 0; a draw of 0.5 or less puts it second with CorrectIndex 1.
            const bool fittingFirst = x > 0.5;
            const mrt::Ref<mrt::String> u = (fittingFirst ? e : t)->nameKey;
            const mrt::Ref<mrt::String> v = (fittingFirst ? t : e)->nameKey;
            const LocalText topic = p.topic ? p.topic->GetDisplayText() : LocalText(mrt::Str(""));
            const LocalText genre = p.GetGenreLocalText();
            auto quiz = mrt::New<GenreQuiz>();
            // FirstKey and SecondKey follow the order of the options below, so the chosen index
            // can be compared directly with CorrectIndex. The third option has index 2 and never
            // matches.
            quiz->FirstKey = u;
            quiz->SecondKey = v;
            quiz->CorrectIndex = fittingFirst ? 0 : 1;
            quiz->ProjectName = p.name;
            quiz->Subject = Join({topic, Key(kSubjectSeparator), genre});
            if (!p.details)
                p.details = mrt::New<GameProjectDetails>();
            // Replaces an earlier question on the same project; only the latest one can be judged.
            p.details->GenreQuiz = quiz;
            auto n = mrt::New<Notification>(c.Name);
            // Carries the question's own id, not that of the follow-up event that asked for it:
            // the handler for these options is on this record.
            n->eventId = d.MediaGenreQuiz->Id;
            n->SetText(Format(Text(kQuizText), {c.Detail, topic, genre, LocalText::Lookup(u), LocalText::Lookup(v)}));
            SetOptions(*n, {Format(Text(kQuizOption), {LocalText::Lookup(u)}), Format(Text(kQuizOption), {LocalText::Lookup(v)}),
                            Text(kQuizNoComment)});
            n->type = NotificationType::Decision;
            n->highlight = true;
            (void)company;
            return n;
        }

        void DefineMediaEvents(EventDefinitions& d)
        {
            // The handlers keep this pointer after the function returns, so the definitions object
            // must outlive them.
            EventDefinitions* self = &d;

            // ---- 38: an interview request ----
            GameEvent& request = *d.MediaInterviewRequest;
            request.Trigger = [self](Company* c) {
                // The company needs an audience of at least 10001.
                if (!self->IsProjectInEventWindow() || c->audience < 10001)
                    return false;
                const mrt::Nullable<double>& last = c->progress->LastInterviewTime;
                // The comparison is strict: after a request at 50000 ms of game time, the next one
                // is possible only once the clock is past 370000. A company never asked before has
                // no wait.
                return !last.HasValue() || last.Value() < self->ElapsedGameMs() - 320000;
            };
            request.BuildNotification = [self](Company* c, Character*) -> mrt::Ref<Notification> {
                // Trigger's check is not relied on here: without a project there is nothing to ask
                // about, and no notification is built. This comes before any state is changed, so
                // the waiting time is not used up.
                if (!c->currentProject)
                    return nullptr;
                if (!self->MilestoneNotifier)
                    mrt::ThrowNullReference();
                const mrt::Ref<MediaContact> contact = self->PickRandom(self->MilestoneNotifier->GetContacts(c));
                if (!contact)
                    mrt::ThrowNullReference();
                CompanyProgress& state = self->State();
                state.LastInterviewTime = self->ElapsedGameMs();
                // Must be set before any follow-up is built: the offer, the question, the thanks
                // and the verdict all take their sender from it.
                state.CurrentContact = contact;
                auto n = mrt::New<Notification>(Shared(kRequestHeader));
                n->eventId = self->MediaInterviewRequest->Id;
                n->SetText(Format(Text(kRequestText), {contact->Detail, contact->Name, c->name}));
                SetOptions(*n, {Option(kRequestAccept), Option(kDeclineKey)});
                n->type = NotificationType::Decision;
                n->developmentOnly = true;
                n->caption = Key(kMediaSummary);
                return n;
            };
            request.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                CompanyProgress& state = self->State();
                const mrt::Ref<GameProject> p = c.currentProject;
                // Index 0 is the acceptance set first in BuildNotification; every other index is
                // handled as a refusal.
                if (choice->OptionIndex != 0)
                {
                    // Moves only once it has a value; nothing here starts it. Refusals raise it
                    // and acceptances lower it.
                    if (state.RefusalCounter.HasValue())
                        state.RefusalCounter = state.RefusalCounter.Value() + 1;
                    const double r = self->NextRandom();
                    // A draw below 0.5 ends the matter without a reaction, and an automatically
                    // chosen refusal never gets one. The counter has already been raised in both
                    // cases.
                    if (r < 0.5 || choice->AutoChosen)
                        return;
                    if (!p)
                    {
                        EventDefinitions::Log()->Warning(Key(kNoProject));
                        return;
                    }
                    // The reaction is about the last entry in the list of released games. Without
                    // one, the current project takes its place and a warning is logged.
                    mrt::Ref<GameProject> g = c.releasedGames && c.releasedGames->Count() > 0 ? (*c.releasedGames)[c.releasedGames->Count() - 1] : nullptr;
                    if (!g)
                    {
                        g = p;
                        EventDefinitions::Log()->Warning(Key(kNoReleasedGame));
                    }
                    const double s = g->score;
                    // The text and the base bonus must use the same limits: 7 and above is high,
                    // above 5 is middle, and exactly 5 is already low.
                    const char16_t* closing = s >= 7 ? kHighScore : s > 5 ? kMidScore : kLowScore;
                    const double t = s >= 7 ? 20 : s > 5 ? 10 : 5;
                    const LocalText body = Join({Format(Text(kRefusedIntro), {c.name}), Format(Text(closing), {g->name})});
                    // The factor depends on the category of the project in development, even
                    // though the text speaks of a released game. Without a weekly processor it is
                    // neutral.
                    const double f = self->WeeklyProcessor ? self->WeeklyProcessor->GetFactorForText(p->categoryText) : 1.0;
                    const double share = self->NextRandom();
                    // The draw adds up to the base once more. A score of 8 gives a base of 20;
                    // with a draw of 0.5 and a factor of 1 that makes 0.5 * 20 + 20 = 30.
                    double bonus = (share * t + t) * f;
                    // The current refusal is already counted, so going from 2 to 3 doubles this
                    // bonus. Doubling comes before rounding: 22.6 becomes 45, not 46.
                    if (state.RefusalCounter.HasValue() && state.RefusalCounter.Value() >= 3)
                        bonus *= 2;
                    bonus = NearestEven(bonus);
                    const MediaContact& contact = Contact(*self);
                    auto n = mrt::New<Notification>(contact.Name);
                    n->SetText(body);
                    const double delayDraw = self->NextRandom();
                    n->delay = delayDraw * 0.2 + 0.2;
                    n->type = NotificationType::Decision;
                    n->showMarker = true;
                    n->caption = Key(kMediaSummary);
                    // Attached to the notification as an effect, not added to the project here as
                    // the feature offer does.
                    n->AddProjectBonusEffect(bonus);
                    self->Schedule(n);
                    return;
                }
                if (state.RefusalCounter.HasValue())
                    state.RefusalCounter = state.RefusalCounter.Value() - 1;
                // Checked after the counter was lowered, so the acceptance counts even when the
                // project is gone.
                if (!p)
                {
                    EventDefinitions::Log()->Warning(Key(kNoProject));
                    return;
                }
                // Built directly, without asking the follow-up's Trigger. The result cannot be
                // null, as InsertAtFront requires, because the feature offer always yields a
                // notification.
                const mrt::Ref<Notification> next = self->MediaInterviewFollowUp->BuildProjectNotification(&c, p.Get());
                InsertAtFront(*self, next);
            };

            // ---- 39: a feature offer or a genre question ----
            d.MediaInterviewFollowUp->BuildProjectNotification = [self](Company* c, GameProject* p) -> mrt::Ref<Notification> {
                // Both kinds stand in the list once. The question may turn out impossible for this
                // project, so the pick is not final.
                auto both = mrt::New<mrt::List<mrt::Ref<GameEvent>>>();
                both->Add(self->MediaFeatureOffer);
                both->Add(self->MediaGenreQuiz);
                const mrt::Ref<GameEvent> pick = self->PickRandom(both);
                mrt::Ref<Notification> n = pick->BuildProjectNotification(c, p);
                // A question that cannot be asked becomes the feature offer.
                if (!n && pick == self->MediaGenreQuiz)
                    n = self->MediaFeatureOffer->BuildProjectNotification(c, p);
                return n;
            };

            // ---- 40: a feature about the project ----
            GameEvent& feature = *d.MediaFeatureOffer;
            feature.BuildProjectNotification = [self](Company*, GameProject* p) -> mrt::Ref<Notification> {
                if (!p)
                    mrt::ThrowNullReference();
                const MediaContact& c = Contact(*self);
                auto n = mrt::New<Notification>(c.Name);
                n->eventId = self->MediaFeatureOffer->Id;
                n->SetText(Format(Text(kFeatureText), {c.Detail, p->name}));
                SetOptions(*n, {Text(kFeatureAccept), Text(kFeatureRefuse)});
                n->type = NotificationType::Decision;
                n->highlight = true;
                return n;
            };
            feature.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                const mrt::Ref<GameProject> p = c.currentProject;
                if (!p)
                {
                    EventDefinitions::Log()->Warning(Key(kNoProject));
                    return;
                }
                // Refusing still earns a bonus, only a smaller one. With a draw of 0.5 it is 0.5 *
                // 20 + 20 = 30, against 0.5 * 40 + 60 = 80 for accepting.
                double base = 20;
                double range = 20;
                if (choice->OptionIndex == 0)
                {
                    auto record = mrt::New<InterviewRecord>();
                    record->Accepted = true;
                    // The record gets its own copy, because CurrentContact is replaced by the next
                    // interview request.
                    record->Contact = Contact(*self).Copy();
                    if (!p->details)
                        p->details = mrt::New<GameProjectDetails>();
                    p->details->Interview = record;
                    base = 60;
                    range = 40;
                }
                const double r = self->NextRandom();
                p->bonus += NearestEven(r * range + base);
                ShowThanks(*self);
            };

            // ---- 41: which of two design items suits the project ----
            GameEvent& quiz = *d.MediaGenreQuiz;
            quiz.BuildProjectNotification = [self](Company* c, GameProject* p) -> mrt::Ref<Notification> {
                if (!c || !p)
                    mrt::ThrowNullReference();
                // A null result is passed on and means that no question can be asked.
                return BuildGenreQuiz(*self, *c, *p);
            };
            quiz.OnChoice = [self](const mrt::Ref<EventChoice>& choice) {
                Company& c = self->GetCompany();
                const mrt::Ref<GameProject> p = c.currentProject;
                // Null if the project, its details or the question is missing. The warning then
                // tells a missing project from one without a question.
                const mrt::Ref<GenreQuiz> q = p && p->details ? p->details->GenreQuiz : nullptr;
                if (!q)
                {
                    EventDefinitions::Log()->Warning(Key(p ? kNoQuiz : kNoProject));
                    return;
                }
                const mrt::Ref<mrt::String> n = self->GetCompanyNameMaybeMisspelt();
                const int32_t option = choice->OptionIndex;
                // Index 2 is the refusal to comment and is quoted with its own text; any index
                // other than 0 and 2 stands for the second item.
                const LocalText answer = option == 0   ? LocalText::Lookup(q->FirstKey)
                                                     : option == 2 ? WithNote(kNothing, kVerdictEndNote)
                                                                   : LocalText::Lookup(q->SecondKey);
                // CorrectIndex is 0 or 1, so giving no comment counts as not right and the verdict
                // names the fitting item.
                const bool right = option == q->CorrectIndex;
                const LocalText rightItem = LocalText::Lookup(q->CorrectIndex == 1 ? q->SecondKey : q->FirstKey);
                const LocalText body =
                    Join({Format(WithNote(kVerdict, kVerdictNote), {n, q->Subject, c.get_FounderName(), answer}),
                          right ? WithNote(kRight, kVerdictEndNote) : Format(WithNote(kWrong, kVerdictEndNote), {rightItem})});
                const MediaContact& contact = Contact(*self);
                auto verdict = mrt::New<Notification>(contact.Name);
                verdict->SetText(body);
                const double delayDraw = self->NextRandom();
                verdict->delay = delayDraw * 0.2 + 0.6;
                verdict->type = NotificationType::Decision;
                verdict->showMarker = true;
                verdict->caption = Key(kMediaSummary);
                // Without a comment the verdict still appears, but carries no effects.
                if (option != 2)
                {
                    double o = self->NextRandom();
                    // Stays 0 for a wrong answer, which cancels the draw below and leaves a fixed
                    // bonus of 5.
                    double f = 0;
                    if (right)
                    {
                        // A draw of 0.5 gives 0.5 * 1000 + 200 = 700 new audience. The value is
                        // drawn again afterwards, so the size of the audience gain does not
                        // determine the project bonus.
                        verdict->AddAudienceEffect(mrt::Math::Floor(o * 1000 + 200));
                        o = self->NextRandom();
                        f = 2;
                    }
                    // For a right answer a draw of 0.5 gives 0.5 * 20 * 2 + 5 = 25.
                    verdict->AddProjectBonusEffect(NearestEven(o * 20 * f + 5));
                }
                // The effects are added before this point, so the verdict is complete when it is
                // handed over. The thanks appear right away, while the verdict has a delay of at
                // least 0.6.
                self->Schedule(verdict);
                ShowThanks(*self);
            };
        }
    }
}
