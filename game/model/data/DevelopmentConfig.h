#pragma once

// The configuration items a player can put into a game while it is
// developed, in three stage groups, a further group and two single items,
// and the rules of using one.

#include <initializer_list>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/ModelRecords.h"

namespace Game
{
    class Company;

    // Per-topic override of item genre weights: one row per genre, one column per stage item.
    class WeightMatrix final : public mrt::Object
    {
        MRT_CLASS(WeightMatrix, mrt::Object)
    public:
        class Row final : public mrt::Object
        {
            MRT_CLASS(Row, mrt::Object)
        public:
            mrt::Ref<mrt::List<double>> values;
            static void Bind(mrt::ClassBuilder<Row>& c) { c.Field("values", &Row::values); }
        };

        WeightMatrix() = default;
        explicit WeightMatrix(std::initializer_list<std::initializer_list<double>> rows);

        mrt::Ref<mrt::List<mrt::Ref<Row>>> rows;

        double Get(int32_t row, int32_t column) const;
        void Set(int32_t row, int32_t column, double value);
        int32_t GetRowCount() const;
        static void Bind(mrt::ClassBuilder<WeightMatrix>& c);
    };

    class DevelopmentConfig final : public mrt::Object
    {
        MRT_CLASS(DevelopmentConfig, mrt::Object)
    public:
        using ItemList = mrt::List<mrt::Ref<ConfigurationItem>>;

        DevelopmentConfig();

        mrt::Ref<ItemList> stage1Items;
        mrt::Ref<ItemList> stage2Items;
        mrt::Ref<ItemList> stage3Items;
        mrt::Ref<ItemList> stageItemsCache;
        mrt::Ref<ItemList> extraItems;
        mrt::Ref<ConfigurationItem> singleItemA;
        mrt::Ref<ConfigurationItem> singleItemB;
        mrt::Ref<ItemList> allItemsCache;

        const mrt::Ref<ItemList>& GetStageItems();
        mrt::Ref<ItemList> GetStageGroup(int32_t stage) const;
        const mrt::Ref<ItemList>& GetAllItems();
        mrt::Ref<ConfigurationItem> FindItem(const mrt::Ref<mrt::String>& key);

        // 1.0 for an item not yet in the current project's features, 0.7 for
        // its second use, 0.3 from the third on; 1.0 without a feature list.
        static double GetRepeatFactor(Company* company, const mrt::Ref<mrt::String>& key);
        // The development-progress term of a use: 0 at 0.7, less on both sides.
        static double GetProgressTerm(double progress);
        // The sequel share of a use's value, by the project's three flags.
        static double AdjustForSequel(double value, bool firstFlag, bool secondFlag, bool thirdFlag);
        // The item's weights with the topic's non-zero overrides of its stage column.
        static std::vector<double> ApplyOverrides(std::vector<double> weights, const WeightMatrix& matrix, int32_t column);

        static void Bind(mrt::ClassBuilder<DevelopmentConfig>& c);
    };

    void RegisterDevelopmentConfigClasses(mrt::Assembly& a);
}
