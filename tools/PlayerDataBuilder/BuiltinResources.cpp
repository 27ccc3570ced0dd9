#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/Material.h"

namespace PlayerDataBuild
{
    namespace
    {
        struct BuiltinScriptRow
        {
            int64_t localID;
            const char* className;
            const char* nameSpace;
            const char* assembly;
        };

        // The built-in rows whose class this build has: the shaders (from the
        // shader folder), the default spot cookie, the default font with its
        // material and texture, the meshes and the scripts. The texture and material rows of the other
        // built-ins join with the engine parts that bring them. Ascending
        // local ids.
        const BuiltinScriptRow kScriptRows[] = {
            {11994, "TemplateAsset", "VezozEngine.UIElements", "VezozEngine.UIElementsModule.dll"},
            {11996, "VisualTreeAsset", "VezozEngine.UIElements", "VezozEngine.UIElementsModule.dll"},
            {11997, "StyleSheet", "VezozEngine.UIElements", "VezozEngine.UIElementsModule.dll"},
            {kBuiltinSkinScriptID, "GUISkin", "VezozEngine", "VezozEngine.IMGUIModule.dll"},
            {13312, "Tile", "VezozEngine.Tilemaps", "VezozEngine.TilemapModule.dll"},
            {13313, "TileBase", "VezozEngine.Tilemaps", "VezozEngine.TilemapModule.dll"},
        };
    }

    std::vector<uint8_t> WriteDefaultResources(Build& build)
    {
        SerializedFileWriter writer(build.options.fileOptions);
        // The shaders and the font's rows interleave (the font's shader sits
        // between its material and the font): the file takes its objects in
        // ascending local ids.
        std::vector<BuiltinRow> rows;
        AddBuiltinShaderRows(build, rows);
        AddBuiltinFontRows(build, writer, rows);
        AddBuiltinSpotCookieRow(build, writer, rows);
        std::sort(rows.begin(), rows.end(), [](const BuiltinRow& a, const BuiltinRow& b) { return a.localID < b.localID; });
        for (const BuiltinRow& row : rows)
            writer.AddObject(row.localID, *row.object);
        AddBuiltinMeshes(build, writer);
        // The splash logo's rows lie between the meshes and the skin.
        std::vector<BuiltinRow> splash;
        AddBuiltinSplashRows(build, writer, splash);
        for (const BuiltinRow& row : splash)
            writer.AddObject(row.localID, *row.object);
        // The scripts come last, but the skin refers to its script.
        std::vector<std::pair<int64_t, MonoScript*>> scripts;
        for (const BuiltinScriptRow& row : kScriptRows)
        {
            MonoScript* script = std::strcmp(row.className, "GUISkin") == 0 ? build.guiSkinScript : nullptr;
            if (script == nullptr)
            {
                script = build.Make<MonoScript>();
                script->Init("", row.className, row.nameSpace, row.assembly);
                script->SetName(row.className);
            }
            writer.MapReference(script->GetInstanceID(), 0, row.localID);
            scripts.emplace_back(row.localID, script);
        }
        Object* font = nullptr;
        for (const BuiltinRow& row : rows)
            if (row.localID == kBuiltinFontID)
                font = row.object;
        AddBuiltinGUISkin(build, writer, font);
        for (const auto& [localID, script] : scripts)
            writer.AddObject(localID, *script);
        return writer.Write();
    }

    // The shaders found by name, from local id 1 in name order.
    std::vector<uint8_t> WriteBuiltinExtra(Build& build)
    {
        SerializedFileWriter writer(build.options.fileOptions);
        AddExtraShaders(build, writer);
        if (build.spritesDefaultMaterial != nullptr)
        {
            MapExtraShaders(build, writer, 0);
            writer.AddObject(SpritesDefaultMaterialLocalID(build), *build.spritesDefaultMaterial);
        }
        return writer.Write();
    }
}
