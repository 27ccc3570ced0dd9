#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "game/GameAssembly.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/SpriteIds.h"
#include "game/model/company/OfficeTable.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/engine/JSONSerialize/JsonUtility.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "game/flow/AppRoot.h"

namespace PlayerDataBuild
{
    namespace
    {
        void NoteMissing(const ScriptName& name, const char* owner)
        {
            std::fprintf(stderr, "PlayerDataBuilder: no script class %s.%s in this build; %s goes without it\n",
                         name.nameSpace.c_str(), name.className.c_str(), owner);
        }

        // The class's values from data/game/settings/<ClassName>.json, over
        // its defaults; consumed so that a file for no object is reported. A
        // text that does not read is kept as the reason.
        void ApplySettings(Build& build, MonoBehaviour& host, const std::string& className,
                           std::vector<std::string>& applied)
        {
            const auto found = build.content.settings.find(className);
            if (found == build.content.settings.end() || !host.GetInstance())
                return;
            applied.push_back(className);
            try
            {
                VezozEngine::JsonUtility::FromJsonOverwrite(mrt::String::FromUtf8(found->second), host.GetInstance());
                // A table the rules cannot charge from is refused here, so no player data carries it.
                if (const auto offices = mrt::As<Game::OfficeTable>(mrt::Ref<mrt::Object>(host.GetInstance())))
                    if (const std::string why = offices->Check(); !why.empty() && build.contentError.empty())
                        build.contentError = "settings/" + className + ".json: " + why;
            }
            catch (const mrt::Exception::Throwable& e)
            {
                if (build.contentError.empty())
                    build.contentError = "settings/" + className + ".json: " + e.Get()->GetMessage()->ToUtf8();
            }
        }

        // The settings assets in the installer's field order, each named
        // after its class, with the installer's field that references it.
        struct SettingsAsset
        {
            const char* className;
            const char* installerField;
        };
        const SettingsAsset kSettingsAssets[] = {
            {"PlatformCatalog", "platformCatalog"},
            {"GameDataRegistry", "gameDataRegistry"},
            {"DevelopmentConfig", "developmentConfig"},
            {"ResourcePathTable", "resourcePathTable"},
            {"AssetRegistry", "assetRegistry"},
            {"BalancingSettings", "balancingSettings"},
            {"RulesSettings", "rulesSettings"},
            {"DevelopmentSettings", "developmentSettings"},
            {"TrainingCatalog", "trainingCatalog"},
            {"DevelopmentNumbers", "developmentNumbers"},
            {"OfficeTable", "officeTable"},
            // Its actions' records come with the game data (DataRegistry.json), their rules are code.
            {"StaffActionCatalog", "staffActionCatalog"},
        };

        MonoBehaviour* PlanSettingsAsset(Build& build, const char* className, std::vector<std::string>& applied)
        {
            const ScriptName name = GameScript(className);
            if (!IsScriptClass(name))
            {
                NoteMissing(name, "the shared assets");
                return nullptr;
            }
            MonoBehaviour* asset = MakeScriptHost(build, name);
            asset->SetName(className);
            ApplySettings(build, *asset, className, applied);
            build.sceneAssets.push_back(asset);
            return asset;
        }

        // The game-data texts as text assets named after their files.
        std::map<std::string, TextAsset*> PlanGameDataTexts(Build& build)
        {
            std::map<std::string, TextAsset*> texts;
            for (const auto& text : build.content.gameDataTexts)
            {
                TextAsset* asset = build.Make<TextAsset>();
                const std::string name = text.first.substr(0, text.first.rfind('.'));
                asset->SetName(name.c_str());
                asset->SetScriptString(core::string(text.second.data(), text.second.size()));
                build.sceneAssets.push_back(asset);
                texts[name] = asset;
            }
            return texts;
        }

        MonoBehaviour* PlanComponent(Build& build, SceneAuthoring& scene, GameObject& object, const ScriptName& name,
                                     std::vector<std::string>& applied)
        {
            MonoBehaviour* host = scene.Script(object, name);
            if (host != nullptr)
                ApplySettings(build, *host, name.className, applied);
            return host;
        }
    }

    namespace
    {
        // The first scene's root objects in wake-up order (the scene context
        // installs before the root wakes); a child names its parent, which
        // comes before it.
        struct SceneObject
        {
            const char* name;
            const char* parent;
            std::vector<ScriptName> components;
        };
        const std::vector<SceneObject>& SceneObjects()
        {
            static const std::vector<SceneObject> s_Objects = {
                {"SceneContext", nullptr,
                 {GameScript("SceneContext"), GameScript("GameInstaller"), GameScript("GameStatesInstaller"),
                  GameScript("LoadingPriorityBehaviour")}},
                {"AppRoot", nullptr, {GameScript("AppRoot")}},
                {"Splash", "AppRoot", {GameScript("LoadingSplash")}},
                {"GameConfig", nullptr, {GameScript("GameConfig")}},
                {"Screens", nullptr, {FrameworkScript("AppStateMachine")}},
                {"Office", nullptr, {GameScript("HeadlessOffice")}},
                {"Dispatcher", nullptr, {GameScript("MainThreadDispatcher")}},
            };
            return s_Objects;
        }

        const std::vector<SceneObject>& LaterSceneObjects()
        {
            static const std::vector<SceneObject> s_Objects = {
                {"Sound", nullptr, {GameScript("GameSound")}},
                {"Recording", nullptr, {GameScript("MicrophoneCapture"), GameScript("StreamingBridge")}},
            };
            return s_Objects;
        }

        // The installer's scene references that this scene fills, in field
        // order, by the class of the component each names; the office scene's
        // four stay empty.
        const std::pair<const char*, const char*> kInstallerReferences[] = {
            {"appRoot", "AppRoot"},       {"gameConfig", "GameConfig"}, {"screenStates", "AppStateMachine"},
            {"office", "HeadlessOffice"}, {"dispatcher", "MainThreadDispatcher"}, {"splash", "LoadingSplash"},
            {"gameSound", "GameSound"},   {"streamingBridge", "StreamingBridge"},
        };

        // The office camera: "Main Camera" tagged "MainCamera" (5), so that
        // Camera.main finds it. Orthographic, forward, cleared to the
        // office's background: a dark slate (38, 50, 56) that the office's
        // sprites and canvases are drawn over. Size 5 shows ten world units
        // from the bottom of the view to the top.
        constexpr uint16_t kMainCameraTag = 5;
        constexpr float kOfficeCameraSize = 5.0f;
        const ColorRGBAf kOfficeBackground(38.0f / 255.0f, 50.0f / 255.0f, 56.0f / 255.0f, 1.0f);

        void PlanOfficeCamera(SceneAuthoring& scene)
        {
            GameObject* object = scene.Object("Main Camera");
            object->SetTag(kMainCameraTag);
            object->QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
            Camera* camera = scene.Native<Camera>(*object);
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(kOfficeCameraSize);
            camera->SetRenderingPath(1);
            camera->SetClearFlags(kCameraClearSolidColor);
            camera->SetBackgroundColor(kOfficeBackground);
        }
    }

    namespace
    {
        // The settings' sprite catalogue, from the generated art: every icon by
        // name (as sprite and as icon, and with the faces by file name), the
        // platforms' glyphs by platform name, the achievements' medals by
        // their clean names, the faces by look.
        void PlanSpriteCatalogue(const Build& build, SceneFields& fields, MonoBehaviour* config)
        {
            std::vector<Object*> named, platforms, medals, faces;
            for (const GeneratedArt::Shape& shape : GeneratedArt::Icons())
            {
                const std::string name = shape.name;
                Object* sprite = GeneratedArt::FindSprite(build, shape.name);
                named.push_back(sprite);
                if (name.rfind("platform_", 0) == 0)
                    platforms.push_back(sprite);
                if (name.rfind("achievement_icon_", 0) == 0)
                    medals.push_back(sprite);
            }
            for (const bool busy : {false, true})
                for (int32_t look = 0; look < GeneratedArt::kFaceLooks; ++look)
                    faces.push_back(GeneratedArt::FindSprite(build, GeneratedArt::FaceName(look, busy).c_str()));
            // The file sprites: every glyph and face under its own name.
            std::vector<Object*> files = named;
            files.insert(files.end(), faces.begin(), faces.end());
            fields.SetObjects(config, "FileSprites", files);
            fields.SetObjects(config, "NamedSpritesA", named);
            fields.SetObjects(config, "NamedSpritesB", named);
            fields.SetObjects(config, "PrefixedSprites", platforms);
            fields.SetObjects(config, "CleanNameSprites", medals);
            fields.SetObjects(config, "NumberedSprites", faces);
            // Research categories and staff action groups by their glyphs.
            std::vector<mrt::Ref<mrt::Object>> categoryIcons, groupIcons;
            for (const Game::ResearchCategory category : Game::kResearchCategories)
            {
                const int32_t id = static_cast<int32_t>(category);
                const mrt::Ref<mrt::Object> sprite = SceneFields::Managed(GeneratedArt::FindSprite(build, GeneratedArt::CategoryIconName(id).c_str()));
                categoryIcons.push_back(mrt::New<Game::CategoryIconEntry>(id, mrt::As<VezozEngine::Sprite>(sprite)));
            }
            for (const Game::StaffActionGroup group : Game::kStaffActionGroups)
            {
                const int32_t id = static_cast<int32_t>(group);
                const mrt::Ref<mrt::Object> sprite = SceneFields::Managed(GeneratedArt::FindSprite(build, GeneratedArt::StaffGroupIconName(id).c_str()));
                groupIcons.push_back(mrt::New<Game::KindIconEntry>(id, mrt::As<VezozEngine::Sprite>(sprite)));
            }
            fields.SetManagedList(config, "IdSpritesA", categoryIcons);
            fields.SetManagedList(config, "IdSpritesB", groupIcons);
            // A chosen row warms to yellow; the target groups' badges read
            // white, yellow and red on the dark cards.
            fields.SetColor(config, "SelectedColour", VezozEngine::Color(1.0f, 0.85f, 0.4f, 1.0f));
            std::vector<VezozEngine::Color> groups;
            for (int32_t i = 0; i < Game::GameConfig::kTargetGroupCount; ++i)
                groups.push_back(Game::GameConfig::DefaultTargetGroupColour(i));
            fields.SetColors(config, "TargetGroupColours", groups);
        }
    }

    // Objects from local id 1 in the order of SceneObjects, each game object
    // followed by its transform and then its script components, then the
    // render and lightmap settings and the office camera. Shared
    // assets from local id 2: the game-data texts in file-name order, the twelve
    // settings assets in the installer's order, then the
    // "GameSettingsInstaller" asset.

    bool PlanFirstScene(Build& build, std::string& error)
    {
        std::vector<std::string> applied;
        const std::map<std::string, TextAsset*> texts = PlanGameDataTexts(build);
        std::vector<MonoBehaviour*> settings;
        for (const SettingsAsset& asset : kSettingsAssets)
            settings.push_back(PlanSettingsAsset(build, asset.className, applied));
        MonoBehaviour* settingsInstaller = PlanSettingsAsset(build, "GameSettingsInstaller", applied);
        // The rules charge the offices from their table: content without it makes no player data.
        if (std::find(applied.begin(), applied.end(), "OfficeTable") == applied.end() && build.contentError.empty())
            build.contentError = std::string(Game::OfficeTable::kFileName) + ": the file is missing";

        SceneAuthoring scene(build, error);
        std::map<std::string, GameObject*> objects;
        std::map<std::string, MonoBehaviour*> components;
        for (const SceneObject& spec : SceneObjects())
        {
            GameObject* object = scene.Object(spec.name, spec.parent ? objects[spec.parent] : nullptr);
            objects[spec.name] = object;
            for (const ScriptName& script : spec.components)
                components[script.className] = PlanComponent(build, scene, *object, script, applied);
        }
        PlanLevelManagers(build);
        // After every other object, so that their local ids stay as they were.
        PlanOfficeCamera(scene);
        // The sound and the recording bridge (with its microphone), after the camera for the same reason.
        for (const SceneObject& later : LaterSceneObjects())
        {
            GameObject* object = scene.Object(later.name, nullptr);
            for (const ScriptName& script : later.components)
                components[script.className] = PlanComponent(build, scene, *object, script, applied);
        }

        if (!build.contentError.empty())
        {
            error = build.contentError;
            return false;
        }
        // Content may run ahead of the classes (values of an object that a
        // later scene or reader brings): noted, not packed.
        for (const auto& file : build.content.settings)
            if (std::find(applied.begin(), applied.end(), file.first) == applied.end())
                std::fprintf(stderr, "PlayerDataBuilder: settings/%s.json sets no object of the first scene; left out\n",
                             file.first.c_str());

        SceneFields& fields = scene.fields;
        MonoBehaviour* config = components["GameConfig"];
        fields.SetObject(config, "DataRegistryJson", texts, "DataRegistry");
        fields.SetObject(config, "SecondaryDataJson", texts, "SecondaryData");
        fields.SetObject(config, "InjectedDataJson", texts, "InjectedData");
        fields.SetObject(config, "MessageCatalogJson", texts, "MessageCatalog");
        fields.SetTexts(config, "DebugSaveNames", build.content.testSaveNames);
        PlanSpriteCatalogue(build, fields, config);
        fields.SetObject(components["GameSound"], "itemTable", texts, "SoundItems");
        fields.SetText(components["AppRoot"], "uiRootName", "AppRoot");
        fields.SetList(components["SceneContext"], "installers",
                       {components["GameInstaller"], components["GameStatesInstaller"]});
        fields.SetList(components["SceneContext"], "settingsInstallers", {settingsInstaller});
        for (const auto& reference : kInstallerReferences)
            fields.SetObject(components["GameInstaller"], reference.first, components[reference.second]);
        for (size_t i = 0; i < settings.size(); ++i)
            fields.SetObject(settingsInstaller, kSettingsAssets[i].installerField, settings[i]);
        return fields.ok();
    }
}
