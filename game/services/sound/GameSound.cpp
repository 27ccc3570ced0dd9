/*
 * Runs the game's sounds and its office music on top of the shared audio toolkit. Init loads the
 * item table, settings and limits, then FinishInit either starts the menu music or goes on to
 * Activate, which starts the office playlist. From there SelectMusic picks an item, PlayMusicItem
 * starts it and sets nextMusicChangeTime, and Update picks again once that time has come. The
 * effect methods ask IsSoundOn before they play, while music that is switched off keeps running at
 * category volume 0. The small service classes at the end forward to the one GameSound and do
 * nothing when it is absent.
 */
#include "game/services/sound/GameSound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/GameAudio/AudioController.h"
#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/AnalyticsService.h"
#include "game/flow/AppRoot.h"
#include "game/flow/PanelServices.h"
#include "game/model/root/MenuPanel.h"
#include "game/services/sound/EngineAudioBackend.h"
#include "game/services/sound/SoundTexts.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/PlayerPrefs.h"

namespace Game
{
    namespace
    {
        using gameaudio::AudioController;
        namespace T = SoundTexts;

        std::string SoundUtf8(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : std::string(); }
        float RealTime() { return VezozEngine::Time::get_realtimeSinceStartup(); }
        const char* BoolText(bool value) { return value ? "True" : "False"; }

        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> SoundItemList(std::initializer_list<const char*> ids)
        {
            auto list = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
            for (const char* id : ids)
                list->Add(mrt::Str(id));
            return list;
        }

        void AppendItems(mrt::List<mrt::Ref<mrt::String>>& to, const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& from)
        {
            if (from)
                for (const mrt::Ref<mrt::String>& id : *from)
                    to.Add(id);
        }

        // Null equals nothing, not even another null, so while no current item is set any
        // candidate counts as different.
        bool SameItem(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return a && b && a->View() == b->View(); }
    }

    // The largest float keeps Update from picking office music until PlayMusicItem has set a real
    // time.
    GameSound::GameSound() : nextMusicChangeTime(std::numeric_limits<float>::max()) {}

    void GameSound::AppendLog(const std::string& line)
    {
        if (appRoot)
            appRoot->ShowInMessageLog(line);
    }

    void GameSound::Init()
    {
        AudioController& kit = AudioController::Get();
        // The toolkit runs on the same clock that nextMusicChangeTime is measured by, so item
        // lengths and the playlist's schedule agree.
        kit.SetClock([] { return static_cast<double>(RealTime()); });
        // The click item serves as the sign that the toolkit already has its table; in that case
        // its items and back end are left alone.
        if (itemTable && !kit.GetAudioItem(T::kClickItem))
        {
            gameaudio::ItemTable table;
            std::string error;
            if (gameaudio::ReadItemTable(SoundUtf8(itemTable->get_text()), table, error))
                kit.Setup(table, MakeSoundBackEnd(table));
            else if (logger)
                logger->Error(std::string(T::kTableFailed) + error);
        }
        // Has to be read before the first SetMusicMuted(true): after that the category stands at
        // 0, and switching music on would bring back silence.
        musicCategoryVolume = kit.GetCategoryVolume(T::kMusicCategory);

        // Defaults are written only for keys the store lacks, so the player's earlier choices
        // survive each start.
        if (saveManager)
        {
            if (!saveManager->Read(mrt::Str(T::kVolumeKey)))
                saveManager->SetInt(mrt::Str(T::kVolumeKey), 100);
            if (!saveManager->Read(mrt::Str(T::kSpareFlagKey)))
                saveManager->SetBool(mrt::Str(T::kSpareFlagKey), false);
            if (!saveManager->Read(mrt::Str(T::kMusicOnKey)))
                saveManager->SetBool(mrt::Str(T::kMusicOnKey), true);
            if (!saveManager->Read(mrt::Str(T::kSoundOnKey)))
                saveManager->SetBool(mrt::Str(T::kSoundOnKey), true);
        }

        // Without a config the large limits apply. For point_design that means 4 instances at
        // once, against 2 with LowSoundInstanceLimits.
        const bool low = gameConfig && gameConfig->LowSoundInstanceLimits;
        for (const T::LimitRow& row : T::kInstanceLimits)
            SetItemInstanceLimit(row.item, low ? row.small : row.large);

        baseMusicItems = SoundItemList({T::kBaseMusicItems[0], T::kBaseMusicItems[1], T::kBaseMusicItems[2], T::kBaseMusicItems[3]});
        level2MusicItem = SoundItemList({T::kLevel2MusicItem});
        level3MusicItem = SoundItemList({T::kLevel3MusicItem});
        level4MusicItem = SoundItemList({T::kLevel4MusicItem});
        isInitialized = true;
        FinishInit();
    }

    // The limit is written into the toolkit's own item. An id the toolkit does not know is logged
    // and skipped, so the remaining rows are still applied.
    void GameSound::SetItemInstanceLimit(const char* item, int32_t limit)
    {
        if (gameaudio::AudioItem* found = AudioController::Get().GetAudioItem(item))
            found->MaxInstanceCount = limit;
        else if (logger)
            logger->ErrorCategory8(mrt::Str(std::string(T::kUnknownItem) + item));
    }

    void GameSound::FinishInit()
    {
        // Activate returns at once unless this is set, so it must come before the call below.
        isInitialized = true;
        AppendLog(std::string(T::kStatusActive) + BoolText(isActive) + T::kStatusVolume + SoundUtf8(mrt::ToString(GetStoredVolume())) +
                  T::kStatusMenu + BoolText(IsMenuPanelVisible()));
        // An active service already has its volume and music, and starting the menu music here
        // would replace the office item.
        if (isActive)
            return;
        SetVolume(GetStoredVolume(), false);
        if (!IsMenuPanelVisible())
            return Activate();
        // The menu music does not touch nextMusicChangeTime, so Update does not swap it for an
        // office item before Activate has run.
        AudioController::Get().PlayMusic(T::kMenuMusicItem, 1, 0, 0);
        if (!IsMusicOn())
            SetMusicMuted(true);
    }

    // May be called repeatedly: the stored volume is applied each time, but musicStarted lets only
    // the first call pick music, so later ones do not cut off the item that is playing.
    void GameSound::Activate()
    {
        if (!isInitialized)
            return;
        isActive = true;
        SetVolume(GetStoredVolume(), false);
        if (!musicStarted)
            SelectMusic(true);
        musicStarted = true;
    }

    // Takes the draw from the running company first, then from the root's generator, then from the
    // engine's. The cap on the last keeps the value below 1, which SelectMusic needs to turn it
    // into an index.
    double GameSound::NextDraw()
    {
        const mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        if (company)
            return company->NextRandom();
        if (appRoot && appRoot->engineRandom)
            return appRoot->engineRandom->NextDouble();
        return std::min(0.999999, static_cast<double>(VezozEngine::Random::get_value()));
    }

    // Builds the candidates by office level, each level keeping the music of those below: 4 items
    // at level 1 or without a company, then 5, 6 and 7 at levels 2, 3 and 4. The pick avoids the
    // item played last.
    void GameSound::SelectMusic(bool immediate)
    {
        const mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        const int32_t level = company ? company->officeLevel : 1;
        auto candidates = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        AppendItems(*candidates, baseMusicItems);
        if (company && level != 1)
        {
            AppendItems(*candidates, level2MusicItem);
            if (level != 2)
                AppendItems(*candidates, level3MusicItem);
            if (level != 2 && level != 3)
                AppendItems(*candidates, level4MusicItem);
        }
        const int32_t count = candidates->Count();
        // The lists are empty until Init fills them; nothing is started then and the schedule
        // stays as it was.
        if (count == 0)
            return;

        mrt::Ref<mrt::String> pick;
        // Each attempt costs one draw, and a hit on the current item is drawn again. With 5
        // candidates a draw of 0.5 gives floor(2.5) = 2, the third item; the clamps keep the index
        // within the list for a draw outside 0 to 1.
        for (int32_t attempt = 0; attempt < kMaxMusicPickAttempts && (!pick || SameItem(pick, currentMusicItem)); ++attempt)
        {
            const double r = NextDraw();
            const int32_t index = std::min(count - 1, static_cast<int32_t>(std::floor(r * count)));
            pick = (*candidates)[std::max(index, 0)];
        }
        // When all attempts hit the current item, the first other candidate is taken without a
        // draw. If there is no other, the current item repeats; if there is no current item
        // either, pick ends up null.
        if (!pick || SameItem(pick, currentMusicItem))
        {
            pick = currentMusicItem;
            for (const mrt::Ref<mrt::String>& candidate : *candidates)
                if (candidate && !SameItem(candidate, currentMusicItem))
                {
                    pick = candidate;
                    break;
                }
        }
        if (!pick)
            return;

        currentMusicItem = pick;
        int32_t gap = 0;
        // The gap is whole seconds of silence after the item started now, not before it. The first
        // pick, made by Activate, has none.
        if (!immediate)
            gap = appRoot && appRoot->engineRandom ? appRoot->engineRandom->Range(0, 9) : VezozEngine::Random::Range(0, 9);
        PlayMusicItem(pick, static_cast<float>(gap));
    }

    // The old music is stopped before the new one is started, so that the fade-out falls on the
    // old item. Then the time of the next pick is set: an item of 180 seconds started at 100 with
    // a gap of 5 leads to a change at 285.
    void GameSound::PlayMusicItem(const mrt::Ref<mrt::String>& item, float gap)
    {
        AudioController& kit = AudioController::Get();
        kit.StopMusic(musicFadeOutTime);
        const std::optional<gameaudio::PlayingAudio> playing = kit.PlayMusic(SoundUtf8(item), 1, 0, 0);
        AppendLog(std::string(T::kMusicStarted) + SoundUtf8(item) + T::kMusicStartedEnd);
        if (playing)
            nextMusicChangeTime = RealTime() + static_cast<float>(playing->length);
        else
        {
            if (logger)
                logger->Error(mrt::Str(std::string(T::kMusicFailed) + SoundUtf8(item)));
            // The time must move on after a failure too, or Update would pick again on every call.
            // At 100 with a gap of 5 the next try comes at 115.
            nextMusicChangeTime = RealTime() + kUnplayableMusicRetrySeconds;
        }
        nextMusicChangeTime += gap;
        // With music off the item still runs, unheard, so the schedule goes on and switching music
        // on is heard at once.
        if (!IsMusicOn())
            SetMusicMuted(true);
    }

    // The toolkit is updated first, even when no music is due. While the toolkit has music
    // disabled no pick is made, and an overdue one follows on the first call after it is enabled.
    void GameSound::Update()
    {
        AudioController::Get().Update();
        if (AudioController::Get().IsMusicEnabled() && RealTime() >= nextMusicChangeTime)
            SelectMusic(false);
    }

    void GameSound::PlayClick()
    {
        if (IsSoundOn())
            AudioController::Get().Play(T::kClickItem, kClickVolume, 0, 0);
    }

    void GameSound::PlaySecondClick()
    {
        if (IsSoundOn())
            AudioController::Get().Play(T::kSecondClickItem, kClickVolume, 0, 0);
    }

    // A missing volume means 1 and a missing delay 0. With effects off or a null item nothing is
    // played and nothing is logged.
    void GameSound::Play(const mrt::Ref<mrt::String>& item, mrt::Nullable<double> volume, mrt::Nullable<double> delay)
    {
        if (!IsSoundOn() || !item)
            return;
        AudioController::Get().Play(SoundUtf8(item), static_cast<float>(volume.GetValueOrDefault(1.0)),
                                    static_cast<float>(delay.GetValueOrDefault(0.0)), 0);
    }

    // Plays the first or the result sound of a work kind; a kind without a row in the table plays
    // nothing. Without a config both sorts are enabled and there is no throttle.
    void GameSound::PlayKindSound(const mrt::Ref<mrt::String>& kind, bool result)
    {
        if (gameConfig && gameConfig->ThrottleKindSounds)
        {
            const double now = GameDate::NowMilliseconds();
            // One time is shared by all kinds and both sorts of sound. After a call at 1000 ms,
            // one at 1020 is dropped and one at 1030 passes. A dropped call does not move the
            // time, so a steady stream still gets through.
            if (lastKindSoundTime.HasValue() && now - lastKindSoundTime.Value() < kKindThrottleMilliseconds)
                return;
            lastKindSoundTime = now;
        }
        const bool enabled = gameConfig ? (result ? gameConfig->KindResultSoundsEnabled : gameConfig->KindSoundsEnabled) : true;
        if (!enabled || !kind)
            return;
        for (const T::KindRow& row : T::kKinds)
            if (kind->View() == row.kind)
                return Play(mrt::Str(result ? row.resultItem : row.firstItem), result ? row.resultVolume : row.firstVolume);
    }

    // Does not ask IsSoundOn, so a sound begun before effects were switched off can still be
    // ended.
    void GameSound::Stop(const mrt::Ref<mrt::String>& item)
    {
        if (item)
            AudioController::Get().StopAll(SoundUtf8(item), -1);
    }

    // Stops every running instance of the item before the new play, so repeated calls do not pile
    // up.
    void GameSound::Restart(const mrt::Ref<mrt::String>& item, mrt::Nullable<double> volume)
    {
        if (!IsSoundOn() || !item)
            return;
        AudioController::Get().StopAll(SoundUtf8(item), -1);
        AudioController::Get().Play(SoundUtf8(item), static_cast<float>(volume.GetValueOrDefault(1.0)), 0, 0);
    }

    void GameSound::StopTwoSounds()
    {
        AudioController::Get().StopAll(T::kTypingItem, -1);
        AudioController::Get().StopAll(T::kTypingBellItem, -1);
    }

    void GameSound::PlayTwoSounds()
    {
        AudioController::Get().Play(T::kTypingItem);
        AudioController::Get().Play(T::kTypingBellItem);
    }

    // The store is read once and the answer kept. A later change has to go through SetSoundOn,
    // since a direct write to the store is not noticed here.
    bool GameSound::IsSoundOn()
    {
        if (!soundOnCache.HasValue())
            soundOnCache = saveManager ? saveManager->GetBool(mrt::Str(T::kSoundOnKey), true) : true;
        return soundOnCache.Value();
    }

    // Unlike IsSoundOn this does not keep what it reads: the store is asked on each call until
    // SetMusicOn has filled the cache.
    bool GameSound::IsMusicOn()
    {
        if (musicOnCache.HasValue())
            return musicOnCache.Value();
        return saveManager ? saveManager->GetBool(mrt::Str(T::kMusicOnKey), true) : true;
    }

    namespace
    {
        // The state is sent as the text "True" or "False", not as a boolean.
        void SendToggle(const mrt::Ref<IAnalyticsService>& analytics, const char* event, bool on)
        {
            if (!analytics)
                return;
            auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            parameters->Set(mrt::Str(T::kToggleParameter), mrt::Str(BoolText(on)));
            analytics->Send(mrt::Str(event), parameters);
        }
    }

    // Affects later plays only; effects already running are not stopped.
    void GameSound::SetSoundOn(bool on)
    {
        if (saveManager)
            saveManager->SetBool(mrt::Str(T::kSoundOnKey), on);
        soundOnCache = on;
        SendToggle(analytics, T::kSoundToggledEvent, on);
    }

    // Mutes or unmutes the category without stopping the item, so the playlist keeps its place.
    void GameSound::SetMusicOn(bool on)
    {
        if (saveManager)
            saveManager->SetBool(mrt::Str(T::kMusicOnKey), on);
        musicOnCache = on;
        SetMusicMuted(!on);
        SendToggle(analytics, T::kMusicToggledEvent, on);
    }

    // Unmuting restores the level read at Init, not full volume. The player's setting is left
    // unchanged, so callers can mute for a while without losing it.
    void GameSound::SetMusicMuted(bool mute) { AudioController::Get().SetCategoryVolume(T::kMusicCategory, mute ? 0.0f : musicCategoryVolume); }

    float GameSound::GetStoredVolume() { return saveManager ? saveManager->GetFloat(mrt::Str(T::kVolumeKey), 100) : 100; }

    // The setting runs from 0 to 100 and the listener's volume from 0 to 1, so 50 is passed on as
    // 0.5. With doNotStore the change is heard but the stored value stays.
    void GameSound::SetVolume(float value, bool doNotStore)
    {
        AudioController::Get().SetListenerVolume(value / 100.0f);
        if (!doNotStore && saveManager)
            saveManager->SetFloat(mrt::Str(T::kVolumeKey), value);
    }

    // Without a root, its panels or a menu panel the answer is false, which makes FinishInit go
    // straight to the office music.
    bool GameSound::IsMenuPanelVisible()
    {
        if (!appRoot || !appRoot->Panels)
            return false;
        const mrt::Ref<mrt::Object> found = appRoot->Panels->FindPanel(mrt::TypeOf<IMenuPanel>::Get());
        auto* menu = dynamic_cast<IMenuPanel*>(found.Get());
        return menu && menu->get_IsVisible();
    }

    // The container fills the fields marked for injection. itemTable has no such mark and must be
    // set by other means before Init, which otherwise leaves the toolkit without a table of its
    // own.
    void GameSound::Bind(mrt::ClassBuilder<GameSound>& c)
    {
        c.Field("logger", &GameSound::logger).Attr<injection::InjectAttribute>();
        c.Field("saveManager", &GameSound::saveManager).Attr<injection::InjectAttribute>();
        c.Field("gameConfig", &GameSound::gameConfig).Attr<injection::InjectAttribute>();
        c.Field("gameDirector", &GameSound::gameDirector).Attr<injection::InjectAttribute>();
        c.Field("analytics", &GameSound::analytics).Attr<injection::InjectAttribute>();
        c.Field("appRoot", &GameSound::appRoot).Attr<injection::InjectAttribute>();
        c.Field("itemTable", &GameSound::itemTable);
        c.Method("Update", &GameSound::Update);
    }

    // ---- the seam ----

    void GameSoundService::Initialize()
    {
        if (const mrt::Ref<AppRoot>& root = AppRoot::Get())
            root->sound = mrt::RefTo(this);
    }

    void GameSoundService::Play(const mrt::Ref<mrt::String>& name, double volume, double delay)
    {
        if (sound)
            sound->Play(name, volume, delay);
    }
    void GameSoundService::Activate()
    {
        if (sound)
            sound->Activate();
    }
    // The guard matters because a second Init would read the music volume again, and while music
    // is muted that reading is 0.
    void GameSoundService::Init()
    {
        if (sound && !sound->isInitialized)
            sound->Init();
    }
    // Without a GameSound both settings count as on, the same default GameSound uses when it has
    // no store.
    bool GameSoundService::IsSoundOn() { return !sound || sound->IsSoundOn(); }
    bool GameSoundService::IsMusicOn() { return !sound || sound->IsMusicOn(); }
    void GameSoundService::SetSoundOn(bool on)
    {
        if (sound)
            sound->SetSoundOn(on);
    }
    void GameSoundService::SetMusicOn(bool on)
    {
        if (sound)
            sound->SetMusicOn(on);
    }
    void GameSoundService::SetMusicMuted(bool mute)
    {
        if (sound)
            sound->SetMusicMuted(mute);
    }
    // Goes to the toolkit directly, so it works without a GameSound and leaves the sound and music
    // settings as they are.
    void GameSoundService::SetAllMuted(bool mute) { AudioController::Get().SetMuted(mute); }

    void GameSoundService::PlayClick()
    {
        if (sound)
            sound->PlayClick();
    }
    void GameSoundService::Bind(mrt::ClassBuilder<GameSoundService>& c)
    {
        c.Field("sound", &GameSoundService::sound).Attr<injection::InjectAttribute>();
    }

    // Here landing selects the result sound of the kind.
    void GameOfficeSound::PlayKindSound(const mrt::Ref<mrt::String>& kind, bool landing)
    {
        if (sound)
            sound->PlayKindSound(kind, landing);
    }

    void GameOfficeSound::Play(const mrt::Ref<mrt::String>& name, double volume)
    {
        if (sound)
            sound->Play(name, volume);
    }

    void GameOfficeSound::Bind(mrt::ClassBuilder<GameOfficeSound>& c)
    {
        c.Field("sound", &GameOfficeSound::sound).Attr<injection::InjectAttribute>();
    }

    // ---- the cues ----

    void SoundCues::PlayCueA() { PlayCue(mrt::Str(SoundTexts::kCueItemA)); }
    void SoundCues::PlayCueB() { PlayCue(mrt::Str(SoundTexts::kCueItemB)); }

    // A missing director, company or progress silences the cue. The first check also proves
    // Director is set, so the pause test after it can use the pointer.
    void SoundCues::PlayCue(const mrt::Ref<mrt::String>& soundName)
    {
        const mrt::Ref<Company> company = Director ? Director->GetCompany() : nullptr;
        if (!company || !company->progress || !(company->progress->CameraStop == kMainOfficeStop))
            return;
        if (Director->IsPausedBy(true))
            return;
        if (Sound)
            Sound->Play(soundName, 0.5, 0);
    }

    void SoundCues::Bind(mrt::ClassBuilder<SoundCues>& c)
    {
        c.Field("Sound", &SoundCues::Sound).Attr<injection::InjectAttribute>();
        c.Field("Director", &SoundCues::Director).Attr<injection::InjectAttribute>();
    }

    // The names given here are the ones reflection knows the classes by, so they have to stay in
    // step with whatever looks them up.
    void RegisterSoundClasses(mrt::Assembly& a)
    {
        a.Register<GameSound>("Game", "GameSound");
        a.Register<GameSoundService>("Game", "GameSoundService");
        a.Register<GameOfficeSound>("Game", "GameOfficeSound");
        a.Register<SoundCues>("Game", "SoundCues");
    }
}
