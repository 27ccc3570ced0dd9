#pragma once

// The game's audio toolkit: named items with a category and a limit of
// instances playing at once, categories with a volume, plays at the listener
// with volume, delay and start offset, one music channel, the music switch
// and the listener volume. What is heard is the back end's: the windowed
// player's plays through the engine's audio sources, the headless player's
// is silent, tests record.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gameaudio
{
    struct ItemDefinition
    {
        std::string id;
        std::string category;
        // The clip's length in seconds.
        double lengthSeconds = 0;
    };

    struct CategoryDefinition
    {
        std::string name;
        float volume = 1;
    };

    struct ItemTable
    {
        std::vector<CategoryDefinition> categories;
        std::vector<ItemDefinition> items;
    };

    // Bounds of a table the game can hold; anything larger is damaged.
    constexpr size_t kMaxTableBytes = 256 * 1024;
    constexpr size_t kMaxTableEntries = 1024;

    // {"categories": [{"name", "volume"}...], "items": [{"id", "category", "length"}...]}:
    // ids and names unique and not empty, every item in a listed category,
    // volumes 0..1, lengths finite and above 0. False with the reason, and the
    // table left as it was, otherwise.
    bool ReadItemTable(std::string_view json, ItemTable& table, std::string& error);

    class AudioItem
    {
    public:
        explicit AudioItem(ItemDefinition definition) : m_Definition(std::move(definition)) {}
        const std::string& Id() const { return m_Definition.id; }
        const std::string& Category() const { return m_Definition.category; }
        double Length() const { return m_Definition.lengthSeconds; }
        // At most this many instances play at once; 0 for no limit.
        int32_t MaxInstanceCount = 0;

    private:
        ItemDefinition m_Definition;
    };

    // One instance as the back end starts it. The volume is the caller's
    // times the category's.
    struct PlayRequest
    {
        uint64_t instance = 0;
        std::string item;
        float volume = 1;
        float delay = 0;
        float startOffset = 0;
        bool music = false;
    };

    class AudioBackEnd
    {
    public:
        virtual ~AudioBackEnd() = default;
        // False when the instance cannot play.
        virtual bool Play(const PlayRequest& request) = 0;
        // A negative fade stops at once.
        virtual void Stop(uint64_t instance, float fadeOut) = 0;
        virtual void SetListenerVolume(float volume) = 0;
        // The volume of the instances of a category changed.
        virtual void SetCategoryVolume(const std::string& category, float volume) = 0;
        // Once per frame of the toolkit's owner: a back end that fades runs
        // its fades here.
        virtual void Update() {}
    };

    // Plays nothing and accepts every request: the headless player's.
    class SilentBackEnd final : public AudioBackEnd
    {
    public:
        bool Play(const PlayRequest&) override { return true; }
        void Stop(uint64_t, float) override {}
        void SetListenerVolume(float) override {}
        void SetCategoryVolume(const std::string&, float) override {}
    };

    // Keeps what it is asked, in order, for tests.
    class RecordingBackEnd final : public AudioBackEnd
    {
    public:
        struct Stopped
        {
            uint64_t instance;
            float fadeOut;
        };
        bool Play(const PlayRequest& request) override;
        void Stop(uint64_t instance, float fadeOut) override { stops.push_back({instance, fadeOut}); }
        void SetListenerVolume(float volume) override { listenerVolumes.push_back(volume); }
        void SetCategoryVolume(const std::string& category, float volume) override { categoryVolumes.push_back({category, volume}); }

        std::vector<PlayRequest> plays;
        std::vector<Stopped> stops;
        std::vector<float> listenerVolumes;
        std::vector<std::pair<std::string, float>> categoryVolumes;
        // Items whose plays fail (a clip that does not load).
        std::vector<std::string> failing;
    };

    // A music instance that plays.
    struct PlayingAudio
    {
        uint64_t instance = 0;
        std::string item;
        // Seconds from its start offset to its end.
        double length = 0;
    };

    class AudioController
    {
    public:
        using Clock = std::function<double()>;

        // The process's controller: no items, the silent back end and a
        // steady clock until set up.
        static AudioController& Get();
        // Replaces the items, categories and back end; every instance ends.
        void Setup(const ItemTable& table, std::shared_ptr<AudioBackEnd> backEnd);
        // Seconds, read for the instances' ends.
        void SetClock(Clock clock) { m_Clock = std::move(clock); }
        AudioBackEnd& BackEnd() { return *m_BackEnd; }

        // Null for an id the table does not name.
        AudioItem* GetAudioItem(std::string_view id);
        // Plays an instance at the listener: false when the item is unknown,
        // its limit of instances is reached or the back end refuses.
        bool Play(std::string_view id, float volume = 1, float delay = 0, float startOffset = 0);
        // Every instance of the item; a negative fade stops at once.
        void StopAll(std::string_view id, float fadeOut = -1);
        // The music channel plays one item: the one before stops at once.
        std::optional<PlayingAudio> PlayMusic(std::string_view id, float volume = 1, float delay = 0, float startOffset = 0);
        void StopMusic(float fadeOut);
        // The music instance that plays now, if any.
        std::optional<PlayingAudio> CurrentMusic();

        // 1 for a category the table does not name.
        float GetCategoryVolume(std::string_view category) const;
        void SetCategoryVolume(std::string_view category, float volume);
        bool IsMusicEnabled() const { return m_MusicEnabled; }
        void SetMusicEnabled(bool enabled) { m_MusicEnabled = enabled; }
        float GetListenerVolume() const { return m_ListenerVolume; }
        // Kept while muted and heard again when the mute ends.
        void SetListenerVolume(float volume);
        // The global mute: the listener silent whatever its volume.
        bool IsMuted() const { return m_Muted; }
        void SetMuted(bool muted);

        // Instances of the item that have not ended.
        int32_t PlayingCount(std::string_view id);
        // The back end's per-frame update.
        void Update() { m_BackEnd->Update(); }

    private:
        AudioController();
        struct Instance
        {
            uint64_t id;
            std::string item;
            double endsAt;
            bool music;
        };
        std::optional<uint64_t> Start(AudioItem& item, float volume, float delay, float startOffset, bool music);
        void DropEnded();
        double Now() const { return m_Clock(); }

        std::vector<std::unique_ptr<AudioItem>> m_Items;
        std::vector<CategoryDefinition> m_Categories;
        std::shared_ptr<AudioBackEnd> m_BackEnd;
        std::vector<Instance> m_Instances;
        Clock m_Clock;
        uint64_t m_NextInstance = 1;
        bool m_MusicEnabled = true;
        float m_ListenerVolume = 1;
        bool m_Muted = false;
    };
}
