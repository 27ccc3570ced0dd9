#pragma once

// The file-backed save store: the local key-value settings store (kept as
// JSON under the settings key), one UTF-8 file per key in the player's data
// folder, the persistent record that outlives single games, and the save
// slots. Without a cloud store of the platform's the cloud store says it is
// unavailable and fails every blob at once.

#include <map>
#include <memory>
#include <string>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/SaveStore.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class GameConfig;
    class IRootServices;
    class KeyValueStore final : public mrt::Object
    {
        MRT_CLASS(KeyValueStore, mrt::Object)
    public:
        KeyValueStore();
        int32_t writeCount = 0;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> values;

        // Null when the key is absent.
        mrt::Ref<mrt::String> Get(const mrt::Ref<mrt::String>& key) const;
        // Leaves the counter to the caller.
        void Set(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& value);
        static void Bind(mrt::ClassBuilder<KeyValueStore>& c);
    };

    // One text file per key. A write goes to a temporary file in the same
    // folder, is flushed to the disk and then renamed over the old file, so
    // a crash or a full disk mid-write leaves the previous text whole.
    class FileStore final : public mrt::Object
    {
        MRT_CLASS(FileStore, mrt::Object)
    public:
        static constexpr const char16_t* kSeparator = u"/";
        static constexpr const char16_t* kSuffix = u".txt";
        // Slot texts are kept under this prefix and the slot key.
        static constexpr const char16_t* kSlotPrefix = u"slot_";

        FileStore();

        // The folder of the files; empty for the engine's persistent data
        // folder. Tests point it at a folder of their own.
        static inline std::string DataFolder;

        // A slot key names one file of the data folder: no path separator,
        // no "..", not empty. Keys can come from a loaded save.
        static bool IsSafeSlotKey(const mrt::Ref<mrt::String>& key);
        static constexpr const char* kUnsafeSlotKey = "FileStore: refused the slot name ";
        static mrt::Ref<mrt::String> GetPath(const mrt::Ref<mrt::String>& key);
        // The cached text, else the file's whole text (not cached), else null.
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key);
        // Caches the text and replaces the file; IOException on failure.
        void Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text);
        // The same for UTF-8 bytes, which become a text only when read back.
        // The bytes are kept as they are given (shared with the writer
        // thread while deferred), never copied.
        void WriteUtf8(const mrt::Ref<mrt::String>& key, std::string utf8);
        void WriteUtf8(const mrt::Ref<mrt::String>& key, const std::shared_ptr<const std::string>& utf8);

        void SaveSlot(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done,
                      const mrt::Function<void(mrt::Ref<mrt::String>)>& failed);
        void SaveSlotUtf8(const mrt::Ref<mrt::String>& key, const std::shared_ptr<const std::string>& utf8, const mrt::Function<void()>& done,
                          const mrt::Function<void(mrt::Ref<mrt::String>)>& failed);
        void LoadSlot(const mrt::Ref<mrt::String>& key, const mrt::Function<void(mrt::Ref<mrt::String>)>& loaded,
                      const mrt::Function<void(mrt::Ref<mrt::String>)>& failed);

        static const mrt::Ref<TallowinCommonCore::Logger>& logger();

        // While one lives, the files the store writes are flushed to the disk
        // and put in place by a writer thread, in the order written: an
        // autosave's frame does not wait for the disk. Its failures are
        // logged at the store's next use (an autosave's failure is only
        // logged in any case); a read of a file, a write made outside one
        // and the process's exit wait for the queued writes first. Main
        // thread only; scopes nest.
        class DeferredWrites
        {
        public:
            DeferredWrites();
            ~DeferredWrites();
            DeferredWrites(const DeferredWrites&) = delete;
            DeferredWrites& operator=(const DeferredWrites&) = delete;
        };
        // Waits until every queued write is in place, then logs those that failed.
        static void FinishDeferredWrites();

        std::map<std::u16string, mrt::Ref<mrt::String>> cache;
        // Written as UTF-8 and not read since (not in the cache above).
        std::map<std::u16string, std::shared_ptr<const std::string>> cachedUtf8;

    private:
        // True, with the refusal logged and handed to `failed`, for a key
        // IsSafeSlotKey refuses.
        static bool RefusesKey(const mrt::Ref<mrt::String>& key, const mrt::Function<void(mrt::Ref<mrt::String>)>& failed);
        // The slot key's checks and failures around a write of its file.
        template <class WriteFile>
        void SaveSlotWith(const mrt::Ref<mrt::String>& key, const WriteFile& write, const mrt::Function<void()>& done,
                          const mrt::Function<void(mrt::Ref<mrt::String>)>& failed);
    };

    // The device's cloud saved games.
    class ICloudSaveStore : public mrt::Object
    {
        MRT_CLASS(ICloudSaveStore, mrt::Object)
    public:
        using Failed = mrt::Function<void(mrt::Ref<mrt::String>)>;
        virtual bool IsAvailable() = 0;
        virtual void Fetch(const mrt::Function<void()>& done, const Failed& failed) = 0;
        virtual void SaveBlob(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done,
                              const Failed& failed) = 0;
        virtual void LoadBlob(const mrt::Ref<mrt::String>& name, const mrt::Function<void(mrt::Ref<mrt::String>)>& loaded,
                              const Failed& failed) = 0;
        // False when the store's last listing has no blob of that name: a
        // first start on a new cloud holds nothing yet, which is no fault.
        virtual bool Holds(const mrt::Ref<mrt::String>&) { return true; }
        // False for a store that never reads the text it is given.
        virtual bool TakesText() { return true; }
    };

    // No cloud saved games: every request fails at once with the unsupported text.
    class NoCloudSaveStore final : public ICloudSaveStore
    {
        MRT_CLASS(NoCloudSaveStore, ICloudSaveStore)
    public:
        static constexpr const char* kUnsupported = "cloud saved games are not supported on this device";
        bool IsAvailable() override { return false; }
        bool TakesText() override { return false; }
        void Fetch(const mrt::Function<void()>& done, const Failed& failed) override;
        void SaveBlob(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done,
                      const Failed& failed) override;
        void LoadBlob(const mrt::Ref<mrt::String>& name, const mrt::Function<void(mrt::Ref<mrt::String>)>& loaded,
                      const Failed& failed) override;
    };

    class AchievementUnlock final : public mrt::Object
    {
        MRT_CLASS(AchievementUnlock, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        // Local time of the unlock, in ticks.
        int64_t unlockedAt = 0;
        static void Bind(mrt::ClassBuilder<AchievementUnlock>& c);
    };

    class AchievementData final : public mrt::Object
    {
        MRT_CLASS(AchievementData, mrt::Object)
    public:
        AchievementData();
        mrt::Ref<mrt::List<mrt::Ref<AchievementUnlock>>> unlocks;
        static void Bind(mrt::ClassBuilder<AchievementData>& c);
    };

    // The player's record across games.
    class PersistentData final : public mrt::Object
    {
        MRT_CLASS(PersistentData, mrt::Object)
    public:
        PersistentData();
        mrt::Ref<mrt::String> tickModeText;
        mrt::Ref<TutorialRecord> seenHints;
        mrt::Ref<mrt::String> hintModeText;
        mrt::Ref<AchievementData> achievements;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<BestRecord>>> bestRecords;
        int32_t promptFlag = 1;
        mrt::Ref<mrt::Dictionary<int32_t, bool>> options;

        // The notification category switches: off for 0, 5, 6 and 8, on otherwise.
        static bool GetOptionDefault(int32_t index);
        // Adds the default when the index is not stored yet.
        bool GetOption(int32_t index);
        void SetOption(int32_t index, bool value);
        static void Bind(mrt::ClassBuilder<PersistentData>& c);
    };

    class SaveSlotMetadata final : public mrt::Object
    {
        MRT_CLASS(SaveSlotMetadata, mrt::Object)
    public:
        SaveSlotMetadata();
        mrt::Ref<mrt::String> slotKey;
        mrt::Ref<mrt::String> companyName;
        double cash = 0;
        int64_t fans = 0;
        double weekCounter = 0;
        // Local time of the save, in ticks.
        int64_t savedAt = 0;
        mrt::Ref<mrt::String> savedAtText;
        int32_t officeLevel = 0;
        bool progressFlag = false;
        mrt::Nullable<int64_t> savedAtOverride;
        mrt::Ref<mrt::String> titleOverride;
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> extraContent;

        bool get_HasExtraContent() const { return extraContent && extraContent->Count() > 0; }
        static void Bind(mrt::ClassBuilder<SaveSlotMetadata>& c);
    };

    class SaveSlotPackage final : public mrt::Object
    {
        MRT_CLASS(SaveSlotPackage, mrt::Object)
    public:
        mrt::Ref<mrt::String> metadata;
        mrt::Ref<mrt::String> mainText;
        mrt::Ref<mrt::String> part1;
        mrt::Ref<mrt::String> part2;
        mrt::Ref<mrt::String> part3;
        mrt::Ref<mrt::String> part4;
        static void Bind(mrt::ClassBuilder<SaveSlotPackage>& c);
    };

    // The question which copy of a slot to load when the device's and the
    // cloud's were saved at different times; the save-slot panel answers it.
    class ISlotSourceQuestion : public mrt::Object
    {
        MRT_CLASS(ISlotSourceQuestion, mrt::Object)
    public:
        // Before the choice is made, unless the load asks for no pause.
        virtual void PauseForChoice() {}
        virtual void AskSlotSource(const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local,
                                   const mrt::Function<void()>& chooseCloud, const mrt::Function<void()>& chooseLocal, bool noPause) = 0;
    };

    // No panel to ask: the load goes on at once as when the save times agree,
    // the cloud copy first and the local file when it fails.
    class NoSlotSourceQuestion final : public ISlotSourceQuestion
    {
        MRT_CLASS(NoSlotSourceQuestion, ISlotSourceQuestion)
    public:
        void AskSlotSource(const mrt::Ref<SaveSlotMetadata>&, const mrt::Ref<SaveSlotMetadata>&, const mrt::Function<void()>& chooseCloud,
                           const mrt::Function<void()>&, bool) override
        {
            if (chooseCloud)
                chooseCloud();
        }
    };

    class SaveManager final : public ISaveStore
    {
        MRT_CLASS(SaveManager, ISaveStore)
    public:
        static constexpr const char16_t* kSettingsKey = u"settings";
        static constexpr const char16_t* kPersistentDataKey = u"persistent";
        // Where an unreadable settings text is kept for a look later.
        static constexpr const char16_t* kDamagedSettingsKey = u"settings_damaged";
        static constexpr const char16_t* kRedirectSlotKey = u"special";
        static constexpr const char16_t* kPartKeyLetter = u"L";
        static constexpr const char16_t* kFixedSlotName = u"autosave";

        // Reads the settings store, or starts a new one (count 1) and writes it at once.
        SaveManager();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        // The root's error and message logs, which the save log also reaches;
        // none keeps the lines in the engine log alone.
        mrt::Ref<IRootServices> appRoot;
        // Keeps the save log off the screen and suppresses the slot diagnostics.
        bool quietSaveLog = false;
        mrt::Ref<PersistentData> persistentData;
        mrt::Ref<FileStore> fileStore;
        mrt::Ref<ICloudSaveStore> cloudStore;
        // An upload found no cloud store: said once for the manager's life.
        bool missingCloudNoted = false;
        mrt::Ref<KeyValueStore> localCopy;
        bool dirty = false;
        mrt::Ref<KeyValueStore> cloudCopy;
        // Asked when a slot's two copies differ; null asks no one.
        mrt::Ref<ISlotSourceQuestion> slotSourceQuestion;

        void Initialize();

        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override;
        void Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool alsoCloud) override;

        // Reads the text True; missing keys read the fallback.
        bool GetBool(const mrt::Ref<mrt::String>& key, bool fallback) override;
        void SetBool(const mrt::Ref<mrt::String>& key, bool value) override;
        float GetFloat(const mrt::Ref<mrt::String>& key, float fallback) override;
        void SetInt(const mrt::Ref<mrt::String>& key, int32_t value) override;
        void SetFloat(const mrt::Ref<mrt::String>& key, float value) override;

        void Flush() override { Flush(nullptr, false); }
        void FlushWithUpload() override { Flush(nullptr, true); }
        void Flush(const mrt::Function<void()>& done, bool upload);
        void FetchCloud(const mrt::Function<void()>& done) override;
        void RefreshCloud() override;
        bool IsCloudAvailable() override { return cloudStore && cloudStore->IsAvailable(); }
        void Log(const mrt::Ref<mrt::String>& text, bool isError);

        mrt::Ref<PersistentData> LoadPersistentData();
        void SavePersistentData() override;
        // Keeps one record per key, replaced only by a score that is not lower.
        void RecordBest(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value, double score);
        mrt::Ref<mrt::List<mrt::Ref<BestRecord>>> GetBestRecords();
        mrt::Ref<AchievementData> GetAchievementData();
        mrt::Ref<TutorialRecord> GetSeenHints();
        mrt::Ref<TutorialRecord> GetTutorialRecord() override { return GetSeenHints(); }
        bool GetNotificationSwitch(int32_t category) override;
        void SetNotificationSwitch(int32_t category, bool value) override;

        // Slots: the local file first, then the cloud copy.
        void SaveSlot(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, SlotSaved done, SlotFailed failed) override;
        void SaveSlotUtf8(const mrt::Ref<mrt::String>& key, std::string utf8, SlotSaved done, SlotFailed failed) override;
        void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done) override;
        void LoadSlot(const mrt::Ref<mrt::String>& key, SlotLoaded loaded, mrt::Function<void(mrt::Ref<mrt::String>)> failed,
                      int32_t preferred, bool noPause) override;
        void LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done) override;
        void ResolveSlotSource(const mrt::Ref<mrt::String>& key, const SlotLoaded& loaded,
                               const mrt::Function<void(mrt::Ref<mrt::String>)>& failed, const mrt::Ref<mrt::String>& blob,
                               const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local, int32_t preferred,
                               bool noPause);
        void LoadSlotFromFile(const mrt::Ref<mrt::String>& key, const SlotLoaded& loaded,
                              const mrt::Function<void(mrt::Ref<mrt::String>)>& failed);
        void LoadSlotFromCloud(const mrt::Ref<mrt::String>& key, const SlotLoaded& loaded,
                               const mrt::Function<void(mrt::Ref<mrt::String>)>& failed, const mrt::Ref<mrt::String>& blob);
        void PullSlotFromCloud(const mrt::Ref<mrt::String>& key);

        static const mrt::Ref<TallowinCommonCore::Logger>& Channel();

    private:
        // The cloud blob, else the local file, each answer with its source.
        void LoadSlotFromCloud(const mrt::Ref<mrt::String>& key, const SlotLoaded& loaded,
                               const mrt::Function<void(mrt::Ref<mrt::String>)>& failed, const mrt::Ref<mrt::String>& blob,
                               int32_t cloudSource, int32_t fileSource);
        void OnCloudStoreLoaded(const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done);
        // A slot's local file (written by the first), then its cloud copy
        // (whose text the second makes, asked only of a store that takes it).
        template <class WriteLocal, class CloudText>
        void StoreSlot(const mrt::Ref<mrt::String>& key, const WriteLocal& writeLocal, const CloudText& cloudText, SlotSaved done,
                       SlotFailed failed);
    };

    // The hint mode and tick rate as the game flow and the settings page read them.
    class PersistentSettings final : public ITutorialModeStore
    {
        MRT_CLASS(PersistentSettings, ITutorialModeStore)
    public:
        static constexpr const char16_t* kOnce = u"once";
        static constexpr const char16_t* kEveryGame = u"every_game";
        static constexpr const char16_t* kOff = u"off";
        static constexpr const char16_t* kReducedTickText = u"reduced";

        mrt::Ref<SaveManager> saveManager;
        // Its switch forces the reduced tick rate.
        mrt::Ref<GameConfig> config;
        mrt::Ref<TallowinCommonCore::Logger> logger;

        bool IsReducedTickRate();
        bool IsHintsOff() override;
        bool IsHintsEveryGame();
        bool IsPerGameMode() override { return IsHintsEveryGame(); }
        mrt::Ref<mrt::String> GetHintModeText();
        void SetHintMode(int32_t index);
        void SetPromptFlag(int32_t value);
    };

    void RegisterSaveManagerClasses(mrt::Assembly& a);
}
