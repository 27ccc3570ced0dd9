#pragma once

// VezozEngine.Shader: shaders found by name, the global keywords and global
// values every material sees, and the engine's ids of property names.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Object.h"

namespace VezozEngine
{
    class Shader final : public Object
    {
        MRT_CLASS(Shader, Object)
    public:
        // The wrapper the engine makes for an existing shader.
        Shader() = default;

        // Null when no loaded shader has the name.
        static mrt::Ref<Shader> Find(mrt::Ref<mrt::String> name);
        bool get_isSupported();
        static void EnableKeyword(mrt::Ref<mrt::String> keyword);
        static void DisableKeyword(mrt::Ref<mrt::String> keyword);
        static int32_t PropertyToID(mrt::Ref<mrt::String> name);
        static void SetGlobalVectorImpl(int32_t nameID, Vector4 value);
        static void SetGlobalTextureImpl(int32_t nameID, mrt::Ref<Texture> value);
        static void SetGlobalVector(mrt::Ref<mrt::String> name, Vector4 value);
        static void SetGlobalVector(int32_t nameID, Vector4 value) { SetGlobalVectorImpl(nameID, value); }
        static void SetGlobalTexture(mrt::Ref<mrt::String> name, mrt::Ref<Texture> value);
        static void SetGlobalTexture(int32_t nameID, mrt::Ref<Texture> value) { SetGlobalTextureImpl(nameID, value); }

        static void Bind(mrt::ClassBuilder<Shader>& c);
    };

    void RegisterShaderClasses(mrt::Assembly& coreModule);
}
