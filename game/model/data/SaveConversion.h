#pragma once

// The small classes between the model and its save record: the converters
// of research items and bundles (always resolved against the registry's
// shared items), the bundle and engine-project records, the saved
// id/value record and a log line written once per owner.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class GameDataRegistry;
    class ResearchItem;

    using ResearchItemList = mrt::List<mrt::Ref<ResearchItem>>;
    using TextList = mrt::List<mrt::Ref<mrt::String>>;

    class SavedResearchValue final : public mrt::Object
    {
        MRT_CLASS(SavedResearchValue, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        double value = 0;
        static void Bind(mrt::ClassBuilder<SavedResearchValue>& c);
    };

    // A finished engine: a numbered, named set of research items.
    class ResearchBundle final : public mrt::Object
    {
        MRT_CLASS(ResearchBundle, mrt::Object)
    public:
        ResearchBundle();
        int32_t number = 0;
        mrt::Ref<mrt::String> name;
        mrt::Ref<ResearchItemList> items;
        mrt::Ref<ResearchItemList> extraItems;
        // What the finished engine is worth to its licence income.
        double qualityTotal = 0;
        double cost = 0;
        double completedWeek = 0;
        // An offer for the engine was settled.
        bool settled = false;

        mrt::Ref<mrt::String> get_Name() const { return name; }
        // Its name: what a plain list row shows of it.
        mrt::Ref<mrt::String> ToString() const override { return name ? name : mrt::String::Empty(); }
        static void Bind(mrt::ClassBuilder<ResearchBundle>& c);
    };

    // The bundle's save form: its items as ids.
    class ResearchBundleSaveRecord final : public mrt::Object
    {
        MRT_CLASS(ResearchBundleSaveRecord, mrt::Object)
    public:
        ResearchBundleSaveRecord();
        int32_t number = 0;
        mrt::Ref<mrt::String> name;
        mrt::Ref<TextList> items;
        mrt::Ref<ResearchItemList> extraItems;
        double qualityTotal = 0;
        double cost = 0;
        double completedWeek = 0;
        bool settled = false;
        static void Bind(mrt::ClassBuilder<ResearchBundleSaveRecord>& c);
    };

    // The engine project the game director runs until it becomes a bundle.
    class EngineProject final : public mrt::Object
    {
        MRT_CLASS(EngineProject, mrt::Object)
    public:
        EngineProject();
        mrt::Ref<mrt::String> name;
        double cost = 0;
        double duration = 0;
        double elapsed = 0;
        mrt::Ref<ResearchItemList> items;
        mrt::Ref<ResearchItem> currentItem;
        // Done work over the total work (duration), 0 to 1.
        double progress = 0;
        // Work tasks the staff have still to take up.
        double openTasks = 0;
        // Never below 0.
        double remainingWork = 0;
        static void Bind(mrt::ClassBuilder<EngineProject>& c);
    };

    class ResearchIdConverter final : public mrt::Object
    {
        MRT_CLASS(ResearchIdConverter, mrt::Object)
    public:
        mrt::Ref<GameDataRegistry> registry;

        mrt::Ref<mrt::String> ToId(const mrt::Ref<ResearchItem>& item) const;
        // Null for an id the registry lacks.
        mrt::Ref<ResearchItem> FindById(const mrt::Ref<mrt::String>& id) const;
        static void Bind(mrt::ClassBuilder<ResearchIdConverter>& c);
    };

    class ResearchBundleConverter final : public mrt::Object
    {
        MRT_CLASS(ResearchBundleConverter, mrt::Object)
    public:
        mrt::Ref<ResearchIdConverter> idConverter;

        // A null entry among the items is a null-reference error.
        mrt::Ref<ResearchBundleSaveRecord> ToRecord(const mrt::Ref<ResearchBundle>& bundle) const;
        // Unknown ids are dropped.
        mrt::Ref<ResearchBundle> FromRecord(const mrt::Ref<ResearchBundleSaveRecord>& record) const;
        static void Bind(mrt::ClassBuilder<ResearchBundleConverter>& c);
    };

    class ResearchValueConverter final : public mrt::Object
    {
        MRT_CLASS(ResearchValueConverter, mrt::Object)
    public:
        mrt::Ref<GameDataRegistry> registry;

        mrt::Ref<SavedResearchValue> ToRecord(const mrt::Ref<ResearchItem>& item) const;
        // The shared catalogue item of the id, which takes the saved value;
        // null for an unknown id.
        mrt::Ref<ResearchItem> FromRecord(const mrt::Ref<SavedResearchValue>& record) const;
        static void Bind(mrt::ClassBuilder<ResearchValueConverter>& c);
    };

    class OneTimeLog final : public mrt::Object
    {
        MRT_CLASS(OneTimeLog, mrt::Object)
    public:
        static constexpr const char* kPrefix = "[once] ";
        static constexpr const char* kSuffix = " (reported once)";

        bool armed = true;
        mrt::Ref<TallowinCommonCore::Logger> logger;

        void Report(const mrt::Ref<mrt::Object>& sender, const mrt::Ref<mrt::String>& message);
        static void Bind(mrt::ClassBuilder<OneTimeLog>& c);
    };

    void RegisterSaveConversionClasses(mrt::Assembly& assembly);
}
