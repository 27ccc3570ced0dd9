#pragma once

// The type codes of a notification (Notification::type). The raisers choose
// the code; the list card derives its style and category from it
// (Notification::GetStyleIndex, GetCategory), so the values are fixed.

#include <cstdint>

namespace Game
{
    struct NotificationType
    {
        enum : int32_t
        {
            Decision = 0,         // decisions, event messages, review reactions, rule messages
            OwnButtons = 1,       // event messages with their own button texts
            YearlyEvent = 2,      // the mid-year event's invitation and result, dated news
            Warning = 3,          // debt warnings, event notices, the release screen
            General = 4,          // every constructor's default: sales, milestones, general news
            Outcome = 5,          // event and game-result messages
            Report = 6,           // event messages, rules, dated news, the release screen
            News = 7,             // industry news, reviews, milestones, story messages
            Offer = 8,            // offers of events and dated news
            Hint = 9,             // tutorial hints and screens
            EventResult = 10,     // event results, the mid-year entry, dated news
            ReviewResult = 11,    // the review result
            TopicResearched = 12, // a finished topic research (the smallest office)
            PlatformNews = 13,    // a platform's release
            EventNotice = 14,     // event messages
            GameResult = 15,      // rules and game results
            ItemResearched = 16,  // a finished research (the smallest office)
            CatalogueNews = 17,   // the message catalogue
            Unlocked = 18,        // research items that became available, bought facilities
            FollowUp = 19,        // event messages, one-time follow-ups of the game controller
            RuleNotice = 20,      // the message catalogue, rules
            FlowNotice = 21,      // event messages, the game flow
            RuleMessage = 22,     // rules
        };
        static constexpr int32_t kLast = RuleMessage;
    };
}
