// Arbitrary bytes as a plug-in's mod file, applied to a small build project
// in a temporary folder of the run's own (its property list written again
// for every input). Nothing is saved; the only file written is the
// project's property list. A damaged mod is refused by the errors the tool
// documents (a file that holds no sections, a missing or mistyped section,
// a malformed number, a bad exclusion pattern or one given up at its step
// bound); anything else is a finding.

#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/ManagedRuntime/Box.h"
#include "Runtime/Logging/LogSystem.h"
#include "game/plugin-helpers/project-tool/PlistCodec.h"
#include "game/plugin-helpers/project-tool/ProjectDocument.h"
#include "managed/engine/Object.h"
#include "testing/GameProgramEngine.h"

using namespace Game::ProjectTool;
namespace fs = std::filesystem;

namespace
{
    mrt::Ref<mrt::String> S(const std::string& text) { return mrt::Str(text); }

    // The project: a main group, a sources and a frameworks phase, two
    // configurations.
    const fs::path& Fixture()
    {
        static const fs::path s_Folder = [] {
            const fs::path folder = fs::temp_directory_path() / ("project-mod-fuzz-" + std::to_string(::getpid()));
            fs::remove_all(folder);
            fs::create_directories(folder / "Game.xcodeproj");
            mrt::Ref<ProjectDictionary> objects = mrt::New<ProjectDictionary>();
            mrt::Ref<GroupObject> group = mrt::New<GroupObject>(S("Main"), nullptr, nullptr);
            mrt::Ref<ProjectRootObject> root = mrt::New<ProjectRootObject>();
            root->Add(S("mainGroup"), group->GetObjectId());
            mrt::Ref<NativeTargetObject> target = mrt::New<NativeTargetObject>();
            target->Add(S("name"), mrt::String::New(ProjectDocument::kMainTargetName));
            for (const mrt::Ref<ProjectObject>& o : {mrt::Ref<ProjectObject>(group), mrt::Ref<ProjectObject>(root), mrt::Ref<ProjectObject>(target),
                                                     mrt::Ref<ProjectObject>(mrt::New<SourcesPhaseObject>()),
                                                     mrt::Ref<ProjectObject>(mrt::New<FrameworksPhaseObject>())})
                objects->Add(o->GetObjectId(), o);
            for (const char* name : {"Debug", "Release"})
            {
                mrt::Ref<BuildConfigurationObject> c = mrt::New<BuildConfigurationObject>();
                c->Add(S("name"), S(name));
                objects->Add(c->GetObjectId(), c);
            }
            mrt::Ref<ProjectDictionary> top = mrt::New<ProjectDictionary>();
            top->Add(S("objects"), objects);
            top->Add(S("rootObject"), root->GetObjectId());
            ProjectDocument::WriteProjectFile(top, S((folder / "Game.xcodeproj" / "project.pbxproj").string()));
            std::ofstream(folder / "Bridge.mm") << "";
            return folder;
        }();
        return s_Folder;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartEngineWithGame();
    SetLogOutputHook([](int, const char*, va_list) { return false; });
    const fs::path& folder = Fixture();
    mrt::Ref<PlistDictionary> info = mrt::New<PlistDictionary>();
    info->Add(S("CFBundleName"), S("Tallow"));
    PlistCodec::WriteXml(info, S((folder / "Info.plist").string()));
    const fs::path mod = folder / "Input.projmods";
    std::ofstream(mod, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try
    {
        ProjectDocument document(S(folder.string()));
        document.ApplyModFile(S(mod.string()));
    }
    catch (const VezozEngine::VezozException::Throwable&)
    {
    }
    catch (const mrt::ArgumentException::Throwable&)
    {
        // A missing section, a repeated key, a bad pattern or tree.
    }
    catch (const mrt::InvalidCastException::Throwable&)
    {
    }
    catch (const mrt::NullReferenceException::Throwable&)
    {
        // A section element that is null.
    }
    catch (const mrt::FormatException::Throwable&)
    {
    }
    catch (const mrt::InvalidOperationException::Throwable&)
    {
        // An exclusion pattern given up at its step bound.
    }
    catch (const mrt::KeyNotFoundException::Throwable&)
    {
    }
    return 0;
}
