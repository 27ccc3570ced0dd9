/*
 * Turns serialized sub program records into runtime ones on a recording device and checks what
 * creation keeps, maps, warns about or drops. Each test first sets up a ShaderKitTest, then
 * adjusts the global device capabilities or the record, and creates through the Created holder,
 * whose pointer is null when a variant was refused. Log messages are part of the expected result,
 * so captures are placed just before the step they belong to. The last test writes seed files for
 * a fuzz target, and only when an environment variable names a directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>

#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "testing/FuzzSeedFile.h"
#include "tools/ShaderBlobWriter/ShaderBlobWriter.h"

// This file's own names: its test program compiles as one unit.
namespace ShaderKitCreationTestsFile
{
using namespace ShaderKitFixtures;

namespace
{
    // Counts messages that contain the text, so one message counts once even if it holds the text
    // twice.
    int Count(const std::vector<std::string>& messages, const std::string& text)
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    // Owns the sub program for one scope. Keep it as a local or a temporary and do not copy it,
    // since each holder destroys the pointer it has. It must also end before the ShaderKitTest
    // whose device the program was made on, which declaring it later ensures.
    struct Created
    {
        dynamic_array<int32_t> properties;
        ShaderKitSubProgram* sub = nullptr;
        // The record is passed as a non-const reference because creation can change it, as the
        // test of the requirement bits shows.
        explicit Created(SerializedSubProgram& record, Shader* owner = nullptr) { sub = CreateSubProgram(record, properties, owner); }
        ~Created() { DestroyShaderKitSubProgram(sub); }
    };
}

// In the table a record of tier 3 is kept on each device tier tried, and the other records only
// where their tier equals the device's: 1 is kept on 1 and dropped on 2.
TEST(ShaderKitCreation, TiersAndRequirementsDecideWhichVariantsExist)
{
    ShaderKitTest test;
    struct Case
    {
        int32_t recordTier;
        int32_t deviceTier;
        bool kept;
    };
    const Case cases[] = {{3, 0, true}, {3, 1, true}, {3, 2, true}, {1, 1, true}, {1, 2, false}, {-1, 2, false}};
    for (const Case& c : cases)
    {
        // Set after ShaderKitTest was built, because its constructor sets the tier to 2. Its
        // destructor puts the saved capabilities back.
        GetGraphicsCaps().activeTier = c.deviceTier;
        SerializedSubProgram record = Variant(5);
        record.m_ShaderHardwareTier = c.recordTier;
        Created made(record);
        EXPECT_EQ(made.sub != nullptr, c.kept) << c.recordTier << " on " << c.deviceTier;
    }
    GetGraphicsCaps().activeTier = 2;

    // Older records move their requirement bits.
    for (auto [before, after] : {std::pair<int32_t, int32_t>{0x18, 0x0C}, {0x04, 0x00}})
    {
        SerializedSubProgram record = Variant(5);
        // The flag makes creation move the bits: bit 2 is dropped and the ones above it move down
        // by one. 0x18, bits 3 and 4, becomes 0x0C, and 0x04 becomes 0. The result is written back
        // to the record, which is where the test looks.
        record.m_OldChannelLayout = true;
        record.m_ShaderRequirements = before;
        Created made(record);
        EXPECT_EQ(record.m_ShaderRequirements, after);
    }
    // Only bit 0 is supported from here on. The record below asks for bits 0 and 1 and is refused
    // for bit 1.
    GetGraphicsCaps().supportedShaderRequirements = 0x1;
    SerializedSubProgram needy = Variant(5);
    needy.m_ShaderRequirements = 0x3;
    EXPECT_EQ(Created(needy).sub, nullptr) << "a requirement the device lacks";
}

// The map holds each target minus a base that is normally 13: targets 13 and 14 become 0 and 1. A
// target below 13 lowers the base to it and logs warnings, so with 11 and 14 the entries become 0
// and 3.
TEST(ShaderKitCreation, VertexInputsOfMetalPrograms)
{
    ShaderKitTest test(kGfxRendererMetal);
    struct Case
    {
        std::vector<ShaderBindChannel> channels;
        int warnings;
        // Expected entries as source and map value; every other entry has to stay -1.
        std::vector<std::pair<int32_t, int32_t> > map;
    };
    const Case cases[] = {
        {{{0, 13}, {2, 14}}, 0, {{0, 0}, {2, 1}}},
        {{{0, 11}, {2, 14}}, 1, {{0, 0}, {2, 3}}},
        // Sources outside the map's 14 channels are skipped, not written.
        {{{0, 13}, {20, 14}, {-5, 14}, {13, 15}}, 0, {{0, 0}, {13, 2}}},
    };
    for (const Case& c : cases)
    {
        SerializedSubProgram record = Variant(23);
        for (const ShaderBindChannel& channel : c.channels)
            record.m_Channels.m_Channels.push_back(channel);
        GfxLogCapture log;
        Created made(record);
        ASSERT_NE(made.sub, nullptr);
        EXPECT_EQ(Count(log.messages, "Assuming old AssetBundle and renumbering shader input bindings."), c.warnings);
        if (c.warnings == 1)
        {
            EXPECT_EQ(Count(log.messages, "Encountered vertex attr 11 (expecting minimum to be 13)."), 1);
        }
        // Counting the entries in use finds any extra one that the comparison below would not look
        // at.
        int written = 0;
        for (int32_t entry : made.sub->vertexInputMap)
            written += entry != -1 ? 1 : 0;
        EXPECT_EQ(written, (int)c.map.size());
        for (auto [source, value] : c.map)
            EXPECT_EQ(made.sub->vertexInputMap[source], value) << source;
    }
}

// Sizes are rounded up to a multiple of 16 in the OpenGL ES case, 20 to 32. Kind 1 marks the
// instancing buffer on both renderers. Kind 2 marks the stereo buffer only on Metal and only at
// the full 1088 bytes; at 1072 it becomes an ordinary buffer with a warning.
TEST(ShaderKitCreation, ConstantBufferSizesAndKinds)
{
    InitStereoConstantBufferNames();
    // The table below is written for this size, so a change of the built-in buffer stops the test
    // here.
    ASSERT_EQ(GetBuiltinConstantBuffer(kCBStereoGlobals).size, 1088);
    struct Case
    {
        GfxDeviceRenderer renderer;
        int32_t type;
        const char* name;
        int32_t size;
        int32_t recordedSize;
        int32_t kind;
        int warnings;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 5, "Props", 20, 32, 0, 0},
        {kGfxRendererOpenGLES3x, 5, "VezozInstancingProps", 64, 64, 1, 0},
        {kGfxRendererMetal, 23, "VezozInstancingProps", 64, 64, 1, 0},
        {kGfxRendererMetal, 23, "VezozStereoGlobals", 1088, 1088, 2, 0},
        {kGfxRendererOpenGLES3x, 5, "VezozStereoGlobals", 1088, 1088, 0, 0},
        {kGfxRendererMetal, 23, "VezozStereoGlobals", 1072, 1072, 0, 1},
    };
    for (const Case& c : cases)
    {
        // A new setup for every case, because the renderer is fixed at construction and the list
        // of device calls must start empty for the check of the first call.
        ShaderKitTest test(c.renderer);
        SerializedSubProgram record = Variant(c.type);
        record.AddConstantBuffer(c.name, c.size);
        record.AddVectorParam("_KitMember", 0, 0, 0, 4);
        // The binding finds its buffer by name and gives it bind point 3.
        record.AddConstantBufferBinding(c.name, 3);
        GfxLogCapture log;
        Created made(record);
        ASSERT_NE(made.sub, nullptr);
        ASSERT_EQ(made.sub->parameters->constantBuffers.size(), 1u);
        const auto& buffer = made.sub->parameters->constantBuffers[0];
        EXPECT_EQ(buffer.size, c.recordedSize) << c.name;
        EXPECT_EQ(buffer.kind, c.kind) << c.name << " on " << c.renderer;
        EXPECT_EQ(buffer.bindPoint, 3);
        EXPECT_EQ(Count(log.messages, "Expected size of VezozStereoGlobals constant buffer is 1088, but found 1072"), c.warnings);
        EXPECT_EQ(test.device.Names()[0], "UpdateConstantBuffer") << "the device hears of the buffer";
    }
}

// A record with a blob index takes its code and channels from the owner's blob. An index the blob
// does not have falls back to the record with a message, and too many textures drop the variant.
TEST(ShaderKitCreation, BlobEntriesAndTheirFailures)
{
    ShaderKitTest test(kGfxRendererMetal);
    // Not woken, since the blob is only put in place below. ShaderKitTest destroys the shader
    // through the name table.
    Shader* owner = LoadShader(ShaderRecord("Test/Blob", {}), false);
    ShaderBlobWriter::Entry entry;
    entry.programType = 23;
    entry.code = {'m', 's', 'l'};
    entry.channels = {{0, 13}, {2, 14}};
    // Bits 0 and 2, the sources of the two channels above.
    entry.sourceMap = 0x5;
    const ShaderBlobWriter::Bytes blob = ShaderBlobWriter::WriteSubProgramBlob({ShaderBlobWriter::WriteEntry(entry)});
    owner->GetSubProgramBlobData().assign(blob.data(), blob.data() + blob.size());

    // The record itself has no code, so the 3 bytes found later can only come from the blob entry.
    SerializedSubProgram fromBlob = Variant(23, {}, "");
    fromBlob.m_BlobIndex = 0;
    Created made(fromBlob, owner);
    ASSERT_NE(made.sub, nullptr);
    EXPECT_EQ(made.sub->code.size(), 3u) << "the entry's code";
    EXPECT_EQ(made.sub->vertexInputMap[2], 1);

    GfxLogCapture log;
    SerializedSubProgram missing = Variant(23, {}, "");
    // The blob has a single entry, index 0, so 7 is past its end.
    missing.m_BlobIndex = 7;
    Created fallback(missing, owner);
    EXPECT_NE(fallback.sub, nullptr) << "made from the record itself";
    EXPECT_EQ(Count(log.messages, "Failed to find expected binary shader data in 'Test/Blob'."), 1);

    // Too many textures: a warning once per shader, the variant dropped.
    GetGraphicsCaps().maxTexturesPerProgram = 1;
    for (int i = 0; i < 2; ++i)
    {
        SerializedSubProgram textured = Variant(23);
        textured.AddTextureParam("_KitA", 0, 0, false, 2);
        textured.AddTextureParam("_KitB", 1, 1, false, 2);
        EXPECT_EQ(Created(textured, owner).sub, nullptr);
    }
    EXPECT_EQ(Count(log.messages, "Shader 'Test/Blob' uses 2 texture parameters, more than the 1 supported by the current graphics device."),
              1);
}

// A lit pass without a light mode gets "Vertex", while a tag of its own is kept. The table of the
// second sub shader maps a tag id, less one, to the first pass with that tag: FORWARDBASE gives 0
// although pass 2 has it too, and the untagged pass 1 is found under SRPDEFAULTUNLIT.
TEST(ShaderKitCreation, PassTagsAndTheLightModeTable)
{
    ShaderKitTest test;
    SerializedPass lit = Pass("Lit", nullptr);
    lit.m_State.lighting = true;
    SerializedPass tagged = Pass("Tagged", "FORWARDBASE");
    tagged.m_State.lighting = true;
    Shader* shader = LoadShader(ShaderRecord("Test/Tags", {SubShader({lit, tagged}),
                                                           SubShader({Pass("A", "FORWARDBASE"), Pass("B", nullptr), Pass("C", "FORWARDBASE")})}));
    const ShaderKitShader* kit = shader->GetShaderKitShader();
    ASSERT_EQ(kit->GetSubShaderCount(), 2);
    EXPECT_EQ(kit->GetSubShader(0).GetPass(0)->GetTag(kShaderTagLightMode), Tag("Vertex"));
    EXPECT_EQ(kit->GetSubShader(0).GetPass(1)->GetTag(kShaderTagLightMode), Tag("FORWARDBASE"));
    const std::vector<int16_t>& table = kit->GetSubShader(1).lightModePassTable;
    // The table is indexed with id - 1, so its size must be at least the highest id used below.
    ASSERT_GE((int32_t)table.size(), Tag("SRPDEFAULTUNLIT"));
    EXPECT_EQ(table[(size_t)Tag("FORWARDBASE") - 1], 0);
    EXPECT_EQ(table[(size_t)Tag("SRPDEFAULTUNLIT") - 1], 1);
}

// The seeds of the parsed-shader fuzz target: VZ_WRITE_PARSED_SHADER_SEEDS=<dir>
// writes them (fuzz/corpus/ParsedShaderBuild is made this way).
TEST(ShaderKitCreation, FuzzSeeds)
{
    const char* dir = std::getenv("VZ_WRITE_PARSED_SHADER_SEEDS");
    if (dir == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    ShaderKitTest test;
    ShaderBlobWriter::Entry entry;
    entry.programType = 5;
    entry.code = {'v', 'o', 'i', 'd'};
    entry.channels = {{0, 0}, {2, 1}};
    entry.blocks = {ShaderBlobWriter::Block{"", 0, {ShaderBlobWriter::Parameter{"_Color", 0, 1, 4, false, 0, 0}}, {}},
                    ShaderBlobWriter::Block{"VezozPerMaterial", 32, {ShaderBlobWriter::Parameter{"_Tint", 0, 1, 4, false, 0, 0}}, {}}};
    entry.bindings = {ShaderBlobWriter::Binding{"_MainTex", 0, 0, 0, 2}, ShaderBlobWriter::Binding{"VezozPerMaterial", 1, 0, 0, 0}};
    const ShaderBlobWriter::Bytes blob = ShaderBlobWriter::WriteSubProgramBlob({ShaderBlobWriter::WriteEntry(entry)});

    // The first stage takes its program from blob entry 0; the second keeps the code in its
    // record. One seed so covers both ways of creation.
    SerializedPass fromBlob = Pass("FORWARD", "FORWARDBASE");
    fromBlob.m_Programs[1].m_SubPrograms[0].m_BlobIndex = 0;
    // The depth test reads its value from the property added below, whose default is 4.
    FastPropertyName::Init(fromBlob.m_State.zTest.name, "_ZTest");
    SerializedPass use;
    use.m_Type = 1;
    use.m_UseName = "Fuzz/Other/SHADOWCASTER";
    SerializedPass grab;
    grab.m_Type = 2;
    grab.m_TextureName = "_Grab";
    SerializedShader record = ShaderRecord("Fuzz/Seed", {SubShader({fromBlob, grab}, 300), SubShader({use})}, "Fuzz/Other");
    record.m_SubShaders[0].m_Tags.tags[kShaderTagQueue] = Tag("Transparent+1");
    SerializedProperty prop;
    prop.m_Name = "_ZTest";
    prop.m_Type = 2;
    prop.m_DefValue[0] = 4;
    record.m_PropInfo.m_Props.push_back(prop);

    // Built by hand instead of through LoadShader: it is only written out, never enters the name
    // table, and so has to be destroyed here.
    Shader* shader = CreateObjectOfType<Shader>(kMemShader);
    shader->SetParsedForm(std::unique_ptr<SerializedShader>(new SerializedShader(record)));
    ShaderBlobWriter::AttachPlatformBlobs(*shader, {{9, blob}, {14, blob}, {0, blob}});
    dynamic_array<uint8_t> stored;
    MemoryCacheWriter sink(stored);
    BinaryWriteVisitor writer(0);
    // The sink must be attached before the transfer, and stored is read only after End.
    writer.GetCachedWriter().Begin(&sink);
    shader->TransferBinaryWrite(writer);
    writer.GetCachedWriter().End();
    DestroySingleObject(shader);

    for (auto [name, mode] : {std::pair<const char*, uint8_t>{"shader-null", 0}, {"shader-gles3", 1}, {"shader-metal", 2}})
    {
        // The three seeds hold the same shader bytes and differ only in their name and mode byte.
        EXPECT_TRUE(WriteFuzzSeed(dir, name, mode, stored.data(), stored.size())) << name;
    }
}

}
