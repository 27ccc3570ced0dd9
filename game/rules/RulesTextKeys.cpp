// The rules' keys of the language table.

#include "game/foundation/core/TextKeys.h"
#include "game/rules/ProjectContractProvider.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    namespace
    {
        // Adds three shared keys and then a header and a text for each hint from 1 to
        // HintSet::kCount. Raising kCount therefore registers the new hints by itself, but a new
        // text that takes a value must also be named in the withTerm test below, or it is
        // registered with 0.
        void AddTutorialKeys(TextKeyList& list)
        {
            list.Add(TutorialController::kCommonHeaderKey);
            list.Add(TutorialController::kConfirmKey);
            list.Add(TutorialController::kSharedTermKey);
            for (int32_t n = 1; n <= HintSet::kCount; ++n)
            {
                // The keys are UTF-16 while std::to_string gives a narrow string, hence the
                // conversion before joining.
                const std::u16string number = mrt::Utf8ToUtf16(std::to_string(n));
                list.Add(u"Hint" + number + u"Header");
                // The hint texts with a value to fill in. For n = 10 the loop adds Hint10Header
                // and Hint10Text with 1; for n = 2 it adds Hint2Text with 0.
                const bool withTerm = n == 1 || n == 10 || n == 14 || n == 18 || n == 21 || n == 24 || n == 31 || n == 32 || n == 39 || n == 40;
                list.Add(u"Hint" + number + u"Text", withTerm ? 1 : 0);
            }
        }

        // Review keys are grouped by how many values their text takes, so a key moved to another
        // group changes the count it is registered with. The names are literals here and must
        // match, letter for letter, the ones used at lookup.
        void AddReviewKeys(TextKeyList& list)
        {
            list.Add(u"review_notice_header");
            list.Add(u"review_notice_text", 1);
            list.Add(u"first_game_mail_header");
            list.Add(u"button_ok");
            // Remarks that take no value.
            for (const char16_t* k : {u"review_praise_balanced", u"review_praise_good_sequel", u"review_criticism_first_heavy",
                                      u"review_criticism_second_heavy", u"review_criticism_extension_too_early", u"review_criticism_many_defects",
                                      u"review_criticism_some_defects", u"review_criticism_cap", u"review_criticism_poor_extension",
                                      u"review_criticism_poor_sequel", u"review_criticism_average_extension", u"review_criticism_average_sequel",
                                      u"review_criticism_good_extension"})
                list.Add(k);
            // Remarks with one value, for instance the item or title the sentence is about.
            for (const char16_t* k : {u"review_praise_good_items", u"review_criticism_misplaced", u"review_criticism_neglected",
                                      u"review_criticism_sequel_too_early"})
                list.Add(k, 1);
            // Remarks with two values, mostly a pairing whose both sides are named.
            for (const char16_t* k : {u"review_criticism_poor_genre", u"review_praise_perfect_genre", u"review_criticism_repeat",
                                      u"review_criticism_poor_platform", u"review_praise_good_platform", u"review_criticism_poor_audience"})
                list.Add(k, 2);
            // The sentences of a review, by score.
            constexpr int32_t kSentences[12] = {0, 8, 7, 5, 4, 4, 4, 4, 4, 7, 8, 4};
            // The table is indexed by the score itself, so its entry 0 is a filler that the loop
            // skips. Score 1 reads 8, score 3 reads 5 and score 11 reads 4. The scale of the
            // reviews ends at 10, but 11 has sentences too, so the table needs twelve entries and
            // the loop must stop at 11.
            for (int32_t score = 1; score <= 11; ++score)
                list.AddNumbered(u"review_text_" + mrt::Utf8ToUtf16(std::to_string(score)) + u"_", 1, kSentences[score]);
            list.AddNumbered(u"review_filler_", 1, 5);
            list.Add(u"review_special_mid_pattern", 1);
            list.Add(u"review_special_mid_a");
            list.Add(u"review_special_mid_b");
            list.Add(u"review_special_mid_number", 1);
            list.Add(u"review_special_high_a");
            list.Add(u"review_special_high_b");
        }

        // The first block takes its names from SalesSimulator's constants, so a renamed key
        // follows by itself; the press notes below are literals and have to be kept in step by
        // hand. The number after a key is the count of values its text is formatted with: the
        // revenue label has 1 because the simulator fills in the platform's name.
        void AddSalesKeys(TextKeyList& list)
        {
            using S = SalesSimulator;
            list.Add(S::kRevenueLabelKey, 1);
            list.Add(S::kRunningCostLabelKey, 1);
            list.Add(S::kFirstFansHeaderKey);
            list.Add(S::kFirstFansTextKey, 2);
            list.Add(S::kFirstWeekHeaderKey);
            list.Add(S::kFirstWeekTextKey, 2);
            list.Add(S::kChartLineKey, 1);
            list.Add(S::kEndOfSalesHeaderKey);
            list.Add(S::kEndOfSalesTextKey, 3);
            list.Add(S::kFlopTextKey);
            list.Add(S::kFlopButtonKey);
            list.Add(S::kPressHeaderKey);
            list.Add(S::kLicenceLabelKey);
            list.Add(S::kRoyaltyLabelKey);

            // Press notes: the guard note and the note after a loss.
            list.Add(u"press_company_line_1", 1);
            list.AddNumbered(u"press_company_line_", 2, 4);
            list.Add(u"press_founder_line", 1);
            // The last argument gives every line of the run one value, unlike the runs around it
            // that leave it out.
            list.AddNumbered(u"press_game_line_", 1, 4, 1);
            list.AddNumbered(u"press_guard_line_a_", 1, 5);
            list.AddNumbered(u"press_guard_line_b_", 1, 6);
            list.Add(u"press_guard_pattern", 5);
            list.AddNumbered(u"press_loss_genre_line_", 1, 2, 1);
            list.Add(u"press_loss_number_line", 1);
            list.AddNumbered(u"press_loss_line_", 1, 10);
            list.Add(u"press_loss_staff_line", 1);
            list.AddNumbered(u"press_loss_late_line_", 1, 3);
            list.AddNumbered(u"press_loss_quote_", 1, 6);
            list.AddNumbered(u"press_loss_extra_", 1, 5);
            list.AddNumbered(u"press_loss_closing_", 1, 2);
            list.Add(u"press_loss_pattern", 7);
        }

        // Collects the texts of the sales milestones, the sponsor, the top hit and the fan
        // letters. The number behind a key must equal the count of values that the code formatting
        // the text passes.
        void AddMilestoneKeys(TextKeyList& list)
        {
            list.Add(u"milestone_header");
            list.Add(u"milestone_small_text", 3);
            list.Add(u"milestone_large_header");
            list.Add(u"milestone_large_text", 3);
            list.Add(u"milestone_remark_line", 1);
            list.Add(u"milestone_remark_1m");
            list.Add(u"milestone_remark_500k");
            list.Add(u"milestone_remark_10m");
            list.Add(u"milestone_founder_line", 1);
            list.AddNumbered(u"milestone_10m_closing_", 1, 3);
            list.AddNumbered(u"milestone_closing_", 1, 3);
            list.Add(u"milestone_company_closing", 1);

            list.Add(u"sponsor_intro", 2);
            list.Add(u"sponsor_line", 1);
            list.Add(u"sponsor_line_high_stakes", 1);
            // These sponsor sentences take no value, unlike the intro, the lines and the founder's
            // reply around them.
            for (const char16_t* k : {u"sponsor_reaction_great", u"sponsor_reaction_great_high", u"sponsor_reaction_fair",
                                      u"sponsor_reaction_fair_high", u"sponsor_reaction_poor_high", u"sponsor_closing_positive",
                                      u"sponsor_closing_other"})
                list.Add(k);
            list.Add(u"sponsor_founder_reply", 2);

            list.Add(u"top_hit_header");
            list.AddNumbered(u"top_hit_third_", 1, 3, 2);
            list.Add(u"top_hit_quote", 4);
            list.Add(u"top_hit_quote_closing", 1);
            list.Add(u"top_hit_first", 1);
            list.Add(u"top_hit_first_company", 1);

            // The media contacts of the press notes: names and outlets of three groups.
            for (const auto& [group, count] : {std::pair<const char16_t*, int32_t>{u"ev_contact_a", 10}, {u"ev_contact_b", 8}, {u"ev_contact_c", 5}})
            {
                // Names and outlets are numbered with the same count, so a contact's number finds
                // both. Group ev_contact_c has 5 names and 5 outlets; a contact added to one
                // series needs its partner in the other.
                list.AddNumbered(std::u16string(group) + u"_name_", 1, count);
                list.AddNumbered(std::u16string(group) + u"_outlet_", 1, count);
            }

            // A fan letter is its opening, a remark and its closing, formatted
            // together with the company's and the game's names.
            list.AddNumbered(u"fan_letter_opening_", 1, 7, 2, u"", false);
            // Opening, remark and closing are registered with the same count of 2, because the
            // assembled letter is formatted as a whole with one pair of values.
            list.AddNumbered(u"fan_letter_closing_", 1, 8, 2, u"", false);
            // The item's name is part of the key, as in fan_remark_sound_1, so a new item needs an
            // entry here and its own run of remarks.
            for (const char16_t* item : {u"graphics", u"sound", u"story", u"dialogues", u"level_design", u"ai", u"world", u"physics", u"interface"})
                list.AddNumbered(u"fan_remark_" + std::u16string(item) + u"_", 1, 3, 2, u"", false);
        }
    }

    // The entry point for the rules' keys: it appends to the caller's list, first the contract
    // keys, then the four groups from the helpers above, which are local to this file. A new group
    // has to be called from here to reach the list.
    void AddRulesTextKeys(TextKeyList& list)
    {
        // Project contracts.
        using P = ProjectContractProvider;
        // These names come from the provider's constants, so lookup and registration cannot drift
        // apart. Of the contract texts, the offer is the one with a value.
        list.Add(P::kOpenTopicKey);
        list.Add(P::kOpenGenreKey);
        list.Add(P::kOfferTextKey, 1);
        list.Add(P::kResultHeaderKey);
        list.Add(P::kSuccessKey);
        list.Add(P::kFailureKey);
        list.Add(P::kPenaltyLabelKey);

        AddTutorialKeys(list);
        AddReviewKeys(list);
        AddSalesKeys(list);
        AddMilestoneKeys(list);

        // Copies sold in their short form.
        list.MarkShortNumbers(u"platform_ended_one_game_text", {2});
        // The braces name which of the text's values is the number to shorten. The position
        // differs from text to text, 1 in the small milestone and 2 in the large one, so
        // reordering a text's values means changing it here as well.
        list.MarkShortNumbers(u"platform_ended_games_text", {2});
        list.MarkShortNumbers(u"milestone_small_text", {1});
        list.MarkShortNumbers(u"milestone_large_text", {2});
    }
}
