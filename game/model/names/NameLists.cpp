/*
 * Compiles the name lists into constant arrays and hands each one out as a span. The entries stand
 * in .inc files that are included between an array's braces, so those files hold bare initialisers
 * and no declarations. The spans are views of static storage: nothing is copied, and they stay
 * valid for the whole run.
 */
#include "game/model/names/NameLists.h"

namespace Game::NameLists
{
    namespace
    {
        // No size is written, so the array's length follows the entries in the .inc file. A file
        // without entries would leave the array with no initialiser to take its length from, which
        // standard C++ rejects.
        constexpr const char16_t* kCompanyRandom[] = {
#include "game/model/names/company-random.inc"
        };
        constexpr const char16_t* kCompanySpecial[] = {
#include "game/model/names/company-special.inc"
        };
        constexpr const char16_t* kFirstNames1[] = {
#include "game/model/names/first-names-1.inc"
        };
        constexpr const char16_t* kFirstNames2[] = {
#include "game/model/names/first-names-2.inc"
        };
        constexpr const char16_t* kLastNames[] = {
#include "game/model/names/last-names.inc"
        };
        constexpr const char16_t* kSpecialistsA1[] = {
#include "game/model/names/specialists-a1.inc"
        };
        constexpr const char16_t* kSpecialistsB1[] = {
#include "game/model/names/specialists-b1.inc"
        };
        constexpr const char16_t* kSpecialistsMixed1[] = {
#include "game/model/names/specialists-mixed1.inc"
        };
        constexpr const char16_t* kSpecialistsA2[] = {
#include "game/model/names/specialists-a2.inc"
        };
        constexpr const char16_t* kSpecialistsB2[] = {
#include "game/model/names/specialists-b2.inc"
        };
        constexpr const char16_t* kSpecialistsMixed2[] = {
#include "game/model/names/specialists-mixed2.inc"
        };
        // Entries here initialise a NamePair, so each needs both parts. One braced with its first
        // part alone would still compile and leave second null.
        constexpr NamePair kFanNamesA[] = {
#include "game/model/names/fan-names-a.inc"
        };
        constexpr NamePair kFanNamesB[] = {
#include "game/model/names/fan-names-b.inc"
        };
        constexpr NamePair kFanNamesC[] = {
#include "game/model/names/fan-names-c.inc"
        };
        constexpr const char16_t* kFanGroups[] = {
#include "game/model/names/fan-groups.inc"
        };
        constexpr NamePair kClients[] = {
#include "game/model/names/clients.inc"
        };
    }

    // The conversion to a span takes the length from the array's type, so callers get the right
    // size() after a list grows or shrinks, with no count to keep in step.
    std::span<const char16_t* const> CompanyRandom() { return kCompanyRandom; }
    std::span<const char16_t* const> CompanySpecial() { return kCompanySpecial; }
    std::span<const char16_t* const> FirstNames1() { return kFirstNames1; }
    std::span<const char16_t* const> FirstNames2() { return kFirstNames2; }
    std::span<const char16_t* const> LastNames() { return kLastNames; }
    std::span<const char16_t* const> SpecialistsA1() { return kSpecialistsA1; }
    std::span<const char16_t* const> SpecialistsB1() { return kSpecialistsB1; }
    std::span<const char16_t* const> SpecialistsMixed1() { return kSpecialistsMixed1; }
    std::span<const char16_t* const> SpecialistsA2() { return kSpecialistsA2; }
    std::span<const char16_t* const> SpecialistsB2() { return kSpecialistsB2; }
    std::span<const char16_t* const> SpecialistsMixed2() { return kSpecialistsMixed2; }
    std::span<const NamePair> FanNamesA() { return kFanNamesA; }
    std::span<const NamePair> FanNamesB() { return kFanNamesB; }
    std::span<const NamePair> FanNamesC() { return kFanNamesC; }
    std::span<const char16_t* const> FanGroups() { return kFanGroups; }
    std::span<const NamePair> Clients() { return kClients; }
}
