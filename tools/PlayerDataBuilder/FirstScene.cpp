#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include <algorithm>
#include <unordered_map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"

namespace PlayerDataBuild
{
    namespace
    {
        // File ids of the first scene's externals (the shared assets reach
        // the global assets as file 1 as well).
        constexpr int32_t kGlobalAssetsFile = 1;
        constexpr int32_t kSceneAssetsFile = 2;

        // The render-check and widget-check scenes also reach the engine's
        // resources (a cube, shaders, the default font) after the files above.
        void AddResourceExternals(Build& build, SerializedFileWriter& writer, int32_t first)
        {
            if (!build.options.renderCheck && !build.options.widgetCheck)
                return;
            writer.AddExternal(kDefaultResourcesName);
            writer.AddExternal(kBuiltinExtra);
            MapBuiltinShaders(build, writer, first);
            MapRenderCheckCube(build, writer, first);
            for (const auto& reference : build.builtinReferences)
                writer.MapReference(reference.first->GetInstanceID(), first, reference.second);
            MapExtraShaders(build, writer, first + 1);
        }

        // Each object of the list at its path in the file: the first place it
        // holds in the list, counted from first. One pass: the scene holds
        // thousands of objects.
        void MapPathIDs(SerializedFileWriter& writer, const std::vector<Object*>& objects, int32_t fileIndex, int64_t first)
        {
            std::unordered_map<const Object*, int64_t> paths;
            paths.reserve(objects.size());
            for (size_t i = 0; i < objects.size(); ++i)
            {
                const auto placed = paths.emplace(objects[i], first + (int64_t)i).first;
                writer.MapReference(objects[i]->GetInstanceID(), fileIndex, placed->second);
            }
        }

        int64_t ScriptPathID(const Build& build, const MonoScript* script)
        {
            // The global assets' layout: the PreloadData, then the scripts.
            const auto found = std::find(build.scripts.begin(), build.scripts.end(), script);
            return found == build.scripts.end() ? 0 : 2 + (found - build.scripts.begin());
        }

        // Writes the objects at ascending ids; a script host names its script
        // (the first one it was given) through the file's script references.
        void AddObjects(Build& build, SerializedFileWriter& writer, const std::vector<Object*>& objects, int64_t first)
        {
            std::unordered_map<const Object*, MonoScript*> scripts;
            scripts.reserve(build.sceneScripts.size());
            for (const auto& entry : build.sceneScripts)
                scripts.emplace(entry.first, entry.second);
            std::vector<const MonoScript*> referenced;
            for (size_t i = 0; i < objects.size(); ++i)
            {
                int16_t scriptIndex = -1;
                const auto hosted = scripts.find(objects[i]);
                if (const MonoScript* script = hosted == scripts.end() ? nullptr : hosted->second)
                {
                    auto found = std::find(referenced.begin(), referenced.end(), script);
                    if (found == referenced.end())
                    {
                        writer.AddScriptReference(kGlobalAssetsFile, ScriptPathID(build, script));
                        found = referenced.insert(referenced.end(), script);
                    }
                    scriptIndex = (int16_t)(found - referenced.begin());
                }
                writer.AddObject(first + (int64_t)i, *objects[i], 1, scriptIndex);
            }
        }

        // The stored active flag is set while writing only: no object of the
        // builder is ever activated. The hidden parts are stored inactive.
        void SetStoredActive(Build& build, bool active)
        {
            for (Object* object : build.sceneObjects)
                if (object->Is<GameObject>())
                    static_cast<GameObject*>(object)->SetActiveFlagForWriting(active && build.StoredActive(object));
        }
    }

    // sharedassets0.assets: 1 the PreloadData listing every asset of the
    // file, then the assets from 2 in the order the plan made them.
    // level0: the scene's objects from 1 in creation order. Both reach the
    // global assets as file 1; level0 reaches the shared assets as file 2.
    void WriteFirstScene(Build& build, std::vector<uint8_t>& level, std::vector<uint8_t>& sharedAssets)
    {
        {
            SerializedFileWriter writer(build.options.fileOptions);
            writer.AddExternal(kGlobalAssets);
            MapGlobalAssets(build, writer, kGlobalAssetsFile);
            AddResourceExternals(build, writer, 2);
            MapPathIDs(writer, build.sceneAssets, 0, 2);
            PreloadData* preload = build.Make<PreloadData>();
            for (Object* asset : build.sceneAssets)
                preload->GetAssets().push_back(asset->GetInstanceID());
            writer.AddObject(1, *preload);
            AddObjects(build, writer, build.sceneAssets, 2);
            sharedAssets = writer.Write();
        }
        {
            SerializedFileWriter writer(build.options.fileOptions);
            writer.AddExternal(kGlobalAssets);
            writer.AddExternal(kFirstSceneAssets);
            MapGlobalAssets(build, writer, kGlobalAssetsFile);
            AddResourceExternals(build, writer, 3);
            // The game's office draws its sprites with "Sprites-Default" of
            // the extra resources, and its camera blurs with one of their shaders.
            if (!build.options.renderCheck && !build.options.widgetCheck && build.spritesDefaultMaterial != nullptr)
            {
                writer.AddExternal(kBuiltinExtra);
                MapSpritesDefaultMaterial(build, writer, 3);
                MapExtraShaders(build, writer, 3);
            }
            MapPathIDs(writer, build.sceneAssets, kSceneAssetsFile, 2);
            MapPathIDs(writer, build.sceneObjects, 0, 1);
            SetStoredActive(build, true);
            AddObjects(build, writer, build.sceneObjects, 1);
            SetStoredActive(build, false);
            level = writer.Write();
        }
    }
}
