#pragma once

// The game's fixed name lists, compiled in from data/game/names (see
// Area.cmake next to this file). Order and entries are those of the files.

#include <span>

namespace Game
{
    struct NamePair
    {
        const char16_t* first;
        const char16_t* second;
    };

    namespace NameLists
    {
        // Company names: the event's random names and the names with an achievement.
        std::span<const char16_t* const> CompanyRandom();
        std::span<const char16_t* const> CompanySpecial();
        // Job candidates: first names of the two sets, family names, and the
        // named specialists by set and by dominant skill.
        std::span<const char16_t* const> FirstNames1();
        std::span<const char16_t* const> FirstNames2();
        std::span<const char16_t* const> LastNames();
        std::span<const char16_t* const> SpecialistsA1();
        std::span<const char16_t* const> SpecialistsB1();
        std::span<const char16_t* const> SpecialistsMixed1();
        std::span<const char16_t* const> SpecialistsA2();
        std::span<const char16_t* const> SpecialistsB2();
        std::span<const char16_t* const> SpecialistsMixed2();
        // The signatures of fan letters in three groups (first part, second
        // part) and each group's text.
        std::span<const NamePair> FanNamesA();
        std::span<const NamePair> FanNamesB();
        std::span<const NamePair> FanNamesC();
        std::span<const char16_t* const> FanGroups();
        // Clients of project contracts: (key, display name).
        std::span<const NamePair> Clients();
    }
}
