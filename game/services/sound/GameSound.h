#pragma once

// The game's one sound service: button clicks, the effects panels, views and
// the model play, the office music playlist and the player's sound settings
// (effects, music, master volume). It names items and categories of the
// audio toolkit and passes volumes, delays and limits; the toolkit plays.

#include <cstdint>
#include <string>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/RunningGame.h"
#include "game/model/root/SoundService.h"
#include "game/model/staff/OfficeSeams.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/TextAsset.h"

namespace Game
{
    class AppRoot;
    class GameConfig;
    class IAnalyticsService;
    class ISaveStore;

    class GameSound final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(GameSound, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr float kClickVolume = 0.5f;
        static constexpr double kKindThrottleMilliseconds = 30;
        static constexpr float kUnplayableMusicRetrySeconds = 10;
        // Draws before the pick settles for the first candidate that differs
        // (a table whose candidates all equal the current item would loop).
        static constexpr int32_t kMaxMusicPickAttempts = 16;

        GameSound();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<ISaveStore> saveManager;
        mrt::Ref<GameConfig> gameConfig;
        // The running company: its draws and its office level pick the music.
        mrt::Ref<ICompanySource> gameDirector;
        mrt::Ref<IAnalyticsService> analytics;
        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> baseMusicItems;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> level2MusicItem;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> level3MusicItem;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> level4MusicItem;
        mrt::Nullable<bool> soundOnCache;
        bool isInitialized = false;
        bool isActive = false;
        bool musicStarted = false;
        mrt::Nullable<bool> musicOnCache;
        float nextMusicChangeTime;
        mrt::Nullable<double> lastKindSoundTime;
        float musicCategoryVolume = 0.3f;
        float musicFadeOutTime = 4.0f;
        mrt::Ref<mrt::String> currentMusicItem;
        // The toolkit's item table, read at Init when the toolkit has none.
        mrt::Ref<VezozEngine::TextAsset> itemTable;

        void Init();
        void FinishInit();
        void Activate();
        void SelectMusic(bool immediate);
        void PlayMusicItem(const mrt::Ref<mrt::String>& item, float gap);
        void Update();

        void PlayClick();
        void PlaySecondClick();
        void Play(const mrt::Ref<mrt::String>& item, mrt::Nullable<double> volume = {}, mrt::Nullable<double> delay = {});
        void PlayKindSound(const mrt::Ref<mrt::String>& kind, bool result);
        void Stop(const mrt::Ref<mrt::String>& item);
        void Restart(const mrt::Ref<mrt::String>& item, mrt::Nullable<double> volume = {});
        static void StopTwoSounds();
        static void PlayTwoSounds();

        bool IsSoundOn();
        bool IsMusicOn();
        void SetSoundOn(bool on);
        void SetMusicOn(bool on);
        void SetMusicMuted(bool mute);
        float GetStoredVolume();
        void SetVolume(float value, bool doNotStore);
        bool IsMenuPanelVisible();
        void SetItemInstanceLimit(const char* item, int32_t limit);

        static void Bind(mrt::ClassBuilder<GameSound>& c);

    private:
        void AppendLog(const std::string& line);
        double NextDraw();
    };

    // The model's and the screens' sound seam over the scene's GameSound.
    // The root plays through it too once it is made.
    class GameSoundService final : public ISoundService, public injection::IInitialize
    {
        MRT_CLASS(GameSoundService, ISoundService)
    public:
        mrt::Ref<GameSound> sound;
        void Initialize() override;
        void Play(const mrt::Ref<mrt::String>& name, double volume, double delay) override;
        void Activate() override;
        void Init() override;
        bool IsSoundOn() override;
        bool IsMusicOn() override;
        void SetSoundOn(bool on) override;
        void SetMusicOn(bool on) override;
        void SetMusicMuted(bool mute) override;
        void SetAllMuted(bool mute) override;
        void PlayClick() override;
        static void Bind(mrt::ClassBuilder<GameSoundService>& c);
    };

    // The office's work sounds over the scene's GameSound.
    class GameOfficeSound final : public IOfficeSound
    {
        MRT_CLASS(GameOfficeSound, IOfficeSound)
    public:
        mrt::Ref<GameSound> sound;
        void PlayKindSound(const mrt::Ref<mrt::String>& kind, bool landing) override;
        void Play(const mrt::Ref<mrt::String>& name, double volume) override;
        static void Bind(mrt::ClassBuilder<GameOfficeSound>& c);
    };

    // Two office cues at half volume, heard only while the office camera
    // stands at the main office and no dialog has paused the game.
    class SoundCues final : public mrt::Object
    {
        MRT_CLASS(SoundCues, mrt::Object)
    public:
        static constexpr int32_t kMainOfficeStop = 1;
        mrt::Ref<ISoundService> Sound;
        mrt::Ref<IRunningGame> Director;
        void PlayCueA();
        void PlayCueB();
        void PlayCue(const mrt::Ref<mrt::String>& soundName);
        static void Bind(mrt::ClassBuilder<SoundCues>& c);
    };

    void RegisterSoundClasses(mrt::Assembly& assembly);
}
