/*
 * Tests of the data folders a player starts from: they run the builder over test content or the
 * game's own, then compare the bytes it gives, or start a player on a folder and look at what
 * loads. Builder calls stand between StartEngine and StopEngine; player checks begin with
 * StartPlayerOn and end with StopPlayer, which the PlayerDataStartup fixture calls for its tests.
 * Engine state is reached through global getters, so one session is stopped before the next one
 * starts. Scene objects can be looked up only after PlayerLoadFirstSceneIfAllowed, while managers
 * and resources are there as soon as the player has started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Modules/TextRendering/Font.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Platform/AppShell/PngImage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/sound/SoundManager.h"
#include "tools/PlayerDataBuilder/GeneratedSound.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"
#include "game/flow/AppRoot.h"

namespace
{
    // Reads a whole file as raw bytes. A file that cannot be opened gives an empty vector and no
    // error, so a comparison tells a missing file only when the expected bytes are not empty.
    std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Searches the loaded objects of type T for an exact name and returns the first match, or
    // null. It loads nothing itself, so an object of the first scene is found only once that scene
    // is in. The cast needs no check because the list was gathered for T's own type.
    template<class T>
    T* FindLoaded(const char* name)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(T::GetTypeStatic(), objects, false);
        for (Object* object : objects)
            if (std::string(object->GetName()) == name)
                return static_cast<T*>(object);
        return nullptr;
    }

    // Gives the bytes of the text resource at a container path. The two failures come back as
    // words of their own, "(none)" for a path without an entry and "(not a text)" for an entry
    // that does not resolve to a TextAsset, so a failed comparison says which of them happened.
    std::string ResourceText(const char* path)
    {
        ResourceManager::Range range = GetResourceManager()->GetContainerRange(path);
        // An empty range has equal ends, and its first iterator must not be read. Where a path has
        // several entries only the first is used.
        if (range.first == range.second)
            return "(none)";
        TextAsset* text = static_cast<TextAsset*>(PPtrResolveChecked(range.first->second.GetInstanceID(), TextAsset::GetTypeStatic()));
        // Built from pointer and size, not from the pointer alone, so a zero byte inside the text
        // would not cut the comparison short.
        return text ? std::string(text->GetScriptString().c_str(), text->GetScriptString().size()) : "(not a text)";
    }

    // The order in which a build returns its files. The first test compares by position and takes
    // the expected count from this array, so a file added to the build needs its row here at the
    // right place. Names may hold a subfolder, as the sixth does.
    const char* const kFileOrder[] = {"boot.config", "globalgamemanagers", "globalgamemanagers.assets",
                                      "globalgamemanagers.assets.resource", "vezoz default resources", "Resources/vezoz_builtin_extra", "level0",
                                      "sharedassets0.assets", "data.vezoz3d"};
}

// Compares three results: two builds held in memory and the files on disk. Equal bytes show that
// nothing that changes from run to run, such as a time or an address, gets into the data.
TEST(PlayerDataBuilder, TwoBuildsFromTheSameInputsAreByteIdenticalAndMatchTheWrittenFolder)
{
    const PlayerDataTestFolders& folders = GetPlayerDataTestFolders();
    const std::vector<PlayerDataFile>& first = FirstPlayerDataBuild();
    const std::vector<PlayerDataFile>& second = SecondPlayerDataBuild();
    // Both sizes are asserted before the loop, since it indexes both vectors by the position in
    // kFileOrder.
    ASSERT_EQ(first.size(), std::size(kFileOrder));
    ASSERT_EQ(second.size(), std::size(kFileOrder));
    for (size_t i = 0; i < std::size(kFileOrder); ++i)
    {
        EXPECT_EQ(first[i].name, kFileOrder[i]);
        // Without this check an empty result would equal the empty vector that ReadFile gives for
        // a file that was never written.
        EXPECT_FALSE(first[i].bytes.empty()) << kFileOrder[i];
        EXPECT_EQ(first[i].bytes, second[i].bytes) << kFileOrder[i];
        EXPECT_EQ(ReadFile(folders.loose + "/" + kFileOrder[i]), first[i].bytes) << kFileOrder[i];
    }
}

// Builds into a folder that already holds the same data and compares the modification time of
// level0 before and after. The time stays the same only if the builder leaves the file alone,
// since writing identical bytes would move it too.
TEST(PlayerDataBuilder, AnUnchangedFileIsNotWrittenAgain)
{
    // A copy of the folder the builder wrote, as the build keeps it, built
    // over again.
    const PlayerDataTestFolders& folders = GetPlayerDataTestFolders();
    const std::string built = folders.root + "/Rebuilt/Data";
    std::filesystem::create_directories(built);
    // Recursive, because one of the files lies in the Resources subfolder. The time is taken after
    // the copy, as copying makes new files with times of their own.
    std::filesystem::copy(folders.loose, built, std::filesystem::copy_options::recursive);
    const std::string path = built + "/level0";
    const auto before = std::filesystem::last_write_time(path);
    ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
    PlayerDataOptions options;
    options.contentFolder = folders.content;
    options.outputFolder = built;
    std::string error;
    // EXPECT and not ASSERT: a failed build must still reach StopEngine below, while an ASSERT
    // would leave the test with the engine running.
    EXPECT_TRUE(BuildPlayerData(options, error)) << error;
    StopEngine();
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

// Parses the written file with the engine's own reader, so that the test checks what start-up
// would see and not how the text is laid out.
TEST(PlayerDataBuilder, BootConfigHoldsEveryBootKeyAtItsDefault)
{
    const std::vector<uint8_t>& bytes = FileBytes(FirstPlayerDataBuild(), "boot.config");
    // Copied into a string so that c_str() hands ParseText a terminated text.
    const std::string text(bytes.begin(), bytes.end());
    BootConfigData data;
    ASSERT_TRUE(data.ParseText(nullptr, 0, text.c_str()));
    for (const char* key : {"wait-for-native-debugger", "wait-for-managed-debugger", "force-gfx-direct", "force-gfx-st",
                            "force-gfx-mt", "gfx-disable-mt-rendering"})
    {
        EXPECT_TRUE(data.HasKey(key)) << key;
        // The last value given to each reader here is unlike the expected one: true against false,
        // 7 against 0 and 0 against 10 below. A key missing from the file therefore cannot pass by
        // falling back on it.
        EXPECT_FALSE((BootConfigBool{&data, key, true}.Get())) << key;
    }
    EXPECT_EQ((BootConfigUnsigned{&data, "preload-manager-thread-stack-size", 7}.Get()), 0u);
    EXPECT_EQ((BootConfigInt{&data, "max-num-loops-no-job-before-going-idle", 0}.Get()), 10);
    // These two keys must be absent altogether; written out as false they would fail here.
    EXPECT_FALSE(data.HasKey("headless"));
    EXPECT_FALSE(data.HasKey("gfx-jobs-sync"));
}

// The texts of a packed language table by key, read back as the game reads it.
static std::map<std::string, std::string> TableTexts(const std::string& table)
{
    std::map<std::string, std::string> texts;
    const mrt::Ref<mrt::Object> read =
        mrt::New<Game::LocalizationJsonSerializer>()->Deserialize(mrt::Str(table), mrt::TypeOf<TallowinCommonCore::LocaData>::Get()->GetTypeObject());
    // A text that does not read as LocaData leaves the map empty, so a broken table shows up as a
    // mismatch wherever texts are expected. Each caller has an engine or a player running at this
    // point, since the reading makes managed objects.
    if (const auto data = mrt::As<TallowinCommonCore::LocaData>(read))
        for (const auto& pair : *data->entries)
            texts[pair.Key->ToUtf8()] = pair.Value->Text->ToUtf8();
    return texts;
}

// Joins fragments, each a file name with its text, into one table and reads that back, or compares
// the whole error text.
TEST(PlayerDataBuilder, LanguageFragmentsJoinInFileOrderAndAKeyMayAppearOnce)
{
    // For a case that joins, texts is what the table must hold and error is empty; for one that
    // does not, only error counts.
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> fragments;
        bool joins;
        std::map<std::string, std::string> texts;
        std::string error;
    };
    const Case cases[] = {
        {{{"b.txt", "k2;Two\n"}, {"a.txt", "k1;One\r\n\r\n# a note\nk3;Three \"quoted\"\\nnext line"}}, true,
         {{"k1", "One"}, {"k2", "Two"}, {"k3", "Three \"quoted\"\nnext line"}}, ""},
        {{}, true, {}, ""},
        {{{"a.txt", "same;One\n"}, {"b.txt", "same;Again\n"}}, false, {}, "b.txt:1: the key \"same\" is already given in a.txt:1"},
        {{{"a.txt", "same;One\nsame;Two\nno separator\n"}}, false, {},
         "a.txt:2: the key \"same\" is already given in a.txt:1 (and 1 more)"},
    };
    ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
    for (const Case& c : cases)
    {
        std::string table, error;
        EXPECT_EQ(PlayerDataBuild::ConcatenateLanguage(c.fragments, table, error), c.joins);
        EXPECT_EQ(error, c.error);
        // After a refused join the table is not read, so these cases say nothing about what is
        // left in it.
        if (c.joins)
        {
            EXPECT_EQ(TableTexts(table), c.texts);
        }
    }
    StopEngine();
}

namespace
{
    // A behaviour that does nothing. What counts is the method name that Bind registers: the check
    // has to find it through the registered class, as the test never makes an object of it.
    class PointerListener final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(PointerListener, VezozEngine::MonoBehaviour)
    public:
        void OnMouseUpAsButton() {}
        static void Bind(mrt::ClassBuilder<PointerListener>& c) { c.Method("OnMouseUpAsButton", &PointerListener::OnMouseUpAsButton); }
    };
}

// The pointer's rays are cast only for a game whose behaviours hear them:
// none of the shipped game's does, and one such method turns them on.
TEST(PlayerDataBuilder, ThePointersMessagesAreSentOnlyWhenABehaviourHearsThem)
{
    ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
    // Asked before and after the registration within one engine session, so the new class is the
    // only difference between the two answers.
    EXPECT_FALSE(PlayerDataBuild::AnyBehaviourReceivesPointerMessages());
    mrt::Registry::Get().AddAssembly("PointerListener.dll").Register<PointerListener>("Tests", "PointerListener");
    EXPECT_TRUE(PlayerDataBuild::AnyBehaviourReceivesPointerMessages());
    StopEngine();
}

// Runs its tests once for each form of the data. The parameter is a pointer to a member of
// PlayerDataTestFolders and not a path, so the tests can be registered before any folder exists;
// each test applies it to the real folders when it runs.
class PlayerDataStartup : public ::testing::TestWithParam<std::string PlayerDataTestFolders::*>
{
protected:
    // Called by the test framework after a failed ASSERT too, so these tests may stop at any point
    // without a StopPlayer of their own.
    void TearDown() override { StopPlayer(); }
};

// The player starts on the folder, the big-endian folder (every object read
// through its type tree) and the archive alone, and finds what the builder set.
TEST_P(PlayerDataStartup, ThePlayerStartsOnTheDataAndFindsEveryValueTheBuilderSet)
{
    const std::string& folder = GetPlayerDataTestFolders().*GetParam();
    ASSERT_TRUE(StartPlayerOn(folder)) << folder;

    const PlayerSettings& player = GetPlayerSettings();
    EXPECT_FALSE(player.GetSplashScreenSettings().GetShowVezozSplashScreen());
    EXPECT_EQ(player.defaultScreenOrientation, 4);
    EXPECT_FALSE(player.allowedAutorotateToPortrait);
    EXPECT_TRUE(player.allowedAutorotateToLandscapeLeft);
    EXPECT_EQ(player.bundleVersion, "1.0");

    const BuildSettings& build = GetBuildSettings();
    // The count is asserted first because the lines below read element 0. The same holds for the
    // list of graphics APIs, where the order is checked as well.
    ASSERT_EQ(build.GetScenes().size(), 1u);
    EXPECT_EQ(build.GetScenes()[0], PlayerDataBuild::kFirstScenePath);
    EXPECT_EQ(build.GetLevelNames()[0], "level0");
    EXPECT_EQ(build.m_Version, "6.4.24f1");
    ASSERT_EQ(build.m_GraphicsAPIs.size(), 2u);
    EXPECT_EQ(build.m_GraphicsAPIs[0], 11);
    EXPECT_EQ(build.m_GraphicsAPIs[1], 8);
    EXPECT_FALSE(build.usesOnMouseEvents) << "no behaviour of the game hears the pointer's messages";

    EXPECT_EQ(GetInputManager().GetAxes().size(), 18u);
    // Every level draws the flat screens single-sampled and without
    // anisotropic filtering; the rest keeps the defaults ("Ultra" current).
    const QualitySettings& quality = GetQualitySettings();
    ASSERT_EQ(quality.GetQualitySettingsList().size(), (size_t)QualitySettings::kDefaultLevelCount);
    EXPECT_EQ(quality.GetCurrentIndex(), (int32_t)QualitySettings::kUltra);
    for (int i = 0; i < QualitySettings::kDefaultLevelCount; ++i)
    {
        const QualitySetting& level = quality.GetQualitySettingsList()[(size_t)i];
        // The expected values come from the engine's own default for the same index, so a change
        // of those defaults needs no edit here. The two zeros are what the builder sets for every
        // level whatever the default is.
        const QualitySetting defaults = QualitySettings::MakeDefaultLevel(i);
        EXPECT_EQ(level.antiAliasing, 0) << level.name.c_str();
        EXPECT_EQ(level.anisotropicTextures, 0) << level.name.c_str();
        EXPECT_EQ(level.vSyncCount, defaults.vSyncCount) << level.name.c_str();
        EXPECT_EQ(level.lodBias, defaults.lodBias) << level.name.c_str();
    }
    // The script mapper is written for its slot and read back there (local id 5).
    ScriptMapper* mapper = GetScriptMapperIfLoaded();
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->GetInstanceID(), GetPersistentManager().InstanceIDForPathAndLocalID("globalgamemanagers", 5));

    // The built-in rows this build has, at their local ids of the file that
    // start-up registers under the default resources' name.
    const std::pair<int64_t, const char*> kBuiltinScripts[] = {{11994, "TemplateAsset"}, {11996, "VisualTreeAsset"},
                                                               {11997, "StyleSheet"},    {12001, "GUISkin"},
                                                               {13312, "Tile"},          {13313, "TileBase"}};
    for (const auto& row : kBuiltinScripts)
    {
        // An instance ID is looked up from a file name and a local ID, then resolved as the type
        // wanted. A row written under another local ID would give null or a script of another
        // name.
        const InstanceID id = GetPersistentManager().InstanceIDForPathAndLocalID(
            core::string(PlayerDataBuild::kDefaultResourcesName), row.first);
        MonoScript* builtin = PPtr<MonoScript>(id).ResolveChecked();
        ASSERT_NE(builtin, nullptr) << row.second;
        EXPECT_EQ(builtin->GetScriptClassName(), row.second);
    }

    MonoManager& mono = GetMonoManager();
    // The names must match the engine options in order as well as in number, as the loop compares
    // them by position.
    const std::vector<EngineManagedAssembly>& assemblies = PlayerDataEngineOptions().managedAssemblies;
    ASSERT_EQ(mono.GetAssemblyNames().size(), assemblies.size());
    for (size_t i = 0; i < assemblies.size(); ++i)
        EXPECT_EQ(mono.GetAssemblyNames()[i], assemblies[i].fileName);
    // Records whether the list holds this one script. It also makes an empty list fail, which the
    // loop alone would accept.
    bool settingsScript = false;
    for (const PPtr<MonoScript>& reference : mono.GetScripts())
    {
        MonoScript* script = reference.Resolve();
        ASSERT_NE(script, nullptr);
        // A script whose class is not found among the managed assemblies still resolves as an
        // object, so the class is checked separately.
        EXPECT_NE(script->GetClass(), nullptr) << script->GetScriptClassName().c_str();
        settingsScript |= script->GetScriptClassName() == "DevelopmentSettings";
    }
    EXPECT_TRUE(settingsScript);

    // Whole maps are compared, so a key too many fails just as a missing one does.
    EXPECT_EQ(TableTexts(ResourceText("Localization/english")),
              (std::map<std::string, std::string>{{"hint_first", "Hire your first programmer."},
                                                  {"hint_money", "Keep an eye on your cash."},
                                                  {"menu_quit", "Quit"},
                                                  {"menu_start", "Start"}}));
    EXPECT_EQ(ResourceText("names/first-names"), "Ada\nGrace\n");
    EXPECT_EQ(ResourceText("names/last-names"), "Hopper\n");

    // The checks above need only the managers and the resources. From here on they look at objects
    // of the first scene, which this call loads.
    PlayerLoadFirstSceneIfAllowed(false);
    SceneRecord* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->GetPath(), PlayerDataBuild::kFirstScenePath);

    // The scene's lighting managers took their slots; no realtime GI is asked for.
    RenderSettings* render = GetRenderSettingsOrNull();
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->m_FogMode, 3);
    EXPECT_EQ(render->m_DefaultReflectionResolution, 128);
    LightmapSettings* lightmaps = GetLightmapSettingsOrNull();
    ASSERT_NE(lightmaps, nullptr);
    EXPECT_FALSE(lightmaps->GetSharedData().m_GISettings.m_EnableRealtimeLightmaps);
    EXPECT_TRUE(lightmaps->GetSharedData().m_GISettings.m_EnableBakedLightmaps);

    // The root objects in their order, awake; the child under its parent.
    for (const char* name : {"SceneContext", "AppRoot", "Splash", "GameConfig", "Screens", "Office", "Dispatcher"})
    {
        GameObject* object = FindLoaded<GameObject>(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsActiveInHierarchy()) << name;
    }
    // The office camera, last, the one on-screen camera of the render manager.
    GameObject* cameraObject = FindLoaded<GameObject>("Main Camera");
    ASSERT_NE(cameraObject, nullptr);
    EXPECT_EQ(cameraObject->GetTag(), 5);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetClearFlags(), uint32_t(kCameraClearSolidColor));
    // Checked by pointer first, as the lines below go through the getter that returns a reference.
    ASSERT_NE(GetRenderManagerPtr(), nullptr);
    EXPECT_EQ(GetRenderManager().GetOnScreenCameras().size(), 1u);
    EXPECT_EQ(GetRenderManager().GetOnScreenCameras().front(), camera->GetInstanceID());
    // The result is used without a null check because the loop above has already asserted that
    // Splash is there; the same goes for GameConfig below.
    Transform* splash = FindLoaded<GameObject>("Splash")->QueryTransform();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetParent(), nullptr);
    EXPECT_EQ(std::string(splash->GetParent()->GetGameObjectPtr()->GetName()), "AppRoot");
    MonoBehaviour* config = FindLoaded<GameObject>("GameConfig")->QueryComponent<MonoBehaviour>();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(mrt::As<Game::GameConfig>(config->GetInstance())) << "the script resolved to the game's class";
    EXPECT_TRUE(config->DidAwake());

    // Looked up by object name among what is loaded, unlike the texts above, which were found by
    // their resource path.
    TextAsset* registry = FindLoaded<TextAsset>("DataRegistry");
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(std::string(registry->GetScriptString().c_str()), "{\"registry\": 1}\n");
    MonoBehaviour* settings = FindLoaded<MonoBehaviour>("DevelopmentSettings");
    ASSERT_NE(settings, nullptr);
    // The cast gives null if the script was bound to another class, so it is asserted before the
    // fields are read.
    mrt::Ref<Game::DevelopmentSettings> values = mrt::As<Game::DevelopmentSettings>(settings->GetInstance());
    ASSERT_TRUE(values);
    EXPECT_EQ(values->RateBase, 12);
    EXPECT_EQ(values->UnitAmount, 900);
    EXPECT_EQ(values->SpecialAreaCostA, 0) << "a field the content leaves out keeps its default";
}

// The primitive meshes read back from the default resources with the
// player's readers, whole and within their own bounds.
TEST_P(PlayerDataStartup, TheBuiltinMeshesReadBackFromTheDefaultResources)
{
    ASSERT_TRUE(StartPlayerOn(GetPlayerDataTestFolders().*GetParam()));
    // The counts show how corners are shared. The cube has 6 faces of 4 corners, 24 vertices, and
    // 6 x 2 x 3 = 36 indices. The plane is a grid of 11 x 11 = 121 vertices with 10 x 10 x 2 x 3 =
    // 600 indices. The icosahedron shares none: 20 triangles x 3 = 60 of each.
    const struct { int64_t localID; const char* name; uint32_t vertices; uint32_t indices; } kMeshes[] = {
        {10200, "Sphere", 425, 2304}, {10202, "Cube", 24, 36},      {10204, "Plane", 121, 600},
        {10210, "Quad", 4, 6},        {10211, "icosphere", 960, 960}, {10212, "icosahedron", 60, 60},
        {10213, "pyramid", 18, 18},   {10203, "Cylinder", 102, 288}, {10205, "Capsule", 425, 2304},
    };
    for (const auto& row : kMeshes)
    {
        const InstanceID id = GetPersistentManager().InstanceIDForPathAndLocalID(
            core::string(PlayerDataBuild::kDefaultResourcesName), row.localID);
        Mesh* mesh = PPtr<Mesh>(id).ResolveChecked();
        ASSERT_NE(mesh, nullptr) << row.name;
        EXPECT_STREQ(mesh->GetName(), row.name);
        EXPECT_EQ(mesh->GetVertexCount(), row.vertices) << row.name;
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, row.indices) << row.name;
        EXPECT_EQ(mesh->GetAvailableChannels(), 0x13u) << row.name;
        EXPECT_TRUE(mesh->AreIndicesBelow(mesh->GetVertexCount()));
        std::vector<Vector3f> positions(mesh->GetVertexCount());
        mesh->GetPositions(positions.data());
        const AABB& bounds = mesh->GetBounds();
        // Each axis is checked apart: the distance of a vertex from the centre may not pass the
        // extent, which is half the size. The small allowance takes up float rounding for vertices
        // that lie right on the bounds.
        for (const Vector3f& p : positions)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::fabs(p[axis] - bounds.m_Center[axis]), bounds.m_Extent[axis] + 1e-5f) << row.name;
        // Front faces wind clockwise seen from outside: each triangle's edge
        // cross product points away from the middle of a closed shape, or
        // along the facing of a flat one.
        const Vector3f facing = row.localID == 10210 ? Vector3f(0, 0, -1) : row.localID == 10204 ? Vector3f(0, 1, 0) : Vector3f(0, 0, 0);
        dynamic_array<uint32_t> indices;
        mesh->GetIndices(indices, 0, true);
        // Triangles facing the wrong way are counted and the count compared once, so a mesh wound
        // the wrong way gives one failure and not hundreds.
        int inward = 0;
        // Written as t + 2 < size because the size is unsigned: size - 2 would wrap round to a
        // huge number for an empty list.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const Vector3f& a = positions[indices[t]];
            const Vector3f& b = positions[indices[t + 1]];
            const Vector3f& c = positions[indices[t + 2]];
            // A closed shape takes the direction from its middle to the triangle's centroid. In a
            // flat mesh that direction lies in the surface, at right angles to the cross product,
            // so the dot product would be 0 and any winding would pass; hence the fixed facing for
            // those two.
            const Vector3f outward = facing.x != 0 || facing.y != 0 || facing.z != 0 ? facing : (a + b + c) / 3.0f - bounds.m_Center;
            // For the quad, facing (0, 0, -1): a = (0,0,0), b = (0,1,0), c = (1,0,0) gives the
            // cross product (0, 0, -1) and a dot product of 1, which is right. With b and c
            // swapped it is -1 and the triangle is counted. The small limit lets triangles without
            // area pass, as their product is about 0.
            inward += Dot(Cross(b - a, c - a), outward) < -1e-6f ? 1 : 0;
        }
        EXPECT_EQ(inward, 0) << row.name;
    }
}

// The default font reads back as a dynamic font over DejaVu Sans and lays
// text out; metrics only, never bitmaps.
TEST_P(PlayerDataStartup, TheDefaultFontReadsBackAndRendersText)
{
    ASSERT_TRUE(StartPlayerOn(GetPlayerDataTestFolders().*GetParam()));
    const InstanceID id =
        GetPersistentManager().InstanceIDForPathAndLocalID(core::string(PlayerDataBuild::kDefaultResourcesName), 10102);
    TextRendering::Font* font = PPtr<TextRendering::Font>(id).ResolveChecked();
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Arial.ttf");
    TextRendering::FontImpl& impl = font->GetImpl();
    EXPECT_TRUE(impl.IsDynamic());
    ASSERT_EQ(impl.m_FontNames.size(), 2u);
    EXPECT_STREQ(impl.m_FontNames[0].c_str(), "DejaVu Sans");
    EXPECT_STREQ(impl.m_FontNames[1].c_str(), "Arial");
    EXPECT_EQ(font->m_FontSize, 16);
    // 16 x 1901 / 2048 is 14.8516 and 16 x 2384 / 2048 is 18.625, both within the 0.01 allowed
    // around the rounded numbers here. Another font file or size would move both.
    EXPECT_NEAR(impl.m_Ascent, 14.85f, 0.01f) << "1901 / 2048 of 16 pixels";
    EXPECT_NEAR(font->m_LineSpacing, 18.62f, 0.01f) << "2384 / 2048 of 16 pixels";
    ASSERT_NE(font->m_Texture.ResolveChecked(), nullptr);
    // Three references must lead to one texture: the font's own, the ID its implementation holds
    // and the material's main texture. If they differed, glyphs would be drawn into one texture
    // and text sampled from another.
    EXPECT_EQ(impl.GetTextureID(), font->m_Texture.GetInstanceID());
    Material* material = font->m_DefaultMaterial.ResolveChecked();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetTexture(GetPropertyNameId("_MainTex")), font->m_Texture.ResolveChecked()) << "UI text draws the material's texture";
    const std::u16string text = u"Hello, world";
    // The length counts UTF-16 units, not bytes. For this text that is 12, one for each character.
    ASSERT_TRUE(impl.RequestCharacters(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()), 0, 0,
                                       nullptr, 1.0f));
    // Asked with the same arguments as the request, so it finds the H already cached and adds no
    // entry to the count below.
    EXPECT_GT(impl.GetGlyphAdvance('H', 0, 0, nullptr, 1.0f), 8.0f);
    // Of the 12 characters l comes three times and o twice, so 12 - 2 - 1 = 9 are distinct; the
    // comma and the space count too.
    EXPECT_EQ(impl.GetCharacterCache().size(), 9u) << "each distinct character once";
}

// The splash screen's logo is a built-in sprite over its own texture.
TEST_P(PlayerDataStartup, TheSplashSpriteReadsBackOverItsTexture)
{
    ASSERT_TRUE(StartPlayerOn(GetPlayerDataTestFolders().*GetParam()));
    // The sprite and its texture share one resource name, and only the type asked for tells them
    // apart.
    Sprite* logo = GetBuiltinResource<Sprite>("VezozSplash-cube.png");
    ASSERT_NE(logo, nullptr);
    Texture2D* texture = GetBuiltinResource<Texture2D>("VezozSplash-cube.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(logo->GetRenderData().texture.GetInstanceID(), texture->GetInstanceID());
    EXPECT_EQ(logo->GetRect().width, float(PlayerDataBuild::kSplashCubeSize));
    EXPECT_EQ(logo->GetPivot(), Vector2f(0.5f, 0.5f));
    ASSERT_EQ(texture->GetDataWidth(), PlayerDataBuild::kSplashCubeSize);
    // Drawn afresh by the builder's function and used as the expected picture, so the drawing can
    // change without an edit here as long as the lighting checks below still hold.
    const std::vector<ColorRGBA32> drawn = PlayerDataBuild::DrawSplashCube();
    const int32_t size = PlayerDataBuild::kSplashCubeSize;
    std::vector<ColorRGBA32> read(drawn.size());
    ASSERT_TRUE(texture->GetPixels32(0, read.data(), int64_t(read.size())));
    // Compared inside EXPECT_TRUE so that a mismatch prints the message and not every texel.
    EXPECT_TRUE(read == drawn) << "the logo's texels as drawn";
    // Texels are stored row by row, so an index is size x row + column. With a size of 64 the top
    // is taken at row 48, column 32, index 3104, and the two side faces at row 24, columns 24 and
    // 40. The top face lies in the higher row, so rows run upwards.
    const ColorRGBA32 corner = drawn[0], top = drawn[size_t(size) * (size * 3 / 4) + size / 2];
    const ColorRGBA32 left = drawn[size_t(size) * (size * 3 / 8) + size * 3 / 8];
    const ColorRGBA32 right = drawn[size_t(size) * (size * 3 / 8) + size * 5 / 8];
    EXPECT_EQ(corner.a, 0) << "clear around the cube";
    EXPECT_EQ(top.a, 255);
    EXPECT_GT(top.r, left.r) << "the top is lit most";
    EXPECT_GT(left.r, right.r) << "the right face is in shade";
}

// Spot lights without a cookie of their own take "Soft.psd": alpha lit in
// the middle, easing out to 0 before the edge, which clamped reads repeat.
TEST_P(PlayerDataStartup, TheDefaultSpotCookieIsARoundSpotFadingToAClearBorder)
{
    ASSERT_TRUE(StartPlayerOn(GetPlayerDataTestFolders().*GetParam()));
    Texture2D* cookie = GetBuiltinResource<Texture2D>("Soft.psd");
    ASSERT_NE(cookie, nullptr);
    const int32_t size = PlayerDataBuild::kSpotCookieSize;
    // Asserted because size also sets the length of the buffer and the step between rows below.
    ASSERT_EQ(cookie->GetDataWidth(), size);
    EXPECT_EQ(cookie->GetDataHeight(), size);
    EXPECT_EQ(cookie->GetTextureFormat(), PlayerDataBuild::kAlpha8TextureFormat);
    EXPECT_FALSE(cookie->HasMipMap());
    EXPECT_EQ(cookie->GetWrapMode(), 1) << "clamped";
    EXPECT_EQ(cookie->GetFilterMode(), 1) << "bilinear";
    std::vector<ColorRGBA32> read(size_t(size) * size);
    ASSERT_TRUE(cookie->GetPixels32(0, read.data(), int64_t(read.size())));
    const std::vector<uint8_t> drawn = PlayerDataBuild::DrawSpotCookie();
    // Only alpha is compared, as the drawing has one byte per texel while the read gives four
    // channels. Differences are counted so that a wrong picture makes one failure instead of one
    // for each texel.
    size_t differing = 0;
    for (size_t i = 0; i < read.size(); ++i)
        differing += read[i].a != drawn[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "the cookie's alpha as drawn";
    // Reads the drawing, which the count above has just matched with the texture. The result is an
    // int so that a failure prints a number and not a character.
    auto alpha = [&](int32_t x, int32_t y) { return int(drawn[size_t(y) * size + x]); };
    EXPECT_EQ(alpha(size / 2, size / 2), 255);
    EXPECT_EQ(alpha(size / 2 + size * 5 / 32, size / 2), 255) << "lit fully to over half the radius";
    // A point in the band where the light eases out. With a size of 64 it is x = 32 + 28 = 60 on
    // the middle row, three texels in from the last column.
    const int32_t eased = alpha(size / 2 + size * 7 / 16, size / 2);
    EXPECT_GT(eased, 0);
    EXPECT_LT(eased, 255);
    // With a size of 64 this is (56, 56), 24 texels from the middle on both axes. That is about 34
    // along the diagonal, past the 32 to an edge, so it is dark though it lies inside the square.
    EXPECT_EQ(alpha(size / 2 + size * 3 / 8, size / 2 + size * 3 / 8), 0) << "the square's corners lie outside the cone";
    for (int32_t i = 0; i < size; ++i)
        EXPECT_TRUE(alpha(i, 0) == 0 && alpha(i, size - 1) == 0 && alpha(0, i) == 0 && alpha(size - 1, i) == 0) << "border " << i;
    // The mirror of column x is size - 1 - x, hence the extra 1: with a size of 64, column 60 is
    // set against 32 - 28 - 1 = 3.
    EXPECT_EQ(alpha(size / 2 + size * 7 / 16, size / 2), alpha(size / 2 - size * 7 / 16 - 1, size / 2)) << "symmetric";
}

// The effects of the sound table load as clips under "sounds/<id>", from
// their regions of the resource file: the kit opens each region as one
// 16-bit mono sound of the clip's length.
TEST_P(PlayerDataStartup, TheSoundEffectsLoadAsClipsFromTheResourceFile)
{
    const std::string& folder = GetPlayerDataTestFolders().*GetParam();
    ASSERT_TRUE(StartPlayerOn(folder)) << folder;
    // Resource paths with the expected lengths in seconds.
    const std::pair<const char*, double> kEffects[] = {{"sounds/click", 0.09}, {"sounds/panel_notice", 0.6}};
    for (const auto& effect : kEffects)
    {
        ResourceManager::Range range = GetResourceManager()->GetContainerRange(effect.first);
        ASSERT_NE(range.first, range.second) << effect.first;
        // The cast relies on the type handed to the resolve call; an object of another type is to
        // come back as null and fail the next line.
        AudioClip* clip = static_cast<AudioClip*>(PPtrResolveChecked(range.first->second.GetInstanceID(), AudioClip::GetTypeStatic()));
        ASSERT_NE(clip, nullptr) << effect.first;
        EXPECT_EQ(clip->m_Resource.m_Source, PlayerDataBuild::GeneratedSound::kResourceFile);
        EXPECT_EQ(clip->GetFrequency(), 22050u) << effect.first;
        // The allowance is one frame. 0.09 s x 22050 is 1984.5 frames, which no whole number of
        // frames can meet, while 0.6 s is exactly 13230.
        EXPECT_NEAR(clip->GetLength(), effect.second, 1.0 / 22050) << effect.first;
        EXPECT_EQ(clip->m_Channels, 1);
        ASSERT_TRUE(clip->LoadAudioData()) << effect.first;
        // Loading may go on after LoadAudioData returns, and the sound manager's updates carry it
        // forward. The loop ends as soon as the state is no longer opening, or after 100 updates,
        // so a clip that gets stuck fails the check below and does not hang the test.
        for (int frame = 0; frame < 100 && clip->GetLoadState() == SoundHandle::kLoadStateOpening; ++frame)
            GetSoundManager()->Update();
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded) << effect.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, PlayerDataStartup,
                         ::testing::Values(&PlayerDataTestFolders::loose, &PlayerDataTestFolders::bigEndian,
                                           &PlayerDataTestFolders::archiveOnly),
                         [](const auto& info) {
                             // The names follow the order of the values above. Test names within a
                             // suite must be unique, so another folder needs a name of its own
                             // here, or it would share the last one.
                             return std::string(info.index == 0 ? "Loose" : info.index == 1 ? "BigEndian" : "ArchiveOnly");
                         });

// Damaged content stops the build with the reason and writes nothing.
TEST(PlayerDataBuilder, DamagedContentStopsTheBuildWithItsReason)
{
    // One damaged file laid over a good copy of the content: file is its path inside the content
    // folder, text its whole new content and error the beginning of the expected message.
    struct Case
    {
        const char* file;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"lang/english/more.txt", "menu_start;Begin\n", "english: more.txt:1: the key \"menu_start\" is already given in menu.txt:1"},
        {"settings/DevelopmentSettings.json", "{\"RateBase\": ", "settings/DevelopmentSettings.json: "},
        // An office table the rules cannot charge from: no player data, so no career starts on it.
        {"settings/OfficeTable.json", "{\"levels\": [], \"reducedCostFactor\": 0.8}", "settings/OfficeTable.json: level 1 is missing"},
        // The playlist moves on after a music item's length in the table, so it must be its loop's.
        {"tables/SoundItems.json",
         "{\"categories\": [{\"name\": \"music\", \"volume\": 0.3}], \"items\": [{\"id\": \"music_menu\", \"category\": \"music\", \"length\": 96.0}]}",
         "SoundItems.json: the music \"music_menu\" is 96.000 s long in the table but its loop lasts 38.400 s"},
        {"tables/SoundItems.json",
         "{\"categories\": [{\"name\": \"music\", \"volume\": 0.3}], \"items\": [{\"id\": \"music_lobby\", \"category\": \"music\", \"length\": 30.0}]}",
         "SoundItems.json: the builder writes no music \"music_lobby\""},
    };
    const std::string root = GetPlayerDataTestFolders().root;
    ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
    {
        // Here the content is good and only the font path is wrong, so the font is the sole reason
        // to stop. An output folder of its own keeps this check apart from the cases below.
        PlayerDataOptions options;
        options.contentFolder = GetPlayerDataTestFolders().content;
        options.outputFolder = root + "/NoFontOutput";
        options.defaultFontFile = root + "/absent.ttf";
        std::string error;
        EXPECT_FALSE(BuildPlayerData(options, error));
        EXPECT_EQ(error, "cannot read the default font " + options.defaultFontFile);
        EXPECT_FALSE(std::filesystem::exists(options.outputFolder));
    }
    for (const Case& c : cases)
    {
        // Copied afresh for each case, so the damage of the case before is gone and cannot be the
        // reason reported.
        const std::string content = root + "/BadContent";
        std::filesystem::remove_all(content);
        std::filesystem::copy(GetPlayerDataTestFolders().content, content, std::filesystem::copy_options::recursive);
        // Adds the file or replaces the one there. The stream is a temporary that closes at the
        // end of this statement, so the text is on disk before the build reads it.
        std::ofstream(content + "/" + c.file) << c.text;
        PlayerDataOptions options;
        options.contentFolder = content;
        options.outputFolder = root + "/BadContentOutput";
        std::string error;
        EXPECT_FALSE(BuildPlayerData(options, error)) << c.file;
        // Only the beginning is compared, because the broken JSON case gives just the file's path
        // and leaves the parser's own words open.
        EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error);
        // The cases share one output folder. That works because none of them may create it: the
        // first that did would fail here.
        EXPECT_FALSE(std::filesystem::exists(options.outputFolder)) << c.file;
    }
    StopEngine();
}

// The game's music loads as clips under "sounds/<id>" from the resource
// file of the game's data: each an 8-bit mono sound at 16,000 Hz, as long as
// the sound table's item.
TEST(PlayerDataBuilder, TheGamesMusicLoadsAsClipsOfItsLoops)
{
    // The path is fixed when the test is compiled, and the data must have been built there before
    // the test runs. This is the game's own data and not a test folder.
    ASSERT_TRUE(StartPlayerOn(VZ_PLAYER_DATA_DIR));
    const std::pair<const char*, double> kMusic[] = {{"sounds/music_menu", 38.4}, {"sounds/music_office_headquarters", 35.556}};
    for (const auto& music : kMusic)
    {
        ResourceManager::Range range = GetResourceManager()->GetContainerRange(music.first);
        ASSERT_NE(range.first, range.second) << music.first;
        AudioClip* clip = static_cast<AudioClip*>(PPtrResolveChecked(range.first->second.GetInstanceID(), AudioClip::GetTypeStatic()));
        ASSERT_NE(clip, nullptr) << music.first;
        EXPECT_EQ(clip->GetFrequency(), 16000u) << music.first;
        EXPECT_EQ(clip->m_BitsPerSample, 8) << music.first;
        // 35.556 is rounded to three decimals, so the allowance is a millisecond, 16 frames at
        // this rate, and not the single frame used for the effects.
        EXPECT_NEAR(clip->GetLength(), music.second, 0.001) << music.first;
        ASSERT_TRUE(clip->LoadAudioData()) << music.first;
        // The same bounded wait as for the effects.
        for (int frame = 0; frame < 100 && clip->GetLoadState() == SoundHandle::kLoadStateOpening; ++frame)
            GetSoundManager()->Update();
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded) << music.first;
    }
    StopPlayer();
}

// The graphics settings of a build with the engine's shaders: new sprite
// renderers take "Sprites-Default" on the sprite shader, and the built-in
// features name their shaders.
TEST(PlayerDataBuilder, TheGraphicsSettingsNameTheDefaultSpriteMaterialAndTheFeatureShaders)
{
    ASSERT_TRUE(StartPlayerOn(VZ_PLAYER_DATA_DIR));
    // The settings hold a reference; it is resolved here as a Material, so a dangling ID or an
    // object of another type fails the next line.
    Material* material = PPtr<Material>(GetGraphicsSettings().GetSpritesDefaultMaterial().GetInstanceID()).ResolveChecked();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Sprites-Default");
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Vezoz/Sprite");
    // A renderer made now, not one read from the data: it must pick up the default material from
    // the settings by itself, without any being assigned.
    GameObject* object = CreateGameObjectWithComponents("New Sprite", "Transform", "SpriteRenderer", nullptr);
    SpriteRenderer* renderer = object->QueryComponent<SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(0), material->GetInstanceID());
    DestroyObjectHighLevel(object, true);

    // The built-in features name the engine's shaders the build has.
    const std::pair<BuiltinShaderType, const char*> kFeatures[] = {{kBuiltinShaderScreenSpaceShadows, "Hidden/Internal-ScreenSpaceShadows"},
                                                                  {kBuiltinShaderDepthNormals, "Hidden/Internal-DepthNormalsTexture"},
                                                                  {kBuiltinShaderLightHalo, "Hidden/Internal-Halo"},
                                                                  {kBuiltinShaderLensFlare, "Hidden/Internal-Flare"}};
    for (const auto& [type, name] : kFeatures)
    {
        const BuiltinShaderSettings& entry = GetGraphicsSettings().GetBuiltinShaderSettings(type);
        EXPECT_EQ(entry.m_Mode, 1) << name;
        Shader* shader = PPtr<Shader>(entry.m_Shader.GetInstanceID()).ResolveChecked();
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_STREQ(shader->GetName(), name);
    }
    StopPlayer();
}

// The build's own folder, from the game's content: the player starts on it,
// loads the first scene and finds the content's language table as packed.
TEST(PlayerDataBuilder, ThePlayerStartsOnTheBuildsOwnDataFolder)
{
    ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
    PlayerDataBuild::GameContent content;
    std::string error;
    // The result is kept and asserted only after StopEngine, as a failed ASSERT would leave the
    // test with the engine running. The content read stays in use after the engine has gone, for
    // the comparisons with the player's data.
    const bool read = PlayerDataBuild::ReadGameContent(VZ_GAME_CONTENT_DIR, content, error);
    StopEngine();
    ASSERT_TRUE(read) << error;

    ASSERT_TRUE(StartPlayerOn(VZ_PLAYER_DATA_DIR));
    for (const PlayerDataBuild::ResourceText& resource : content.resources)
        EXPECT_EQ(ResourceText(resource.path.c_str()), resource.bytes) << resource.path;

    // The packed english table loads through the localisation manager with
    // the game's serializer, as the application root starts it: every text of
    // the content, and no complaint on the way.
    {
        using TallowinCommonCore::Localization;
        // Made before anything is loaded, so that the complaints looked for below would be caught.
        ConsoleCapture console;
        // The localisation state is static. It is reset here so that nothing set earlier takes
        // part, and again at the end so that nothing of this test stays behind.
        Localization::ResetForTests();
        // Set before the language is chosen and the table asked for, since turning the packed text
        // into a table needs it.
        Localization::set_Serializer(mrt::Ref<TallowinCommonCore::ILocaSerializer>(mrt::New<Game::LocalizationJsonSerializer>()));
        Localization::SetLanguage(TallowinCommonCore::SystemLanguage::English);
        std::map<std::string, std::string> loaded;
        // The table is held in the loop's own variable, which keeps it alive while its entries are
        // walked.
        for (const auto table = Localization::get_CurrentTable(); const auto& pair : *table->entries)
            loaded[pair.Key->ToUtf8()] = pair.Value->Text->ToUtf8();
        std::string packed;
        for (const PlayerDataBuild::ResourceText& resource : content.resources)
            if (resource.path == "Localization/english")
                packed = resource.bytes;
        // Two empty maps would be equal, so the comparison below would prove nothing if neither
        // side had loaded; this rules that out.
        EXPECT_GT(loaded.size(), 1000u);
        EXPECT_EQ(loaded, TableTexts(packed));
        EXPECT_EQ(console.text.find("could not be read"), std::string::npos) << console.text;
        EXPECT_EQ(console.text.find("No texts were loaded"), std::string::npos) << console.text;
        Localization::ResetForTests();
    }
    PlayerLoadFirstSceneIfAllowed(false);
    ASSERT_NE(GetSceneManager().GetActiveScene(), nullptr);
    EXPECT_TRUE(GetSceneManager().GetActiveScene()->IsLoaded());
    GameObject* config = FindLoaded<GameObject>("GameConfig");
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->IsActiveInHierarchy());
    StopPlayer();
}

// The render-check variant: built alike twice, a 64 x 64 screen, and a
// first scene of one orthographic camera and the built-in cube with an
// unlit material (the other shapes are checked in its pictures).
TEST(PlayerDataBuilder, TheRenderCheckDataHoldsOneCameraAndOneUnlitCube)
{
    ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
    PlayerDataOptions options;
    options.contentFolder = VZ_GAME_CONTENT_DIR;
    options.shaderFolder = VZ_ENGINE_SHADER_DIR;
    options.renderCheck = true;
    // These builds are kept in memory: BuildPlayerDataFiles fills a list, and no output folder is
    // set.
    std::vector<PlayerDataFile> first, second;
    std::string error;
    EXPECT_TRUE(BuildPlayerDataFiles(options, first, error)) << error;
    EXPECT_TRUE(BuildPlayerDataFiles(options, second, error)) << error;
    // Another API list changes the global managers (and the archive that
    // holds them) and nothing else.
    options.graphicsAPIs = {8};
    std::vector<PlayerDataFile> level1;
    EXPECT_TRUE(BuildPlayerDataFiles(options, level1, error)) << error;
    StopEngine();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].name;
    ASSERT_EQ(level1.size(), first.size());
    // The two sides must agree for every file: the two named ones have to differ and all the
    // others have to be equal. A level0 that changed with the API list would fail, and so would a
    // globalgamemanagers that did not.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].bytes != level1[i].bytes, first[i].name == "globalgamemanagers" || first[i].name == "data.vezoz3d")
            << first[i].name;

    // The player starts on the folder made by the build beforehand, not on the files just held in
    // memory.
    ASSERT_TRUE(StartPlayerOn(VZ_RENDER_CHECK_DATA_DIR));
    EXPECT_EQ(GetPlayerSettings().defaultScreenWidth, 64);
    EXPECT_EQ(GetPlayerSettings().defaultScreenHeight, 64);
    PlayerLoadFirstSceneIfAllowed(false);
    GameObject* cameraObject = FindLoaded<GameObject>("Main Camera");
    ASSERT_NE(cameraObject, nullptr);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetOrthographicSize(), 1.0f);
    EXPECT_EQ(camera->GetBackgroundColor(), PlayerDataBuild::kRenderCheckBackground);
    GameObject* cube = FindLoaded<GameObject>("Cube");
    ASSERT_NE(cube, nullptr);
    // The shape and its look come from two components: the filter names the mesh, the renderer the
    // material. Both must resolve for the cube to be drawn.
    MeshFilter* filter = cube->QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->GetSharedMesh(), nullptr);
    EXPECT_STREQ(filter->GetSharedMesh()->GetName(), "Cube");
    MeshRenderer* renderer = cube->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    Material* material = PPtr<Material>(renderer->GetMaterial(0)).ResolveChecked();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Unlit/Color");
    EXPECT_EQ(material->GetColor(GetPropertyNameId("_Color")), PlayerDataBuild::kRenderCheckCubeColor);
    StopPlayer();
}

TEST(PlayerDataBuilder, LaunchImageIsDrawnAlikeAndReadsBack)
{
    // Drawn twice and compared before decoding, so that the image, like the data files, comes out
    // the same each time.
    const std::vector<uint8_t> first = DrawLaunchImage();
    EXPECT_EQ(DrawLaunchImage(), first);
    appshell::Image image;
    std::string error;
    ASSERT_TRUE(appshell::DecodePngImage(first.data(), first.size(), image, error)) << error;
    EXPECT_EQ(image.width, kLaunchImageWidth);
    EXPECT_EQ(image.height, kLaunchImageHeight);
    const PlayerDataTestFolders& folders = GetPlayerDataTestFolders();
    // The parent is taken from the path as written, so the folder must have no separator at its
    // end: a/Data gives a, but a/Data/ would give a/Data again. An image that was not written
    // reads as empty and cannot match, since the drawn one has just been decoded.
    EXPECT_EQ(ReadFile((std::filesystem::path(folders.loose).parent_path() / kLaunchImageName).string()), first)
        << "written into the bundle folder beside the data folder";
}
