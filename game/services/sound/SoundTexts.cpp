/*
 * Holds the sound tables that are too long for inline constants; GameSound walks them by position
 * or from the top.
 */
#include "game/services/sound/SoundTexts.h"

namespace Game::SoundTexts
{
    // Init copies exactly four entries by index, so a fifth would need a change there too.
    const std::array<const char*, 4> kBaseMusicItems = {"music_office_morning", "music_office_deadline", "music_office_breakroom",
                                                        "music_office_evening"};

    // The engine kind shares the design items, so both also share those items' instance limits.
    const std::array<KindRow, 5> kKinds = {{
        {u"design", "point_design", 0.2f, "point_design_land", 0.5f},
        {u"tech", "point_tech", 0.2f, "point_tech_land", 0.5f},
        {u"research", "point_research", 0.2f, "point_research_land", 0.5f},
        {u"engine", "point_design", 0.2f, "point_design_land", 0.5f},
        {u"bug", "point_bug", 0.6f, "point_bug_land", 0.12f},
    }};

    // Each row gives the item, its low limit and its normal one.
    const std::array<LimitRow, 15> kInstanceLimits = {{
        {"point_design", 2, 4},
        {"point_tech", 2, 4},
        {"point_research", 2, 4},
        {"point_bug", 2, 4},
        {"point_design_land", 2, 4},
        {"point_tech_land", 2, 4},
        {"point_research_land", 2, 4},
        {"point_bug_land", 2, 4},
        {"panel_open", 1, 3},
        {"panel_notice", 2, 3},
        {"bug_fixed_land", 1, 8},
        {"speech_bubble", 1, 6},
        {"progress_tick", 4, 20},
        {"counter_tick", 3, 15},
        {"staff_step", 1, 7},
    }};
}
