#pragma once

// The playable values of the core module beside the node handle: versioned
// output handles, the playable and output values around them, the binding
// record of an asset's outputs, and the two managed bases the engine calls
// back: a playable asset (a factory with a duration) and a playable
// behaviour (callbacks found by name). The graph and its nodes are the
// engine's; these values only name them.

#include <cstdint>
#include <limits>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Playables/PlayableHandle.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine::Playables
{
    struct PlayableOutputHandle
    {
        void* m_Handle = nullptr;
        uint32_t m_Version = 0;

        static PlayableOutputHandle get_Null() { return PlayableOutputHandle{}; }
        static bool CompareVersion(const PlayableOutputHandle& lhs, const PlayableOutputHandle& rhs)
        {
            return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
        }
        friend bool operator==(const PlayableOutputHandle& x, const PlayableOutputHandle& y) { return CompareVersion(x, y); }
        friend bool operator!=(const PlayableOutputHandle& x, const PlayableOutputHandle& y) { return !CompareVersion(x, y); }
        // False for anything but a boxed output handle.
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const PlayableOutputHandle& other) const { return CompareVersion(*this, other); }
        int32_t GetHashCode() const
        {
            return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Handle)) ^ m_Version);
        }

        static void Bind(mrt::ClassBuilder<PlayableOutputHandle>& c);
    };
    static_assert(sizeof(PlayableOutputHandle) == 16, "address and version, as the engine passes them");

    // A graph by handle; its operations are the engine's.
    struct PlayableGraph
    {
        void* m_Handle = nullptr;
        uint32_t m_Version = 0;
    };

    struct Playable
    {
        PlayableHandle m_Handle;

        Playable() = default;
        explicit Playable(PlayableHandle handle) : m_Handle(handle) {}
        static Playable get_Null() { return Playable(PlayableHandle::get_Null()); }
        PlayableHandle GetHandle() const { return m_Handle; }
        bool Equals(const Playable& other) const { return PlayableHandle::CompareVersion(m_Handle, other.m_Handle); }
    };

    struct PlayableOutput
    {
        PlayableOutputHandle m_Handle;

        PlayableOutput() = default;
        explicit PlayableOutput(PlayableOutputHandle handle) : m_Handle(handle) {}
        static PlayableOutput get_Null() { return PlayableOutput(PlayableOutputHandle::get_Null()); }
        PlayableOutputHandle GetHandle() const { return m_Handle; }
        bool Equals(const PlayableOutput& other) const { return PlayableOutputHandle::CompareVersion(m_Handle, other.m_Handle); }
    };

    // One output of an asset.
    struct PlayableBinding
    {
        // Makes the output of the binding in a graph under a name.
        using CreateOutputMethod = mrt::Delegate<PlayableOutput(PlayableGraph, mrt::Ref<mrt::String>)>;

        // The class of what the output binds to; classes live as long as the
        // program, so the record stays a plain value.
        mrt::ClassInfo* m_SourceBindingType = nullptr;

        // The list that means "no outputs".
        static mrt::Ref<mrt::Array<PlayableBinding>> get_None();
        static constexpr double DefaultDuration = std::numeric_limits<double>::infinity();
    };

    // Information about the frame a behaviour callback runs in.
    struct FrameData
    {
        uint64_t m_FrameID = 0;
        double m_DeltaTime = 0;
        float m_Weight = 0;
        float m_EffectiveWeight = 0;
        double m_EffectiveParentDelay = 0;
        float m_EffectiveParentSpeed = 0;
        float m_EffectiveSpeed = 0;
        int32_t m_Flags = 0;
        PlayableOutput m_Output;
    };

    // A factory of playables; the engine asks it for a playable and for its
    // duration through the two static members.
    class PlayableAsset : public ScriptableObject
    {
        MRT_CLASS(PlayableAsset, ScriptableObject)
    public:
        // The null playable unless a subclass makes one.
        virtual Playable CreatePlayable(PlayableGraph, mrt::Ref<GameObject>) { return Playable::get_Null(); }
        // +infinity unless the asset knows better.
        virtual double get_duration() { return PlayableBinding::DefaultDuration; }
        virtual mrt::Ref<mrt::Array<PlayableBinding>> get_outputs() { return PlayableBinding::get_None(); }

        // The null playable for an asset that equals null (destroyed).
        static void Internal_CreatePlayable(mrt::Ref<PlayableAsset> asset, PlayableGraph graph, mrt::Ref<GameObject> owner,
                                            void* result);
        // A null asset raises NullReferenceException.
        static void Internal_GetPlayableAssetDuration(mrt::Ref<PlayableAsset> asset, void* result);

        static void Bind(mrt::ClassBuilder<PlayableAsset>& c);
    };

    // The base of managed playable logic: every callback is empty here.
    class PlayableBehaviour : public mrt::Object
    {
        MRT_CLASS(PlayableBehaviour, mrt::Object)
    public:
        virtual void OnGraphStart(Playable) {}
        virtual void OnGraphStop(Playable) {}
        virtual void OnPlayableCreate(Playable) {}
        virtual void OnPlayableDestroy(Playable) {}
        virtual void OnBehaviourDelay(Playable, FrameData) {}
        virtual void OnBehaviourPlay(Playable, FrameData) {}
        virtual void OnBehaviourPause(Playable, FrameData) {}
        virtual void PrepareData(Playable, FrameData) {}
        virtual void PrepareFrame(Playable, FrameData) {}
        virtual void ProcessFrame(Playable, FrameData, mrt::Ref<mrt::Object>) {}
        // A new object of this one's class, its registered instance fields
        // copied member by member (references shared, values copied).
        // NotSupportedException for a value field holding references, whose
        // copy only its own type knows; MissingMethodException for a class
        // without a default constructor.
        virtual mrt::Ref<mrt::Object> Clone();

        static void Bind(mrt::ClassBuilder<PlayableBehaviour>& c);
    };

    void RegisterPlayableTypeClasses(mrt::Assembly& coreModule);
}
