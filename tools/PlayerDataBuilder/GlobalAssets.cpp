#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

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
    }

    // The preload data lists what the managers need at once: the scripts.
    // The resource texts load when the game asks for them.
    std::vector<uint8_t> WriteGlobalAssets(Build& build)
    {
        SerializedFileWriter writer(build.options.fileOptions);
        MapGlobalAssets(build, writer, 0);
        PreloadData* preload = build.Make<PreloadData>();
        for (MonoScript* script : build.scripts)
            preload->GetAssets().push_back(script->GetInstanceID());
        writer.AddObject(1, *preload);
        int64_t pathID = kFirstScriptID;
        for (MonoScript* script : build.scripts)
            writer.AddObject(pathID++, *script);
        for (TextAsset* text : build.resourceTexts)
            writer.AddObject(pathID++, *text);
        return writer.Write();
    }
}
