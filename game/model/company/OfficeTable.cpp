/*
 * Checks the office balancing table and answers lookups by level. Check goes through the entries
 * first and the table-wide numbers last, and returns the first problem it meets as text. Find is
 * the tolerant lookup that the others build on: Get turns its null into an exception, while
 * MonthlyCost falls back to the first level.
 */
#include "game/model/company/OfficeTable.h"

#include <cmath>

#include "game/model/data/CheckedTableRead.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace Game
{
    namespace
    {
        // A cash amount or factor the rules can charge: a number, not below 0.
        std::string CheckAmount(const char* what, double value)
        {
            // Fields start as not-a-number, so this case gets its own message; infinities and
            // negative values get the one below.
            if (std::isnan(value))
                return std::string(what) + " is missing or not a number";
            if (!std::isfinite(value) || value < 0)
                return std::string(what) + " must be a number of at least 0, not " + std::to_string(value);
            return {};
        }
    }

    void OfficeTableEntry::Bind(mrt::ClassBuilder<OfficeTableEntry>& c)
    {
        // The table's asset holds its levels.
        c.Serializable();
        c.Field("level", &OfficeTableEntry::level);
        c.Field("monthlyCost", &OfficeTableEntry::monthlyCost);
        c.Field("movePrice", &OfficeTableEntry::movePrice);
        c.Field("factor", &OfficeTableEntry::factor);
        c.Field("price", &OfficeTableEntry::price);
        c.Field("nameKey", &OfficeTableEntry::nameKey);
        c.Field("descriptionKey", &OfficeTableEntry::descriptionKey);
        c.Field("textA", &OfficeTableEntry::textA);
        c.Field("textB", &OfficeTableEntry::textB);
        c.Field("textC", &OfficeTableEntry::textC);
    }

    // The list exists from the start, so Check on a fresh table reports that level 1 is missing,
    // not that the levels are.
    OfficeTable::OfficeTable() : levels(mrt::New<mrt::List<mrt::Ref<OfficeTableEntry>>>()) {}

    std::string OfficeTable::Check() const
    {
        if (!levels)
            return "the levels are missing";
        bool seen[kLevelCount] = {};
        for (const mrt::Ref<OfficeTableEntry>& e : *levels)
        {
            if (!e)
                return "a level entry is empty";
            // This range test must come before seen is indexed with level - 1. An entry that gives
            // no level keeps its 0 and is reported here.
            if (e->level < kFirstLevel || e->level > kLevelCount)
                return "level " + std::to_string(e->level) + " is not one of 1 .. " + std::to_string(kLevelCount);
            if (seen[e->level - 1])
                return "level " + std::to_string(e->level) + " is listed twice";
            seen[e->level - 1] = true;
            const std::string at = "level " + std::to_string(e->level) + ": ";
            for (const auto& [what, value] : {std::pair{"the monthly cost", e->monthlyCost}, std::pair{"the move price", e->movePrice},
                                              std::pair{"the factor", e->factor}, std::pair{"the price", e->price}})
                if (std::string why = CheckAmount(what, value); !why.empty())
                    return at + why;
            // Only the name key is required; the description and the three view texts may be
            // empty.
            if (!e->nameKey || e->nameKey->Length() == 0)
                return at + "the name key is missing";
        }
        // Duplicates and foreign levels are already ruled out, so only gaps remain: entries for 4,
        // 1 and 2 end with "level 3 is missing".
        for (int32_t level = kFirstLevel; level <= kLevelCount; ++level)
            if (!seen[level - 1])
                return "level " + std::to_string(level) + " is missing";
        for (const auto& [what, value] : {std::pair{"the reduced cost factor", reducedCostFactor},
                                          std::pair{"the first facility price", firstFacilityPrice},
                                          std::pair{"the second facility price", secondFacilityPrice}})
            if (std::string why = CheckAmount(what, value); !why.empty())
                return why;
        // A factor above 1 would make the reduced rent higher than the full one; exactly 1 is
        // accepted and leaves the rent unchanged.
        if (reducedCostFactor > 1)
            return "the reduced cost factor must not exceed 1, not " + std::to_string(reducedCostFactor);
        return {};
    }

    mrt::Ref<OfficeTableEntry> OfficeTable::Find(int32_t level) const
    {
        // A missing list and empty entries are passed over, so the lookup also works on a table
        // that Check would reject.
        if (levels)
            for (const mrt::Ref<OfficeTableEntry>& e : *levels)
                if (e && e->level == level)
                    return e;
        return nullptr;
    }

    const OfficeTableEntry& OfficeTable::Get(int32_t level) const
    {
        const mrt::Ref<OfficeTableEntry> e = Find(level);
        if (!e)
            mrt::Throw<mrt::InvalidOperationException>(std::string(kFileName) + ": level " + std::to_string(level) + " is missing");
        // The reference is to the entry held in the table's list, not to a copy, so it must not be
        // used after that entry has been released.
        return *e;
    }

    double OfficeTable::MonthlyCost(int32_t level, bool reduced) const
    {
        const mrt::Ref<OfficeTableEntry> own = Find(level);
        // With a first-level rent of 1000 and a reduced factor of 0.5, level 7 costs 1000, or 500
        // when reduced. If the first level is missing as well, Get throws.
        double cost = (own ? *own : Get(kFirstLevel)).monthlyCost;
        if (reduced)
            cost *= reducedCostFactor;
        return cost;
    }

    mrt::Ref<OfficeTable> OfficeTable::Read(std::string_view text, std::string& error)
    {
        return ReadCheckedTable<OfficeTable>(text, kFileName, error);
    }

    void OfficeTable::Bind(mrt::ClassBuilder<OfficeTable>& c)
    {
        c.Field("levels", &OfficeTable::levels);
        c.Field("reducedCostFactor", &OfficeTable::reducedCostFactor);
        c.Field("firstFacilityPrice", &OfficeTable::firstFacilityPrice);
        c.Field("secondFacilityPrice", &OfficeTable::secondFacilityPrice);
    }

    void RegisterOfficeTableClasses(mrt::Assembly& a)
    {
        a.Register<OfficeTableEntry>("Game", "OfficeTableEntry");
        a.Register<OfficeTable>("Game", "OfficeTable");
    }
}
