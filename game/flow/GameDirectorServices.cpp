// The director's small services for screens and rules: the staff's symbol
// bubbles, the side job's and a notification kind's switches, the personal
// notices and the end of contract work.

#include "game/flow/GameDirector.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/SaveStore.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        // Personal notices.
        constexpr const char16_t* kReleaseNoticeKeys[3] = {u"personal_release_great", u"personal_release_good", u"personal_release_weak"};
        // Takes two values in this order: the game's name, then the one of the three texts above
        // that its score selects.
        constexpr const char16_t* kReleaseNoticePattern = u"personal_release_pattern";
        constexpr const char16_t* kNoticeAText = u"personal_notice_a";
        constexpr const char16_t* kNoticeBText = u"personal_notice_b";
        constexpr const char16_t* kContractEndSuccess = u"personal_contract_end_success";
        constexpr const char16_t* kContractEndFailure = u"personal_contract_end_failure";
        constexpr const char16_t* kContractEndTail = u"personal_contract_end_tail";
        constexpr const char16_t* kContractEndButton = u"personal_contract_end_button";
        // The effects of the three notices: switches of the company's record.
        constexpr const char16_t* kReleaseNoticeEffect = u"company_flag_7";
        constexpr const char16_t* kNoticeAEffect = u"company_flag_8";
        // The follow-up of the headquarters' story carries company flag 5.
        constexpr const char16_t* kNoticeBEffect = u"company_flag_5";
        constexpr int32_t kPersonalType = NotificationType::FollowUp;
        // The staff state that EndContractWork looks for; members in another state are left as
        // they are.
        constexpr int32_t kContractWorkState = 4;

        // Builds the common form of the release notice and of notices A and B, with one style key
        // as both header and caption. It queues nothing: the caller adds the flag effect and then
        // puts the result on the company's scheduled list.
        mrt::Ref<Notification> PersonalNotice(const LocalText& body, double delayWeeks)
        {
            auto n = mrt::New<Notification>(mrt::Str(GameDirector::kPersonalStyleKey), body);
            n->type = kPersonalType;
            n->showMarker = true;
            n->caption = mrt::Str(GameDirector::kPersonalStyleKey);
            n->delay = delayWeeks;
            return n;
        }
    }

    void GameDirector::SetStaffBubblesAnimating(bool animate)
    {
        if (Company)
            Company->SetStaffBubblesAnimating(animate);
    }

    bool GameDirector::IsCharacterAvailable(const Character* c) { return StaffActionCatalog::IsCharacterAvailable(c); }

    // Without a company or its progress record the answer is false, so callers need no check of
    // their own.
    bool GameDirector::get_CanStartSideJob() const
    {
        return !firstJob && Company && Company->progress && Company->progress->extensionAOpen;
    }

    // The stored switch is looked up by category, so notifications of one category share it. A
    // null notification or an absent store counts as switched off.
    bool GameDirector::IsNotificationKindEnabled(const Notification* notification) const
    {
        return notification && Saves && Saves->GetNotificationSwitch(notification->GetCategory());
    }

    // Unlike notices A and B, this one keeps no shown mark: each call with a released game queues
    // another notice.
    void GameDirector::ScheduleReleaseNotice()
    {
        if (!Company || !Company->releasedGames || Company->releasedGames->Count() == 0)
            return;
        // Drawn after the early return, so a call without released games uses up no number of the
        // company's random sequence.
        const double r = Company->NextRandom();
        // The last entry of the list is the game reported on; the check above keeps this index
        // from being -1.
        const mrt::Ref<GameProject> game = (*Company->releasedGames)[Company->releasedGames->Count() - 1];
        const double score = game->score;
        // Both bounds are inclusive: 8 picks the first text, 7.9 and 5 the second, 4.9 the third.
        const char16_t* key = score >= 8 ? kReleaseNoticeKeys[0] : score >= 5 ? kReleaseNoticeKeys[1] : kReleaseNoticeKeys[2];
        const LocalText body = LocalText::Format(LocalText::Lookup(mrt::Str(kReleaseNoticePattern)), {game->name, LocalText::Lookup(mrt::Str(key))});
        // A draw of 0.5 gives a delay of 0.5 * 2 + 2 = 3 weeks.
        mrt::Ref<Notification> n = PersonalNotice(body, r * 2 + 2);
        n->AddFlagEffect(mrt::Str(kReleaseNoticeEffect), true);
        Company->scheduledNotifications->Add(n);
    }

    void GameDirector::SchedulePersonalNoticeA()
    {
        if (!Company || Company->progress->PersonalNoticeAShown)
            return;
        // Marked when queued, not when shown, so a second call during the delay adds no duplicate.
        Company->progress->PersonalNoticeAShown = true;
        const double r = Company->NextRandom();
        // The delay is at least 4 weeks for a draw of 0 or more; a draw of 0.5 gives 5.5.
        mrt::Ref<Notification> n = PersonalNotice(LocalText::Lookup(mrt::Str(kNoticeAText)), r * 3 + 4);
        n->AddFlagEffect(mrt::Str(kNoticeAEffect), true);
        Company->scheduledNotifications->Add(n);
    }

    // Queued at most once while its mark stays set. The caller sets the delay, so no random number
    // is drawn here; a later call with another delay changes nothing.
    void GameDirector::SchedulePersonalNoticeB(double delayWeeks)
    {
        if (!Company || Company->progress->PersonalNoticeBShown)
            return;
        Company->progress->PersonalNoticeBShown = true;
        mrt::Ref<Notification> n = PersonalNotice(LocalText::Lookup(mrt::Str(kNoticeBText)), delayWeeks);
        n->AddFlagEffect(mrt::Str(kNoticeBEffect), true);
        Company->scheduledNotifications->Add(n);
    }

    // Frees the staff on every call but queues the closing notice only the first time, so
    // `success` matters just for that first notice's text.
    void GameDirector::EndContractWork(bool success)
    {
        if (!Company)
            return;
        for (const mrt::Ref<Character>& member : *Company->staff)
            if (member && member->state == kContractWorkState)
                member->state = StaffState::Idle;
        // Tested after the loop: returning earlier would leave the staff of later contracts in the
        // contract work state.
        if (Company->progress->ContractWorkEndNoticeShown)
            return;
        Company->progress->ContractWorkEndNoticeShown = true;
        const LocalText body = LocalText::Join({LocalText::Lookup(mrt::Str(success ? kContractEndSuccess : kContractEndFailure)), mrt::Str("\n"),
                                                LocalText::Lookup(mrt::Str(kContractEndTail))});
        // Made directly instead of through PersonalNotice: it passes a button text and the fixed
        // 0.3, and it gets no flag effect.
        auto n = mrt::New<Notification>(mrt::Str(kPersonalStyleKey), body, LocalText::Lookup(mrt::Str(kContractEndButton)), 0.3);
        n->type = kPersonalType;
        n->showMarker = true;
        n->caption = mrt::Str(kPersonalStyleKey);
        Company->scheduledNotifications->Add(n);
    }
}
