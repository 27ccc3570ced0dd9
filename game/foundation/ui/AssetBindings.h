#pragma once

// Bindings of scene objects to assets loaded at run time: each names its
// asset by a key and knows how to put an asset into its image or material
// and take it out again. The registry of the screens (game/ui/widgets)
// finds them, groups them by key and feeds them from the loader.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/ui/Core/Image.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class RuntimeAssetBinding : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RuntimeAssetBinding, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char16_t* kDefaultKey = u"unnamed_asset";

        RuntimeAssetBinding();

        mrt::Ref<mrt::String> key;

        virtual bool get_HasAsset() = 0;
        virtual void Setup() = 0;
        virtual void Clear() = 0;
        virtual void Apply(const mrt::Ref<VezozEngine::Object>& asset) = 0;
        virtual mrt::Ref<VezozEngine::Object> GetAsset() = 0;
        // Set-up errors of the scene, once when the binding first starts.
        virtual void ValidateReferences() {}
        void Start() { ValidateReferences(); }

        static void Bind(mrt::ClassBuilder<RuntimeAssetBinding>& c);
    };

    class SpriteAssetBinding final : public RuntimeAssetBinding
    {
        MRT_CLASS(SpriteAssetBinding, RuntimeAssetBinding)
    public:
        static constexpr const char* kNoImageError = "SpriteAssetBinding: no image to show the asset on.";
        static constexpr const char* kNoKeyError = "SpriteAssetBinding: the binding names no asset key.";

        mrt::Ref<VezozEngine::UI::Image> image;

        bool get_HasAsset() override;
        void Setup() override;
        void Clear() override;
        void Apply(const mrt::Ref<VezozEngine::Object>& asset) override;
        mrt::Ref<VezozEngine::Object> GetAsset() override;
        void ValidateReferences() override;

        static void Bind(mrt::ClassBuilder<SpriteAssetBinding>& c);
    };

    class MaterialTextureBinding final : public RuntimeAssetBinding
    {
        MRT_CLASS(MaterialTextureBinding, RuntimeAssetBinding)
    public:
        // Appended to the key at every Setup: material textures are loaded
        // under keys of their own.
        static constexpr const char16_t* kKeySuffix = u"_texture";
        static constexpr const char* kNoRendererError = "MaterialTextureBinding: no renderer to put the texture on.";
        static constexpr const char* kNoFilterError = "MaterialTextureBinding: no material filter on ";
        static constexpr const char* kNoKeyError = "MaterialTextureBinding: no asset key on ";

        MaterialTextureBinding();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<VezozEngine::Renderer> renderer;
        mrt::Ref<mrt::String> materialFilter;

        // The first shared material whose text form holds the filter.
        mrt::Ref<VezozEngine::Material> get_Material();
        bool get_HasAsset() override;
        void Setup() override;
        void Clear() override;
        void Apply(const mrt::Ref<VezozEngine::Object>& asset) override;
        mrt::Ref<VezozEngine::Object> GetAsset() override;
        void ValidateReferences() override;

        static void Bind(mrt::ClassBuilder<MaterialTextureBinding>& c);
    };

    void RegisterAssetBindingClasses(mrt::Assembly& assembly);
}
