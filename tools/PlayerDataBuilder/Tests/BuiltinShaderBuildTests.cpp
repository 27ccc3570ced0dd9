// The builder's shader step over a copy of the engine's shader folder: two
// builds are alike, a changed program text changes only the files that hold
// its shader, and a damaged description or program stops the build naming
// its file and line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace BuiltinShaderBuildTestsFile
{
    namespace fs = std::filesystem;

    // The shaders folder is the sibling of the content folder: a content path ending in
    // "data/game" gives "data/shaders". The content path must not end in a slash, since
    // parent_path would then strip just the slash and the result would lie inside the content
    // folder.
    const fs::path kShaders = fs::path(VZ_GAME_CONTENT_DIR).parent_path() / "shaders";

    // A copy of the shader folder that goes away with the object.
    struct ShaderFolderCopy
    {
        fs::path folder;
        ShaderFolderCopy()
        {
            // mkdtemp writes the unique name over the six X's in place, so the pattern has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/vz-shaders-XXXXXX";
            folder = mkdtemp(pattern);
            // With no options given, copy takes the files directly in the folder and does not go
            // down into subfolders.
            fs::copy(kShaders, folder);
        }
        ~ShaderFolderCopy()
        {
            // The overload with an error code reports a failed removal without throwing, as an
            // exception leaving a destructor would end the whole test run.
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
        // Changes the first occurrence and leaves later ones alone. When the text is not found,
        // the assertion fails the test but returns from this method alone, so the caller still
        // goes on to build.
        void Replace(const std::string& file, const std::string& from, const std::string& to)
        {
            std::ifstream in(folder / file, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << file << ": " << from;
            text.replace(at, from.size(), to);
            // The temporary stream is flushed and closed at the end of this statement, so a build
            // started next reads the new text.
            std::ofstream(folder / file, std::ios::binary | std::ios::trunc) << text;
        }
    };

    // Each build gets its own engine start and stop, so two builds in one test do not share a
    // running engine. The start is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    bool Build(const fs::path& shaders, std::vector<PlayerDataFile>& files, std::string& error)
    {
        PlayerDataOptions options;
        options.contentFolder = VZ_GAME_CONTENT_DIR;
        options.shaderFolder = shaders.string();
        EXPECT_TRUE(StartEngine(PlayerDataEngineOptions()));
        const bool built = BuildPlayerDataFiles(options, files, error);
        StopEngine();
        return built;
    }

    // Walks the first build's files, so a file that is in the second build alone is not reported.
    std::set<std::string> Changed(const std::vector<PlayerDataFile>& a, const std::vector<PlayerDataFile>& b)
    {
        std::set<std::string> changed;
        for (const PlayerDataFile& file : a)
            if (FileBytes(b, file.name) != file.bytes)
                changed.insert(file.name);
        return changed;
    }

    TEST(BuiltinShaderBuild, AChangedProgramTextChangesOnlyTheFilesHoldingItsShader)
    {
        std::vector<PlayerDataFile> before, after;
        std::string error;
        ShaderFolderCopy copy;
        ASSERT_TRUE(Build(copy.folder, before, error)) << error;
        // Two builds from the same inputs are byte-identical.
        ASSERT_TRUE(Build(copy.folder, after, error)) << error;
        EXPECT_TRUE(Changed(before, after).empty());

        // An extra resource: the extra resources and the archive that holds them.
        copy.Replace("UnlitColor.es300.glsl", "SV_Target0 = _Color;", "SV_Target0 = _Color * 1.0;");
        ASSERT_TRUE(Build(copy.folder, after, error)) << error;
        EXPECT_EQ(Changed(before, after),
                  (std::set<std::string>{PlayerDataBuild::kBuiltinExtra, PlayerDataBuild::kArchive}));

        // A built-in row: the default resources and the archive.
        before = after;
        // The earlier UnlitColor edit is still in the copy, but "before" now holds the build made
        // with it, so this comparison shows the VertexColor edit alone.
        copy.Replace("VertexColor.es100.glsl", "gl_FragColor = vs_COLOR0;", "gl_FragColor = vs_COLOR0 * 1.0;");
        ASSERT_TRUE(Build(copy.folder, after, error)) << error;
        EXPECT_EQ(Changed(before, after),
                  (std::set<std::string>{PlayerDataBuild::kDefaultResources, PlayerDataBuild::kArchive}));
    }

    TEST(BuiltinShaderBuild, ADamagedShaderStopsTheBuildNamingItsFileAndLine)
    {
        const struct
        {
            const char* file;
            const char* from;
            const char* to;
            const char* message;
        } cases[] = {
            {"UnlitColor.shader", "lod 100", "lod many", "UnlitColor.shader:6: the level of detail must be a whole number from 0"},
            {"UnlitColor.shader", "program UnlitColor", "program Missing",
             "UnlitColor.shader:9: program Missing.es300.glsl: cannot be read"},
            {"BlitCopy.es100.glsl", "#ifdef FRAGMENT", "#ifdef FRAG",
             "BlitCopy.shader:10: program BlitCopy.es100.glsl: the text has no \"#ifdef FRAGMENT\" section"},
            {"Sprite.shader", "shader \"Vezoz/Sprite\"", "shader \"Unlit/Color\"",
             "UnlitColor.shader: the shader \"Unlit/Color\" is described twice"},
            {"Font.shader", "resource builtin 10101", "resource builtin 17", "InternalErrorShader.shader: local id 17 is taken"},
        };
        for (const auto& c : cases)
        {
            // A fresh copy for each case keeps one case's damage from reaching the next.
            ShaderFolderCopy copy;
            copy.Replace(c.file, c.from, c.to);
            std::vector<PlayerDataFile> files;
            std::string error;
            EXPECT_FALSE(Build(copy.folder, files, error)) << c.file;
            // The whole message must match. It may name another file than the edited one: a
            // damaged program text is reported at the line of the description that uses it, and a
            // name or id used twice at the other shader that has it.
            EXPECT_EQ(error, c.message) << c.file;
        }
    }
}
