/*
 * Exercises the data a compiled shader pass is stored as: parameters filed into a sub-program,
 * channel bindings, the ordered error list, and the numbering of names and keywords. The numbering
 * tests build their input with MakeSubProgram and wrap it with View. BuildNameIndices then writes
 * indices into the programs and fills the name table, and ResolveNameIndices goes the other way
 * after a read. Stored bytes carry indices and not names, so StoredPass keeps the table beside the
 * programs, and resolving needs that same table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace SerializedSubProgramTestsFile
{

namespace
{
    // The Add calls take no buffer argument, so their order decides where a parameter lands. The
    // buffer added last receives it, and the text before a dot picks a struct inside that buffer.
    TEST(SerializedSubProgram, ValueParametersGoToTheirStructBufferOrOwnList)
    {
        SerializedSubProgram program;
        program.AddVectorParam("_Loose", 0, 0, 0, 4);
        program.AddStructParam("Dropped", 0, 2, 32);
        EXPECT_EQ(program.m_VectorParams.size(), 1u) << "no constant buffer yet: the program's own list";
        EXPECT_EQ(program.m_VectorParams[0].m_Name, "_Loose");

        program.AddConstantBuffer("First", 64);
        program.AddConstantBuffer("VezozInstancing_Props", 256);
        ASSERT_TRUE(program.m_ConstantBuffers[0].m_StructParams.empty()) << "the struct before any buffer is dropped";
        // This goes into the second buffer, so names that start with "PropsArray." and are added
        // after this line become its members.
        program.AddStructParam("PropsArray", 0, 2, 32);
        program.AddVectorParam("PropsArray._Color", 16, 0, 0, 4);
        program.AddMatrixParam("PropsArray._M", 0, 0, 0, 4);
        program.AddVectorParam("Other._Color", 48, 0, 0, 4);
        // The first number comes back as m_Index and the second as m_ArraySize, so this is an
        // array of 3 at index 0.
        program.AddVectorParam("_Tint", 0, 3, 0, 4);

        // Taken once the Add calls are done, so no later growth of the list can leave the
        // reference on an old element.
        const SerializedSubProgram::ConstantBuffer& last = program.m_ConstantBuffers.back();
        ASSERT_EQ(last.m_StructParams.size(), 1u);
        const SerializedSubProgram::StructParameter& s = last.m_StructParams[0];
        ASSERT_EQ(s.m_VectorMembers.size(), 1u);
        EXPECT_EQ(s.m_VectorMembers[0].m_Name, "_Color") << "the member name is the part after the dot";
        EXPECT_EQ(s.m_VectorMembers[0].m_Index, 16);
        ASSERT_EQ(s.m_MatrixMembers.size(), 1u);
        EXPECT_EQ(s.m_MatrixMembers[0].m_Name, "_M");
        ASSERT_EQ(last.m_VectorParams.size(), 2u);
        EXPECT_EQ(last.m_VectorParams[0].m_Name, "Other._Color") << "no struct of that name: the full name in the buffer";
        EXPECT_EQ(last.m_VectorParams[1].m_ArraySize, 3);
        EXPECT_TRUE(program.m_ConstantBuffers[0].m_VectorParams.empty()) << "only the last buffer takes parameters";
        // _Loose is still alone here: a parameter added once a buffer exists is not also put in
        // the program's own list.
        EXPECT_EQ(program.m_VectorParams.size(), 1u);
    }

    // Checks the pair test by itself first, then Bind, which applies it when its third argument is
    // true.
    TEST(SerializedSubProgram, ChannelBindingsAreValidatedAndKeepOnePairPerTarget)
    {
        struct Case
        {
            int32_t source, target;
            bool valid;
        };
        // Direction matters: 5 to 12 is accepted while 12 to 5 is refused. A target of -1 is
        // accepted too, although it names no real target.
        const Case cases[] = {
            {0, 0, true}, {7, -1, true}, {2, 13, true}, {9, 28, true}, {1, 1, true}, {3, 3, true},
            {5, 12, true}, {4, 4, true}, {12, 5, false}, {1, 2, false}, {0, 1, false}, {11, 29, false}, {4, 3, false},
        };
        for (const Case& c : cases)
        {
            // A fresh list for each row, so its size shows what this one call reported: one error
            // for a refused pair, none for an accepted one.
            ShaderErrorList errors;
            EXPECT_EQ(IsValidChannelBinding(c.source, c.target, &errors), c.valid) << c.source << " to " << c.target;
            EXPECT_EQ(errors.size(), c.valid ? 0u : 1u);
        }
        ShaderErrorList errors;
        IsValidChannelBinding(12, 5, &errors);
        EXPECT_EQ(errors[0].message, "Invalid channel binding (12 to 5)");
        // The call is given no source line, and the record shows that as -1.
        EXPECT_EQ(errors[0].line, -1);

        ParserBindChannels channels;
        channels.Bind(5, 4, true, nullptr);
        channels.Bind(6, 4, true, nullptr);
        channels.Bind(8, -1, true, nullptr);
        channels.Bind(12, 5, true, &errors);
        ASSERT_EQ(channels.m_Channels.size(), 1u) << "the second source to target 4 replaces the first; -1 adds no pair";
        EXPECT_EQ(channels.m_Channels[0].source, 6);
        // The map gathers the sources of accepted bindings, 32 + 64 + 256 = 352. Source 5 keeps
        // its bit though its pair was replaced, and source 8 has one though it made no pair.
        EXPECT_EQ(channels.m_SourceMap, (1u << 5) | (1u << 6) | (1u << 8)) << "an invalid binding is skipped";
        // The mask comes from the pairs still held, so 5 and 8 are missing here even though the
        // source map has them.
        EXPECT_EQ(channels.GetSourceMask(), 1u << 6);
        // The same pair that was refused above now goes in beside the pair for target 4, so the
        // count rises from 1 to 2.
        channels.Bind(12, 5, false, nullptr);
        EXPECT_EQ(channels.m_Channels.size(), 2u) << "without validation every binding is kept";
    }

    // The list sorts records as they arrive and refuses equal ones, so the order of the calls
    // below differs on purpose from the expected order.
    TEST(SerializedSubProgram, ShaderErrorsKeepTheirOrderAndEachRecordOnce)
    {
        ShaderErrorList errors;
        // The third argument comes back as the platform and the fourth as the warning flag.
        // Records made this way have an empty file and line -1.
        AddShaderError(errors, "b", 1, true);
        AddShaderError(errors, "z", 3, false);
        AddShaderError(errors, "a", 3, false);
        AddShaderError(errors, "y", 2, false);
        AddShaderError(errors, "a", 3, false);
        // Differs from the earlier "a" in the warning flag alone, which is enough to make it a
        // separate record.
        AddShaderError(errors, "a", 3, true);
        ShaderError filed;
        filed.message = "early";
        filed.file = "A.shader";
        filed.line = 7;
        EXPECT_TRUE(errors.Insert(filed));
        // The list holds its own copy, so changing the line here leaves the stored record at 7 and
        // makes the next insert a new one.
        filed.line = 2;
        EXPECT_TRUE(errors.Insert(filed));
        EXPECT_FALSE(errors.Insert(filed)) << "an equal record is held once";

        // Errors first; then file, platform, line, message.
        std::vector<std::string> order;
        // Each record is flattened to "message/file/platform/line", with "/w" for a warning, so
        // one comparison covers both the order and the contents.
        for (const ShaderError& error : errors)
            order.push_back(std::string(error.message.c_str()) + "/" + error.file.c_str() + "/" + std::to_string(error.platform) +
                            "/" + std::to_string(error.line) + (error.warning ? "/w" : ""));
        // Nine insertions leave seven records. "y" leads because platform 2 comes before 3, and
        // "a" precedes "z" on message alone. The "early" pair has platform 0 but follows them,
        // since an empty file name sorts before "A.shader". Warnings come last whatever their
        // platform.
        const std::vector<std::string> expected = {"y//2/-1", "a//3/-1", "z//3/-1", "early/A.shader/0/2", "early/A.shader/0/7",
                                                   "b//1/-1/w", "a//3/-1/w"};
        EXPECT_EQ(order, expected);

        // The same invalid binding reported twice is one record.
        ParserBindChannels channels;
        ShaderErrorList bindings;
        channels.Bind(12, 5, true, &bindings);
        channels.Bind(12, 5, true, &bindings);
        channels.Bind(1, 2, true, &bindings);
        ASSERT_EQ(bindings.size(), 2u);
        // File, platform and line are equal here, so the message decides: after the shared "(1" a
        // space sorts before "2", which puts the later binding first.
        EXPECT_EQ(bindings[0].message, "Invalid channel binding (1 to 2)");
        EXPECT_EQ(bindings[1].message, "Invalid channel binding (12 to 5)");
    }

    // A pass as stored around its sub-programs: the table and the programs.
    struct StoredPass
    {
        // Name and index pairs, copied one by one from a ShaderNameIndexMap. Without them the
        // indices in the programs could not be turned back into names.
        SerializedMap<core::string, int32_t> m_NameIndices;
        // The position is the stage slot: View puts element i into slot i.
        std::vector<SerializedProgram> m_Programs;

        static const char* GetTypeString() { return "StoredPass"; }
        // One template serves writing, reading and building the type tree, so the order of these
        // two fields sets the binary layout for all three.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndices);
            TRANSFER(m_Programs);
        }
    };

    // Builds a sub-program with parameters of many kinds. Callers pass the same text for shared to
    // make names coincide between sub-programs, and different text for own and keyword to keep
    // them apart.
    SerializedSubProgram MakeSubProgram(const char* shared, const char* own, const char* keyword)
    {
        // Called before the keyword lookups below, so tests that use this helper need no set-up of
        // their own.
        EnsureShaderVocabulary();
        SerializedSubProgram sub;
        sub.m_GpuProgramType = 5;
        sub.m_ShaderHardwareTier = 2;
        sub.m_Channels.Bind(0, 0, true, nullptr);
        // These two must come before AddConstantBuffer. After it they would be filed in the
        // buffer, and m_VectorParams[0] of the sub-program would no longer be the shared name.
        sub.AddVectorParam(shared, 0, 0, 0, 4);
        sub.AddMatrixParam(own, 16, 0, 0, 4);
        // The 1 is read back as m_SamplerIndex, and the 3 in the next call as m_OriginalIndex.
        sub.AddTextureParam("_MainTex", 0, 1, false, 2);
        sub.AddUAVParam("_Output", 1, 3);
        sub.AddConstantBuffer("VezozInstancing_Props", 128);
        sub.AddVectorParam("_CBVector", 0, 2, 0, 4);
        sub.AddStructParam("PropsArray", 32, 2, 48);
        sub.AddVectorParam("PropsArray._Color", 0, 0, 0, 4);
        // The last number is the row count. It is 2 here, unlike the 4 of the matrix above, so a
        // lost value would show after reading.
        sub.AddMatrixParam("PropsArray._Matrix", 16, 0, 0, 2);
        // Repeats the buffer's name on purpose: the binding and the buffer must end up with the
        // same name index.
        sub.AddConstantBufferBinding("VezozInstancing_Props", 3);
        sub.AddBufferParam("_Buffer", 4);
        sub.AddSampler(0x1234, 2);
        sub.m_KeywordSet.Enable(GetKeywordIndex(keyword));
        // Enabled in every sub-program made here, so two of them with different keyword arguments
        // have exactly this one in common.
        sub.m_KeywordSet.Enable(GetKeywordIndex("SUBPROGRAM_TEST_SHARED_KEYWORD"));
        return sub;
    }

    // Every name of a sub-program, in the table's visiting order.
    std::vector<std::string> AllNames(const SerializedSubProgram& sub)
    {
        std::vector<std::string> names;
        // A generic lambda, because the lists hold different record types that have only m_Name in
        // common.
        auto add = [&](const auto& list) {
            for (const auto& r : list)
                names.push_back(r.m_Name.c_str());
        };
        add(sub.m_VectorParams);
        add(sub.m_MatrixParams);
        add(sub.m_TextureParams);
        add(sub.m_UAVParams);
        add(sub.m_ConstantBuffers);
        // Names inside buffers follow the names of all buffers, and struct members follow all
        // struct names of their buffer.
        for (const auto& b : sub.m_ConstantBuffers)
        {
            add(b.m_VectorParams);
            add(b.m_MatrixParams);
            add(b.m_StructParams);
            for (const auto& s : b.m_StructParams)
            {
                add(s.m_VectorMembers);
                add(s.m_MatrixMembers);
            }
        }
        add(sub.m_ConstantBufferBindings);
        add(sub.m_BufferParams);
        return names;
    }

    // The result points at the caller's map and programs and copies neither. Both must outlive it,
    // the vector must not grow meanwhile, and indices or names written through it land in the
    // caller's objects. Bit i of mask selects program i: 3 takes the first two, 1 the first alone.
    SerializedPassPrograms View(ShaderNameIndexMap& map, std::vector<SerializedProgram>& programs, uint32_t mask)
    {
        SerializedPassPrograms pass;
        pass.nameIndices = &map;
        for (size_t i = 0; i < programs.size() && i < kShaderStageCount; ++i)
            pass.programs[i] = &programs[i];
        pass.programMask = mask;
        return pass;
    }

    TEST(SerializedSubProgram, NameIndicesAreDenseAndSharedAcrossSubPrograms)
    {
        std::vector<SerializedProgram> programs(2);
        programs[0].m_SubPrograms.push_back(MakeSubProgram("_Shared", "_VertexOnly", "SUBPROGRAM_TEST_A"));
        programs[1].m_SubPrograms.push_back(MakeSubProgram("_Shared", "_FragmentOnly", "SUBPROGRAM_TEST_B"));
        ShaderNameIndexMap map;
        // Left over from an imagined earlier build. If it survived, index 99 would also break the
        // density check below.
        map.emplace("stale", 99);
        SerializedPassPrograms pass = View(map, programs, 3);
        BuildNameIndices(pass);

        const SerializedSubProgram& a = programs[0].m_SubPrograms[0];
        const SerializedSubProgram& b = programs[1].m_SubPrograms[0];
        EXPECT_EQ(map.count("stale"), 0u) << "the table is rebuilt";
        EXPECT_EQ(a.m_VectorParams[0].m_NameIndex, 0) << "first seen, first index";
        EXPECT_EQ(b.m_VectorParams[0].m_NameIndex, a.m_VectorParams[0].m_NameIndex) << "one name, one index";
        // The matrix list is visited after the vector list, which holds one name, so this is the
        // second name seen.
        EXPECT_EQ(a.m_MatrixParams[0].m_NameIndex, 1);
        EXPECT_NE(b.m_MatrixParams[0].m_NameIndex, a.m_MatrixParams[0].m_NameIndex);
        EXPECT_EQ(a.m_ConstantBufferBindings[0].m_NameIndex, a.m_ConstantBuffers[0].m_NameIndex);
        // Counts how often each index is used. With n entries all within 0 to n - 1 and each count
        // at 1, there is no gap and no repeat. The range checks come first because the index is
        // used as a subscript.
        std::vector<int32_t> seen(map.size(), 0);
        for (const auto& entry : map)
        {
            ASSERT_GE(entry.second, 0);
            ASSERT_LT(entry.second, (int32_t)map.size());
            seen[(size_t)entry.second]++;
        }
        for (int32_t count : seen)
            EXPECT_EQ(count, 1) << "dense indices";
        ASSERT_EQ(a.m_KeywordIndices.size(), 2u);
        ASSERT_EQ(b.m_KeywordIndices.size(), 2u);
        // Compares the two lists pair by pair. If each sub-program numbered its keywords
        // separately from zero, two pairs would match instead of one.
        int32_t shared = 0;
        for (uint16_t x : a.m_KeywordIndices)
            for (uint16_t y : b.m_KeywordIndices)
                shared += x == y;
        EXPECT_EQ(shared, 1) << "the keyword both have has one index";

        // A program whose mask bit is clear is left alone.
        std::vector<SerializedProgram> one(2);
        one[1].m_SubPrograms.push_back(MakeSubProgram("_X", "_Y", "SUBPROGRAM_TEST_A"));
        // Bit 0 selects an empty program and bit 1 is clear, so nothing is numbered. The map still
        // holds the names from above and must come back empty, and the skipped program keeps the
        // unset index -1.
        SerializedPassPrograms masked = View(map, one, 1);
        BuildNameIndices(masked);
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(one[1].m_SubPrograms[0].m_VectorParams[0].m_NameIndex, -1);
    }

    TEST(SerializedSubProgram, APassWrittenReadAndResolvedHasItsNamesAndKeywordsBack)
    {
        std::vector<SerializedProgram> programs(2);
        programs[0].m_SubPrograms.push_back(MakeSubProgram("_Shared", "_VertexOnly", "SUBPROGRAM_TEST_A"));
        programs[1].m_SubPrograms.push_back(MakeSubProgram("_Shared", "_FragmentOnly", "SUBPROGRAM_TEST_B"));
        programs[1].m_SubPrograms.push_back(MakeSubProgram("_Other", "_FragmentOnly", "SUBPROGRAM_TEST_C"));
        ShaderNameIndexMap map;
        SerializedPassPrograms built = View(map, programs, 3);
        // Must run before the programs are copied into stored below, because it writes the indices
        // into them. An earlier copy would store -1.
        BuildNameIndices(built);

        StoredPass stored;
        for (const auto& entry : map)
            stored.m_NameIndices.push_back(SerializedPair<core::string, int32_t>{entry.first, entry.second});
        stored.m_Programs = programs;
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(stored, bytes);
        // The same bytes are read in two ways: directly, and guided by this tree, which describes
        // the layout of StoredPass.
        TypeTree tree;
        BuildTypeTreeForValue(stored, "StoredPass", tree);

        StoredPass fromBinary;
        ASSERT_TRUE(ReadObjectFromVector(fromBinary, bytes));
        StoredPass fromTree;
        ASSERT_TRUE(ReadValueWithTypeTree(fromTree, "StoredPass", tree, bytes));

        for (StoredPass* back : {&fromBinary, &fromTree})
        {
            // Rebuilt from the pairs that were read and not taken from the original map, so the
            // table's own round trip is tested as well.
            ShaderNameIndexMap readMap;
            for (const auto& pair : back->m_NameIndices)
                readMap.emplace(pair.first, pair.second);
            ASSERT_EQ(back->m_Programs.size(), 2u);
            for (auto& program : back->m_Programs)
                for (auto& sub : program.m_SubPrograms)
                {
                    // Checked before resolving, which proves that the names compared further down
                    // come from the table and not from the bytes.
                    EXPECT_EQ(AllNames(sub)[0], "") << "names are not stored";
                    EXPECT_TRUE(sub.m_KeywordSet.IsEmpty()) << "nor the keyword set";
                }
            SerializedPassPrograms pass = View(readMap, back->m_Programs, 3);
            ResolveNameIndices(pass);
            for (size_t p = 0; p < programs.size(); ++p)
            {
                ASSERT_EQ(back->m_Programs[p].m_SubPrograms.size(), programs[p].m_SubPrograms.size());
                for (size_t s = 0; s < programs[p].m_SubPrograms.size(); ++s)
                {
                    const SerializedSubProgram& want = programs[p].m_SubPrograms[s];
                    const SerializedSubProgram& got = back->m_Programs[p].m_SubPrograms[s];
                    EXPECT_EQ(AllNames(got), AllNames(want));
                    EXPECT_TRUE(got.m_KeywordSet == want.m_KeywordSet);
                    // This and the checks below cover plain values that come straight from the
                    // bytes and need no resolving. They match what MakeSubProgram put in.
                    EXPECT_EQ(got.m_GpuProgramType, 5);
                    EXPECT_EQ(got.m_ShaderHardwareTier, 2);
                    EXPECT_EQ(got.m_UAVParams[0].m_OriginalIndex, 3);
                    EXPECT_EQ(got.m_TextureParams[0].m_SamplerIndex, 1);
                    EXPECT_EQ(got.m_ConstantBuffers[0].m_StructParams[0].m_MatrixMembers[0].m_RowCount, 2);
                    EXPECT_EQ(got.m_Samplers[0].sampler, 0x1234u);
                    EXPECT_EQ(got.m_Channels.m_SourceMap, 1u);
                }
            }
        }

        // An index the table lacks leaves the name as it is.
        SerializedSubProgram& sub = fromBinary.m_Programs[0].m_SubPrograms[0];
        sub.m_VectorParams[0].m_Name = "kept";
        // Far past any index the three small sub-programs can use, and so is the 6000 added to the
        // keywords.
        sub.m_VectorParams[0].m_NameIndex = 5000;
        sub.m_KeywordIndices.push_back(6000);
        ShaderNameIndexMap readMap;
        for (const auto& pair : fromBinary.m_NameIndices)
            readMap.emplace(pair.first, pair.second);
        SerializedPassPrograms pass = View(readMap, fromBinary.m_Programs, 3);
        ResolveNameIndices(pass);
        EXPECT_EQ(sub.m_VectorParams[0].m_Name, "kept");
        // The first resolve already filled this set. Resolving again with one unknown index extra
        // must leave it equal to the original.
        EXPECT_TRUE(sub.m_KeywordSet == programs[0].m_SubPrograms[0].m_KeywordSet);
    }
}

}  // namespace SerializedSubProgramTestsFile
