/*
 * Compares node handles by address and version on its own, asks the engine through internal calls
 * whether a node is alive and what type it has, and registers the handle with its three
 * experimental wrappers.
 */
#include "managed/engine/Playables/PlayableHandle.h"

#include "managed/engine/Math/BoxedValue.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayableHandle.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::Playables
{
    bool PlayableHandle::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const PlayableHandle* handle = AsBoxed<PlayableHandle>(other);
        // The null test comes first because a failed unboxing leaves nothing to compare. A handle
        // kept from version 3 doesn't equal one at version 4, even on the same address.
        return handle != nullptr && CompareVersion(*this, *handle);
    }

    bool PlayableHandle::IsValid() const
    {
        // The engine call takes a writable address, so it gets a local copy and this const handle
        // can't change.
        PlayableHandle self = *this;
        return icall::PlayableHandle::IsValid_Injected(&self);
    }

    mrt::Ref<mrt::Object> PlayableHandle::GetPlayableTypeObject() const
    {
        PlayableHandle self = *this;
        return icall::PlayableHandle::GetPlayableType_Injected(&self);
    }

    void PlayableHandle::Bind(mrt::ClassBuilder<PlayableHandle>& c)
    {
        c.Field("m_Handle", &PlayableHandle::m_Handle);
        c.Field("m_Version", &PlayableHandle::m_Version);
    }
}

namespace VezozEngine
{
    void RegisterPlayableHandleClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Playables::PlayableHandle>("VezozEngine.Playables", "PlayableHandle");
        coreModule.Register<Experimental::Playables::CameraPlayable>("VezozEngine.Experimental.Playables", "CameraPlayable");
        coreModule.Register<Experimental::Playables::MaterialEffectPlayable>("VezozEngine.Experimental.Playables", "MaterialEffectPlayable");
        coreModule.Register<Experimental::Playables::TextureMixerPlayable>("VezozEngine.Experimental.Playables", "TextureMixerPlayable");
    }
}
