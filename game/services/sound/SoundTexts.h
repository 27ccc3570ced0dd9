#pragma once

// The sound's fixed texts, in one table: the item ids it plays, the music
// category, the setting keys, the analytics events and the log lines. Every
// id here is in the toolkit's item table (data/game/tables/SoundItems.json).

#include <array>

namespace Game::SoundTexts
{
    inline constexpr const char* kClickItem = "click";
    inline constexpr const char* kSecondClickItem = "click_soft";
    inline constexpr const char* kMenuMusicItem = "music_menu";
    inline constexpr const char* kTypingItem = "typing";
    inline constexpr const char* kTypingBellItem = "typing_bell";
    inline constexpr const char* kCueItemA = "office_phone";
    inline constexpr const char* kCueItemB = "office_door";
    // The music of office level 1, and the one each later level adds.
    extern const std::array<const char*, 4> kBaseMusicItems;
    inline constexpr const char* kLevel2MusicItem = "music_office_growing";
    inline constexpr const char* kLevel3MusicItem = "music_office_studio";
    inline constexpr const char* kLevel4MusicItem = "music_office_headquarters";
    inline constexpr const char* kMusicCategory = "music";

    struct KindRow
    {
        const char16_t* kind;
        const char* firstItem;
        float firstVolume;
        const char* resultItem;
        float resultVolume;
    };
    // The five work kinds in the order they are tested.
    extern const std::array<KindRow, 5> kKinds;

    struct LimitRow
    {
        const char* item;
        int small;
        int large;
    };
    // The fifteen items whose instances playing at once are limited, the
    // eight kind sounds first.
    extern const std::array<LimitRow, 15> kInstanceLimits;

    inline constexpr const char* kVolumeKey = "sound_volume";
    inline constexpr const char* kSpareFlagKey = "sound_spare";
    inline constexpr const char* kMusicOnKey = "music_on";
    inline constexpr const char* kSoundOnKey = "sound_on";
    inline constexpr const char* kSoundToggledEvent = "sound_toggled";
    inline constexpr const char* kMusicToggledEvent = "music_toggled";
    inline constexpr const char* kToggleParameter = "Enabled";

    inline constexpr const char* kUnknownItem = "GameSound: the audio toolkit has no item ";
    inline constexpr const char* kStatusActive = "GameSound ready: active ";
    inline constexpr const char* kStatusVolume = ", volume ";
    inline constexpr const char* kStatusMenu = ", menu shown ";
    inline constexpr const char* kMusicStarted = "Music: ";
    inline constexpr const char* kMusicStartedEnd = " plays";
    inline constexpr const char* kMusicFailed = "GameSound: the music item could not play: ";
    inline constexpr const char* kTableFailed = "GameSound: the audio item table was not read: ";
}
