#pragma once

// The configuration items a player can put into a game while it is
// developed, in three stage groups, a further group and two single items,
// and the rules of using one.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/GameDataCopy.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class Company;
    class GameProject;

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

    class DevelopmentConfig final : public VezozEngine::ScriptableObject, public IGameData
    {
        MRT_CLASS(DevelopmentConfig, VezozEngine::ScriptableObject)
    public:
        using ItemList = mrt::List<mrt::Ref<ConfigurationItem>>;

        DevelopmentConfig();
        ~DevelopmentConfig() override;
        DevelopmentConfig(const DevelopmentConfig&) = delete;
        DevelopmentConfig& operator=(const DevelopmentConfig&) = delete;

        mrt::Ref<ItemList> stage1Items;
        mrt::Ref<ItemList> stage2Items;
        mrt::Ref<ItemList> stage3Items;
        mrt::Ref<ItemList> stageItemsCache;
        mrt::Ref<ItemList> extraItems;
        mrt::Ref<ConfigurationItem> singleItemA;
        mrt::Ref<ConfigurationItem> singleItemB;
        mrt::Ref<ItemList> allItemsCache;
        // The six genres the fits are read in.
        mrt::Ref<GameGenres> genres;

        const mrt::Ref<ItemList>& GetStageItems();
        mrt::Ref<ItemList> GetStageGroup(int32_t stage) const;
        const mrt::Ref<ItemList>& GetAllItems();
        mrt::Ref<ConfigurationItem> FindItem(const mrt::Ref<mrt::String>& key);
        // Held around a pass that only reads (the unlock pass): the items and
        // their keys stay as they are while it runs, so `FindItem` checks
        // them once in it instead of on every call.
        class SteadyReads
        {
        public:
            explicit SteadyReads(mrt::Ref<DevelopmentConfig> config);
            ~SteadyReads();
            SteadyReads(const SteadyReads&) = delete;
            SteadyReads& operator=(const SteadyReads&) = delete;

        private:
            mrt::Ref<DevelopmentConfig> m_Config;
        };

        // 1.0 for an item not yet in the current project's features, 0.7 for
        // its second use, 0.3 from the third on; 1.0 without a feature list.
        static double GetRepeatFactor(Company* company, const mrt::Ref<mrt::String>& key);
        // The development-progress term of a use: 0 at 0.7, less on both sides.
        static double GetProgressTerm(double progress);
        // The sequel share of a use's value, by the project's three flags.
        static double AdjustForSequel(double value, bool firstFlag, bool secondFlag, bool thirdFlag);
        // The item's weights with the topic's non-zero overrides of its stage column.
        static std::vector<double> ApplyOverrides(std::vector<double> weights, const WeightMatrix& matrix, int32_t column);

        // The two item kinds that take no part in the rates; their factor is always 1.
        static constexpr const char16_t* kFixedKindA = u"fixed_a";
        static constexpr const char16_t* kFixedKindB = u"fixed_b";
        static constexpr const char* kNoRowsError = "DevelopmentConfig: the topic's override matrix has no rows: ";
        static constexpr const char* kUnknownItemError = "DevelopmentConfig: there is no configuration item '";
        static constexpr const char* kUnknownItemErrorEnd = "' to apply";

        // The item's fit for the project's genres, with the topic's overrides
        // of a stage item's column. An item without weights takes those of
        // the first item with its key.
        double GetItemGenreFit(const mrt::Ref<ConfigurationItem>& item, GameProject* project);
        double GetItemGenreFitByKey(const mrt::Ref<mrt::String>& key, GameProject* project);
        // 1 for the two fixed kinds, else experience factor times genre fit
        // for the current project; NullReferenceException for an unknown key.
        double GetItemFactor(Company* company, const mrt::Ref<mrt::String>& key);
        static double GetExperienceFactor(const mrt::Ref<ConfigurationItem>& item);
        // The player puts the item into the current project: its value joins
        // the project's bonus, its cost is paid and the use is recorded.
        void ApplyItem(Company* company, const mrt::Ref<mrt::String>& key);
        // How much the market wants the area now: 1 for the two fixed kinds;
        // otherwise 1.2, less 0.08 for each of the company's last five
        // released games that used the area (down to 0.8), so that the same
        // areas game after game are worth less.
        double GetMarketFit(Company* company, ConfigurationItem* area) const;
        // The type's logger channel, made on first use.
        static const mrt::Ref<TallowinCommonCore::Logger>& Log();

        // The groups and the two single items of a freshly read configuration.
        void CopyDataInto(mrt::Object* target) override;

        static void Bind(mrt::ClassBuilder<DevelopmentConfig>& c);

    private:
        // What a cache list was last filled from: each source list (kept, so
        // that its address is not reused) with its version and count, and
        // the cache list's own version, so that a caller who changed the
        // handed-out list gets it refilled as before.
        struct ListStamp
        {
            mrt::Ref<ItemList> list;
            int32_t version = -1;
            int32_t count = -1;
            bool Matches(const mrt::Ref<ItemList>& l) const;
            void Take(const mrt::Ref<ItemList>& l);
        };
        ListStamp m_StageSources[3];
        ListStamp m_StageFilled;
        ListStamp m_AllSources[2];
        mrt::Ref<ConfigurationItem> m_AllSingles[2];
        ListStamp m_AllFilled;
        bool m_AllValid = false;
        // The first item of each key in the all-items list, and the key each
        // item had then: texts are never changed in place, so the table holds
        // while every item keeps its key object. The table is defined in the
        // source, made when first built.
        struct KeyTable;
        KeyTable* m_FirstByKey = nullptr;
        std::vector<mrt::Ref<mrt::String>> m_KeysAtBuild;
        bool m_KeysValid = false;
        // The first key text objects asked for since the table was built,
        // with what they found: the rules ask with the same few texts every
        // tenth of a week. Each text is kept, so its address is not reused.
        static constexpr size_t kKeyTextsKept = 16;
        std::vector<std::pair<mrt::Ref<mrt::String>, ConfigurationItem*>> m_ByKeyText;
        // Steady reads held, and whether the items were checked since the first was taken.
        int32_t m_SteadyReads = 0;
        bool m_CheckedWhileSteady = false;
    };

    // The configuration's settings asset of six numbers; its readers lie
    // outside the model.
    class DevelopmentNumbers final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(DevelopmentNumbers, VezozEngine::ScriptableObject)
    public:
        int32_t CountA = 5;
        double FactorB = 1.5;
        int32_t AmountC = 1800;
        int32_t AmountD = 1500;
        int32_t AmountE = 1000;
        int32_t AmountF = 1000;
        static void Bind(mrt::ClassBuilder<DevelopmentNumbers>& c);
    };

    void RegisterDevelopmentConfigClasses(mrt::Assembly& a);
}
