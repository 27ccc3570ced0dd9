// The game flow's keys of the language table.

#include "game/rules/CompanyAnnouncements.h"
#include "game/flow/GameDirector.h"
#include "game/flow/StaffActionCallbacks.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/flow/WorkContractProvider.h"
#include "game/foundation/core/TextKeys.h"

namespace Game
{
    // Appends to the caller's list and neither clears nor reads it, so other key groups can be
    // added before or after. Most keys come from constants of the class that owns them, so a
    // changed constant carries through to this list by itself. Keys written as literals here have
    // no such link and must be changed by hand along with their other uses.
    void AddFlowTextKeys(TextKeyList& list)
    {
        // Staff actions.
        using S = StaffActionCallbacks;
        list.Add(S::kNoticeHeaderKey);
        list.Add(S::kConfirmKey);
        list.Add(S::kAction1PatternKey, 1);
        list.Add(S::kAction3SpeechKey);
        list.Add(S::kResultUpdateKey, 2);
        list.Add(S::kResultHeaderKey);
        list.Add(S::kResultPatternKey, 2);
        list.Add(S::kAction9SpeechKey);
        // Walks the whole array, so a group key added to the catalogue is listed without a change
        // here.
        for (const char16_t* group : StaffActionCatalog::kGroupKeys)
            list.Add(group);
        list.Add(StaffActionCatalog::kDerivedDescriptionKey, 3);

        // Company announcements.
        using A = CompanyAnnouncements;
        // The number beside a key belongs to that key's text; where it is left out, the default of
        // Add applies. Keep the two together when moving or replacing a key.
        list.Add(A::kEndOfPeriodTextKey, 4);
        list.Add(A::kEndOfPeriodPlatformKey, 1);
        list.Add(A::kEndOfPeriodNoGameKey);
        list.Add(A::kFollowUpHeaderKey);
        list.Add(A::kFollowUpTextKey);
        list.Add(A::kOwnPlatformHeaderKey);
        list.Add(A::kOwnPlatformTextKey, 3);
        list.Add(A::kOwnPlatformTopKey);

        // The director: creation, research, engines, contracts, debt.
        using D = GameDirector;
        list.Add(D::kCreationPromptHeader);
        list.Add(D::kFinishHeader);
        list.Add(D::kFirstFixedStatusKey);
        list.Add(D::kSecondFixedStatusKey);
        list.Add(D::kResearchFinishedHeader);
        list.Add(D::kResearchFinishedText, 1);
        list.Add(D::kResearchFinishedPrefix);
        list.Add(D::kTrainingFinishedPrefix);
        list.Add(D::kEngineFinishedHeader);
        list.Add(D::kEngineFinishedText, 1);
        list.Add(D::kPersonalStyleKey);
        list.Add(D::kContractAdvanceLabel);
        list.Add(D::kContractRefundLabel);
        list.Add(D::kUncountedComponentKey);
        // From here on the director's keys are literals, so a renamed key is not caught by the
        // compiler and has to be matched by hand.
        list.Add(u"platform_licence");
        list.Add(u"debt_warning_header");
        list.Add(u"debt_warning_text", 1);

        // Personal notices of the director.
        list.Add(u"personal_release_great");
        list.Add(u"personal_release_good");
        list.Add(u"personal_release_weak");
        list.Add(u"personal_release_pattern", 2);
        list.Add(u"personal_notice_a");
        list.Add(u"personal_notice_b");
        list.Add(u"personal_contract_end_success");
        list.Add(u"personal_contract_end_failure");
        list.Add(u"personal_contract_end_tail");
        list.Add(u"personal_contract_end_button");

        // Weekly processing: sizes, audiences, costs, the mid-year show, platform news.
        using W = WeeklyProcessor;
        // The size and audience keys are arrays on the processor. Looping over them keeps this
        // list complete when an array grows.
        for (const char16_t* k : W::kSizeNameKeys)
            list.Add(k);
        for (const char16_t* k : W::kAudienceTextKeys)
            list.Add(k);
        for (const char16_t* k : W::kAudienceLabelKeys)
            list.Add(k);
        list.Add(W::kMonthlyCostsKey);
        list.Add(W::kRevenueShareKey);
        list.Add(W::kMidYearInvitationHeader);
        list.Add(W::kMidYearEntryHeaderKey);
        list.Add(W::kMidYearEntryTextKey);
        list.Add(W::kMidYearResultHeader);
        list.Add(W::kMidYearMessageHeaderKey);
        list.Add(W::kMidYearEnteredKey, 1);
        list.Add(W::kMidYearAmountKey, 1);
        list.Add(W::kMidYearUnplacedKey);
        list.Add(W::kMidYearFirstPlaceKey);
        list.Add(W::kMidYearPlaceKey, 1);
        list.Add(W::kNewsHeaderKey);
        list.Add(W::kPlatformReleaseKey, 2);
        list.Add(W::kPlatformReleaseButtonKey);
        list.Add(W::kPlatformLeavingKey, 1);
        list.Add(W::kPlatformEndedKey, 1);
        // The form for one ended platform and the form for many carry the same number, 3. This is
        // the one Add call here that also passes a third argument.
        list.Add(W::kPlatformEndedOneKey, 3, false);
        list.Add(W::kPlatformEndedManyKey, 3);

        // Work contracts.
        using C = WorkContractProvider;
        list.Add(C::kSuccessHeaderKey);
        list.Add(C::kFailureHeaderKey);
        list.Add(C::kPaymentPatternKey, 1);
        list.Add(C::kPenaltyPatternKey, 1);
        list.Add(C::kCashLabelKey);
        // The sentence counts come from the provider, so raising one of them extends this range
        // too, and the language table then needs the extra numbered entries.
        list.AddNumbered(u"work_contract_success_", 1, C::kSuccessSentences);
        list.AddNumbered(u"work_contract_failure_", 1, C::kFailureSentences);
        // The three groups of name parts differ in size and their ends are literals: a ninth entry
        // under the first prefix, for example, stays unlisted until the 8 here is raised.
        list.AddNumbered(u"contract_name_s1_", 1, 8);
        list.AddNumbered(u"contract_name_s2_", 1, 12);
        list.AddNumbered(u"contract_name_s3_", 1, 5);

        // The market trend.
        for (const char16_t* k : {u"trend_genre_prefix", u"trend_new_topic", u"trend_target_group_prefix", u"trend_unusual_combination",
                                  u"trend_new_topic_notice", u"trend_unusual_combination_notice", u"trend_ended_notice", u"trend_notice_header"})
            list.Add(k);
        // These two are added apart from the loop above because they carry a number, which the
        // loop's plain Add cannot pass.
        list.Add(u"trend_genre_notice_a", 1);
        list.Add(u"trend_genre_notice_b", 1);
    }
}
