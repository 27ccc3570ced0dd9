/*
 * Forwards shader lookup, keywords, property ids and global values to the engine's internal calls.
 * The global setters that take a name first turn it into an id with PropertyToID, then share one
 * path with the setters that take an id.
 */
#include "managed/engine/Graphics/Shader.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Shader.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    mrt::Ref<Shader> Shader::Find(mrt::Ref<mrt::String> name) { return mrt::Cast<Shader>(icall::Shader::Find(name.Get())); }

    bool Shader::get_isSupported() { return icall::Shader::get_isSupported(this); }

    void Shader::EnableKeyword(mrt::Ref<mrt::String> keyword) { icall::Shader::EnableKeyword(keyword.Get()); }

    void Shader::DisableKeyword(mrt::Ref<mrt::String> keyword) { icall::Shader::DisableKeyword(keyword.Get()); }

    int32_t Shader::PropertyToID(mrt::Ref<mrt::String> name) { return icall::Shader::PropertyToID(name.Get()); }

    // The vector is passed by address; it points at this call's own copy, so it is valid only
    // until the call returns.
    void Shader::SetGlobalVectorImpl(int32_t nameID, Vector4 value) { icall::Shader::SetGlobalVectorImpl_Injected(nameID, &value); }

    void Shader::SetGlobalTextureImpl(int32_t nameID, mrt::Ref<Texture> value)
    {
        icall::Shader::SetGlobalTextureImpl(nameID, value.Get());
    }

    // Each call by name pays for a lookup. Code that sets the same value often can keep the id and
    // use the integer overload.
    void Shader::SetGlobalVector(mrt::Ref<mrt::String> name, Vector4 value) { SetGlobalVectorImpl(PropertyToID(name), value); }

    void Shader::SetGlobalTexture(mrt::Ref<mrt::String> name, mrt::Ref<Texture> value)
    {
        SetGlobalTextureImpl(PropertyToID(name), value);
    }

    void Shader::Bind(mrt::ClassBuilder<Shader>& c)
    {
        c.Method("Find", &Shader::Find);
        c.Method("get_isSupported", &Shader::get_isSupported);
        c.Method("EnableKeyword", &Shader::EnableKeyword);
        c.Method("DisableKeyword", &Shader::DisableKeyword);
        c.Method("PropertyToID", &Shader::PropertyToID);
    }

    void RegisterShaderClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Shader>("VezozEngine", "Shader");
    }
}
