/*
 * Parses the shader descriptions from the engine's source directory and uses them as the list of
 * what the built data must hold. It then loads the two built data files with a Metal override for
 * shader reads, and pairs descriptions with loaded shaders by name. For each described keyword set
 * and stage, the matching sub-program's code is split into an entry name and a source text, and
 * the text is parsed. The engine, the read override and the persistent manager must be set up
 * before the files load, and they are taken down after the loaded objects are destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Metal/MetalSourceReader.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Tests/LoadedFileObjects.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/ShaderDescription.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

// The render-check data's Metal segment, read as the Metal device reads it:
// every vertex and fragment text of every pass and keyword set is accepted by
// the stand-in's source reader, names its entry point as a function of its
// stage, and the vertex text's attributes are the channels the sub-program
// says it reads.

namespace MetalShaderTextsTestsFile
{
    namespace fs = std::filesystem;

    // Copies four bytes in the host's byte order, with no need for alignment. A read past the end
    // gives 0, which the caller's check that the source offset is above 4 then turns into a test
    // failure.
    uint32_t Word(const std::vector<uint8_t>& code, size_t at)
    {
        uint32_t value = 0;
        if (at + 4 <= code.size())
            std::memcpy(&value, code.data() + at, 4);
        return value;
    }

    // The variant of a stage whose keywords are exactly the set.
    ShaderKitSubProgram* Variant(ShaderKitProgram* program, const ShaderKeywordSet& keywords)
    {
        // A stage without a program gives null just as a missing variant does, so the caller's one
        // assertion reports both.
        if (program == nullptr)
            return nullptr;
        // Equality is required, not a subset: a variant with one keyword more than the set is
        // passed over.
        for (int32_t v = 0; v < program->GetVariantCount(); ++v)
            if (program->GetVariantKeywords(v) == keywords)
                return program->GetVariant(v);
        return nullptr;
    }

    TEST(MetalShaderTexts, EveryTextOfTheRenderCheckDataIsAcceptedByTheStandInsReader)
    {
        std::vector<ShaderDescriptionFormat::Shader> descriptions;
        for (const fs::directory_entry& entry : fs::directory_iterator(VZ_ENGINE_SHADER_DIR))
        {
            if (entry.path().extension() != ".shader")
                continue;
            // Binary mode hands the parser the file's bytes with no newline translation.
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses around the first iterator keep this line from being read as a
            // function declaration.
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ShaderDescriptionFormat::Shader description;
            std::string error;
            ASSERT_TRUE(ShaderDescriptionFormat::Parse(text, entry.path().filename().string(), description, error)) << error;
            descriptions.push_back(description);
        }
        // With no descriptions the loops below would check nothing, so an empty directory has to
        // fail here.
        ASSERT_FALSE(descriptions.empty());

        // The engine alone, without a device, reading the two shader files
        // as the Metal device would: the reads keep its segment, and no
        // device program is made, so the sub-programs keep their code.
        ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        Shader::SetRendererOverrideForReads(kGfxRendererMetal);
        CreatePersistentManager();
        std::vector<InstanceID> loaded;
        for (const char* file : {PlayerDataBuild::kDefaultResources, PlayerDataBuild::kBuiltinExtra})
            LoadedFileObjects::LoadFileCompletely(std::string(VZ_RENDER_CHECK_DATA_DIR) + "/" + file, loaded);
        std::vector<Shader*> shaders;
        for (InstanceID id : loaded)
            if (Object* object = FindObjectInRegistry(id); object != nullptr && object->Is<Shader>())
                shaders.push_back(static_cast<Shader*>(object));

        int texts = 0;
        for (const ShaderDescriptionFormat::Shader& description : descriptions)
        {
            Shader* shader = nullptr;
            // There is no break, so if two loaded shaders share a name the later one is used.
            for (Shader* candidate : shaders)
                if (candidate->GetName() == description.name)
                    shader = candidate;
            ASSERT_NE(shader, nullptr) << description.name;
            ASSERT_NE(shader->GetShaderKitShader(), nullptr) << description.name;
            const ShaderKitShader& kit = *shader->GetShaderKitShader();
            // Equal counts let one index s address both the description's subshader and the built
            // one.
            ASSERT_EQ(kit.GetSubShaderCount(), (int32_t)description.subShaders.size()) << description.name;
            for (size_t s = 0; s < description.subShaders.size(); ++s)
            {
                const ShaderKitSubShader& sub = kit.GetSubShader((int32_t)s);
                // A device without deferred shading leaves out the deferred
                // pass, which a description puts last.
                const size_t described = description.subShaders[s].passes.size();
                // The subtraction is unsigned: 3 described and 2 built gives 1 and passes, while 2
                // described and 3 built wraps to a huge value and fails. As only the last pass may
                // be absent, index p means the same pass on both sides.
                ASSERT_LE(described - (size_t)sub.GetPassCount(), 1u) << description.name;
                for (size_t p = 0; p < (size_t)sub.GetPassCount(); ++p)
                    for (const std::vector<std::string>& keywords : description.subShaders[s].passes[p].variants)
                    {
                        ShaderKeywordSet set;
                        std::string names;
                        for (const std::string& k : keywords)
                        {
                            set.Enable(GetShaderKeywordIndex(k.c_str(), 1));
                            names += " " + k;
                        }
                        for (int stage : {kShaderKitVertexStage, kShaderKitFragmentStage})
                        {
                            const std::string what = description.name + " subshader " + std::to_string(s) + " pass " +
                                                     std::to_string(p) + " {" + names + " } stage " + std::to_string(stage);
                            ShaderKitSubProgram* variant = Variant(sub.GetPass((int32_t)p)->state.GetProgram(stage), set);
                            ASSERT_NE(variant, nullptr) << what;
                            EXPECT_EQ(variant->programType, stage == kShaderKitVertexStage ? 23 : 24) << what;
                            // The code starts with a four-byte offset to the source, then the
                            // entry name with its terminating zero, then the source itself.
                            const std::vector<uint8_t> code(variant->code.begin(), variant->code.end());
                            const uint32_t sourceOffset = Word(code, 0);
                            ASSERT_GT(sourceOffset, 4u) << what;
                            ASSERT_LT(sourceOffset, code.size()) << what;
                            const std::string entry(reinterpret_cast<const char*>(code.data()) + 4);
                            // The 5 is the offset word plus the terminating zero: a name of 8
                            // characters fills bytes 4 to 11, its zero is byte 12, and the source
                            // starts at 13. This rules out a gap or an overlap between name and
                            // source.
                            ASSERT_EQ(entry.size() + 5, sourceOffset) << what;

                            mtl::ParsedLibrary library;
                            std::string error;
                            // The reader gets an explicit length, so everything from the offset to
                            // the end of the code counts as source.
                            ASSERT_TRUE(mtl::ReadLibrarySource(reinterpret_cast<const char*>(code.data()) + sourceOffset,
                                                               code.size() - sourceOffset, library, error))
                                << what << ": " << error;
                            EXPECT_EQ(library.warnings, "") << what;
                            // This stops the test on an empty list before the first function is
                            // read below.
                            ASSERT_EQ(library.functions.size(), 1u) << what;
                            EXPECT_EQ(library.functions[0].name, entry) << what;
                            EXPECT_EQ(library.functions[0].type, stage == kShaderKitVertexStage ? mtl::FunctionTypeVertex : mtl::FunctionTypeFragment)
                                << what;
                            // One bit per attribute index, to compare with the channel mask:
                            // indices 0 and 3 give 1 | 8 = 9.
                            uint32_t attributes = 0;
                            for (const mtl::ParsedAttribute& a : library.attributes)
                                attributes |= 1u << a.index;
                            if (stage == kShaderKitVertexStage)
                            {
                                EXPECT_EQ(attributes, (uint32_t)variant->inputChannelMask) << what;
                                // A vertex function takes a stage input exactly when it has
                                // attributes; one without them must not declare it.
                                EXPECT_EQ(library.functions[0].stageIn, attributes != 0) << what;
                                // Each channel that is read must map to the attribute of the same
                                // number. Entries for unread channels are left unchecked.
                                for (uint32_t c = 0; c < 16; ++c)
                                {
                                    if ((attributes >> c) & 1u)
                                    {
                                        EXPECT_EQ(variant->vertexInputMap[c], (int32_t)c) << what << " channel " << c;
                                    }
                                }
                            }
                            else
                            {
                                EXPECT_EQ(attributes, 0u) << what;
                            }
                            ++texts;
                        }
                    }
            }
        }
        // Guards against a pass in which no variant was ever reached, for example when the
        // descriptions list no keyword sets.
        EXPECT_GT(texts, 0);
        // The loaded objects go first, while the manager and the engine they were loaded under
        // still exist.
        LoadedFileObjects::DestroyAll(loaded);
        DestroyPersistentManager();
        Shader::SetRendererOverrideForReads(-1);
        StopEngine();
    }
}
