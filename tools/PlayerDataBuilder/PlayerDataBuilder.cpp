/*
 * Turns the planned content into a set of named byte buffers, then puts them on disk. The build
 * runs in two phases: planning creates objects inside one shared Build, and writing then
 * serialises them. Planning steps depend on what earlier ones left in the Build, so their order
 * matters. The disk step runs only after the whole build has succeeded in memory, and it leaves
 * identical files untouched.
 */
#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/GeneratedSound.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/Screens/Career/CareerScreens.h"
#include "tools/PlayerDataBuilder/Screens/InGame/InGameScreen.h"
#include "tools/PlayerDataBuilder/Screens/Office/OfficeScene.h"
#include "tools/PlayerDataBuilder/Screens/Development/DevelopmentScreens.h"
#include "tools/PlayerDataBuilder/Screens/Release/ReleaseScreens.h"
#include "tools/PlayerDataBuilder/Screens/Start/StartScreen.h"

namespace fs = std::filesystem;

namespace
{
    std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

    // A file that cannot be opened counts as different, so a missing output gets written.
    bool SameBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return old == bytes;
    }
}

// The slot's current manager is saved before anything replaces it, and may be null.
PlayerDataMonoManager::PlayerDataMonoManager() : m_Previous(GetManagerFromSlotOrNull(kMonoManagerSlot))
{
    m_Manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
    for (const EngineManagedAssembly& assembly : PlayerDataEngineOptions().managedAssemblies)
        m_Manager->GetAssemblyNames().push_back(assembly.fileName);
    SetManagerInSlot(kMonoManagerSlot, m_Manager);
    // The assembly names and the slot are set before this call, so the manager wakes with its list
    // complete and already reachable through the slot.
    m_Manager->AwakeAfterLoad(0);
}

PlayerDataMonoManager::~PlayerDataMonoManager()
{
    // The slot is restored before the manager is destroyed, so it never points to a dead object.
    SetManagerInSlot(kMonoManagerSlot, m_Previous);
    DestroySingleObject(m_Manager);
}

// The first step that fails ends the build.
bool BuildPlayerDataFiles(const PlayerDataOptions& options, std::vector<PlayerDataFile>& files, std::string& error)
{
    using namespace PlayerDataBuild;
    files.clear();
    // Declared before the Build, so it is destroyed after it: the build's objects go away while
    // this manager is still in the slot.
    PlayerDataMonoManager scripting;
    Build build(options);
    if (!ReadGameContent(options.contentFolder, build.content, error))
        return false;
    if (!ReadDefaultFont(build, error))
        return false;
    MakeResourceTexts(build);
    if (!MakeShaders(build, error))
        return false;
    // Needs the shaders made just above, since the material sits on one of them.
    PlanSpritesDefaultMaterial(build);
    // The picture tests' scene keeps its files as they are.
    if (!options.renderCheck)
        GeneratedArt::Plan(build);
    // The widget check skips both scenes here because its own is planned after the mesh text
    // assets. If both check options are set, the widget scene is the one planned.
    if (!options.widgetCheck && !(options.renderCheck ? PlanRenderCheckScene(build, error) : PlanFirstScene(build, error)))
        return false;
    PlanBuiltinGUISkin(build);
    if (!PlanTextMeshAssets(build, error))
        return false;
    if (options.widgetCheck && !PlanWidgetCheckScene(build, error))
        return false;
    // The UI root's texts need the mesh text assets.
    if (!options.widgetCheck && !options.renderCheck && !InGame::PlanInGameScreen(build, error))
        return false;
    if (!options.widgetCheck && !options.renderCheck &&
        (!Start::PlanStatusBar(build, error) || !Start::PlanStatusHud(build, error) || !Start::PlanDevelopmentHud(build, error) || !Start::PlanTitleScreen(build, error) || !Start::PlanMainMenu(build, error) ||
         !Start::PlanSaveSlots(build, error) || !Start::PlanStartScreen(build, error)))
        return false;
    // The office fills the installer's office references the first scene left empty.
    if (!Office::PlanOfficeScene(build, error))
        return false;
    if (!options.widgetCheck && !options.renderCheck && (!Release::PlanReleaseScreens(build, error) || !Career::PlanCareerScreens(build, error)))
        return false;
    if (!options.widgetCheck && !options.renderCheck && !GeneratedSound::Plan(build, error))
        return false;
    if (!options.widgetCheck && !options.renderCheck && !Development::PlanDevelopmentScreens(build, error))
        return false;

    // Every failing return lies above this line, so a failed build leaves the list empty.
    files.push_back(PlayerDataFile{kBootConfig, Bytes(BootConfigText())});
    files.push_back(PlayerDataFile{kGlobalManagers, WriteGlobalManagers(build)});
    files.push_back(PlayerDataFile{kGlobalAssets, WriteGlobalAssets(build)});
    if (!build.soundResource.empty())
        files.push_back(PlayerDataFile{GeneratedSound::kResourceFile, build.soundResource});
    files.push_back(PlayerDataFile{kDefaultResources, WriteDefaultResources(build)});
    files.push_back(PlayerDataFile{kBuiltinExtra, WriteBuiltinExtra(build)});
    PlayerDataFile level{kFirstScene, {}};
    PlayerDataFile shared{kFirstSceneAssets, {}};
    WriteFirstScene(build, level.bytes, shared.bytes);
    files.push_back(std::move(level));
    files.push_back(std::move(shared));
    // Packed last, from the list as it stands, so the archive holds every file before it but not
    // itself.
    PlayerDataFile archive{kArchive, WriteArchive(files)};
    files.push_back(std::move(archive));
    return true;
}

bool BuildPlayerData(const PlayerDataOptions& options, std::string& error)
{
    std::vector<PlayerDataFile> files;
    if (!BuildPlayerDataFiles(options, files, error))
        return false;
    // The path is made absolute first because a bare relative folder such as "Data" has an empty
    // parent path.
    const fs::path bundle = options.bundleFolder.empty() ? fs::absolute(fs::path(options.outputFolder)).parent_path()
                                                         : fs::path(options.bundleFolder);
    struct Placed
    {
        fs::path folder;
        const PlayerDataFile* file;
    };
    // Kept out of the file list, so the launch image does not enter the archive.
    const PlayerDataFile launchImage{kLaunchImageName, DrawLaunchImage()};
    std::vector<Placed> placed;
    // The entries point into the list and to the launch image, so neither may be changed or moved
    // until the loop below ends.
    for (const PlayerDataFile& file : files)
        placed.push_back({fs::path(options.outputFolder), &file});
    placed.push_back({bundle, &launchImage});
    for (const Placed& entry : placed)
    {
        const PlayerDataFile& file = *entry.file;
        const fs::path path = entry.folder / file.name;
        std::error_code failed;
        // File names can contain a subfolder, as "Resources/vezoz_builtin_extra" does. An error
        // here is not reported at once; the open below then fails.
        fs::create_directories(path.parent_path(), failed);
        if (SameBytes(path, file.bytes))
            continue;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), (std::streamsize)file.bytes.size());
        // A failed open also ends here, because writing to an unopened stream leaves it in the
        // failed state. Files written earlier in the loop stay on disk.
        if (!out)
        {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
