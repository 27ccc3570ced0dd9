/*
 * Loads the player data once per GLSL ES level, writes each non-empty vertex and fragment text to
 * a numbered file in a temporary folder, and passes all of them to one run of the validator. A map
 * from file path to a readable origin ties the steps together: its size numbers the files, its
 * keys recognise the tool's file-name lines, and its values label the failures. Any other
 * non-empty output line counts as a finding, so a warning fails the test just as an error does.
 * Each level chooses its renderer before it loads, and drops its objects and its persistent
 * manager before the next level starts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Tests/LoadedFileObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GlslSource.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

// The player data's GLSL ES texts, split into stages as the OpenGL ES device
// splits them, through the reference compiler (glslangValidator): every
// stage of every variant of every pass, at GLSL ES 3.00 and 1.00, compiles
// without an error or a warning. Mesa forgives texts that stricter drivers
// refuse, so the drawing tests alone would not notice.

namespace GlslStageTextsTestsFile
{
    namespace fs = std::filesystem;

    // Returns the first executable match in PATH order, or an empty string, which the caller takes
    // as "not installed". An empty entry between two colons means the current folder:
    // "/usr/bin::/opt" is searched as "/usr/bin", ".", "/opt".
    std::string FindTool(const char* name)
    {
        const char* path = std::getenv("PATH");
        std::stringstream folders(path != nullptr ? path : "");
        for (std::string folder; std::getline(folders, folder, ':');)
        {
            const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
        return "";
    }

    // Returns what the command prints to its standard output; the exit status is dropped, so
    // callers must judge by the text. Error output is not captured unless the command redirects
    // it, which is why the caller appends 2>&1. If the pipe cannot be opened the result is empty,
    // and the test then fails on its count of named files.
    std::string RunCommand(const std::string& command)
    {
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r"))
        {
            char buffer[4096];
            // The buffer has no terminating zero, so exactly the n bytes read are appended.
            for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
                output.append(buffer, n);
            ::pclose(pipe);
        }
        return output;
    }

    struct Level
    {
        GfxDeviceRenderer renderer;
        const char* name;
    };

    TEST(GlslStageTexts, EveryStageOfThePlayerDataCompilesCleanWithTheReferenceCompiler)
    {
        const std::string validator = FindTool("glslangValidator");
        // The skip leaves the test before the folder is made or the engine starts, so there is
        // nothing to undo on this path.
        if (validator.empty())
            GTEST_SKIP() << "glslangValidator is not installed (Debian package glslang-tools): the stage texts go unchecked";

        // The process id keeps two runs at the same time out of each other's files; clearing the
        // folder first removes what an earlier process with the same id may have left.
        const fs::path folder = fs::temp_directory_path() / ("vz-glsl-stages-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        for (const Level& level : {Level{kGfxRendererOpenGLES3x, "GLSL ES 3.00"}, Level{kGfxRendererOpenGLES20, "GLSL ES 1.00"}})
        {
            // Without a device the reads keep the level's segment and make no
            // device program, so the sub-programs keep their texts.
            Shader::SetRendererOverrideForReads(level.renderer);
            CreatePersistentManager();
            std::vector<InstanceID> loaded;
            for (const char* file : {PlayerDataBuild::kDefaultResources, PlayerDataBuild::kBuiltinExtra})
                LoadedFileObjects::LoadFileCompletely(std::string(VZ_PLAYER_DATA_DIR) + "/" + file, loaded);

            // Both start afresh for each level, so numbering begins at 0 again and a file of the
            // same name from the level before is overwritten.
            std::map<std::string, std::string> what;
            std::string command = validator;
            int shaders = 0;
            for (InstanceID id : loaded)
            {
                Object* object = FindObjectInRegistry(id);
                if (object == nullptr || !object->Is<Shader>())
                    continue;
                Shader* shader = static_cast<Shader*>(object);
                ASSERT_NE(shader->GetShaderKitShader(), nullptr) << shader->GetName();
                ++shaders;
                const ShaderKitShader& kit = *shader->GetShaderKitShader();
                for (int32_t s = 0; s < kit.GetSubShaderCount(); ++s)
                {
                    const ShaderKitSubShader& sub = kit.GetSubShader(s);
                    for (int32_t p = 0; p < sub.GetPassCount(); ++p)
                        for (int stage = 0; stage < kShaderKitStageCount; ++stage)
                        {
                            ShaderKitProgram* program = sub.GetPass(p)->state.GetProgram(stage);
                            // A pass without a program for this stage gives no iterations, as the
                            // null check stands in the loop's condition.
                            for (int32_t v = 0; program != nullptr && v < program->GetVariantCount(); ++v)
                            {
                                const ShaderKitSubProgram* variant = program->GetVariant(v);
                                core::string stages[kGlslStageSlots];
                                SplitGlslStages(core::string(reinterpret_cast<const char*>(variant->code.data()), variant->code.size()),
                                                stages);
                                // One variant's text can hold several stages. Only the vertex and
                                // fragment slots go to the tool, and an empty slot means the text
                                // has no such stage.
                                for (int32_t g : {(int32_t)kGlslStageVertex, (int32_t)kGlslStageFragment})
                                {
                                    if (stages[g].empty())
                                        continue;
                                    // The tool takes the stage from the extension. The number is
                                    // the map's size before this entry is added, so it is unique:
                                    // the first text may be 0.vert and the next 1.frag.
                                    const fs::path file = folder / (std::to_string(what.size()) + (g == kGlslStageVertex ? ".vert" : ".frag"));
                                    // The stream is a temporary, so the file is flushed and closed
                                    // at the end of this statement, well before the tool reads it.
                                    std::ofstream(file, std::ios::binary).write(stages[g].c_str(), (std::streamsize)stages[g].size());
                                    what[file.string()] = std::string(shader->GetName()) + " subshader " + std::to_string(s) + " pass " +
                                                          std::to_string(p) + " variant " + std::to_string(v) + " " + GetGlslStageName(g);
                                    command += " " + file.string();
                                }
                            }
                        }
                }
            }
            // Without these two checks, data that loads no shaders or splits into no texts would
            // pass with nothing tested. Three shaders, for example, must give at least four texts.
            EXPECT_GT(shaders, 0) << level.name;
            EXPECT_GT(what.size(), (size_t)shaders) << level.name;

            // The tool names each file on a line of its own, then says what
            // it found in it; a clean file has nothing after its name.
            std::stringstream output(RunCommand(command + " 2>&1"));
            // Lines printed before any file name are kept under this key, which is not in the map,
            // so the report prints the key itself.
            std::string current = "(before the first file)";
            std::map<std::string, std::string> findings;
            size_t named = 0;
            for (std::string line; std::getline(output, line);)
            {
                if (what.count(line) != 0)
                {
                    current = line;
                    ++named;
                }
                else if (!line.empty())
                    findings[current] += line + "\n";
            }
            // A file the tool never named would have no findings and look clean, so every text
            // must have been named.
            EXPECT_EQ(named, what.size()) << level.name << ": the tool did not read every text";
            for (const auto& [file, text] : findings)
                ADD_FAILURE() << level.name << " " << (what.count(file) != 0 ? what[file] : file) << ":\n" << text;

            LoadedFileObjects::DestroyAll(loaded);
            DestroyPersistentManager();
        }
        // The override outlives this test's loads, so it is put back for whatever reads shaders
        // later in the process.
        Shader::SetRendererOverrideForReads(-1);
        StopEngine();
        fs::remove_all(folder);
    }
}
