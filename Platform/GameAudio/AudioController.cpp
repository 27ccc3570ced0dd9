/*
 * Turns a JSON item table into definitions and plays the items through a back end while keeping
 * its own account of what is playing. A table read by ReadItemTable goes to Setup, and until then
 * the controller has no items, so plays fail. Effects and music both pass through Start, which
 * asks the back end first and records an instance with its end time if it accepts. Nothing reports
 * back when a sound ends: the recorded ends are compared with the clock whenever instances are
 * counted, stopped or looked up.
 */
#include "Platform/GameAudio/AudioController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace gameaudio
{
    namespace
    {
        using json = nlohmann::json;

        // False for a missing key, a value of another type and an empty string, so callers need no
        // separate check for empty names.
        bool TextOf(const json& entry, const char* key, std::string& out)
        {
            const auto it = entry.find(key);
            if (it == entry.end() || !it->is_string())
                return false;
            out = it->get<std::string>();
            return !out.empty();
        }

        // Integers and fractions both pass, but a number in quotes such as "1" does not.
        bool NumberOf(const json& entry, const char* key, double& out)
        {
            const auto it = entry.find(key);
            if (it == entry.end() || !it->is_number())
                return false;
            out = it->get<double>();
            return std::isfinite(out);
        }

        bool Fail(std::string& error, std::string why)
        {
            error = "audio item table: " + std::move(why);
            return false;
        }
    }

    bool ReadItemTable(std::string_view text, ItemTable& table, std::string& error)
    {
        // Checked before parsing, so an oversized text costs no parse.
        if (text.size() > kMaxTableBytes)
            return Fail(error, "larger than " + std::to_string(kMaxTableBytes) + " bytes");
        // With exceptions off, malformed or empty text gives a discarded value instead of a throw,
        // and the next check turns that into an error.
        const json root = json::parse(text.begin(), text.end(), nullptr, false);
        if (root.is_discarded() || !root.is_object())
            return Fail(error, "not a JSON object");
        const auto categories = root.find("categories");
        const auto items = root.find("items");
        if (categories == root.end() || !categories->is_array() || items == root.end() || !items->is_array())
            return Fail(error, "needs the arrays \"categories\" and \"items\"");
        if (categories->size() + items->size() > kMaxTableEntries)
            return Fail(error, "more than " + std::to_string(kMaxTableEntries) + " entries");

        // Everything is collected here and moved into the caller's table at the very end, so a
        // failure halfway leaves that table untouched.
        ItemTable read;
        std::set<std::string> names;
        for (const json& entry : *categories)
        {
            CategoryDefinition category;
            double volume = 0;
            // The tests run left to right: the entry must be an object before its keys are looked
            // up, and volume is compared once NumberOf has filled it.
            if (!entry.is_object() || !TextOf(entry, "name", category.name) || !NumberOf(entry, "volume", volume) || volume < 0 ||
                volume > 1)
                return Fail(error, "category " + std::to_string(read.categories.size()) + " needs a name and a volume of 0 to 1");
            if (!names.insert(category.name).second)
                return Fail(error, "category \"" + category.name + "\" is listed twice");
            category.volume = static_cast<float>(volume);
            read.categories.push_back(std::move(category));
        }
        // Kept apart from the category names, so an item may have the same text as a category.
        std::set<std::string> ids;
        for (const json& entry : *items)
        {
            ItemDefinition item;
            // The number in the message is the entry's position counted from 0, since the entries
            // before it were all accepted into read.items.
            if (!entry.is_object() || !TextOf(entry, "id", item.id) || !TextOf(entry, "category", item.category) ||
                !NumberOf(entry, "length", item.lengthSeconds) || item.lengthSeconds <= 0)
                return Fail(error, "item " + std::to_string(read.items.size()) + " needs an id, a category and a length above 0");
            // The categories have all been read by now, so the order of the two arrays in the text
            // does not matter.
            if (!names.count(item.category))
                return Fail(error, "item \"" + item.id + "\" names the unknown category \"" + item.category + "\"");
            if (!ids.insert(item.id).second)
                return Fail(error, "item \"" + item.id + "\" is listed twice");
            read.items.push_back(std::move(item));
        }
        table = std::move(read);
        return true;
    }

    // The request is recorded even when it is then refused, so plays holds attempts as well as
    // successes.
    bool RecordingBackEnd::Play(const PlayRequest& request)
    {
        plays.push_back(request);
        return std::find(failing.begin(), failing.end(), request.item) == failing.end();
    }

    AudioController& AudioController::Get()
    {
        // Kept for good: behaviours may reach it while the process ends.
        static AudioController* s_Controller = new AudioController();
        return *s_Controller;
    }

    // A steady clock does not jump when the system time is changed, which would end instances
    // early or late.
    AudioController::AudioController()
        : m_BackEnd(std::make_shared<SilentBackEnd>()), m_Clock([] {
              return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
          })
    {
    }

    // Destroys the old items, so pointers from GetAudioItem are invalid afterwards and instance
    // limits set on them are lost. The old instances are forgotten without a Stop to the back end.
    // The mute, the clock and the instance numbering carry over, so a number is not handed out
    // again.
    void AudioController::Setup(const ItemTable& table, std::shared_ptr<AudioBackEnd> backEnd)
    {
        m_Items.clear();
        for (const ItemDefinition& item : table.items)
            m_Items.push_back(std::make_unique<AudioItem>(item));
        m_Categories = table.categories;
        // A null back end becomes the silent one, because the other methods use m_BackEnd without
        // checking it.
        m_BackEnd = backEnd ? std::move(backEnd) : std::make_shared<SilentBackEnd>();
        m_Instances.clear();
        m_MusicEnabled = true;
        m_ListenerVolume = 1;
    }

    // The items are held by pointer, so the address returned stays good until the next Setup.
    AudioItem* AudioController::GetAudioItem(std::string_view id)
    {
        for (const auto& item : m_Items)
            if (item->Id() == id)
                return item.get();
        return nullptr;
    }

    // An effect counts as ended at the exact moment of its end: one of 0.5 s started at 100 is
    // dropped at 100.5.
    void AudioController::DropEnded()
    {
        const double now = Now();
        // Music loops on its source until it is stopped: kept past its
        // length, so the stop before the next item still reaches it.
        std::erase_if(m_Instances, [now](const Instance& i) { return !i.music && i.endsAt <= now; });
    }

    // A delayed instance that is not heard yet counts too, as does music past its length.
    int32_t AudioController::PlayingCount(std::string_view id)
    {
        DropEnded();
        return static_cast<int32_t>(std::count_if(m_Instances.begin(), m_Instances.end(), [id](const Instance& i) { return i.item == id; }));
    }

    // Shared by Play and PlayMusic. Empty when the limit is reached or the back end refuses, and
    // neither case leaves an instance behind.
    std::optional<uint64_t> AudioController::Start(AudioItem& item, float volume, float delay, float startOffset, bool music)
    {
        // Music ignores the limit, since its channel holds one instance anyway. PlayingCount drops
        // ended instances first, so a place is free as soon as one ends.
        if (!music && item.MaxInstanceCount > 0 && PlayingCount(item.Id()) >= item.MaxInstanceCount)
            return std::nullopt;
        PlayRequest request;
        // The number is used up even if the back end refuses, so numbers may have gaps but do not
        // repeat.
        request.instance = m_NextInstance++;
        request.item = item.Id();
        request.volume = volume * GetCategoryVolume(item.Category());
        request.delay = std::max(delay, 0.0f);
        // An offset past the end becomes the full length, so the time left below cannot turn
        // negative through it.
        request.startOffset = std::clamp(startOffset, 0.0f, static_cast<float>(item.Length()));
        request.music = music;
        if (!m_BackEnd->Play(request))
            return std::nullopt;
        // The end is now plus the delay plus what is left after the offset: 120 s started at 100
        // with an offset of 20 ends at 200.
        m_Instances.push_back({request.instance, item.Id(), Now() + request.delay + (item.Length() - request.startOffset), music});
        return request.instance;
    }

    bool AudioController::Play(std::string_view id, float volume, float delay, float startOffset)
    {
        AudioItem* item = GetAudioItem(id);
        return item && Start(*item, volume, delay, startOffset, false).has_value();
    }

    // The instances are forgotten at once, even if the back end is still fading them, so they no
    // longer count towards the limit. Music playing this item is stopped as well.
    void AudioController::StopAll(std::string_view id, float fadeOut)
    {
        DropEnded();
        for (const Instance& i : m_Instances)
            if (i.item == id)
                m_BackEnd->Stop(i.id, fadeOut);
        std::erase_if(m_Instances, [id](const Instance& i) { return i.item == id; });
    }

    std::optional<PlayingAudio> AudioController::PlayMusic(std::string_view id, float volume, float delay, float startOffset)
    {
        AudioItem* item = GetAudioItem(id);
        if (!item)
            return std::nullopt;
        // Comes after the lookup, so an unknown id leaves the current music playing. If the back
        // end then refuses the new item, the channel stays empty.
        StopMusic(-1);
        const std::optional<uint64_t> instance = Start(*item, volume, delay, startOffset, true);
        if (!instance)
            return std::nullopt;
        // The delay is not part of this length.
        return PlayingAudio{*instance, item->Id(), item->Length() - std::clamp(static_cast<double>(startOffset), 0.0, item->Length())};
    }

    void AudioController::StopMusic(float fadeOut)
    {
        DropEnded();
        for (const Instance& i : m_Instances)
            if (i.music)
                m_BackEnd->Stop(i.id, fadeOut);
        std::erase_if(m_Instances, [](const Instance& i) { return i.music; });
    }

    // The length given here is the time left until the recorded end, including any delay still to
    // pass, and 0 once music has looped past it.
    std::optional<PlayingAudio> AudioController::CurrentMusic()
    {
        DropEnded();
        for (const Instance& i : m_Instances)
            if (i.music)
                return PlayingAudio{i.id, i.item, std::max(0.0, i.endsAt - Now())};
        return std::nullopt;
    }

    float AudioController::GetCategoryVolume(std::string_view category) const
    {
        for (const CategoryDefinition& c : m_Categories)
            if (c.name == category)
                return c.volume;
        // A neutral factor: Start multiplies by it, so the caller's volume stays as it was.
        return 1;
    }

    // An unknown category changes nothing and the back end is not told. For a known one it
    // receives the clamped volume, and later plays are multiplied by it in Start.
    void AudioController::SetCategoryVolume(std::string_view category, float volume)
    {
        for (CategoryDefinition& c : m_Categories)
            if (c.name == category)
            {
                c.volume = std::clamp(volume, 0.0f, 1.0f);
                m_BackEnd->SetCategoryVolume(c.name, c.volume);
            }
    }

    void AudioController::SetListenerVolume(float volume)
    {
        // Infinity and NaN become full volume and negatives become 0, but there is no upper bound.
        // While muted the value is just stored, and SetMuted sends it later.
        m_ListenerVolume = std::isfinite(volume) ? std::max(volume, 0.0f) : 1.0f;
        if (!m_Muted)
            m_BackEnd->SetListenerVolume(m_ListenerVolume);
    }

    void AudioController::SetMuted(bool muted)
    {
        // Repeating the current state sends nothing, so the back end hears of a mute once.
        if (muted == m_Muted)
            return;
        m_Muted = muted;
        m_BackEnd->SetListenerVolume(muted ? 0.0f : m_ListenerVolume);
    }
}
