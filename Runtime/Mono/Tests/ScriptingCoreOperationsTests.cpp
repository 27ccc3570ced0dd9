/*
 * Checks CanStreamedLevelBeLoaded against two sources of levels, the scene list in BuildSettings
 * and a loaded asset bundle. OneSceneBundles plays the bundle module, and the persistent manager
 * tracks which files are known. The test adds these pieces one at a time, checks the answer after
 * each step and then takes them away again, so the order of its statements matters.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"

namespace
{
    // A loaded bundle that holds one scene, "Bonus".
    class OneSceneBundles final : public IAssetBundle
    {
    public:
        const char* GetArchivePathPrefix() override { return "archive:/"; }
        bool GetStreamedSceneFiles(const core::string& name, core::string& scenePath, core::string& sceneFile,
                                   core::string& sharedAssetsFile) override
        {
            // For other names the three outputs stay untouched; the return value alone says
            // whether they were filled.
            if (name != "Bonus")
                return false;
            scenePath = "Assets/Bonus.vezoz";
            sceneFile = "archive:/CAB-bonus/BuildPlayer-Bonus";
            sharedAssetsFile = "archive:/CAB-bonus/BuildPlayer-Bonus.sharedAssets";
            return true;
        }
        void CollectDependencies(const StringVector&, dynamic_array<int32_t>&, int) override {}
        void CollectLoadedBundleObjects(dynamic_array<int32_t>&) override {}
        bool IsAssetBundleType(const RuntimeTypeRecord*) override { return false; }
        bool CollectPreloadDataForPath(Object*, const core::string&, dynamic_array<int32_t>&) override { return false; }
    };
}

TEST(ScriptingCoreOperations, StreamedLevelsComeFromTheBuildListOrALoadedBundleWhoseFilesAreKnown)
{
    dynamic_array<core::string> scenes(kMemTest);
    scenes.push_back("Assets/Levels/Town.vezoz");
    BuildSettings* buildSettings = CreateObjectOfType<BuildSettings>(kMemManager);
    // CanStreamedLevelBeLoaded takes just a name, so the settings must sit in their manager slot
    // to be found.
    SetManagerInSlot(kBuildSettingsSlot, buildSettings);
    buildSettings->SetScenes(scenes);
    // One scene, three accepted spellings: the bare file name, the path without the Assets folder
    // and extension, and the full path.
    for (const char* name : {"Town", "Levels/Town", "Assets/Levels/Town.vezoz"})
        EXPECT_TRUE(CanStreamedLevelBeLoaded(name)) << name;
    // Tow shows that a prefix is not enough, and town that case counts.
    for (const char* name : {"Tow", "town", "", "Bonus"})
        EXPECT_FALSE(CanStreamedLevelBeLoaded(name)) << name << ": no bundle module";

    // Another part of the program may already have created the manager; the test destroys it at
    // the end only if it made it.
    const bool ownsPersistent = GetPersistentManagerIfExists() == nullptr;
    if (ownsPersistent)
        CreatePersistentManager();
    OneSceneBundles bundles;
    SetIAssetBundle(&bundles);
    EXPECT_FALSE(CanStreamedLevelBeLoaded("Bonus")) << "neither file known yet";
    // Makes the scene file known. The shared assets file follows separately, so the check in
    // between proves that one of the two is not enough.
    GetPersistentManager().IndexForPath("archive:/CAB-bonus/BuildPlayer-Bonus", true);
    EXPECT_FALSE(CanStreamedLevelBeLoaded("Bonus")) << "only one file known";
    GetPersistentManager().IndexForPath("archive:/CAB-bonus/BuildPlayer-Bonus.sharedAssets", true);
    EXPECT_TRUE(CanStreamedLevelBeLoaded("Bonus"));
    EXPECT_FALSE(CanStreamedLevelBeLoaded("Castle"));
    // bundles is a local, so the interface pointer has to be cleared before the function ends and
    // leaves it dangling.
    SetIAssetBundle(nullptr);
    if (ownsPersistent)
        DestroyPersistentManager();
    DestroySingleObject(buildSettings);
    EXPECT_FALSE(CanStreamedLevelBeLoaded("Town")) << "no build settings loaded";
}
