#pragma once

// The game's save store: named slots of text and a few persistent switches.
// The file-backed store comes later; tests and the headless run use the
// in-memory one.

#include <functional>
#include <map>
#include <string>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    // The part of the persistent data that outlives every game.
    class TutorialRecord final : public mrt::Object
    {
        MRT_CLASS(TutorialRecord, mrt::Object)
    public:
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> SeenHintIds;
        static void Bind(mrt::ClassBuilder<TutorialRecord>& c) { c.Field("SeenHintIds", &TutorialRecord::SeenHintIds); }
    };

    // The player's tutorial mode: 0 hints once across all games, 1 once per game, 2 none.
    class ITutorialModeStore : public mrt::Object
    {
        MRT_CLASS(ITutorialModeStore, mrt::Object)
    public:
        virtual bool IsHintsOff() = 0;
        virtual bool IsPerGameMode() = 0;
    };

    class MemoryTutorialMode final : public ITutorialModeStore
    {
        MRT_CLASS(MemoryTutorialMode, ITutorialModeStore)
    public:
        bool IsHintsOff() override { return mode == 2; }
        bool IsPerGameMode() override { return mode == 1; }
        int32_t mode = 0;
    };

    class ISaveStore : public mrt::Object
    {
        MRT_CLASS(ISaveStore, mrt::Object)
    public:
        // ok false when the slot could not be read; text null when it is empty.
        using LoadDone = std::function<void(bool ok, mrt::Ref<mrt::String> text)>;
        using SaveDone = std::function<void(bool ok)>;
        virtual void LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done) = 0;
        virtual void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done) = 0;
        virtual void Flush() = 0;
        virtual bool GetBool(const mrt::Ref<mrt::String>& key, bool fallback) = 0;
        virtual void SetBool(const mrt::Ref<mrt::String>& key, bool value) = 0;
        // Made with an empty list on first use.
        virtual mrt::Ref<TutorialRecord> GetTutorialRecord() = 0;
        virtual void SavePersistentData() = 0;
    };

    class MemorySaveStore final : public ISaveStore
    {
        MRT_CLASS(MemorySaveStore, ISaveStore)
    public:
        void LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done) override;
        void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done) override;
        void Flush() override { ++flushes; }
        bool GetBool(const mrt::Ref<mrt::String>& key, bool fallback) override;
        void SetBool(const mrt::Ref<mrt::String>& key, bool value) override;
        mrt::Ref<TutorialRecord> GetTutorialRecord() override;
        void SavePersistentData() override { ++persistentSaves; }

        mrt::Ref<TutorialRecord> tutorialRecord;
        int persistentSaves = 0;

        std::map<std::string, std::string> slots;
        std::map<std::string, bool> switches;
        int flushes = 0;
        // Makes every slot load report a failure.
        bool failLoads = false;
    };

    void RegisterSaveStoreClasses(mrt::Assembly& a);
}
