#pragma once

#include <algorithm>

// The builder's parts. Each kind of file and each kind of object has one
// small function of its own; PlayerDataBuilder.cpp calls them in a fixed order.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Math/Color.h"
#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

class Object;
class MonoScript;
class MonoBehaviour;
class TextAsset;
class PlayerSettings;
class BuildSettings;
class ResourceManager;
class MonoManager;
class Shader;
class Material;
class SerializedFileWriter;
class ScriptMapper;
struct RuntimeTypeRecord;

namespace PlayerDataBuild
{
    // File names inside the data folder.
    inline constexpr const char* kBootConfig = "boot.config";
    inline constexpr const char* kGlobalManagers = "globalgamemanagers";
    inline constexpr const char* kGlobalAssets = "globalgamemanagers.assets";
    inline constexpr const char* kDefaultResources = "vezoz default resources";
    inline constexpr const char* kBuiltinExtra = "Resources/vezoz_builtin_extra";
    inline constexpr const char* kFirstScene = "level0";
    inline constexpr const char* kFirstSceneAssets = "sharedassets0.assets";
    inline constexpr const char* kArchive = "data.vezoz3d";
    // The registered name other files use to reach the default resources.
    inline constexpr const char* kDefaultResourcesName = "library/vezoz default resources";
    // The first scene's path in the build settings' scene list.
    inline constexpr const char* kFirstScenePath = "Assets/Scenes/Main.vezoz";

    // A text asset that Resources.Load finds under its path.
    struct ResourceText
    {
        std::string path;
        std::string bytes;
    };

    // The game's content as the builder packs it.
    struct GameContent
    {
        // Sorted by path: the language tables, the name lists, then the test saves.
        std::vector<ResourceText> resources;
        // The test saves' file names, in the order of their resources.
        std::vector<std::string> testSaveNames;
        // The three game-data texts by file name (absent ones left out).
        std::map<std::string, std::string> gameDataTexts;
        // Settings assets' field values by class name (JSON text).
        std::map<std::string, std::string> settings;
    };

    // The content folder read; false with the reason (a duplicate text key,
    // an unreadable file).
    bool ReadGameContent(const std::string& folder, GameContent& content, std::string& error);
    // Every "key;text" fragment of one language, sorted by file name, as the
    // one JSON table the game's localisation serializer reads; false with the
    // first fault's fragment and line (a key found twice, a malformed line).
    bool ConcatenateLanguage(const std::vector<std::pair<std::string, std::string>>& fragments, std::string& table,
                             std::string& error);

    // One managed script named for the scripts list.
    struct ScriptName
    {
        std::string assembly;
        std::string nameSpace;
        std::string className;
    };

    // A shader of the build: a built-in row of the default resources at its
    // local id, or one of the extra resources, found by name.
    struct BuiltShader
    {
        Shader* shader;
        std::string name;
        bool builtin;
        int64_t localID;
    };
    class Build;
    // The build's shader of that name, or null.
    Shader* FindBuiltShader(const Build& build, std::string_view name);

    // The lowest local id of the default resources' meshes.
    inline constexpr int64_t kFirstBuiltinMeshID = 10200;

    // The objects made for one build; all are destroyed with it.
    class Build
    {
    public:
        explicit Build(const PlayerDataOptions& options) : options(options) {}
        ~Build();
        Build(const Build&) = delete;
        Build& operator=(const Build&) = delete;

        // Through the type registry, then Reset.
        Object* Make(const RuntimeTypeRecord* type);
        Object* Make(const char* className);
        template<class T>
        T* Make() { return static_cast<T*>(Make(T::GetTypeStatic())); }

        // The scripts of the build in the MonoManager's order; one asset per name.
        MonoScript* Script(const ScriptName& name);

        const PlayerDataOptions& options;
        GameContent content;
        std::vector<MonoScript*> scripts;
        // The text assets of the resource folders, in content order.
        std::vector<TextAsset*> resourceTexts;
        // The sound clips' PCM containers, one after another: the bytes of
        // "globalgamemanagers.assets.resource" (GeneratedSound.h).
        std::vector<uint8_t> soundResource;
        // The objects of the global assets after the resource texts, in
        // their order there: each with its resource path (empty when only
        // other assets reach it) and, for a script host, its script.
        struct GlobalAsset
        {
            std::string path;
            Object* object;
            MonoScript* script;
        };
        std::vector<GlobalAsset> globalAssets;
        // The engine's shaders: the built-in rows by local id, then the extra
        // ones by name (their local ids in "Resources/vezoz_builtin_extra"
        // count from 1 in this order).
        std::vector<BuiltShader> shaders;
        // The first scene's objects in local id order from 1 (creation
        // order), and its shared assets from local id 2 (1 is the PreloadData).
        std::vector<Object*> sceneObjects;
        std::vector<Object*> sceneAssets;
        // Script index of each scene object that hosts a script, else -1.
        std::vector<std::pair<Object*, MonoScript*>> sceneScripts;
        // Game objects of the scene or a prefab stored inactive (a panel's
        // hidden part); every other game object is stored active.
        std::vector<const Object*> storedInactive;
        bool StoredActive(const Object* object) const
        {
            return std::find(storedInactive.begin(), storedInactive.end(), object) == storedInactive.end();
        }
        // The first reason the content does not build, found while planning.
        std::string contentError;
        // The bytes of the default font's file.
        std::vector<uint8_t> defaultFontBytes;
        // The render-check scene's reference to the default resources' cube.
        Object* renderCheckCube = nullptr;
        // Stand-ins of rows of the default resources that scene objects
        // reference (only their ids are written), with their local ids.
        std::vector<std::pair<Object*, int64_t>> builtinReferences;
        // The default GUI skin's script, host and textures (by local id),
        // planned while the build's scripts find their classes.
        MonoScript* guiSkinScript = nullptr;
        MonoBehaviour* guiSkin = nullptr;
        std::vector<std::pair<int64_t, Object*>> guiSkinTextures;
        // "Sprites-Default" on the sprite shader; null without that shader.
        Material* spritesDefaultMaterial = nullptr;

    private:
        std::vector<Object*> m_Made;
    };

    // The boot keys the player reads, at their defaults.
    std::string BootConfigText();

    // Values of the managers the game sets.
    void SetPlayerSettings(PlayerSettings& settings);
    void SetBuildSettings(BuildSettings& settings);
    // True when a registered behaviour class has a method for one of the
    // pointer's messages (OnMouseDown and the others the player sends).
    bool AnyBehaviourReceivesPointerMessages();
    void SetResourceManager(ResourceManager& manager, const Build& build);
    void SetMonoManager(MonoManager& manager, const Build& build);

    // globalgamemanagers.assets: 1 the PreloadData, then the scripts in the
    // build's order, then the resource text assets in content order, then
    // the build's other global assets. Maps
    // each of them for a writer that reaches that file as file id fileID.
    void MapGlobalAssets(const Build& build, SerializedFileWriter& writer, int32_t fileID);

    // The resource folders' text assets, one per content resource.
    void MakeResourceTexts(Build& build);
    // The mesh text package's default assets (its font asset over a
    // distance-field atlas of the default font, the style sheet, the
    // line-break texts, the settings), made after the scripts of the scenes
    // and the skin; false with the reason when the atlas does not bake.
    bool PlanTextMeshAssets(Build& build, std::string& error);
    // The characters of that atlas: ASCII, Latin-1, U+2026, U+25A1 and every
    // character of the language tables, ascending.
    std::vector<uint32_t> TextMeshAtlasCharacters(const Build& build);
    // The first scene's objects and assets, made before the managers are
    // written so that the scripts list holds their scripts.
    bool PlanFirstScene(Build& build, std::string& error);
    // The first scene's render and lightmap settings, after its objects.
    void PlanLevelManagers(Build& build);
    // The render-check variant's first scene: one camera, one cube and one sprite.
    bool PlanRenderCheckScene(Build& build, std::string& error);
    // The widget-check variant's first scene (WidgetCheckScene.cpp), planned
    // after the mesh text package's assets so that its texts reach the
    // default font asset.
    bool PlanWidgetCheckScene(Build& build, std::string& error);
    inline const ColorRGBAf kWidgetCheckBackground(32.0f / 255.0f, 36.0f / 255.0f, 48.0f / 255.0f, 1.0f);
    inline const ColorRGBAf kWidgetCheckSwatchColor(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
    inline const ColorRGBAf kWidgetCheckTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    inline constexpr const char* kWidgetCheckBadgePath = "WidgetCheck/Badge";
    inline constexpr int32_t kWidgetCheckScreenWidth = 256;
    inline constexpr int32_t kWidgetCheckScreenHeight = 144;
    // The game's player screen, for which the screens are laid out.
    inline constexpr int32_t kGameScreenWidth = 1280;
    inline constexpr int32_t kGameScreenHeight = 720;
    // A stand-in for the default resources' row at the local id (written as
    // a reference to it), made once per id.
    Object* BuiltinReference(Build& build, const char* className, int64_t localID);
    // The mesh text package's default font asset, once planned; else null.
    Object* DefaultFontAsset(const Build& build);
    void MapRenderCheckCube(const Build& build, SerializedFileWriter& writer, int32_t fileID);
    // Its colours and screen: exact 8-bit values, so a picture test compares
    // flat colours exactly.
    inline const ColorRGBAf kRenderCheckBackground(51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f, 1.0f);
    inline const ColorRGBAf kRenderCheckCubeColor(230.0f / 255.0f, 128.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    // The sprite's texels: opaque, so its premultiplied colour is the same.
    inline const ColorRGBAf kRenderCheckSpriteColor(26.0f / 255.0f, 204.0f / 255.0f, 77.0f / 255.0f, 1.0f);
    inline constexpr int32_t kRenderCheckScreenSize = 64;
    // The other shapes of the render-check scene (see PlanRenderCheckScene).
    inline const ColorRGBAf kRenderCheckQuadColor(204.0f / 255.0f, 51.0f / 255.0f, 179.0f / 255.0f, 1.0f);
    inline const ColorRGBA32 kRenderCheckCheckerEven(240, 240, 240, 255);
    inline const ColorRGBA32 kRenderCheckCheckerOdd(20, 40, 120, 255);
    inline const ColorRGBA32 kRenderCheckBlendedTexel(255, 64, 0, 128);
    inline const ColorRGBAf kRenderCheckGlyphColor(1.0f, 204.0f / 255.0f, 51.0f / 255.0f, 1.0f);
    inline const ColorRGBAf kRenderCheckUIColor(1.0f, 0.0f, 102.0f / 255.0f, 1.0f);
    // The texture format of one-channel coverage textures (glyph atlases).
    inline constexpr int32_t kAlpha8TextureFormat = 1;

    // The shaders of the options' shader folder, one per description; false
    // with the file, line and reason of the first that does not build.
    bool MakeShaders(Build& build, std::string& error);
    // How a writer that reaches the built-in or the extra resources as file
    // fileID stores references to the shaders there.
    void MapBuiltinShaders(const Build& build, SerializedFileWriter& writer, int32_t fileID);
    void MapExtraShaders(const Build& build, SerializedFileWriter& writer, int32_t fileID);
    // One object of "vezoz default resources" at its fixed local id.
    struct BuiltinRow
    {
        int64_t localID;
        Object* object;
    };
    void AddBuiltinShaderRows(const Build& build, std::vector<BuiltinRow>& rows);
    void AddExtraShaders(const Build& build, SerializedFileWriter& writer);
    // Every shader of the build by name in the script mapper.
    void SetScriptMapper(ScriptMapper& mapper, const Build& build);

    // The files, each from the build's objects.
    std::vector<uint8_t> WriteGlobalManagers(Build& build);
    std::vector<uint8_t> WriteGlobalAssets(Build& build);
    std::vector<uint8_t> WriteDefaultResources(Build& build);
    std::vector<uint8_t> WriteBuiltinExtra(Build& build);
    // The primitive meshes of the default resources (local ids 10200 to 10213).
    void AddBuiltinMeshes(Build& build, SerializedFileWriter& writer);
    // The default font "Arial.ttf" with its material and texture; false with
    // the reason when its font file does not read.
    bool ReadDefaultFont(Build& build, std::string& error);
    void AddBuiltinFontRows(Build& build, SerializedFileWriter& writer, std::vector<BuiltinRow>& rows);
    inline constexpr int64_t kBuiltinFontID = 10102;
    // The default GUI skin with its styles and textures; then written, with
    // the default font, at local ids 11000 on (its script mapped already).
    void PlanBuiltinGUISkin(Build& build);
    void AddBuiltinGUISkin(Build& build, SerializedFileWriter& writer, Object* defaultFont);
    // The skin's script among the default resources' scripts.
    inline constexpr int64_t kBuiltinSkinScriptID = 12001;
    // The splash screen's logo "VezozSplash-cube.png": its texture (drawn by
    // DrawSplashCube, rows from the bottom) and its sprite.
    inline constexpr int64_t kSplashTextureID = 10403;
    inline constexpr int64_t kSplashSpriteID = 10404;
    inline constexpr int32_t kSplashCubeSize = 128;
    std::vector<ColorRGBA32> DrawSplashCube();
    void AddBuiltinSplashRows(Build& build, SerializedFileWriter& writer, std::vector<BuiltinRow>& rows);
    // "Soft.psd", the default cookie of spot lights: an Alpha8 texture of
    // one level (DrawSpotCookie, rows from the bottom), bilinear and clamped.
    inline constexpr int64_t kSpotCookieID = 10001;
    inline constexpr int32_t kSpotCookieSize = 128;
    std::vector<uint8_t> DrawSpotCookie();
    void AddBuiltinSpotCookieRow(Build& build, SerializedFileWriter& writer, std::vector<BuiltinRow>& rows);
    // "Sprites-Default", written after the extra shaders; the graphics
    // settings name it as the sprite renderers' default material.
    void PlanSpritesDefaultMaterial(Build& build);
    int64_t SpritesDefaultMaterialLocalID(const Build& build);
    void MapSpritesDefaultMaterial(const Build& build, SerializedFileWriter& writer, int32_t fileID);
    void WriteFirstScene(Build& build, std::vector<uint8_t>& level, std::vector<uint8_t>& sharedAssets);
    std::vector<uint8_t> WriteArchive(const std::vector<PlayerDataFile>& files);
}
