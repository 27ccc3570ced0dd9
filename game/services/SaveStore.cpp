/*
 * The in-memory save store: slots, switches and keyed texts live in maps and are gone with the
 * object. Loads and saves call back before they return, and two flags make them fail on demand.
 * The class registrations for the store and the tutorial types follow.
 */
#include "game/services/SaveStore.h"

namespace Game
{
    namespace
    {
        // Null and the empty string give the same key, so they share one entry.
        std::string KeyOf(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }
    }

    void MemorySaveStore::LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done)
    {
        if (!done)
            return;
        if (failLoads)
            return done(false, nullptr);
        auto it = slots.find(KeyOf(slot));
        // A slot that was never saved is a successful load with null text; ok is false only when
        // failLoads is set.
        done(true, it == slots.end() ? nullptr : mrt::Str(it->second));
    }

    void MemorySaveStore::SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done)
    {
        // A failing save leaves the map alone, so an earlier text of the slot can still be loaded.
        if (failSaves)
        {
            if (done)
                done(false);
            return;
        }
        slots[KeyOf(slot)] = KeyOf(text);
        if (done)
            done(true);
    }

    bool MemorySaveStore::GetBool(const mrt::Ref<mrt::String>& key, bool fallback)
    {
        auto it = switches.find(KeyOf(key));
        return it == switches.end() ? fallback : it->second;
    }

    mrt::Ref<mrt::String> MemorySaveStore::Read(const mrt::Ref<mrt::String>& key)
    {
        auto it = values.find(KeyOf(key));
        return it == values.end() ? nullptr : mrt::Str(it->second);
    }

    void MemorySaveStore::Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool)
    {
        values[KeyOf(key)] = KeyOf(text);
    }

    void MemorySaveStore::SetBool(const mrt::Ref<mrt::String>& key, bool value) { switches[KeyOf(key)] = value; }

    mrt::Ref<TutorialRecord> MemorySaveStore::GetTutorialRecord()
    {
        if (!tutorialRecord)
            tutorialRecord = mrt::New<TutorialRecord>();
        // Checked apart from the record, since tutorialRecord is public and may be set without a
        // list. The caller gets the store's own record, so hints added to it stay.
        if (!tutorialRecord->SeenHintIds)
            tutorialRecord->SeenHintIds = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        return tutorialRecord;
    }

    void RegisterSaveStoreClasses(mrt::Assembly& a)
    {
        a.Register<TutorialRecord>("Game", "TutorialRecord");
        // The types with pure virtual members are marked abstract here.
        a.Register<ITutorialModeStore>("Game", "ITutorialModeStore").Abstract();
        a.Register<MemoryTutorialMode>("Game", "MemoryTutorialMode");
        a.Register<ISaveStore>("Game", "ISaveStore").Abstract();
        a.Register<MemorySaveStore>("Game", "MemorySaveStore");
    }
}
