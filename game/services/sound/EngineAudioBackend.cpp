/*
 * Plays the audio toolkit's items through engine AudioSource components that sit on one lasting
 * game object. Play takes a source from the item's pool and records an instance for it; Stop,
 * SetCategoryVolume and Update later act on the source through that record. An instance keeps its
 * volume without the category's share, so a category change is applied by multiplying again.
 * Update has to run regularly, because it moves fades along and drops finished instances, which
 * frees their sources for reuse.
 */
#include "game/services/sound/EngineAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "managed/engine/Application/Time.h"
#include "managed/engine/Scripting/Resources.h"

namespace Game
{
    namespace
    {
        bool g_UseEngineSound = false;

        // Asks the engine instead of testing the reference, which can be non-null although the
        // object behind it was destroyed.
        bool Alive(const mrt::Ref<VezozEngine::AudioSource>& source) { return VezozEngine::Object::op_Implicit(source); }
    }

    // An empty clock, clip source or limit source is replaced by one that asks the engine or the
    // toolkit. An item the toolkit does not know gets the limit 0, which TakeSource reads as no
    // limit.
    EngineAudioBackend::EngineAudioBackend(const gameaudio::ItemTable& table, Clock clock, ClipSource clips, LimitSource limits)
        : m_Clock(std::move(clock)), m_Clips(std::move(clips)), m_Limits(std::move(limits))
    {
        for (const gameaudio::CategoryDefinition& category : table.categories)
            m_CategoryVolumes[category.name] = category.volume;
        for (const gameaudio::ItemDefinition& item : table.items)
            m_CategoryOfItem[item.id] = item.category;
        if (!m_Clock)
            m_Clock = [] { return static_cast<double>(VezozEngine::Time::get_realtimeSinceStartup()); };
        if (!m_Clips)
            m_Clips = [](const std::string& item) {
                return mrt::As<VezozEngine::AudioClip>(VezozEngine::Resources::Load(mrt::Str(std::string(kClipFolder) + item)));
            };
        if (!m_Limits)
            m_Limits = [](const std::string& item) {
                gameaudio::AudioItem* found = gameaudio::AudioController::Get().GetAudioItem(item);
                return found != nullptr ? found->MaxInstanceCount : 0;
            };
    }

    // A toolkit set up again lets the old pools go with their object.
    EngineAudioBackend::~EngineAudioBackend()
    {
        if (VezozEngine::Object::op_Implicit(m_GameObject))
            VezozEngine::Object::DestroyImmediate(m_GameObject);
    }

    void EngineAudioBackend::EnsureGameObject()
    {
        if (VezozEngine::Object::op_Implicit(m_GameObject))
            return;
        m_GameObject = VezozEngine::GameObject::New(mrt::Str("GameAudio"));
        // The toolkit's sounds outlive the scene that started them.
        VezozEngine::Object::DontDestroyOnLoad(m_GameObject);
        // Pools and instances refer to sources on the former object, so both start empty. Clips
        // are looked up again too, since they are kept in the pools.
        m_Pools.clear();
        m_Instances.clear();
    }

    // A category without an entry counts as full volume, 1.
    float EngineAudioBackend::CategoryVolume(const std::string& category) const
    {
        const auto found = m_CategoryVolumes.find(category);
        return found != m_CategoryVolumes.end() ? found->second : 1.0f;
    }

    // Tries the cheapest choice first: an idle source, then a new one while the limit allows, then
    // the source of the item's oldest instance. With a limit of 2 and two busy sources, a third
    // play cuts off the first. Returns null if the engine gives no component.
    mrt::Ref<VezozEngine::AudioSource> EngineAudioBackend::TakeSource(const std::string& item, Pool& pool)
    {
        std::erase_if(pool.sources, [](const mrt::Ref<VezozEngine::AudioSource>& s) { return !Alive(s); });
        for (const mrt::Ref<VezozEngine::AudioSource>& source : pool.sources)
        {
            // A source that has gone quiet still belongs to its instance until that record is
            // erased, so being silent is not enough for it to be handed out.
            const bool taken = std::any_of(m_Instances.begin(), m_Instances.end(), [&](const Instance& i) { return i.source == source; });
            if (!taken && !source->get_isPlaying())
                return source;
        }
        const int32_t limit = m_Limits(item);
        if (limit <= 0 || static_cast<int32_t>(pool.sources.size()) < limit)
        {
            mrt::Ref<VezozEngine::AudioSource> source = m_GameObject->AddComponent<VezozEngine::AudioSource>();
            if (!Alive(source))
                return nullptr;
            source->set_playOnAwake(false);
            source->set_spatialBlend(0.0f);
            pool.sources.push_back(source);
            return source;
        }
        // Every source is busy: the instance that started first gives way.
        const Instance* oldest = nullptr;
        for (const Instance& i : m_Instances)
            if (i.item == item && (oldest == nullptr || i.started < oldest->started))
                oldest = &i;
        // The sources are playing but no instance claims them. The pool cannot be empty here,
        // because its size has reached a limit above zero.
        if (oldest == nullptr)
            return pool.sources.front();
        // Source and id are copied out first, because oldest points into the vector that the erase
        // rearranges.
        mrt::Ref<VezozEngine::AudioSource> source = oldest->source;
        const uint64_t id = oldest->id;
        std::erase_if(m_Instances, [id](const Instance& i) { return i.id == id; });
        source->Stop();
        return source;
    }

    // False means no source could be had. A missing clip returns true, yet no instance is
    // recorded, so SourceOf gives null for that id.
    bool EngineAudioBackend::Play(const gameaudio::PlayRequest& request)
    {
        // Has to come before the pool reference is taken, since it may clear m_Pools.
        EnsureGameObject();
        Pool& pool = m_Pools[request.item];
        if (!pool.clipLooked)
        {
            pool.clip = m_Clips(request.item);
            // Set even when no clip was found, so a missing one is not searched for on each play.
            pool.clipLooked = true;
        }
        if (!VezozEngine::Object::op_Implicit(pool.clip))
            return true;
        mrt::Ref<VezozEngine::AudioSource> source = TakeSource(request.item, pool);
        if (!source)
            return false;

        Instance instance{request.instance, request.item, m_CategoryOfItem[request.item], source, request.volume, m_Clock()};
        // The toolkit passes the caller's volume times the category's; a
        // muted category leaves the caller's unknown, and music (the one
        // item played into a muted category) always asks for 1.
        const float category = CategoryVolume(instance.category);
        // For example, a request of 0.4 in a category at 0.5 is stored as 0.8; if the category
        // later goes to 0.25, the source is set to 0.2.
        instance.volume = category > 0.0f ? request.volume / category : 1.0f;

        source->set_clip(pool.clip);
        source->set_loop(request.music);
        // The requested volume already includes the category's share, so it goes to the source as
        // it is.
        source->set_volume(request.volume);
        source->set_time(request.startOffset);
        if (request.delay > 0.0f)
            source->PlayDelayed(request.delay);
        else
            source->Play();
        m_Instances.push_back(std::move(instance));
        return true;
    }

    // With a fade the instance stays recorded and Update ends it; without one it is cut off at
    // once, even in the middle of a fade. An unknown id does nothing.
    void EngineAudioBackend::Stop(uint64_t instance, float fadeOut)
    {
        for (auto it = m_Instances.begin(); it != m_Instances.end(); ++it)
        {
            if (it->id != instance)
                continue;
            if (fadeOut > 0.0f)
            {
                // A negative fadeStart means no fade has begun. A second fading stop leaves the
                // running fade as it is, so repeated calls cannot prolong it.
                if (it->fadeStart < 0)
                {
                    it->fadeStart = m_Clock();
                    it->fadeLength = fadeOut;
                }
                return;
            }
            if (Alive(it->source))
                it->source->Stop();
            m_Instances.erase(it);
            return;
        }
    }

    void EngineAudioBackend::SetListenerVolume(float volume) { VezozEngine::AudioListener::set_volume(volume); }

    void EngineAudioBackend::SetCategoryVolume(const std::string& category, float volume)
    {
        // Stored first, because VolumeOf reads it back for the playing instances below and later
        // plays need it as well.
        m_CategoryVolumes[category] = volume;
        const double now = m_Clock();
        for (const Instance& instance : m_Instances)
            if (instance.category == category && Alive(instance.source))
                instance.source->set_volume(VolumeOf(instance, now));
    }

    float EngineAudioBackend::VolumeOf(const Instance& instance, double now) const
    {
        float volume = instance.volume * CategoryVolume(instance.category);
        // The fade falls in a straight line: with a start at 10, a length of 2 and now at 10.5,
        // the factor is 0.75. The clamp keeps it from going below 0 when an update comes late.
        if (instance.fadeStart >= 0 && instance.fadeLength > 0)
            volume *= static_cast<float>(std::clamp(1.0 - (now - instance.fadeStart) / instance.fadeLength, 0.0, 1.0));
        return volume;
    }

    void EngineAudioBackend::Update()
    {
        const double now = m_Clock();
        // The predicate also does the work: it stops sources whose fade is over and sets the
        // volume of those that stay. Destroyed sources are sorted out first, before a call is made
        // on them.
        std::erase_if(m_Instances, [&](const Instance& instance) {
            if (!Alive(instance.source))
                return true;
            const bool faded = instance.fadeStart >= 0 && now - instance.fadeStart >= instance.fadeLength;
            if (faded)
            {
                instance.source->Stop();
                return true;
            }
            if (!instance.source->get_isPlaying())
                return true;
            instance.source->set_volume(VolumeOf(instance, now));
            return false;
        });
    }

    // Returns a copy of the pool's list, which is empty for an item that has not been played.
    std::vector<mrt::Ref<VezozEngine::AudioSource>> EngineAudioBackend::Sources(const std::string& item) const
    {
        const auto found = m_Pools.find(item);
        return found != m_Pools.end() ? found->second.sources : std::vector<mrt::Ref<VezozEngine::AudioSource>>();
    }

    // Gives null once the instance has been stopped, replaced or dropped by Update.
    mrt::Ref<VezozEngine::AudioSource> EngineAudioBackend::SourceOf(uint64_t instance) const
    {
        for (const Instance& i : m_Instances)
            if (i.id == instance)
                return i.source;
        return nullptr;
    }

    // Read when MakeSoundBackEnd is called, so it has to be set before that; a back end that
    // already exists is not affected.
    void UseEngineSound(bool use) { g_UseEngineSound = use; }

    std::shared_ptr<gameaudio::AudioBackEnd> MakeSoundBackEnd(const gameaudio::ItemTable& table)
    {
        if (!g_UseEngineSound)
            return nullptr;
        return std::make_shared<EngineAudioBackend>(table);
    }
}
