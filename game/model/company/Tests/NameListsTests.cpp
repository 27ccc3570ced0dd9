/*
 * Guards the built-in name lists against accidental edits. Plain lists are checked for their exact
 * size, their number of repeated names and blank entries; pair lists for their size, both parts
 * and a unique identity. The specialist lists are also compared with one another, and the special
 * company names are tested through the lookup that uses them. Sizes are literals, so adding or
 * removing a name means changing the matching row too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/names/NameLists.h"

namespace NL = Game::NameLists;

namespace
{
    // Counts the extra occurrences, not the names concerned: a name that stands three times adds
    // 2. Copying into strings makes the set compare the text and not the pointers.
    int32_t Repeats(std::span<const char16_t* const> names)
    {
        std::set<std::u16string> seen;
        int32_t repeats = 0;
        for (const char16_t* n : names)
            repeats += seen.insert(n).second ? 0 : 1;
        return repeats;
    }

    // An empty name counts as blank too, since the search finds nothing in it. Only the space
    // character is skipped, so a tab would pass as content. The pointer must not be null.
    bool Blank(const char16_t* n) { return std::u16string_view(n).find_first_not_of(u' ') == std::u16string_view::npos; }
}

TEST(NameListsTest, ListsHoldTheirFixedCountsAndRepeatNoNameUnlessMeantTo)
{
    struct Case
    {
        const char* list;
        std::span<const char16_t* const> names;
        size_t count;
        int32_t repeats;
    };
    const Case cases[] = {
        {"company-random", NL::CompanyRandom(), 12, 0},
        {"company-special", NL::CompanySpecial(), 675, 0},
        {"specialists-a1", NL::SpecialistsA1(), 13, 0},
        {"specialists-b1", NL::SpecialistsB1(), 18, 0},
        {"specialists-mixed1", NL::SpecialistsMixed1(), 20, 0},
        {"specialists-a2", NL::SpecialistsA2(), 12, 0},
        {"specialists-b2", NL::SpecialistsB2(), 13, 0},
        {"specialists-mixed2", NL::SpecialistsMixed2(), 13, 0},
        {"first-names-1", NL::FirstNames1(), 199, 0},
        {"first-names-2", NL::FirstNames2(), 195, 0},
        // Two family names appear twice, so those two are drawn more often.
        {"last-names", NL::LastNames(), 499, 2},
        {"fan-groups", NL::FanGroups(), 3, 0},
    };
    for (const Case& c : cases)
    {
        // These checks do not stop the test, so one run reports each list that is off.
        EXPECT_EQ(c.names.size(), c.count) << c.list;
        EXPECT_EQ(Repeats(c.names), c.repeats) << c.list;
        for (const char16_t* n : c.names)
            EXPECT_FALSE(Blank(n)) << c.list;
    }
    // A specialist is drawn until the name is free: no name of one list may
    // stand in another.
    std::set<std::u16string> specialists;
    // Counts each name drawn from the six lists, 89 by the sizes above, while the set keeps the
    // distinct ones. The lists have no repeats of their own, so a smaller set means that two lists
    // share a name.
    size_t total = 0;
    for (auto list : {NL::SpecialistsA1(), NL::SpecialistsB1(), NL::SpecialistsMixed1(), NL::SpecialistsA2(), NL::SpecialistsB2(),
                      NL::SpecialistsMixed2()})
        for (const char16_t* n : list)
            specialists.insert(n), ++total;
    EXPECT_EQ(specialists.size(), total);
}

TEST(NameListsTest, PairListsHoldTheirCountsAndBothParts)
{
    struct Case
    {
        const char* list;
        std::span<const Game::NamePair> pairs;
        size_t count;
        // A client is found by its key; a fan's signature is both parts.
        bool keyed;
    };
    const Case cases[] = {
        {"fan-names-a", NL::FanNamesA(), 10, false},
        {"fan-names-b", NL::FanNamesB(), 8, false},
        {"fan-names-c", NL::FanNamesC(), 5, false},
        {"clients", NL::Clients(), 11, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.pairs.size(), c.count) << c.list;
        std::set<std::u16string> keys;
        for (const Game::NamePair& p : c.pairs)
        {
            EXPECT_FALSE(Blank(p.first) || Blank(p.second)) << c.list;
            // Clients must differ in the first part alone. Fans may share a first part as long as
            // the whole differs, and the bar keeps "ab" with "c" apart from "a" with "bc".
            EXPECT_TRUE(keys.insert(c.keyed ? std::u16string(p.first) : std::u16string(p.first) + u"|" + p.second).second) << c.list;
        }
    }
}

TEST(NameListsTest, SpecialCompanyNamesCompareExactly)
{
    const auto& special = *Game::CompanyNameLists::SpecialCompanyNames();
    // The test must stop here if the list is empty, because the next line reads its first entry.
    ASSERT_GT(special.Count(), 0);
    const mrt::Ref<mrt::String> first = special[0];
    // A new string object with the same text has to match, so the lookup goes by content and not
    // by identity.
    EXPECT_TRUE(Game::CompanyNameLists::IsSpecialName(mrt::String::New(first->View())));
    // This needs a lower-case letter in the first name of the list; a name already in capitals
    // would come back unchanged and still match.
    EXPECT_FALSE(Game::CompanyNameLists::IsSpecialName(first->ToUpperInvariant()));
    // A trailing space is not trimmed away, and below, a null name is answered with false.
    EXPECT_FALSE(Game::CompanyNameLists::IsSpecialName(first + mrt::Str(" ")));
    EXPECT_FALSE(Game::CompanyNameLists::IsSpecialName(nullptr));
}
