// The events' keys of the language table, with the placeholders each text
// is formatted with.

#include "game/foundation/core/TextKeys.h"

namespace Game
{
    // Adds the events' keys to the list group by group, then names the placeholders that take
    // shortened amounts. The number given to Add is how many values the text is formatted with,
    // and a key without a number takes none. MarkShortNumbers counts placeholders from 0, so a
    // text with three has 0, 1 and 2, and an index must stay below the key's count. Both calls
    // find a text by its spelling alone, so a renamed key has to change in its group, in the marks
    // and where the event uses it.
    void AddEventsTextKeys(TextKeyList& list)
    {
        // Business offers (events 19 to 22 and 29).
        for (const char16_t* key :
             {u"ev19_header", u"ev19_cash_label", u"ev19_followup", u"ev19_summary", u"ev20_header", u"ev21_header", u"ev21_details",
              u"ev21_done_header", u"ev21_done", u"ev21_summary", u"ev22_summary", u"ev29_refuse", u"ev29_refused_reply",
              u"ev29_cash_label", u"ev29_paid_reply", u"ev29_summary", u"ev29_sender", u"ev21_cash_label"})
            list.Add(key);
        // Seven of these ten carry an amount as their one value and are marked with index 0 at the
        // end; ev21_topic, ev22_followup and ev29_followup are not. The keys are string literals,
        // which live as long as the program, so the pointers stay valid after the loop's temporary
        // list is gone.
        for (const char16_t* key : {u"ev19_pay", u"ev21_text", u"ev21_buy", u"ev21_topic", u"ev22_text", u"ev22_hire", u"ev22_followup",
                                    u"ev29_text", u"ev29_pay", u"ev29_followup"})
            list.Add(key, 1);
        for (const char16_t* key : {u"ev20_reminder", u"ev20_text"})
            list.Add(key, 2);
        // The first and third values are amounts, the second is not, which is why the marks for
        // this key are 0 and 2.
        list.Add(u"ev19_text", 3);

        // The dismissal question (event 15).
        for (const char16_t* key : {u"event_dismissal_header", u"event_option_yes", u"event_option_no"})
            list.Add(key);
        list.Add(u"event_dismissal_text", 1);

        // The early offers (events 1 to 5).
        for (const char16_t* key : {u"event_released_bonus_header",
                                    u"event_released_bonus_summary",
                                    u"event_released_bonus_accepted",
                                    u"event_released_bonus_declined",
                                    u"event_released_bonus_follow_up_header",
                                    u"event_released_bonus_follow_up_text",
                                    u"event_option_agree",
                                    u"event_option_refuse",
                                    u"event_development_bonus_header",
                                    u"event_development_bonus_text",
                                    u"event_development_summary",
                                    u"event_development_bonus_accepted",
                                    u"event_development_bonus_declined",
                                    u"event_development_bonus_remark_polished",
                                    u"event_development_bonus_remark_plain",
                                    u"event_variant_header",
                                    u"event_variant_text",
                                    u"event_variant_option_accept",
                                    u"event_variant_option_refuse",
                                    u"event_variant_follow_up_closing",
                                    u"event_variant_accepted",
                                    u"event_variant_declined",
                                    u"event_variant_refused_summary",
                                    u"event_notice_generic_header"})
            list.Add(key);
        for (const char16_t* key : {u"event_released_bonus_text", u"event_variant_follow_up_refused"})
            list.Add(key, 1);
        list.Add(u"event_variant_follow_up_accepted", 2);
        // Six values, the highest count in this function. An argument added to or dropped from the
        // formatting call needs the same change here and in the text of each language.
        list.Add(u"event_development_bonus_follow_up", 6);

        // Engines and shares (events 42 to 45).
        for (const char16_t* key :
             {u"ev42_header", u"ev42_share", u"ev42_license", u"ev42_keep", u"ev42_license_lead", u"ev42_license_mood",
              u"ev42_license_mood_bad", u"ev42_share_lead", u"ev42_share_mood", u"ev42_share_mood_good", u"ev42_followers_gained",
              u"ev42_followers_lost", u"ev42_summary", u"ev43_header", u"ev43_dropped", u"ev43_court_intro", u"ev43_summary",
              u"ev43_cash_label", u"ev44_header"})
            list.Add(key);
        // The single value is a short amount in ev42_costs, ev42_income, ev43_settle, both
        // ev44_sell texts and the two ev45 texts. In ev42_text, ev43_gamble, ev43_court and
        // ev43_court_won it is left unmarked.
        for (const char16_t* key : {u"ev42_text", u"ev42_costs", u"ev42_income", u"ev43_settle", u"ev43_gamble", u"ev43_court",
                                    u"ev43_court_won", u"ev44_sell_a", u"ev44_sell_b", u"ev45_line_b", u"ev45_buy_b"})
            list.Add(key, 1);
        // The a and b forms of event 45 are not interchangeable: ev45_line_a and ev45_buy_a take
        // two values with the amount second, while ev45_line_b and ev45_buy_b take the amount
        // alone. Both values of ev43_lost_gamble and ev43_court_lost are amounts.
        for (const char16_t* key :
             {u"ev42_kept", u"ev43_text", u"ev43_lost_gamble", u"ev43_court_lost", u"ev45_text", u"ev45_line_a", u"ev45_buy_a"})
            list.Add(key, 2);
        list.Add(u"ev44_first", 3);
        // One value more than ev44_first, placed ahead of the two amounts, so these move from
        // indices 1 and 2 to 2 and 3.
        list.Add(u"ev44_more", 4);
        list.Add(u"ev42_result", 5);

        // Shared by the catalogue.
        list.Add(u"event_staff_notice_header");
        // Of the two values only the second is an amount.
        list.Add(u"event_staff_notice_text", 2);

        // The facilities (events 13 and 14).
        for (const char16_t* key : {u"event_facility_one_text", u"event_cash_log_facility_one", u"event_notice_facility_one_text",
                                    u"event_facility_two_text", u"event_cash_log_facility_two", u"event_notice_facility_two_text"})
            list.Add(key);
        list.Add(u"event_office_option_stay");
        // The one value is the amount, marked with index 0 below; the option to stay needs none.
        list.Add(u"event_facility_option_buy", 1);

        // The media (events 38 to 41).
        // The closing of a refused interview by the game's score, with its name.
        for (const char16_t* key : {u"ev38_high_score", u"ev38_mid_score", u"ev38_low_score"})
            list.Add(key, 1);
        for (const char16_t* key : {u"ev38_header", u"ev38_accept", u"ev40_accept", u"ev40_refuse", u"ev40_reply", u"ev41_no_comment",
                                    u"ev41_nothing", u"ev41_right"})
            list.Add(key);
        for (const char16_t* key : {u"ev38_refused_intro", u"ev41_option", u"ev41_wrong"})
            list.Add(key, 1);
        // No media text appears among the short-number marks at the end, so a value added to one
        // of them as an amount would need its own mark there.
        list.Add(u"ev40_text", 2);
        list.Add(u"ev38_text", 3);
        list.Add(u"ev41_verdict", 4);
        list.Add(u"ev41_text", 5);

        // The office (events 6, 10, 11 and 12).
        for (const char16_t* key : {u"event_office_expansion_header", u"event_office_expansion_text", u"event_cash_log_office_two",
                                    u"event_cash_log_office_three", u"event_cash_log_office_four", u"event_notice_office_moved_text",
                                    u"event_notice_office_moved_summary", u"event_summary_panel_header", u"event_restore_office_text",
                                    u"event_restore_office_option_load", u"event_restore_office_option_keep", u"event_office_three_text",
                                    u"event_notice_office_three_moved_header", u"event_notice_office_four_header",
                                    u"event_notice_office_four_staff_text"})
            list.Add(key);
        // The top office's welcome names the company (the story's first notice).
        list.Add(u"event_notice_office_four_text", 1);
        // The first three show an amount and are marked below. The value of
        // event_notice_office_three_moved_text and event_office_four_text is not marked as one.
        for (const char16_t* key : {u"event_office_option_move", u"event_office_expansion_info", u"event_office_three_option_move",
                                    u"event_notice_office_three_moved_text", u"event_office_four_text"})
            list.Add(key, 1);

        // The rating request (events 16 and 17).
        // The request's text by store, with the company's name.
        for (const char16_t* key : {u"ev17_text_phone", u"ev17_text_other", u"ev17_text_other_en"})
            list.Add(key, 1);
        for (const char16_t* key :
             {u"ev16_text", u"ev16_yes", u"ev16_no", u"ev17_rate_now", u"ev17_later", u"ev17_declined", u"ev17_thanks"})
            list.Add(key);
        list.Add(u"ev16_feedback", 1);

        // The rescue offers (events 7, 8 and 9).
        // The loan offer is its two texts joined and formatted together with
        // the amount and the repayment.
        for (const char16_t* key : {u"event_loan_text_offer", u"event_loan_text_terms"})
            list.Add(key, 2, false);
        for (const char16_t* key : {u"event_cash_log_rescue_payout", u"event_rescue_header", u"event_cash_log_rescue_repayment",
                                    u"event_rescue_option_refuse", u"event_loan_header"})
            list.Add(key);
        // Only event_rescue_option_accept has its value marked as a short amount; the repayment
        // text and the loan reminder do not.
        for (const char16_t* key : {u"event_rescue_repayment_text", u"event_rescue_option_accept", u"event_loan_reminder_text"})
            list.Add(key, 1);
        // The amount comes last in both texts, at index 2. They share one mark, so a changed order
        // of values in one of them means splitting that loop.
        for (const char16_t* key : {u"event_advance_text", u"event_investor_text"})
            list.Add(key, 3);

        // Research news (events 35 to 37).
        for (const char16_t* key : {u"ev35_header", u"ev35_announce", u"ev35_keep_secret", u"ev35_kept", u"ev35_closing_low",
                                    u"ev35_closing_mid", u"ev35_closing_high", u"ev35_announced", u"ev35_summary", u"ev36_text",
                                    u"ev36_addendum", u"ev36_yes", u"ev36_no", u"ev36_reply_header", u"ev36_reply", u"ev37_text"})
            list.Add(key);
        list.Add(u"ev35_text", 1);
        for (const char16_t* key : {u"ev35_press_top_game", u"ev35_press_platform"})
            list.Add(key, 3);

        // Sponsors and office items (events 31 to 34).
        for (const char16_t* key : {u"ev34_matched", u"ev34_other"})
            list.Add(key, 1);
        for (const char16_t* key :
             {u"ev32_text", u"ev33_header", u"ev33_accept", u"ev33_summary", u"ev33_followup_header", u"ev33_followup"})
            list.Add(key);
        // The value of both texts is an amount, marked with index 0.
        for (const char16_t* key : {u"ev31_text", u"ev33_text"})
            list.Add(key, 1);

        // The staff (events 18 and 23 to 28, 30).
        for (const char16_t* key :
             {u"ev18_refused",    u"ev18_paid",    u"ev18_cash_label",       u"ev18_summary",         u"ev23_text",
              u"ev23_cash_label", u"ev23_summary", u"ev23_followup_summary", u"ev27_refused",         u"ev27_accepted",
              u"ev27_summary",    u"ev24_accept",  u"ev24_refuse",           u"ev24_reaction_intro",  u"ev24_cash_label",
              u"ev24_summary",    u"ev25_say_it",  u"ev25_keep_quiet",       u"ev25_reaction_header", u"ev25_summary",
              u"ev26_header",     u"ev28_summary"})
            list.Add(key);
        // The value is a short amount in ev18_text, ev18_pay, ev23_spend, ev27_text and ev30_text.
        // The other six take a value that is not marked, so moving a key between events 18 to 30
        // does not carry the mark along.
        for (const char16_t* key : {u"ev18_text", u"ev18_pay", u"ev23_spend", u"ev27_text", u"ev30_text", u"ev24_text", u"ev24_gain",
                                    u"ev25_text", u"ev25_said_body", u"ev26_loss", u"ev28_text"})
            list.Add(key, 1);
        // Only ev24_accepted_result has a marked value here, its second.
        for (const char16_t* key :
             {u"ev23_followup", u"ev24_refused_body", u"ev24_accepted_body", u"ev24_accepted_result", u"ev25_quiet_body"})
            list.Add(key, 2);

        // Shared by events 16 to 45.
        list.Add(u"ev30_buy", 1);
        // Some of these names carry the number of a single event, such as ev16_header and
        // ev24_reply, yet they are listed as shared. Look for other users before rewording or
        // removing one, since a change shows in each event that uses the key.
        for (const char16_t* key : {u"ev_decline", u"ev_no", u"ev_yes", u"ev_followup_header", u"ev16_header", u"ev16_reply_header",
                                    u"ev24_reply", u"ev30_cash_label", u"ev30_summary"})
            list.Add(key);

        // Amounts in their short form.
        for (const char16_t* key : {u"event_office_expansion_info", u"event_office_option_move", u"event_office_three_option_move", u"ev19_pay",
                                    u"ev21_text", u"ev21_buy", u"ev22_text", u"ev22_hire", u"ev29_text", u"ev29_pay", u"ev18_text", u"ev18_pay",
                                    u"ev23_spend", u"ev27_text", u"ev30_text", u"ev30_buy", u"event_facility_option_buy",
                                    u"event_rescue_option_accept", u"ev31_text", u"ev33_text", u"ev42_costs", u"ev42_income", u"ev43_settle",
                                    u"ev43_lost_gamble", u"ev43_court_lost", u"ev44_sell_a", u"ev44_sell_b", u"ev45_line_b", u"ev45_buy_b"})
            list.MarkShortNumbers(key, {0});
        // These take two values and the amount is the second, hence index 1; index 0 would mark
        // the value in front of it.
        for (const char16_t* key : {u"event_staff_notice_text", u"ev24_accepted_result", u"ev42_kept", u"ev43_text", u"ev45_line_a", u"ev45_buy_a"})
            list.MarkShortNumbers(key, {1});
        list.MarkShortNumbers(u"ev19_text", {0, 2});
        // Index 0 of this text is marked in the first loop of this block, so the two calls
        // together cover both of its values. The same holds for ev43_court_lost.
        list.MarkShortNumbers(u"ev43_lost_gamble", {1});
        list.MarkShortNumbers(u"ev43_court_lost", {1});
        list.MarkShortNumbers(u"ev44_first", {1, 2});
        list.MarkShortNumbers(u"ev44_more", {2, 3});
        // Index 2 is the last of three values; the first two stay unmarked.
        for (const char16_t* key : {u"event_advance_text", u"event_investor_text"})
            list.MarkShortNumbers(key, {2});
    }
} // namespace Game
