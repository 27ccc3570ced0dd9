/*
 * Defines the constant tables that the header declares: the achievement rows, the group texts and
 * the game names that count as easter eggs. It is fixed data addressed by position, so order
 * matters as much as content. The include is also needed for linkage, because a const array at
 * namespace scope is local to its source file unless an extern declaration comes first.
 */
#include "game/services/social/SocialTexts.h"

namespace Game::SocialTexts
{
    // Definition 22 is index 21, pixel_pioneer, so a row inserted anywhere but at the end
    // renumbers those after it. One row too many does not compile, but one too few does and leaves
    // a last row with a null id.
    const std::array<AchievementRow, kAchievementCount> kAchievements{{
        {"perfect_match", 1, 10, false, false},
        {"breakthrough_hit", 1, 10, false, false},
        {"fan_club", 1, 10, false, false},
        {"fan_crowd", 1, 10, false, false},
        {"fan_nation", 1, 10, false, false},
        {"half_million_sold", 2, 50, false, false},
        {"million_seller", 3, 80, false, false},
        {"ten_million_seller", 4, 100, false, false},
        {"hundred_million_seller", 5, 250, true, false},
        {"first_specialist", 2, 50, false, false},
        {"first_expert", 2, 100, false, false},
        {"mixed_team", 2, 50, false, false},
        {"market_mover", 2, 50, false, false},
        {"team_of_seven", 2, 50, false, false},
        {"secret_studio", 2, 200, false, false},
        {"moving_up", 2, 100, false, false},
        {"ten_perfect_reviews", 6, 100, false, true},
        {"critics_darling", 6, 100, false, true},
        {"press_favourite", 6, 100, false, true},
        {"egg_hunter", 7, 150, false, false},
        {"office_secret", 7, 150, true, false},
        {"pixel_pioneer", 7, 150, true, false},
        {"desk_hero", 7, 150, true, false},
        {"tiny_tycoon", 7, 150, true, false},
        {"garage_dreams", 7, 150, true, false},
        {"house_brand", 7, 150, true, false},
        {"last_patch", 7, 150, true, false},
        {"crunch_survivor", 7, 150, true, false},
        {"tribute", 7, 150, false, false},
        {"button_masher", 7, 50, false, false},
        {"genre_master", 1, 70, false, false},
        {"hall_of_fame", 1, 100, false, false},
        {"fresh_start", 8, 100, false, false},
        {"night_owl", 8, 70, true, false},
        {"speed_demon", 1, 20, true, false},
    }};

    // Indexed from 0 while a row's group starts at 1: the review rows' group 6 is index 5,
    // critics.
    const std::array<const char*, 8> kGroups{"first_steps", "growing_studio", "million", "ten_million", "hundred_million",
                                             "critics", "secrets", "the_studio"};

    const std::array<const char*, 2> kEggNames22{"Pixel Pioneer", "Pioneer of Pixels"};
    const std::array<const char*, 3> kEggNames23{"Desk Hero", "Office Hero", "Hero of the Desk"};
    // Every entry in this list is lower case, unlike the lists around it.
    const std::array<const char*, 2> kEggNamesLower24{"tiny tycoon", "little tycoon"};
    const std::array<const char*, 2> kEggNames25{"GARAGE DREAMS", "Garage Dreams II"};
    const std::array<const char*, 2> kEggNames28{"CRUNCH", "Crunch!"};
}
