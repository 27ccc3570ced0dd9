/*
 * Builds the story notifications and puts them on the company's scheduled list, choosing wording
 * from scores, progress flags and staff. Small helpers look up texts, append to the list and fetch
 * the progress record, and the catalogue methods combine them. The low-score message is the
 * exception: it is handed back to the caller instead of being scheduled. One-time messages set
 * their flag on the company's progress record as they are scheduled. The review mail class at the
 * end checks its pointers and passes the work on to the catalogue and the summary text.
 */
#include "game/model/messages/StoryMessages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/ManagedRuntime/Format.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/SaveStore.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/NotificationType.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/Character.h"

namespace Game
{
    // The bounds are exclusive, so a score exactly on one takes the lower word: 9.1 gives entry 0,
    // 9 gives entry 1, and 3 gives entry 4.
    const char16_t* StoryMessages::GetSequelScoreWordKey(double s)
    {
        if (s > 9)
            return kScoreWords[0];
        if (s > 7)
            return kScoreWords[1];
        if (s > 5)
            return kScoreWords[2];
        if (s > 3)
            return kScoreWords[3];
        return kScoreWords[4];
    }

    // Shares the sequel's word table but uses three steps of its own: 8.5 gives entry 0, 8 gives
    // entry 5, and 6 or less gives entry 2. Reordering the table therefore changes both reactions.
    const char16_t* StoryMessages::GetSalesScoreWordKey(double s)
    {
        if (s > 8)
            return kScoreWords[0];
        if (s > 6)
            return kScoreWords[5];
        return kScoreWords[2];
    }

    // Here the bounds are inclusive: 3 gives 0, 5.6 gives 1, and anything above 5.6 gives 2. The
    // result indexes kSummaryKeys, which needs an entry for all three.
    int32_t StoryMessages::GetReviewSummaryIndex(double s) { return s <= 3 ? 0 : s <= 5.6 ? 1 : 2; }

    LocalText StoryMessages::GetReviewSummaryText(const Company& company, const GameProject& game)
    {
        mrt::Ref<mrt::String> note = mrt::String::New(kNote);
        // The first part is the same for any score and names company and game; only the second
        // part depends on the score. They are joined with nothing added in between, so any space
        // must come from the texts themselves.
        const LocalText a = LocalText::Format(LocalText::Lookup(mrt::String::New(kSummaryKeyA), note), {company.name, game.name});
        const LocalText b =
            LocalText::Format(LocalText::Lookup(mrt::String::New(kSummaryKeys[GetReviewSummaryIndex(game.score)]), note), {company.name});
        return a + b;
    }

    double StoryMessages::GetMonthsSinceRelease(double week, int32_t releaseWeek)
    {
        // Four weeks count as a month, and the result is rounded to one decimal. Three weeks give
        // 0.75, scaled to 7.5 and rounded to 8, so 0.8. In the default rounding mode ties go to
        // the even digit, so one week (2.5) gives 0.2. A release week later than the given week
        // gives a negative result.
        return std::nearbyint((week - releaseWeek) * 0.25 * 10.0) / 10.0;
    }

    // ---- the catalogue's story messages ----

    namespace
    {
        LocalText Text(const char16_t* key) { return LocalText::Lookup(mrt::Str(key)); }
        LocalText Noted(const char16_t* key) { return LocalText::Lookup(mrt::Str(key), mrt::Str(StoryMessages::kNote)); }
        LocalText DefaultButton() { return LocalText::Lookup(mrt::Str(Notification::kDefaultButtonKey)); }

        void Schedule(Company& company, const mrt::Ref<Notification>& n)
        {
            // The list may still be null, so it is created on first use. Appending keeps the
            // messages in the order they were scheduled.
            if (!company.scheduledNotifications)
                company.scheduledNotifications = mrt::New<Company::Notifications>();
            company.scheduledNotifications->Add(n);
        }

        // Returns the company's own record, not a copy, so flags set through the reference stay
        // set.
        CompanyProgress& Progress(Company* company)
        {
            if (!company)
                mrt::Throw<mrt::NullReferenceException>("No company for the message");
            if (!company->progress)
                mrt::Throw<mrt::NullReferenceException>("The company has no progress record");
            return *company->progress;
        }
    }

    void MessageCatalog::ScheduleWelcomeMessages()
    {
        // The director is held weakly and may be gone. A null company is then passed on, and the
        // overload below raises the error.
        const mrt::Ref<IGameSession> running = director.Lock();
        ScheduleWelcomeMessages(running ? running->GetCompany().Get() : nullptr);
    }

    void MessageCatalog::ScheduleWelcomeMessages(Company* company)
    {
        if (!company)
            mrt::Throw<mrt::NullReferenceException>("No running game to welcome");
        // Absent settings count as not suppressed. The setting covers only the greeting; the
        // command notification below is scheduled either way.
        if (!settings || !settings->SuppressWelcome)
        {
            auto welcome = mrt::New<Notification>(Noted(StoryMessages::kWelcomeHeaderKey),
                                                  LocalText::Format(Text(StoryMessages::kWelcomeTextKey), {StoryMessages::kWelcomeYears}));
            welcome->highlight = true;
            welcome->extraFlag = true;
            Schedule(*company, welcome);
        }
        // Header and text are given as plain strings, without a lookup, so RebuildTexts leaves
        // them as they are.
        auto command = mrt::New<Notification>(mrt::Str(StoryMessages::kWelcomeCommandKey), mrt::Str(StoryMessages::kWelcomeCommandArgument));
        command->highlight = true;
        Schedule(*company, command);
    }

    void MessageCatalog::ScheduleSalesReaction(Company* company, const GameProject& game)
    {
        if (!company)
            mrt::Throw<mrt::NullReferenceException>("No company for the sales reaction");
        // The score word is passed as a LocalText rather than a finished string, so the sentence
        // is built from its parts like the other texts here.
        auto n = mrt::New<Notification>(
            Text(StoryMessages::kSalesReactionHeaderKey),
            LocalText::Format(Noted(StoryMessages::kSalesReactionTextKey), {game.name, Text(StoryMessages::GetSalesScoreWordKey(game.score))}));
        n->type = NotificationType::General;
        n->showMarker = true;
        n->caption = mrt::Str(StoryMessages::kSalesReactionCaptionKey);
        Schedule(*company, n);
    }

    mrt::Ref<Notification> MessageCatalog::GetLowScoreMessage(const Company& company, const GameProject& game) const
    {
        // Null means there is nothing to say: a score equal to the limit already counts as high
        // enough. This comes before the topic and genre check, so a game that scores well may lack
        // either.
        if (game.score >= StoryMessages::kLowScoreBelow)
            return nullptr;
        if (!game.topic || !game.genre)
            mrt::Throw<mrt::NullReferenceException>("The game has no topic or genre");
        auto n = mrt::New<Notification>(Text(StoryMessages::kLowScoreHeaderKey),
                                        LocalText::Format(Text(StoryMessages::kLowScoreTextKey),
                                                                  {company.name, game.topic->GetDisplayText(), game.genre->GetDisplayText(), game.name}));
        n->type = NotificationType::News;
        n->showMarker = true;
        n->caption = mrt::Str(StoryMessages::kReviewReactionCaptionKey);
        return n;
    }

    // One method serves both sequels and expansions; the extension flag picks the header, the body
    // and the gap text. The original must be found by the game's predecessor id, or an error is
    // raised before anything is scheduled.
    void MessageCatalog::ScheduleSequelReaction(Company* company, const GameProject& game, bool extension)
    {
        if (!company)
            mrt::Throw<mrt::NullReferenceException>("No company for the sequel reaction");
        const mrt::Ref<GameProject> original = company->FindGameById(game.predecessorId);
        if (!original)
            mrt::Throw<mrt::NullReferenceException>("The sequel's original is not among the released games");
        const double s = game.score;
        LocalText text = LocalText::Format(Text(extension ? StoryMessages::kExpansionTextKey : StoryMessages::kSequelTextKey),
                                           {company->name, original->name, game.name, Text(StoryMessages::GetSequelScoreWordKey(s))});
        const mrt::Ref<mrt::String> joiner = mrt::Str(kSentenceJoiner);
        // Details may be null; the praise and the gap are then both left out, and the basic text
        // stands alone.
        const GameProjectDetails* details = game.details.Get();
        // A sequel the review praised for what it added gets the fans' praise too.
        if (!extension && s > StoryMessages::kSequelPraiseAbove && details && details->MinorBonus)
            text = LocalText::Join({text, LocalText(joiner), LocalText::Format(Text(StoryMessages::kSequelPraiseKey), {game.name})});
        // One that followed its original too soon: how soon, on a page of its own for a sequel.
        if (details && details->PredecessorTooRecent)
        {
            // The gap is in weeks: an original released in week 12 and a successor in week 30 give
            // 18. An expansion's gap text is appended directly, while a sequel's follows the page
            // separator.
            const LocalText gap = LocalText::Format(Text(extension ? StoryMessages::kExpansionGapKey : StoryMessages::kSequelGapKey),
                                                    {game.releaseWeek - original->releaseWeek});
            text = extension ? LocalText::Join({text, gap}) : LocalText::Join({text, LocalText(mrt::Str(Notification::kPageSeparator)), gap});
        }
        // The delay is a fixed base plus a random share of the spread, using one draw from the
        // company's random source per call.
        auto n = mrt::New<Notification>(Text(extension ? StoryMessages::kExpansionHeaderKey : StoryMessages::kSequelHeaderKey), text,
                                        DefaultButton(),
                                        StoryMessages::kReactionDelay + StoryMessages::kReactionDelaySpread * company->NextRandom());
        n->type = NotificationType::Decision;
        n->showMarker = true;
        n->caption = mrt::Str(StoryMessages::kReviewReactionCaptionKey);
        Schedule(*company, n);
    }

    void MessageCatalog::ScheduleOnceMessageA(Company* company)
    {
        CompanyProgress& p = Progress(company);
        if (p.onceMessageAShown)
            return;
        // Set before the message is built, so a later call for the same company returns early and
        // schedules nothing.
        p.onceMessageAShown = true;
        auto n = mrt::New<Notification>(Text(StoryMessages::kOnceAHeaderKey), Text(StoryMessages::kOnceATextKey), DefaultButton(),
                                        StoryMessages::kOnceDelay);
        n->highlight = true;
        n->type = NotificationType::EventResult;
        Schedule(*company, n);
        if (!tutorial)
            mrt::Throw<mrt::NullReferenceException>("No tutorial to show the hiring hint");
        // The hint is given the same delay value as the message it goes with.
        tutorial->ShowHint(mrt::Str(StoryMessages::kOnceAHintId), StoryMessages::kOnceDelay);
    }

    // Works like message A but has its own flag, so either can appear without the other, and it
    // shows no hint.
    void MessageCatalog::ScheduleOnceMessageB(Company* company)
    {
        CompanyProgress& p = Progress(company);
        if (p.onceMessageBShown)
            return;
        p.onceMessageBShown = true;
        auto n = mrt::New<Notification>(Text(StoryMessages::kOnceBHeaderKey),
                                        LocalText::Format(Text(StoryMessages::kOnceBTextKey), {ITutorialHints::SharedTermText()}),
                                        DefaultButton(), StoryMessages::kOnceDelay);
        n->type = NotificationType::General;
        n->showMarker = true;
        // The caption holds the header's key itself, not the looked-up text.
        n->caption = mrt::Str(StoryMessages::kOnceBHeaderKey);
        Schedule(*company, n);
    }

    void MessageCatalog::ScheduleEventChain()
    {
        // As with the welcome, a missing session becomes a null company and the overload below
        // raises the error.
        const mrt::Ref<IGameSession> running = director.Lock();
        ScheduleEventChain(running ? running->GetCompany().Get() : nullptr);
    }

    // Schedules the greeting, the designer's message and the rival's reaction, shows a hint, and
    // asks the session for a later notice. No flag records that the chain has run, so a second
    // call would schedule it all again; the caller decides when it is due.
    void MessageCatalog::ScheduleEventChain(Company* company)
    {
        if (!company)
            mrt::Throw<mrt::NullReferenceException>("No company for the headquarters story");
        auto welcome = mrt::New<Notification>(Noted(StoryMessages::kChainWelcomeHeaderKey),
                                              LocalText::Format(Text(StoryMessages::kChainWelcomeTextKey), {company->name}));
        welcome->highlight = true;
        welcome->type = NotificationType::Offer;
        Schedule(*company, welcome);

        // The best designer speaks: the first of the highest, in staff order.
        if (!company->staff || company->staff->Count() == 0)
            mrt::Throw<mrt::NullReferenceException>("The headquarters story needs a member of staff");
        // Sorting a copy leaves the company's staff order untouched. The stable sort keeps equals
        // in staff order: with skills 40, 70 and 70 the second member speaks.
        std::vector<mrt::Ref<Character>> byDesign(company->staff->begin(), company->staff->end());
        std::stable_sort(byDesign.begin(), byDesign.end(), [](const mrt::Ref<Character>& a, const mrt::Ref<Character>& b) {
            return (a ? a->designSkill : 0) > (b ? b->designSkill : 0);
        });
        // An empty entry sorts as skill 0, so it can come first only when nobody has a design
        // skill above 0.
        if (!byDesign.front())
            mrt::Throw<mrt::NullReferenceException>("The headquarters story needs a member of staff");
        // The header is the person's name as plain text, so a change of language leaves it alone.
        auto designer = mrt::New<Notification>(LocalText(byDesign.front()->name), Text(StoryMessages::kChainDesignerTextKey), DefaultButton(),
                                               StoryMessages::kChainDesignerDelay);
        designer->highlight = true;
        designer->type = NotificationType::EventResult;
        // The flag is attached as an effect, so it changes when the notification's effects are
        // applied, not when the message is scheduled.
        designer->AddFlagEffect(mrt::Str(Notification::kFlagNames[StoryMessages::kChainDesignerFlag]), true);
        Schedule(*company, designer);

        if (!tutorial)
            mrt::Throw<mrt::NullReferenceException>("No tutorial to show the headquarters hint");
        tutorial->ShowHint(mrt::Str(StoryMessages::kChainHintId), StoryMessages::kChainHintDelay);

        // Keeps the rival from sharing the player's company name: a company named exactly like the
        // first rival gets the second one instead. A null name, or one that differs in any
        // character, gets the first.
        const bool carriesFirst = company->name && company->name->View() == std::u16string_view(StoryMessages::kChainRivalNames[0]);
        const mrt::Ref<mrt::String> rival = mrt::Str(StoryMessages::kChainRivalNames[carriesFirst ? 1 : 0]);
        auto reaction = mrt::New<Notification>(Noted(StoryMessages::kChainRivalHeaderKey),
                                               LocalText::Format(Text(StoryMessages::kChainRivalTextKey), {company->name, rival}));
        reaction->highlight = true;
        reaction->type = NotificationType::Report;
        // Set through the field because the two-text constructor used above leaves the delay at 0.
        reaction->delay = StoryMessages::kChainRivalDelay;
        reaction->AddFlagEffect(mrt::Str(Notification::kFlagNames[StoryMessages::kChainRivalFlag]), true);
        Schedule(*company, reaction);

        // The session is locked here again because a caller may pass a company directly, without
        // going through the overload that looks it up.
        const mrt::Ref<IGameSession> running = director.Lock();
        if (!running)
            mrt::Throw<mrt::NullReferenceException>("No director for the headquarters follow-up");
        running->SchedulePersonalNoticeB(StoryMessages::kChainFollowUpWeeks + StoryMessages::kChainFollowUpSpread * company->NextRandom());
    }

    namespace
    {
        // A side room's introduction: once per company, the flag set with it.
        void AnnounceStoryRoom(Company* company, bool CompanyProgress::*announced, const char16_t* headerKey, const char16_t* textKey)
        {
            // The flag arrives as a pointer to member, which lets one body serve both rooms while
            // each keeps its own flag.
            CompanyProgress& p = Progress(company);
            if (p.*announced)
                return;
            p.*announced = true;
            auto n = mrt::New<Notification>(Text(headerKey), LocalText::Format(Text(textKey), {company->name}), DefaultButton(),
                                            StoryMessages::kOnceDelay);
            n->type = NotificationType::EventResult;
            Schedule(*company, n);
        }
    }

    void MessageCatalog::AnnounceLeftRoom(Company* company)
    {
        AnnounceStoryRoom(company, &CompanyProgress::LeftRoomAnnounced, StoryMessages::kLeftRoomHeaderKey, StoryMessages::kLeftRoomTextKey);
    }

    void MessageCatalog::AnnounceRightRoom(Company* company)
    {
        AnnounceStoryRoom(company, &CompanyProgress::RightRoomAnnounced, StoryMessages::kRightRoomHeaderKey, StoryMessages::kRightRoomTextKey);
    }

    LocalText CatalogReviewMail::GetFirstGameMailText(Company* company, GameProject* project)
    {
        // The pointers are checked here because the summary takes references. The catalogue is not
        // needed for this text.
        if (!company || !project)
            mrt::Throw<mrt::NullReferenceException>("No company or game for the review summary");
        return StoryMessages::GetReviewSummaryText(*company, *project);
    }

    // The score alone decides: the result is null when the game reaches kLowScoreBelow, so callers
    // must expect null.
    mrt::Ref<Notification> CatalogReviewMail::GetRepeatCombinationMail(Company* company, GameProject* project)
    {
        if (!company || !project || !catalog)
            mrt::Throw<mrt::NullReferenceException>("No company, game or catalogue for the low-score message");
        return catalog->GetLowScoreMessage(*company, *project);
    }

    void CatalogReviewMail::ScheduleFollowUpMail(Company* company, GameProject* project, bool extension)
    {
        // The company is not checked here, since ScheduleSequelReaction raises its own error for a
        // null one.
        if (!project || !catalog)
            mrt::Throw<mrt::NullReferenceException>("No game or catalogue for the sequel reaction");
        catalog->ScheduleSequelReaction(company, *project, extension);
    }

    void CatalogReviewMail::Bind(mrt::ClassBuilder<CatalogReviewMail>& c)
    {
        // Marked for injection; the two methods above that use the catalogue raise an error while
        // it is null.
        c.Field("catalog", &CatalogReviewMail::catalog).Attr<injection::InjectAttribute>();
    }
}
