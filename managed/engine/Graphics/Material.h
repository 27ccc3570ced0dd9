#pragma once

// VezozEngine.Material: a shader with property values and keywords. Every
// accessor has an id form, which goes to the engine, and a name form, which
// asks the engine for the name's id on each call and then uses the id form.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Object.h"

namespace VezozEngine
{
    class Material final : public Object
    {
        MRT_CLASS(Material, Object)
    public:
        // The names under which the engine's shaders declare the main colour
        // and the main texture.
        static constexpr const char* kMainColorName = "_Color";
        static constexpr const char* kMainTextureName = "_MainTex";

        // The wrapper the engine makes for an existing material.
        Material() = default;

        static mrt::Ref<Material> New(mrt::Ref<Shader> shader);
        static mrt::Ref<Material> New(mrt::Ref<Material> source);
        // The text is not used: the material gets the engine's error shader.
        static mrt::Ref<Material> New(mrt::Ref<mrt::String> contents);

        mrt::Ref<Shader> get_shader();
        bool HasProperty(int32_t nameID);
        bool HasProperty(mrt::Ref<mrt::String> name);
        void set_renderQueue(int32_t value);
        void EnableKeyword(mrt::Ref<mrt::String> keyword);
        void DisableKeyword(mrt::Ref<mrt::String> keyword);
        int32_t get_passCount();
        void CopyPropertiesFromMaterial(mrt::Ref<Material> material);
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> get_shaderKeywords();
        void set_shaderKeywords(mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> value);

        void SetFloat(int32_t nameID, float value);
        void SetFloat(mrt::Ref<mrt::String> name, float value);
        void SetInt(mrt::Ref<mrt::String> name, int32_t value);
        void SetColor(int32_t nameID, Color value);
        void SetColor(mrt::Ref<mrt::String> name, Color value);
        void SetVector(int32_t nameID, Vector4 value);
        void SetVector(mrt::Ref<mrt::String> name, Vector4 value);
        void SetMatrix(int32_t nameID, const Matrix4x4& value);
        void SetTexture(int32_t nameID, mrt::Ref<Texture> value);
        void SetTexture(mrt::Ref<mrt::String> name, mrt::Ref<Texture> value);

        float GetFloat(int32_t nameID);
        float GetFloat(mrt::Ref<mrt::String> name);
        Color GetColor(int32_t nameID);
        Color GetColor(mrt::Ref<mrt::String> name);
        Vector4 GetVector(int32_t nameID);
        mrt::Ref<Texture> GetTexture(int32_t nameID);
        mrt::Ref<Texture> GetTexture(mrt::Ref<mrt::String> name);

        Color get_color();
        void set_color(Color value);
        mrt::Ref<Texture> get_mainTexture();
        void set_mainTexture(mrt::Ref<Texture> value);

        static void Bind(mrt::ClassBuilder<Material>& c);
    };

    void RegisterMaterialClasses(mrt::Assembly& coreModule);
}
