/*
 * Checks that shader records keep their values when they are written to bytes and read back, by
 * the plain binary reader and by the reader that follows a type tree. MakeShader and
 * MakeSubProgram fill a record with values that differ from one another, Bytes turns a record into
 * data, and ReadThroughTree reads data by the layout a tree describes. Two small structs write the
 * field layouts of older data under the type names of today's records, so the current types must
 * upgrade what they read. The remaining tests pin exact byte sizes, the order of tags, the bit
 * moves of the channel renumbering and the flags of the type tree.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace SerializedShaderTestsFile
{

namespace
{
    // Takes a non-const reference, so callers need a named object; a temporary does not bind. The
    // array is new on every call, which lets a test compare two writes of the same value.
    template<class T>
    dynamic_array<uint8_t> Bytes(T& value)
    {
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(value, bytes);
        return bytes;
    }

    // The tree describes the layout of the bytes, which need not be the layout T writes today. The
    // upgrade tests rely on this: they pass the tree and bytes of an older struct with a value of
    // the current type.
    template<class T>
    bool ReadThroughTree(T& value, const char* className, TypeTree& tree, const dynamic_array<uint8_t>& bytes)
    {
        return ReadValueWithTypeTree(value, className, tree, bytes);
    }

    // One sub program with something in each kind of list. The values are chosen so that a wrong
    // conversion shows, and MakeShader uses the result for two stages.
    SerializedSubProgram MakeSubProgram()
    {
        SerializedSubProgram sub;
        sub.m_BlobIndex = 4;
        sub.m_GpuProgramType = 9;
        // Negative on purpose: a byte widened without its sign would come back as 254.
        sub.m_ShaderHardwareTier = -2;
        // Source 7 is a number the legacy renumbering changes (7 becomes 2), so a current record
        // that was renumbered by mistake is noticed. The -1 pair stands for values the renumbering
        // leaves alone.
        sub.m_Channels.m_Channels.push_back(ShaderBindChannel{7, 2});
        sub.m_Channels.m_Channels.push_back(ShaderBindChannel{-1, -1});
        sub.m_Channels.m_SourceMap = 0x81;
        sub.AddVectorParam("_Color", 0, 0, 0, 4);
        sub.AddTextureParam("_MainTex", 1, 2, true, 3);
        // Order matters from here: a vector parameter added after a constant buffer goes into that
        // buffer. "_Tint" below is therefore the first vector of "Props", while "_Color" above was
        // added before any buffer.
        sub.AddConstantBuffer("Props", 64);
        sub.AddVectorParam("_Tint", 16, 2, 1, 3);
        sub.AddSampler(0x55, 6);
        // The index depends on which keywords the process already knows, so it is looked up by
        // name and never written as a number.
        sub.m_KeywordSet.Enable(GetShaderKeywordIndex("SERIALIZED_SHADER_TEST_KEY", 1));
        sub.m_ShaderRequirements = 0x21;
        return sub;
    }

    // Builds the record the round trip starts from. A field left at its default would pass even if
    // reading skipped it, so most groups of fields get a value of their own here.
    SerializedShader MakeShader()
    {
        SerializedShader shader;
        shader.m_Name = "Test/Records";
        shader.m_FallbackName = "Diffuse";
        SerializedProperty prop;
        prop.m_Name = "_Color";
        prop.m_Description = "Tint";
        prop.m_Attributes.push_back("HDR");
        prop.m_Type = 0;
        prop.m_Flags = 0x10;
        prop.m_DefValue[2] = 0.5f;
        prop.m_DefTexture.m_DefaultName = "white";
        shader.m_PropInfo.m_Props.push_back(prop);
        shader.m_Dependencies.push_back(SerializedShaderDependency{"BaseMap", "Legacy/Base"});
        shader.m_DisableNoSubshadersMessage = true;

        SerializedSubShader subShader;
        subShader.m_LOD = 200;
        // Both the key and the value of a tag are ids. The stored form is text, so the round trip
        // also goes through the tag names.
        subShader.m_Tags.tags[GetShaderTagID("Queue")] = GetShaderTagID("Geometry");
        SerializedPass pass;
        pass.m_State.m_Name = "FORWARD";
        // A late target, so the whole array has to be stored and not just its first entry.
        pass.m_State.rtBlend[3].srcBlend.val = 6;
        // Gives the state value a property name besides its number. zTest gets none and has to
        // come back with name -1.
        FastPropertyName::Init(pass.m_State.stencilRef.name, "_StencilRef");
        pass.m_State.fogColor.w.val = 0.25f;
        pass.m_State.m_LOD = 3;
        pass.m_State.lighting = true;
        // Bit s of the mask belongs to m_Programs[s]: 2 | 4 = 6 covers entries 1 and 2, the two
        // filled below.
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        pass.m_Programs[1].m_SubPrograms.push_back(MakeSubProgram());
        pass.m_Programs[2].m_SubPrograms.push_back(MakeSubProgram());
        pass.m_HasProceduralInstancingVariant = true;
        pass.m_UseName = "Other/PASS";
        subShader.m_Passes.push_back(pass);
        shader.m_SubShaders.push_back(subShader);
        return shader;
    }

    // Writes the shader once, reads the bytes in two ways and writes each result again. Equal
    // bytes cover every stored field at once; the single checks after them catch what a second
    // write would not show, such as names left unresolved or channels wrongly marked as old.
    TEST(SerializedShader, RoundTripsThroughTheBinaryAndTheTypeTreeReads)
    {
        SerializedShader shader = MakeShader();
        const dynamic_array<uint8_t> written = Bytes(shader);
        TypeTree tree;
        BuildTypeTreeForValue(shader, "SerializedShader", tree);

        SerializedShader fromBinary, fromTree;
        ASSERT_TRUE(ReadObjectFromVector(fromBinary, written));
        ASSERT_TRUE(ReadThroughTree(fromTree, "SerializedShader", tree, written));
        for (SerializedShader* back : {&fromBinary, &fromTree})
        {
            const dynamic_array<uint8_t> again = Bytes(*back);
            // Must stop the test on a mismatch, because the memcmp below reads written.size()
            // bytes from both arrays.
            ASSERT_EQ(again.size(), written.size());
            EXPECT_EQ(std::memcmp(again.data(), written.data(), written.size()), 0);
            const SerializedPass& pass = back->m_SubShaders[0].m_Passes[0];
            const SerializedSubProgram& sub = pass.m_Programs[2].m_SubPrograms[0];
            EXPECT_EQ(sub.m_ShaderHardwareTier, -2) << "a signed byte widens with its sign";
            EXPECT_EQ(sub.m_Channels.m_Channels[0].source, 7) << "a current pass is not renumbered";
            EXPECT_FALSE(sub.m_OldChannelLayout);
            EXPECT_EQ(sub.m_ConstantBuffers[0].m_VectorParams[0].m_Name, "_Tint") << "names resolved after the read";
            // Keyword sets are compared as sets of the running process, not as the indices in the
            // data.
            EXPECT_TRUE(sub.m_KeywordSet == shader.m_SubShaders[0].m_Passes[0].m_Programs[2].m_SubPrograms[0].m_KeywordSet);
            EXPECT_STREQ(FastPropertyName::GetName(pass.m_State.stencilRef.name), "_StencilRef");
            EXPECT_EQ(pass.m_State.zTest.name, -1);
            EXPECT_EQ(back->m_SubShaders[0].m_Tags.tags, shader.m_SubShaders[0].m_Tags.tags);
        }
    }

    TEST(SerializedShader, FixedLayoutsOfEmptyAndSmallRecords)
    {
        SerializedShader empty;
        EXPECT_EQ(Bytes(empty).size(), 28u) << "two zero counts, three empty strings, a zero count, the flag padded";

        // The value takes 4 bytes, the length of the name 4, and the 9 characters of "<noninit>"
        // are padded to 12, which makes 20 bytes. That text stands for name -1.
        SerializedShaderFloatValue value(2.0f);
        const dynamic_array<uint8_t> bytes = Bytes(value);
        ASSERT_EQ(bytes.size(), 4u + 4u + 12u);
        EXPECT_EQ(std::memcmp(bytes.data() + 8, "<noninit>", 9), 0);
        SerializedShaderFloatValue back;
        // A name other than the default, so the -1 expected below can only come from the read.
        back.name = 12;
        ASSERT_TRUE(ReadObjectFromVector(back, bytes));
        EXPECT_EQ(back.val, 2.0f);
        EXPECT_EQ(back.name, -1);

        SerializedShaderState state;
        SerializedShaderState read;
        // Both fields start at 5 for the same reason: the -1 must be set by reading, not left over
        // from construction.
        read.fogMode = 5;
        read.gpuProgramID = 5;
        ASSERT_TRUE(ReadObjectFromVector(read, Bytes(state)));
        EXPECT_EQ(read.fogMode, -1);
        EXPECT_EQ(read.gpuProgramID, -1);

        // 3 keywords: count, six bytes, two of padding.
        SerializedSubProgram sub;
        sub.m_KeywordIndices.push_back(1);
        sub.m_KeywordIndices.push_back(2);
        sub.m_KeywordIndices.push_back(3);
        const size_t withKeywords = Bytes(sub).size();
        // The count is written with or without keywords and cancels out in the difference, leaving
        // 3 * 2 bytes plus 2 of padding: 8.
        sub.m_KeywordIndices.clear();
        EXPECT_EQ(withKeywords - Bytes(sub).size(), 8u);

        SerializedSubProgram::ConstantBuffer buffer;
        EXPECT_EQ(Bytes(buffer).size(), 20u);
        SerializedSubProgram::TextureParameter texture;
        EXPECT_EQ(Bytes(texture).size(), 16u);
    }

    // The tags go in as RenderType, then DisableBatching, and must be written the other way round.
    // Sorting by name keeps the bytes independent of the order in which tags got their ids.
    TEST(SerializedShader, TagMapsWriteInNameOrder)
    {
        SerializedTagMap map;
        map.tags[GetShaderTagID("RenderType")] = GetShaderTagID("Opaque");
        map.tags[GetShaderTagID("DisableBatching")] = GetShaderTagID("True");
        const dynamic_array<uint8_t> bytes = Bytes(map);
        // Offset 8 skips the count of the map and the length of the first key, 4 bytes each. The
        // size check keeps the 15 byte comparison inside the array.
        ASSERT_GT(bytes.size(), 8u + 15u);
        EXPECT_EQ(std::memcmp(bytes.data() + 8, "DisableBatching", 15), 0);

        // A repeated name keeps its first value.
        SerializedMap<core::string, core::string> stored;
        // The stored map is a plain list of pairs and can hold a key twice, unlike the tag map it
        // is turned into.
        stored.push_back({"Queue", "Transparent"});
        stored.push_back({"Queue", "Overlay"});
        SerializedTagMap read;
        read.FromStrings(stored);
        EXPECT_EQ(read.tags[GetShaderTagID("Queue")], GetShaderTagID("Transparent"));
    }

    // Older state data: one blend state at the state's own level.
    struct VersionOneState
    {
        core::string m_Name;
        SerializedShaderFloatValue srcBlend{5.0f};
        SerializedShaderFloatValue colMask{7.0f};
        SerializedShaderFloatValue zTest{4.0f};

        static const char* GetTypeString() { return "SerializedShaderState"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version in the tree is what tells the reader of the current type, which is at
            // version 2, that this layout is older.
            transfer.SetVersion(1);
            TRANSFER(m_Name);
            TRANSFER(srcBlend);
            TRANSFER(colMask);
            TRANSFER(zTest);
        }
    };

    // The single blend of the old state must land in target 0, the other targets must hold the
    // defaults 1, 0 and 15, and fields outside the blend must be read as usual.
    TEST(SerializedShader, VersionOneStateMovesItsBlendIntoTheFirstTarget)
    {
        VersionOneState old;
        TypeTree tree;
        BuildTypeTreeForValue(old, "SerializedShaderState", tree);
        SerializedShaderState state;
        // Set to true although the old data has no such field: the check for false shows that the
        // upgrade itself clears it.
        state.rtSeparateBlend = true;
        ASSERT_TRUE(ReadThroughTree(state, "SerializedShaderState", tree, Bytes(old)));
        EXPECT_EQ(state.rtBlend[0].srcBlend.val, 5.0f);
        EXPECT_EQ(state.rtBlend[0].colMask.val, 7.0f);
        EXPECT_EQ(state.rtBlend[0].destBlend.val, 0.0f);
        for (int i = 1; i < kShaderRenderTargetBlendStates; ++i)
        {
            EXPECT_EQ(state.rtBlend[i].srcBlend.val, 1.0f);
            EXPECT_EQ(state.rtBlend[i].destBlend.val, 0.0f);
            EXPECT_EQ(state.rtBlend[i].colMask.val, 15.0f);
        }
        EXPECT_FALSE(state.rtSeparateBlend);
        EXPECT_EQ(state.zTest.val, 4.0f);
        EXPECT_EQ(state.zClip.val, 0.0f) << "absent fields keep their defaults";
        EXPECT_EQ(state.zClip.name, -1);
    }

    // A pass stored before procedural instancing existed.
    struct OldPass
    {
        uint32_t m_ProgramMask = 1u << 1;
        // Data under this name is read into m_Programs[1] of the current pass, the entry that bit
        // 1 of the mask belongs to.
        SerializedProgram progVertex;

        static const char* GetTypeString() { return "SerializedPass"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_ProgramMask);
            TRANSFER(progVertex);
        }
    };

    // Old passes come through the type tree, where the lack of the instancing field marks them.
    // The numbers also show a double conversion: source 7 becomes 2, and a second round would make
    // it 3.
    TEST(SerializedShader, OldPassesAreRenumberedOnceThroughTheTypeTreeOnly)
    {
        OldPass old;
        SerializedSubProgram sub;
        sub.m_Channels.m_Channels.push_back(ShaderBindChannel{7, 2});
        sub.m_Channels.m_Channels.push_back(ShaderBindChannel{2, 1});
        sub.m_Channels.m_SourceMap = 0x81;
        old.progVertex.m_SubPrograms.push_back(sub);
        TypeTree tree;
        BuildTypeTreeForValue(old, "SerializedPass", tree);
        SerializedPass pass;
        ASSERT_TRUE(ReadThroughTree(pass, "SerializedPass", tree, Bytes(old)));
        const SerializedSubProgram& got = pass.m_Programs[1].m_SubPrograms[0];
        EXPECT_EQ(got.m_Channels.m_SourceMap, 0x05u);
        EXPECT_EQ(got.m_Channels.m_Channels[0].source, 2);
        EXPECT_EQ(got.m_Channels.m_Channels[0].target, 1);
        EXPECT_EQ(got.m_Channels.m_Channels[1].source, 3);
        EXPECT_EQ(got.m_Channels.m_Channels[1].target, 3);
        EXPECT_TRUE(got.m_OldChannelLayout);

        // The same channels in a current pass read by the binary path: nothing may move and the
        // old-layout flag stays clear.
        SerializedPass current;
        current.m_ProgramMask = 1u << 1;
        current.m_Programs[1].m_SubPrograms.push_back(sub);
        SerializedPass binary;
        ASSERT_TRUE(ReadObjectFromVector(binary, Bytes(current)));
        EXPECT_EQ(binary.m_Programs[1].m_SubPrograms[0].m_Channels.m_SourceMap, 0x81u);
        EXPECT_EQ(binary.m_Programs[1].m_SubPrograms[0].m_Channels.m_Channels[0].source, 7);
        EXPECT_FALSE(binary.m_Programs[1].m_SubPrograms[0].m_OldChannelLayout);
    }

    // Tests the mask and the channel pairs apart, without any reading around them.
    TEST(SerializedShader, LegacyChannelRenumbering)
    {
        // Bit 7 moves to bit 2, bits 2 to 6 move up by one to make room, and so does bit 8; bits 0
        // and 1 stay. So 0x81, bits 0 and 7, becomes 0x05, and 0x7C becomes 0xF8.
        const struct { uint32_t oldMap, newMap; } maps[] = {{0x81, 0x05}, {0x7C, 0xF8}, {0x100, 0x200}, {0x3, 0x3}};
        for (const auto& c : maps)
        {
            ParserBindChannels channels;
            channels.m_SourceMap = c.oldMap;
            RenumberLegacyBindChannels(channels);
            EXPECT_EQ(channels.m_SourceMap, c.newMap) << std::hex << c.oldMap;
        }
        // Sources move like the mask bits. Targets have a mapping of their own: 2 becomes 1, 1
        // becomes 3, 5 becomes 6, while 0 stays. A pair of -1 is left as it is.
        const struct { int32_t source, target, newSource, newTarget; } pairs[] = {
            {7, 2, 2, 1}, {2, 1, 3, 3}, {-1, -1, -1, -1}, {1, 0, 1, 0}, {8, 5, 9, 6}};
        for (const auto& c : pairs)
        {
            ParserBindChannels channels;
            channels.m_Channels.push_back(ShaderBindChannel{c.source, c.target});
            channels.ConvertOldChannelLayout();
            EXPECT_EQ(channels.m_Channels[0].source, c.newSource) << c.source;
            EXPECT_EQ(channels.m_Channels[0].target, c.newTarget) << c.target;
        }
    }

    TEST(SerializedShader, SubProgramTypeTreeHasVersionTwoAndItsAlignFlags)
    {
        SerializedSubProgram sub;
        TypeTree tree;
        BuildTypeTreeForValue(sub, "SerializedSubProgram", tree);
        EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
        // Paths go through "Array.data" to reach the element of a list, so the nodes exist even
        // though every list of this sub program is empty.
        const char* aligned[] = {"m_GpuProgramType", "m_VectorParams.Array.data.m_Dim",
                                 "m_MatrixParams.Array.data.m_RowCount", "m_TextureParams.Array.data.m_Dim"};
        for (const char* path : aligned)
        {
            TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), path);
            // An unknown path gives a null node, which must not be asked for its flags.
            ASSERT_FALSE(node.IsNull()) << path;
            EXPECT_NE(node.GetNode().m_MetaFlag & 0x4000u, 0u) << path;
        }
        // The tier has no alignment after it, and that is as much a part of the layout as the
        // flags above.
        EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_ShaderHardwareTier").GetNode().m_MetaFlag & 0x4000u, 0u);
        EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_GpuProgramType").Type(), "SInt8");

        SerializedShaderState state;
        TypeTree stateTree;
        BuildTypeTreeForValue(state, "SerializedShaderState", stateTree);
        EXPECT_EQ(stateTree.Root().GetNode().m_Version, 2);
    }
}

}  // namespace SerializedShaderTestsFile
