#pragma once

// The game's save store: named slots of text and a few persistent switches.
// The file-backed store is SaveManager (SaveManager.h); tests and the headless run use the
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

        // Keyed texts of the settings store (null when never written).
        virtual mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>&) { return nullptr; }
        virtual void Write(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, bool /*alsoCloud*/) {}
        virtual float GetFloat(const mrt::Ref<mrt::String>&, float fallback) { return fallback; }
        virtual void SetInt(const mrt::Ref<mrt::String>&, int32_t) {}
        virtual void SetFloat(const mrt::Ref<mrt::String>&, float) {}
        // The player's switch for a kind of notification.
        virtual bool GetNotificationSwitch(int32_t) { return true; }
        virtual void SetNotificationSwitch(int32_t, bool) {}
        virtual bool IsCloudAvailable() { return false; }
        // Without cloud saved games the callback runs at once.
        virtual void FetchCloud(const std::function<void()>& done)
        {
            if (done)
                done();
        }

        // The full slot forms. Failed gets a message and whether the slot's
        // local file was written (false: nothing of the slot was stored).
        using SlotSaved = std::function<void()>;
        using SlotFailed = std::function<void(mrt::Ref<mrt::String> message, bool localWritten)>;
        // The text (null when the slot is empty) and where it came from:
        // 0 without a choice, 1 the local copy, 2 the cloud copy.
        using SlotLoaded = std::function<void(mrt::Ref<mrt::String> text, int32_t source)>;
        virtual void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SlotSaved done, SlotFailed failed)
        {
            SaveSlot(slot, text, [done, failed](bool ok) {
                if (ok && done)
                    done();
                else if (!ok && failed)
                    failed(mrt::Str("slot not written"), false);
            });
        }
        virtual void LoadSlot(const mrt::Ref<mrt::String>& slot, SlotLoaded loaded, std::function<void(mrt::Ref<mrt::String>)> failed,
                              int32_t /*preferred*/, bool /*noPause*/)
        {
            LoadSlot(slot, [loaded, failed](bool ok, mrt::Ref<mrt::String> text) {
                if (ok && loaded)
                    loaded(text, 0);
                else if (!ok && failed)
                    failed(mrt::Str("slot not read"));
            });
        }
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
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override;
        void Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool alsoCloud) override;
        using ISaveStore::LoadSlot;
        using ISaveStore::SaveSlot;

        std::map<std::string, std::string> values;
        // Makes every slot save report a failure.
        bool failSaves = false;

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
