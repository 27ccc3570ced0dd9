#pragma once

// A versioned handle to a node of the engine's playable graph, and the three
// experimental playables that wrap one. A handle names the same node only
// while address and version both match.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::Playables
{
    struct PlayableHandle
    {
        void* m_Handle = nullptr;
        uint32_t m_Version = 0;

        static PlayableHandle get_Null() { return PlayableHandle{}; }
        static bool CompareVersion(const PlayableHandle& lhs, const PlayableHandle& rhs)
        {
            return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
        }
        friend bool operator==(const PlayableHandle& x, const PlayableHandle& y) { return CompareVersion(x, y); }
        friend bool operator!=(const PlayableHandle& x, const PlayableHandle& y) { return !CompareVersion(x, y); }
        // False for anything but a boxed handle.
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const PlayableHandle& other) const { return CompareVersion(*this, other); }
        int32_t GetHashCode() const
        {
            return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Handle)) ^ m_Version);
        }

        // Whether the node still lives at this version.
        bool IsValid() const;
        // The engine's type object of the node, compared by identity.
        template <class T> bool IsPlayableOfType() const { return GetPlayableTypeObject() == mrt::TypeOf<T>::Get()->GetTypeObject(); }
        mrt::Ref<mrt::Object> GetPlayableTypeObject() const;

        static void Bind(mrt::ClassBuilder<PlayableHandle>& c);
    };
    static_assert(sizeof(PlayableHandle) == 16, "address and version, as the engine passes them");
}

namespace VezozEngine::Experimental::Playables
{
    // Each holds one handle; two are equal when their handles are.
    struct CameraPlayable
    {
        VezozEngine::Playables::PlayableHandle m_Handle;
        VezozEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }
        bool Equals(const CameraPlayable& other) const { return m_Handle == other.m_Handle; }
    };
    struct MaterialEffectPlayable
    {
        VezozEngine::Playables::PlayableHandle m_Handle;
        VezozEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }
        bool Equals(const MaterialEffectPlayable& other) const { return m_Handle == other.m_Handle; }
    };
    struct TextureMixerPlayable
    {
        VezozEngine::Playables::PlayableHandle m_Handle;
        VezozEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }
        bool Equals(const TextureMixerPlayable& other) const { return m_Handle == other.m_Handle; }
    };
}

namespace VezozEngine
{
    void RegisterPlayableHandleClasses(mrt::Assembly& coreModule);
}
