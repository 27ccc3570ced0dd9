#pragma once

// The offices as balancing data (data/game/settings/OfficeTable.json): per
// level its monthly running cost, the price of moving into it, the company
// record's factor and price, and the keys of its texts; besides them the
// share of the running cost that a reduced office cost leaves and the prices
// of the two facilities of the largest office. The weekly costs, the office
// and facility events and the company's office-level list all read it.

#include <limits>
#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class OfficeTableEntry final : public mrt::Object
    {
        MRT_CLASS(OfficeTableEntry, mrt::Object)
    public:
        // Numbers start as not-a-number so that one the file leaves out or
        // gives as something else is caught by Check.
        int32_t level = 0;
        // Office rent of one month, in cash units.
        double monthlyCost = std::numeric_limits<double>::quiet_NaN();
        // Paid once by the event that moves the company into this office, in
        // cash units (0 for the first office, which no event offers).
        double movePrice = std::numeric_limits<double>::quiet_NaN();
        // The company record's factor and price of the level.
        double factor = std::numeric_limits<double>::quiet_NaN();
        double price = std::numeric_limits<double>::quiet_NaN();
        // Text keys: the localized name and description (empty: none), and
        // the office views' three texts (empty: none).
        mrt::Ref<mrt::String> nameKey;
        mrt::Ref<mrt::String> descriptionKey;
        mrt::Ref<mrt::String> textA;
        mrt::Ref<mrt::String> textB;
        mrt::Ref<mrt::String> textC;
        static void Bind(mrt::ClassBuilder<OfficeTableEntry>& c);
    };

    class OfficeTable final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(OfficeTable, VezozEngine::ScriptableObject)
    public:
        static constexpr const char* kFileName = "settings/OfficeTable.json";
        static constexpr int32_t kFirstLevel = 1;
        static constexpr int32_t kLevelCount = 4;

        OfficeTable();
        // Levels 1 .. 4, each once, in any order.
        mrt::Ref<mrt::List<mrt::Ref<OfficeTableEntry>>> levels;
        // The share of the office rent that is charged while the company's
        // progress record has OfficeCostReduced set (a factor, 0 .. 1).
        double reducedCostFactor = std::numeric_limits<double>::quiet_NaN();
        // The two facilities of the largest office, in cash units.
        double firstFacilityPrice = std::numeric_limits<double>::quiet_NaN();
        double secondFacilityPrice = std::numeric_limits<double>::quiet_NaN();

        // Empty when the table is whole; otherwise why it is not, naming the
        // level and the value.
        std::string Check() const;
        // The entry of the level; null when the table has none.
        mrt::Ref<OfficeTableEntry> Find(int32_t level) const;
        // The entry of the level, or an exception naming the file.
        const OfficeTableEntry& Get(int32_t level) const;
        // The rent of a month in an office of the level: levels outside the
        // table pay the first office's rent.
        double MonthlyCost(int32_t level, bool reduced) const;

        // The table read from a text of the file's form and checked; null with
        // the reason (prefixed by the file name) when it does not read or is
        // not whole.
        static mrt::Ref<OfficeTable> Read(std::string_view text, std::string& error);

        static void Bind(mrt::ClassBuilder<OfficeTable>& c);
    };

    void RegisterOfficeTableClasses(mrt::Assembly& assembly);
}
