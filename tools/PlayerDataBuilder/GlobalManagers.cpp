#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace PlayerDataBuild
{
    namespace
    {
        // The engine's shaders of the built-in features, by feature.
        const std::pair<BuiltinShaderType, const char*> kBuiltinFeatureShaders[] = {
            {kBuiltinShaderDeferred, "Hidden/Internal-DeferredShading"},
            {kBuiltinShaderDeferredReflections, "Hidden/Internal-DeferredReflections"},
            {kBuiltinShaderLegacyDeferred, "Hidden/Internal-PrePassLighting"},
            {kBuiltinShaderScreenSpaceShadows, "Hidden/Internal-ScreenSpaceShadows"},
            {kBuiltinShaderDepthNormals, "Hidden/Internal-DepthNormalsTexture"},
            {kBuiltinShaderMotionVectors, "Hidden/Internal-MotionVectors"},
            {kBuiltinShaderLightHalo, "Hidden/Internal-Halo"},
            {kBuiltinShaderLensFlare, "Hidden/Internal-Flare"},
        };

        // Each built-in feature names its shader where the build has it (the
        // others stay empty and their features off); new sprite renderers
        // take "Sprites-Default".
        void SetGraphicsSettings(GraphicsSettings& settings, const Build& build)
        {
            for (const auto& [type, name] : kBuiltinFeatureShaders)
                if (const Shader* shader = FindBuiltShader(build, name))
                    settings.GetBuiltinShaderSettings(type).m_Shader.SetInstanceID(shader->GetInstanceID());
            if (build.spritesDefaultMaterial != nullptr)
            {
                MaterialPPtr material;
                material.SetInstanceID(build.spritesDefaultMaterial->GetInstanceID());
                settings.SetSpritesDefaultMaterial(material);
            }
        }

        // The game draws flat screens: quads, sprites and text facing the
        // camera, whose texels are never seen at a slant and whose edges need
        // no smoothing. Every level keeps its default values but samples its
        // textures without anisotropic filtering and draws single-sampled, so
        // the display has no multisample buffer to clear and resolve each
        // frame. Either would change next to nothing on screen and cost a
        // software rasteriser several times the fill of every pass.
        void SetQualitySettings(QualitySettings& settings)
        {
            for (QualitySetting& level : settings.GetQualitySettingsList())
            {
                level.anisotropicTextures = 0;
                level.antiAliasing = 0;
            }
        }

        // The managers the game sets; every other one keeps its Reset values
        // (the input manager's default axes, the tag manager's built-in
        // layers: the game names no tags or layers of its own).
        void SetManager(Object& manager, const Build& build)
        {
            if (manager.Is<PlayerSettings>())
            {
                PlayerSettings& settings = static_cast<PlayerSettings&>(manager);
                SetPlayerSettings(settings);
                // The game's screens are flat and drawn back to front: no
                // pass tests depth and no graphic masks through the stencil,
                // so the display has neither buffer. A software rasteriser
                // then skips the depth-stencil work of every pixel and can
                // drop what a later opaque draw hides. The render check's
                // cubes need their depth buffer.
                settings.disableDepthAndStencilBuffers = !build.options.renderCheck;
                if (build.options.renderCheck)
                    settings.defaultScreenWidth = settings.defaultScreenHeight = kRenderCheckScreenSize;
                else if (build.options.widgetCheck)
                {
                    settings.defaultScreenWidth = kWidgetCheckScreenWidth;
                    settings.defaultScreenHeight = kWidgetCheckScreenHeight;
                }
            }
            else if (manager.Is<BuildSettings>())
            {
                BuildSettings& settings = static_cast<BuildSettings&>(manager);
                SetBuildSettings(settings);
                if (!build.options.graphicsAPIs.empty())
                {
                    settings.m_GraphicsAPIs.clear();
                    for (int32_t api : build.options.graphicsAPIs)
                        settings.m_GraphicsAPIs.push_back(api);
                }
            }
            else if (manager.Is<QualitySettings>())
                SetQualitySettings(static_cast<QualitySettings&>(manager));
            else if (manager.Is<GraphicsSettings>())
                SetGraphicsSettings(static_cast<GraphicsSettings&>(manager), build);
            else if (manager.Is<ResourceManager>())
                SetResourceManager(static_cast<ResourceManager&>(manager), build);
            else if (manager.Is<MonoManager>())
                SetMonoManager(static_cast<MonoManager&>(manager), build);
            else if (manager.Is<ScriptMapper>())
                SetScriptMapper(static_cast<ScriptMapper&>(manager), build);
        }
    }

    // One object per global manager slot whose class this build registers,
    // at local id slot + 1; "globalgamemanagers.assets" is file 1, the
    // default resources file 2 and the extra resources file 3.
    std::vector<uint8_t> WriteGlobalManagers(Build& build)
    {
        SerializedFileWriter writer(build.options.fileOptions);
        writer.AddExternal(kGlobalAssets);
        MapGlobalAssets(build, writer, 1);
        if (!build.shaders.empty())
        {
            writer.AddExternal(kDefaultResourcesName);
            writer.AddExternal(kBuiltinExtra);
            MapBuiltinShaders(build, writer, 2);
            MapExtraShaders(build, writer, 3);
            MapSpritesDefaultMaterial(build, writer, 3);
        }
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        {
            Object* manager = build.Make(GetTypeRegistry().FindTypeByName(GetManagerSlotClassName(slot), false));
            if (manager == nullptr)
                continue;
            SetManager(*manager, build);
            writer.AddObject(slot + 1, *manager);
        }
        return writer.Write();
    }
}
