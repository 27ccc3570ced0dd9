#pragma once

// The save store the model writes through: slots, switches and values, the
// tutorial record that outlives every game, the player's tutorial mode.

#include <string>

#include "Platform/ManagedRuntime/Function.h"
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

    class ISaveStore : public mrt::Object
    {
        MRT_CLASS(ISaveStore, mrt::Object)
    public:
        // ok false when the slot could not be read; text null when it is empty.
        using LoadDone = mrt::Function<void(bool ok, mrt::Ref<mrt::String> text)>;
        using SaveDone = mrt::Function<void(bool ok)>;
        virtual void LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done) = 0;
        virtual void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done) = 0;
        virtual void Flush() = 0;
        // Writes the settings out and sends them to the cloud copy too; a
        // store without a cloud only writes them.
        virtual void FlushWithUpload() { Flush(); }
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
        // The player's switch for a category of notification (the settings
        // page's); never stored: off for 0, 5, 6 and 8, on otherwise.
        static bool NotificationSwitchDefault(int32_t category) { return !(category == 0 || category == 5 || category == 6 || category == 8); }
        virtual bool GetNotificationSwitch(int32_t category) { return NotificationSwitchDefault(category); }
        virtual void SetNotificationSwitch(int32_t, bool) {}
        virtual bool IsCloudAvailable() { return false; }
        // Without cloud saved games the callback runs at once.
        virtual void FetchCloud(const mrt::Function<void()>& done)
        {
            if (done)
                done();
        }
        // Only the cloud's list of saved games is asked for again: the cloud
        // settings stay as they were fetched last.
        virtual void RefreshCloud() {}

        // The full slot forms. Failed gets a message and whether the slot's
        // local file was written (false: nothing of the slot was stored).
        using SlotSaved = mrt::Function<void()>;
        using SlotFailed = mrt::Function<void(mrt::Ref<mrt::String> message, bool localWritten)>;
        // The text (null when the slot is empty) and where it came from:
        // 0 without a choice, 1 the local copy, 2 the cloud copy.
        using SlotLoaded = mrt::Function<void(mrt::Ref<mrt::String> text, int32_t source)>;
        // The slot's text as UTF-8 bytes (a save's JSON is made so): a
        // store of files writes them as they are instead of converting the
        // text there and back. The bytes are taken, not copied: a caller
        // done with its text moves it in.
        virtual void SaveSlotUtf8(const mrt::Ref<mrt::String>& slot, std::string utf8, SlotSaved done, SlotFailed failed)
        {
            SaveSlot(slot, mrt::String::FromUtf8(utf8), std::move(done), std::move(failed));
        }
        virtual void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SlotSaved done, SlotFailed failed)
        {
            SaveSlot(slot, text, [done, failed](bool ok) {
                if (ok && done)
                    done();
                else if (!ok && failed)
                    failed(mrt::Str("slot not written"), false);
            });
        }
        virtual void LoadSlot(const mrt::Ref<mrt::String>& slot, SlotLoaded loaded, mrt::Function<void(mrt::Ref<mrt::String>)> failed,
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

    void RegisterSaveStoreClasses(mrt::Assembly& a);
}
