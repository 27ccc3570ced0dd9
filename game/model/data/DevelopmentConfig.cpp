#include "game/model/data/DevelopmentConfig.h"

#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"

namespace Game
{
    WeightMatrix::WeightMatrix(std::initializer_list<std::initializer_list<double>> values) : rows(mrt::New<mrt::List<mrt::Ref<Row>>>())
    {
        for (const auto& r : values)
        {
            auto row = mrt::New<Row>();
            row->values = mrt::New<mrt::List<double>>();
            for (double v : r)
                row->values->Add(v);
            rows->Add(row);
        }
    }

    double WeightMatrix::Get(int32_t row, int32_t column) const { return (*(*rows)[row]->values)[column]; }

    void WeightMatrix::Set(int32_t row, int32_t column, double value) { (*(*rows)[row]->values)[column] = value; }

    int32_t WeightMatrix::GetRowCount() const { return rows ? rows->Count() : 0; }

    void WeightMatrix::Bind(mrt::ClassBuilder<WeightMatrix>& c) { c.Field("rows", &WeightMatrix::rows); }

    DevelopmentConfig::DevelopmentConfig()
        : stage1Items(mrt::New<ItemList>()), stage2Items(mrt::New<ItemList>()), stage3Items(mrt::New<ItemList>()),
          stageItemsCache(mrt::New<ItemList>()), extraItems(mrt::New<ItemList>()), allItemsCache(mrt::New<ItemList>())
    {
    }

    namespace
    {
        void Append(DevelopmentConfig::ItemList& to, const mrt::Ref<DevelopmentConfig::ItemList>& from)
        {
            if (from)
                for (const auto& item : *from)
                    to.Add(item);
        }
    }

    const mrt::Ref<DevelopmentConfig::ItemList>& DevelopmentConfig::GetStageItems()
    {
        stageItemsCache->Clear();
        Append(*stageItemsCache, stage1Items);
        Append(*stageItemsCache, stage2Items);
        Append(*stageItemsCache, stage3Items);
        return stageItemsCache;
    }

    mrt::Ref<DevelopmentConfig::ItemList> DevelopmentConfig::GetStageGroup(int32_t stage) const
    {
        auto group = mrt::New<ItemList>();
        Append(*group, stage == 0 ? stage1Items : stage == 1 ? stage2Items : stage3Items);
        return group;
    }

    const mrt::Ref<DevelopmentConfig::ItemList>& DevelopmentConfig::GetAllItems()
    {
        mrt::Ref<ItemList> stages = GetStageItems();
        allItemsCache->Clear();
        Append(*allItemsCache, stages);
        Append(*allItemsCache, extraItems);
        allItemsCache->Add(singleItemA);
        allItemsCache->Add(singleItemB);
        return allItemsCache;
    }

    mrt::Ref<ConfigurationItem> DevelopmentConfig::FindItem(const mrt::Ref<mrt::String>& key)
    {
        for (const auto& item : *GetAllItems())
            if (item && mrt::String::Equals(item->id, key))
                return item;
        return nullptr;
    }

    double DevelopmentConfig::GetRepeatFactor(Company* company, const mrt::Ref<mrt::String>& key)
    {
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        if (!project || !project->features)
            return 1.0;
        int32_t uses = 0;
        for (const auto& f : *project->features)
            if (f && mrt::String::Equals(f->Id, key))
                ++uses;
        return uses == 0 ? 1.0 : uses == 1 ? 0.7 : 0.3;
    }

    double DevelopmentConfig::GetProgressTerm(double progress) { return std::fabs(progress - 0.7) * -0.5; }

    double DevelopmentConfig::AdjustForSequel(double value, bool firstFlag, bool secondFlag, bool thirdFlag)
    {
        double s = value * 0.2;
        if (firstFlag)
            s = -s;
        if (secondFlag)
            s = s >= 0 ? s * 0.5 : s * 2;
        else if (thirdFlag)
            s = s < 0 ? -s : s * 1.2;
        return value + s;
    }

    std::vector<double> DevelopmentConfig::ApplyOverrides(std::vector<double> weights, const WeightMatrix& matrix, int32_t column)
    {
        if (!matrix.rows)
            mrt::Throw<mrt::NullReferenceException>("The override matrix has no rows");
        for (int32_t i = 0; i < matrix.GetRowCount() && i < static_cast<int32_t>(weights.size()); ++i)
        {
            const double v = matrix.Get(i, column);
            if (std::fabs(v) > std::numeric_limits<double>::denorm_min())
                weights[static_cast<size_t>(i)] = v;
        }
        return weights;
    }

    void DevelopmentConfig::Bind(mrt::ClassBuilder<DevelopmentConfig>& c)
    {
        c.Field("stage1Items", &DevelopmentConfig::stage1Items);
        c.Field("stage2Items", &DevelopmentConfig::stage2Items);
        c.Field("stage3Items", &DevelopmentConfig::stage3Items);
        c.Field("stageItemsCache", &DevelopmentConfig::stageItemsCache);
        c.Field("extraItems", &DevelopmentConfig::extraItems);
        c.Field("singleItemA", &DevelopmentConfig::singleItemA);
        c.Field("singleItemB", &DevelopmentConfig::singleItemB);
        c.Field("allItemsCache", &DevelopmentConfig::allItemsCache);
    }

    void RegisterDevelopmentConfigClasses(mrt::Assembly& a)
    {
        a.Register<WeightMatrix>("Game", "WeightMatrix");
        a.Register<WeightMatrix::Row>("Game", "WeightMatrix/Row");
        a.Register<DevelopmentConfig>("Game", "DevelopmentConfig");
    }
}
