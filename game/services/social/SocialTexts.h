#pragma once

// The fixed texts of the achievements and the social services, in one table:
// the 35 achievements (id, group, declared points, flags), the group texts,
// the easter-egg game names and topic, the event names and the log lines.
// The achievements' titles and descriptions are in the language table under
// "achievement_<id>_title" and "achievement_<id>_description".

#include <array>
#include <cstdint>

namespace Game::SocialTexts
{
    struct AchievementRow
    {
        const char* id;
        int32_t group;  // 1..8
        int32_t points; // as declared, before the normalisation
        bool hidden;
        bool special;
    };

    inline constexpr int32_t kAchievementCount = 35;
    // In declaration order: row n - 1 is definition n.
    extern const std::array<AchievementRow, kAchievementCount> kAchievements;
    extern const std::array<const char*, 8> kGroups;

    inline constexpr const char* kTitleKeyPrefix = "achievement_";
    inline constexpr const char* kTitleKeySuffix = "_title";
    inline constexpr const char* kDescriptionKeySuffix = "_description";

    // The easter eggs' game names (definitions 22 to 28) and the tribute topic (29).
    extern const std::array<const char*, 2> kEggNames22;
    extern const std::array<const char*, 3> kEggNames23;
    extern const std::array<const char*, 2> kEggNamesLower24;
    extern const std::array<const char*, 2> kEggNames25;
    inline constexpr const char* kEggPrefixLower26 = "vezoz";
    inline constexpr const char* kEggNameLower27 = "the last patch";
    inline constexpr const char* kEggNameLower28 = "crunch time";
    extern const std::array<const char*, 2> kEggNames28;
    inline constexpr const char* kTributeTopicId = "topic_detectives";

    inline constexpr const char* kAchievementReportedEvent = "achievement_reported";
    inline constexpr const char* kAchievementParameter = "AchievementId";

    inline constexpr const char* kAnalyticsFailed = "AchievementManager: the analytics event failed: ";
    inline constexpr const char* kNotSignedInReport = "AchievementManager: not signed in, the achievement is reported later";
    inline constexpr const char* kNotSignedInSync = "AchievementManager: not signed in, no sync with the platform";
    inline constexpr const char* kUnknownPlatformAchievement = "AchievementManager: the platform knows an achievement the game does not: ";
    inline constexpr float kSyncDelaySeconds = 2.0f;
}
