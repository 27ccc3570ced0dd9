#pragma once

// The audio toolkit heard through the engine: every item gets a pool of
// audio sources on one "GameAudio" game object (as many as the item may
// play at once), each play takes a free source of its item's pool with the
// item's clip, volume, delay and start offset, music loops on its source, the
// category volumes and fades are set on the sources at every toolkit update,
// and the listener volume is the engine listener's. The windowed player
// composes it; the headless driver and "-nographics" keep the silent back end.
//
// An item whose clip the player data lacks plays nothing and is still
// accepted, as the silent back end did, so the toolkit's timing (and the
// game's music schedule) stays what it was.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/GameAudio/AudioController.h"
#include "managed/engine/Audio/AudioModule.h"

namespace Game
{
    class EngineAudioBackend final : public gameaudio::AudioBackEnd
    {
    public:
        using Clock = std::function<double()>;
        using ClipSource = std::function<mrt::Ref<VezozEngine::AudioClip>(const std::string& item)>;
        using LimitSource = std::function<int32_t(const std::string& item)>;

        // "Sounds/" and the item's id: where the builder puts the clips.
        static constexpr const char* kClipFolder = "Sounds/";

        // The player's: clips from the resources, limits from the toolkit's
        // items, the real-time clock. Tests give their own.
        explicit EngineAudioBackend(const gameaudio::ItemTable& table, Clock clock = {}, ClipSource clips = {},
                                    LimitSource limits = {});
        ~EngineAudioBackend() override;

        bool Play(const gameaudio::PlayRequest& request) override;
        void Stop(uint64_t instance, float fadeOut) override;
        void SetListenerVolume(float volume) override;
        void SetCategoryVolume(const std::string& category, float volume) override;
        // Volumes with their fades onto the sources; faded and ended
        // instances let their sources go.
        void Update() override;

        // The object that carries the pools (made on the first play).
        mrt::Ref<VezozEngine::GameObject> GetGameObject() const { return m_GameObject; }
        // The sources of an item's pool, free or not.
        std::vector<mrt::Ref<VezozEngine::AudioSource>> Sources(const std::string& item) const;
        // The source an instance plays on, while it plays.
        mrt::Ref<VezozEngine::AudioSource> SourceOf(uint64_t instance) const;

    private:
        struct Pool
        {
            std::vector<mrt::Ref<VezozEngine::AudioSource>> sources;
            mrt::Ref<VezozEngine::AudioClip> clip;
            bool clipLooked = false;
        };
        struct Instance
        {
            uint64_t id;
            std::string item;
            std::string category;
            mrt::Ref<VezozEngine::AudioSource> source;
            // The caller's volume, before the category's.
            float volume;
            double started;
            double fadeStart = -1;
            float fadeLength = 0;
        };

        mrt::Ref<VezozEngine::AudioSource> TakeSource(const std::string& item, Pool& pool);
        float CategoryVolume(const std::string& category) const;
        float VolumeOf(const Instance& instance, double now) const;
        void EnsureGameObject();

        std::map<std::string, std::string> m_CategoryOfItem;
        std::map<std::string, float> m_CategoryVolumes;
        std::map<std::string, Pool> m_Pools;
        std::vector<Instance> m_Instances;
        mrt::Ref<VezozEngine::GameObject> m_GameObject;
        Clock m_Clock;
        ClipSource m_Clips;
        LimitSource m_Limits;
    };

    // The windowed player's choice: the toolkit is set up with the engine
    // back end from then on (the default is the silent one).
    void UseEngineSound(bool use);
    // The back end a toolkit set-up gets: the engine's when chosen, else null
    // (the toolkit's silent one).
    std::shared_ptr<gameaudio::AudioBackEnd> MakeSoundBackEnd(const gameaudio::ItemTable& table);
}
