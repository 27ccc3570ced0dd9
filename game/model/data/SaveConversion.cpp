/*
 * Turns research bundles and per-item values into small save records and back, storing ids in
 * place of whole research items. On loading, the ids are looked up in the game data registry, and
 * those it does not find drop out. Bundles pass through a JSON token that carries the equally
 * named fields, while their item list is converted by hand. The converters need their injected
 * members set before use. A separate logger reports an error once and then stays silent.
 */
#include "game/model/data/SaveConversion.h"

#include "Platform/Injection/Container.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/model/data/GameDataRegistry.h"

namespace Game
{
    void SavedResearchValue::Bind(mrt::ClassBuilder<SavedResearchValue>& c)
    {
        c.Field("id", &SavedResearchValue::id);
        c.Field("value", &SavedResearchValue::value);
    }

    // Both lists exist from the start, so a new bundle can be filled at once.
    ResearchBundle::ResearchBundle() : items(mrt::New<ResearchItemList>()), extraItems(mrt::New<ResearchItemList>()) {}

    // These names have to match those bound by ResearchBundleSaveRecord, because the converter
    // moves the fields from one to the other by name. A new field belongs in both lists.
    void ResearchBundle::Bind(mrt::ClassBuilder<ResearchBundle>& c)
    {
        c.Field("number", &ResearchBundle::number);
        c.Field("name", &ResearchBundle::name);
        c.Field("items", &ResearchBundle::items);
        c.Field("extraItems", &ResearchBundle::extraItems);
        c.Field("qualityTotal", &ResearchBundle::qualityTotal);
        c.Field("cost", &ResearchBundle::cost);
        c.Field("completedWeek", &ResearchBundle::completedWeek);
        c.Field("settled", &ResearchBundle::settled);
    }

    // Here items holds ids as text, while extraItems still holds whole research items.
    ResearchBundleSaveRecord::ResearchBundleSaveRecord() : items(mrt::New<TextList>()), extraItems(mrt::New<ResearchItemList>()) {}

    void ResearchBundleSaveRecord::Bind(mrt::ClassBuilder<ResearchBundleSaveRecord>& c)
    {
        c.Field("number", &ResearchBundleSaveRecord::number);
        c.Field("name", &ResearchBundleSaveRecord::name);
        // Shares its name with the bundle's list but not its element type, which is why the
        // converter takes this entry out of the token in both directions.
        c.Field("items", &ResearchBundleSaveRecord::items);
        c.Field("extraItems", &ResearchBundleSaveRecord::extraItems);
        c.Field("qualityTotal", &ResearchBundleSaveRecord::qualityTotal);
        c.Field("cost", &ResearchBundleSaveRecord::cost);
        c.Field("completedWeek", &ResearchBundleSaveRecord::completedWeek);
        c.Field("settled", &ResearchBundleSaveRecord::settled);
    }

    EngineProject::EngineProject() : items(mrt::New<ResearchItemList>()) {}

    // Both items and currentItem are bound as they are; the id converters in this code do not
    // handle this type.
    void EngineProject::Bind(mrt::ClassBuilder<EngineProject>& c)
    {
        c.Field("name", &EngineProject::name);
        c.Field("cost", &EngineProject::cost);
        c.Field("duration", &EngineProject::duration);
        c.Field("elapsed", &EngineProject::elapsed);
        c.Field("items", &EngineProject::items);
        c.Field("currentItem", &EngineProject::currentItem);
        c.Field("progress", &EngineProject::progress);
        c.Field("openTasks", &EngineProject::openTasks);
        c.Field("remainingWork", &EngineProject::remainingWork);
    }

    // Throws on a null item, but passes on an item's unset Id without complaint.
    mrt::Ref<mrt::String> ResearchIdConverter::ToId(const mrt::Ref<ResearchItem>& item) const
    {
        if (!item)
            mrt::ThrowNullReference();
        return item->Id;
    }

    // Throws if the registry has not been injected. An id that is not found is no error here;
    // FromRecord tests the result.
    mrt::Ref<ResearchItem> ResearchIdConverter::FindById(const mrt::Ref<mrt::String>& id) const
    {
        if (!registry)
            mrt::ThrowNullReference();
        return registry->FindResearchItem(id);
    }

    void ResearchIdConverter::Bind(mrt::ClassBuilder<ResearchIdConverter>& c)
    {
        c.Field("registry", &ResearchIdConverter::registry).Attr<injection::InjectAttribute>();
    }

    mrt::Ref<ResearchBundleSaveRecord> ResearchBundleConverter::ToRecord(const mrt::Ref<ResearchBundle>& bundle) const
    {
        if (!bundle)
            mrt::ThrowNullReference();
        // The shared fields through the bundle's JSON form; its items travel
        // as ids.
        jsonser::JsonSerializer s;
        jsonser::JsonToken token = s.ToToken(bundle);
        // Must happen before FromToken: the token holds whole items under this name, where the
        // record expects strings.
        token.erase("items");
        mrt::Ref<ResearchBundleSaveRecord> record = mrt::Cast<ResearchBundleSaveRecord>(s.FromToken(token, mrt::TypeOf<ResearchBundleSaveRecord>::Get()));
        // Starts from an empty list, whatever FromToken left in the field.
        record->items = mrt::New<TextList>();
        if (bundle->items)
            for (const mrt::Ref<ResearchItem>& item : *bundle->items)
            {
                // A null entry stops the whole conversion rather than being skipped, so no record
                // with a silently shortened list is returned.
                if (!item)
                    mrt::ThrowNullReference();
                record->items->Add(item->Id);
            }
        return record;
    }

    // The reverse of ToRecord, except that it tolerates gaps: a null id list gives an empty bundle
    // list.
    mrt::Ref<ResearchBundle> ResearchBundleConverter::FromRecord(const mrt::Ref<ResearchBundleSaveRecord>& record) const
    {
        if (!record)
            mrt::ThrowNullReference();
        jsonser::JsonSerializer s;
        jsonser::JsonToken token = s.ToToken(record);
        token.erase("items");
        mrt::Ref<ResearchBundle> bundle = mrt::Cast<ResearchBundle>(s.FromToken(token, mrt::TypeOf<ResearchBundle>::Get()));
        bundle->items = mrt::New<ResearchItemList>();
        if (record->items)
            for (const mrt::Ref<mrt::String>& id : *record->items)
                if (mrt::Ref<ResearchItem> item = idConverter->FindById(id))
                    bundle->items->Add(item);
        return bundle;
    }

    void ResearchBundleConverter::Bind(mrt::ClassBuilder<ResearchBundleConverter>& c)
    {
        c.Field("idConverter", &ResearchBundleConverter::idConverter).Attr<injection::InjectAttribute>();
    }

    // Keeps only the id and SavedValue; everything else about the item has to come from the
    // registry on loading.
    mrt::Ref<SavedResearchValue> ResearchValueConverter::ToRecord(const mrt::Ref<ResearchItem>& item) const
    {
        if (!item)
            mrt::ThrowNullReference();
        mrt::Ref<SavedResearchValue> r = mrt::New<SavedResearchValue>();
        r->id = item->Id;
        r->value = item->SavedValue;
        return r;
    }

    mrt::Ref<ResearchItem> ResearchValueConverter::FromRecord(const mrt::Ref<SavedResearchValue>& record) const
    {
        if (!record || !registry)
            mrt::ThrowNullReference();
        mrt::Ref<ResearchItem> item = registry->FindResearchItem(record->id);
        // Writes the value to the item the registry returned instead of building a new one. For an
        // unknown id the value is dropped and the caller receives null.
        if (item)
            item->SavedValue = record->value;
        return item;
    }

    void ResearchValueConverter::Bind(mrt::ClassBuilder<ResearchValueConverter>& c)
    {
        c.Field("registry", &ResearchValueConverter::registry).Attr<injection::InjectAttribute>();
    }

    // Reports the first message only; the first argument is ignored. A null message still uses up
    // the single report and logs just the prefix and suffix.
    void OneTimeLog::Report(const mrt::Ref<mrt::Object>&, const mrt::Ref<mrt::String>& message)
    {
        if (!armed)
            return;
        // Cleared before logging, so a logger that throws or calls back into Report does not cause
        // a second report.
        armed = false;
        logger->Error(mrt::Str(std::string(kPrefix) + (message ? message->ToUtf8() : std::string()) + kSuffix));
    }

    void OneTimeLog::Bind(mrt::ClassBuilder<OneTimeLog>& c)
    {
        c.Field("armed", &OneTimeLog::armed);
        // Marked for injection, unlike armed, which is ordinary state. The logger must be in place
        // before the first report.
        c.Field("logger", &OneTimeLog::logger).Attr<injection::InjectAttribute>();
    }

    void RegisterSaveConversionClasses(mrt::Assembly& a)
    {
        a.Register<SavedResearchValue>("Game", "SavedResearchValue");
        a.Register<ResearchBundle>("Game", "ResearchBundle");
        a.Register<ResearchBundleSaveRecord>("Game", "ResearchBundleSaveRecord");
        a.Register<EngineProject>("Game", "EngineProject");
        a.Register<ResearchIdConverter>("Game", "ResearchIdConverter");
        a.Register<ResearchBundleConverter>("Game", "ResearchBundleConverter");
        a.Register<ResearchValueConverter>("Game", "ResearchValueConverter");
        a.Register<OneTimeLog>("Game", "OneTimeLog");
    }
}
