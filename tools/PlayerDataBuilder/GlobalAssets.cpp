#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/TextAsset.h"

namespace PlayerDataBuild
{
    namespace
    {
        constexpr int64_t kFirstScriptID = 2;
    }

    void MapGlobalAssets(const Build& build, SerializedFileWriter& writer, int32_t fileID)
    {
        int64_t pathID = kFirstScriptID;
        for (MonoScript* script : build.scripts)
            writer.MapReference(script->GetInstanceID(), fileID, pathID++);
        for (TextAsset* text : build.resourceTexts)
            writer.MapReference(text->GetInstanceID(), fileID, pathID++);
        for (const Build::GlobalAsset& asset : build.globalAssets)
            writer.MapReference(asset.object->GetInstanceID(), fileID, pathID++);
    }

    // The preload data lists what the managers need at once: the scripts,
    // the built-in skin's among them (the first GUI pass loads the skin
    // alone, and its managed object is made from the script it finds
    // loaded). The resource texts load when the game asks for them.
    std::vector<uint8_t> WriteGlobalAssets(Build& build)
    {
        SerializedFileWriter writer(build.options.fileOptions);
        MapGlobalAssets(build, writer, 0);
        // Materials among the assets reach the engine's shaders, prefabs the
        // default resources.
        if (!build.shaders.empty())
        {
            writer.AddExternal(kDefaultResourcesName);
            writer.AddExternal(kBuiltinExtra);
            MapBuiltinShaders(build, writer, 1);
            MapExtraShaders(build, writer, 2);
            // The office's figure prefabs draw with "Sprites-Default".
            MapSpritesDefaultMaterial(build, writer, 2);
            if (build.guiSkinScript != nullptr)
                writer.MapReference(build.guiSkinScript->GetInstanceID(), 1, kBuiltinSkinScriptID);
            // Prefabs reach the default resources' rows (the default font).
            for (const auto& reference : build.builtinReferences)
                writer.MapReference(reference.first->GetInstanceID(), 1, reference.second);
        }
        PreloadData* preload = build.Make<PreloadData>();
        for (MonoScript* script : build.scripts)
            preload->GetAssets().push_back(script->GetInstanceID());
        if (!build.shaders.empty() && build.guiSkinScript != nullptr)
            preload->GetAssets().push_back(build.guiSkinScript->GetInstanceID());
        writer.AddObject(1, *preload);
        int64_t pathID = kFirstScriptID;
        for (MonoScript* script : build.scripts)
            writer.AddObject(pathID++, *script);
        for (TextAsset* text : build.resourceTexts)
            writer.AddObject(pathID++, *text);
        // A script host names its script (in this file) through the file's
        // script references, one per script.
        std::vector<const MonoScript*> referenced;
        for (const Build::GlobalAsset& asset : build.globalAssets)
        {
            int16_t scriptIndex = -1;
            if (asset.script != nullptr)
            {
                auto found = std::find(referenced.begin(), referenced.end(), asset.script);
                if (found == referenced.end())
                {
                    const auto script = std::find(build.scripts.begin(), build.scripts.end(), asset.script);
                    writer.AddScriptReference(0, kFirstScriptID + (script - build.scripts.begin()));
                    found = referenced.insert(referenced.end(), asset.script);
                }
                scriptIndex = (int16_t)(found - referenced.begin());
            }
            // A prefab's game objects are stored active but for its hidden
            // parts; none is activated here.
            GameObject* object = asset.object->Is<GameObject>() ? static_cast<GameObject*>(asset.object) : nullptr;
            if (object != nullptr)
                object->SetActiveFlagForWriting(build.StoredActive(object));
            writer.AddObject(pathID++, *asset.object, 1, scriptIndex);
            if (object != nullptr)
                object->SetActiveFlagForWriting(false);
        }
        return writer.Write();
    }
}
