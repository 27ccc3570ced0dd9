// Arbitrary bytes as the english language table of the player data, loaded
// by the localisation manager with the game's serializer as the player
// loads it. A table that cannot be read leaves the texts loaded before;
// whatever loads, no key's text is null and formatting every text holds.

#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/Scripting/TextAsset.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "managed/common-framework/Localization/Localization.h"
#include "testing/GameProgramEngine.h"

namespace
{
    using TallowinCommonCore::Localization;

    class OneTable final : public IScriptingResourceIndex
    {
    public:
        size_t GetEntryCount() const override { return entries.size(); }
        ScriptingResourceEntry GetEntry(size_t i) const override { return entries[i]; }
        std::vector<ScriptingResourceEntry> entries;
    };

    // The table at the english resource path, in place of the one before.
    void Serve(OneTable& index, const char* bytes, size_t size)
    {
        for (const ScriptingResourceEntry& entry : index.entries)
            if (Object* object = FindObjectInRegistry(entry.instanceID))
                DestroySingleObject(object);
        index.entries.clear();
        ::TextAsset* asset = CreateObjectOfType<::TextAsset>();
        asset->SetScriptString(core::string(bytes, size, kMemString));
        index.entries.push_back(ScriptingResourceEntry{core::string("Localization/english", kMemString), asset->GetInstanceID()});
    }

    // The resources find their classes through a MonoManager that has loaded
    // the player's assemblies.
    void UseMonoManager()
    {
        if (GetManagerFromSlotOrNull(kMonoManagerSlot) != nullptr)
            return;
        MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
        for (const EngineManagedAssembly& assembly : GameProgram::EngineOptions().managedAssemblies)
            manager->GetAssemblyNames().push_back(assembly.fileName);
        SetManagerInSlot(kMonoManagerSlot, manager);
        manager->AwakeAfterLoad(0);
    }

    const char kEarlier[] = "{\"version\": 1, \"entries\": {\"earlier\": {\"Text\": \"Earlier %0\", \"Note\": null}}}";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartEngineWithGame();
    UseMonoManager();
    static OneTable index;
    SetScriptingResourceIndex(&index);
    Localization::ResetForTests();
    Localization::set_Serializer(mrt::Ref<TallowinCommonCore::ILocaSerializer>(mrt::New<Game::LocalizationJsonSerializer>()));
    Serve(index, kEarlier, sizeof(kEarlier) - 1);
    Localization::SetLanguage(TallowinCommonCore::SystemLanguage::English);
    if (!Localization::Contains(mrt::Str("earlier")))
        std::abort();

    Serve(index, reinterpret_cast<const char*>(data), size);
    Localization::Reload();
    const mrt::Ref<TallowinCommonCore::LocaData> table = Localization::get_CurrentTable();
    if (!table || table->get_Count() == 0)
        std::abort();
    auto args = mrt::Array<mrt::Ref<mrt::Object>>::New(2);
    (*args)[0] = mrt::Str("a");
    for (const auto& pair : *table->entries)
    {
        if (!pair.Key || !Localization::Get(pair.Key) || !Localization::GetFormatted(pair.Key, args))
            std::abort();
    }
    SetScriptingResourceIndex(nullptr);
    return 0;
}
