/*
 * Exercises the saved property maps from their stored bytes up to their exchange with a built
 * shader sheet. The first tests serialize small sheets and compare sizes, words and name order,
 * then read the bytes back. Others feed the reader a hand-made duplicate entry and a type tree
 * with the older key layout. The last one runs the merge operations in sequence on the same
 * sheets, so its later checks depend on the values set earlier. Name ids come from one registry
 * shared by the tests, so expectations rest on name text and not on id values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace VezozPropertySheetTestsFile
{

namespace
{
    int32_t Id(const char* name) { return GetPropertyNameId(name); }

    dynamic_array<uint8_t> Bytes(VezozPropertySheet& sheet)
    {
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(sheet, bytes);
        return bytes;
    }

    // Copies the word out because an offset into a byte array need not suit an int32_t pointer.
    // The caller keeps offset + 4 within the array.
    int32_t WordAt(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        int32_t value;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }

    TEST(VezozPropertySheet, BinaryLayoutOfEmptyAndOneColour)
    {
        VezozPropertySheet empty;
        const dynamic_array<uint8_t> none = Bytes(empty);
        // An empty sheet is three map counts of four bytes each.
        ASSERT_EQ(none.size(), 12u);
        EXPECT_EQ(WordAt(none, 0) | WordAt(none, 4) | WordAt(none, 8), 0);

        VezozPropertySheet sheet;
        // The call is used for its insertion: the id is absent, so the entry takes the initial
        // colour.
        sheet.GetColor(Id("_Color"), ColorRGBAf(1, 0, 0, 1));
        const dynamic_array<uint8_t> bytes = Bytes(sheet);
        // In order: texture count, float count, colour count, name length, the six characters of
        // the name padded to 8, and four floats, 40 bytes in all.
        ASSERT_EQ(bytes.size(), 4u + 4u + 4u + 4u + 8u + 16u);
        EXPECT_EQ(WordAt(bytes, 8), 1);
        EXPECT_EQ(WordAt(bytes, 12), 6);
        EXPECT_EQ(std::memcmp(bytes.data() + 16, "_Color\0\0", 8), 0);
        float color[4];
        // The colour starts at 24, after 12 bytes of counts, 4 of length and 8 of padded name.
        std::memcpy(color, bytes.data() + 24, 16);
        EXPECT_EQ(color[0], 1.0f);
        EXPECT_EQ(color[1], 0.0f);
        EXPECT_EQ(color[2], 0.0f);
        EXPECT_EQ(color[3], 1.0f);

        std::vector<core::string> list{""};
        dynamic_array<uint8_t> listBytes;
        WriteObjectToVector(list, listBytes);
        EXPECT_EQ(listBytes.size(), 8u) << "one empty string: count and length, no padding";
    }

    TEST(VezozPropertySheet, WritesEachMapSortedByNameText)
    {
        // Registered in the reverse order of their names.
        VezozPropertySheet sheet;
        sheet.GetFloat(Id("vps_b")) = 2.0f;
        sheet.GetFloat(Id("vps_a")) = 1.0f;
        sheet.GetFloat(Id("_Shininess")) = 3.0f;
        sheet.GetFloat(Id("_Cutoff")) = 4.0f;
        sheet.GetColor(Id("vps_colour_z"), ColorRGBAf(1, 1, 1, 1));
        sheet.GetColor(Id("vps_colour_y"), ColorRGBAf(0, 0, 0, 0));

        dynamic_array<std::pair<int32_t, float> > floats;
        sheet.GetSortedFloats(floats);
        ASSERT_EQ(floats.size(), 4u);
        // Byte order puts the underscore (0x5F) before 'v' (0x76), and 'C' before 'S'.
        const char* expected[4] = {"_Cutoff", "_Shininess", "vps_a", "vps_b"};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_STREQ(FastPropertyName::GetName(floats[i].first), expected[i]);
        dynamic_array<std::pair<int32_t, ColorRGBAf> > colours;
        sheet.GetSortedColors(colours);
        EXPECT_STREQ(FastPropertyName::GetName(colours[0].first), "vps_colour_y");

        // The written bytes follow the same order and read back into the same maps.
        const dynamic_array<uint8_t> bytes = Bytes(sheet);
        // Offset 0 holds the texture count and offset 4 the float count, so offset 8 is the length
        // of the first float name, 7 characters.
        EXPECT_EQ(WordAt(bytes, 8), 7) << "the first float name is _Cutoff";
        VezozPropertySheet back;
        ASSERT_TRUE(ReadObjectFromVector(back, bytes));
        // The maps are keyed by id, yet compare equal after a trip through name text because a
        // name maps to the same id within the process.
        EXPECT_EQ(back.m_Floats, sheet.m_Floats);
        EXPECT_EQ(back.m_Colors.size(), 2u);
    }

    TEST(VezozPropertySheet, ReadingKeepsTheFirstOfADuplicateNameAndEmptiesTheMap)
    {
        VezozPropertySheet writer;
        writer.GetFloat(Id("vps_dup")) = 1.0f;
        dynamic_array<uint8_t> bytes = Bytes(writer);
        // Duplicate the float entry by hand: count 2, the entry twice, second value 9.
        dynamic_array<uint8_t> twice;
        // The first four bytes are the texture count, zero here, and are kept as they are.
        for (size_t i = 0; i < 4; ++i)
            twice.push_back(bytes[i]);
        const int32_t two = 2;
        const uint8_t* countBytes = reinterpret_cast<const uint8_t*>(&two);
        twice.insert(twice.end(), countBytes, countBytes + 4);
        // The entry lies between the texture and float counts (8 bytes) and the final colour count
        // (4 bytes). It takes 16 bytes: length 4, seven characters padded to 8, value 4.
        const size_t entryStart = 8, entryEnd = bytes.size() - 4;
        for (int copy = 0; copy < 2; ++copy)
        {
            twice.insert(twice.end(), bytes.begin() + entryStart, bytes.begin() + entryEnd);
            if (copy == 1)
                std::memcpy(twice.data() + twice.size() - 4, "\0\0\x10\x41", 4);
        }
        twice.insert(twice.end(), bytes.end() - 4, bytes.end());

        VezozPropertySheet back;
        // This entry is not in the bytes, so it survives only if the read fails to clear the map
        // before filling it.
        back.GetFloat(Id("vps_stale")) = 5.0f;
        ASSERT_TRUE(ReadObjectFromVector(back, twice));
        ASSERT_EQ(back.m_Floats.size(), 1u);
        // The size check above has to come first, because operator[] would insert a zero for a
        // missing name.
        EXPECT_EQ(back.m_Floats[Id("vps_dup")], 1.0f);
    }

    // The saved properties as version 2 stored them.
    struct OldSheet
    {
        SerializedMap<LegacyPropertyNameKey, VezozTexEnv> m_TexEnvs;
        SerializedMap<LegacyPropertyNameKey, float> m_Floats;
        SerializedMap<LegacyPropertyNameKey, ColorRGBAf> m_Colors;
        static const char* GetTypeString() { return "VezozPropertySheet"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The version recorded here ends up in the type tree and sends the sheet's reader down
            // its branch for version 2 and below.
            transfer.SetVersion(2);
            transfer.Transfer(m_TexEnvs, "m_TexEnvs");
            transfer.Transfer(m_Floats, "m_Floats");
            transfer.Transfer(m_Colors, "m_Colors");
        }
    };

    TEST(VezozPropertySheet, TypeTreeReadOfCurrentAndNameRecordKeys)
    {
        VezozPropertySheet sheet;
        sheet.GetTexEnv(Id("_MainTex")).m_Scale = Vector2f(2, 3);
        sheet.GetFloat(Id("_Glossiness")) = 0.5f;
        const dynamic_array<uint8_t> bytes = Bytes(sheet);
        TypeTree tree;
        BuildTypeTreeForValue(sheet, "VezozPropertySheet", tree);
        EXPECT_EQ(tree.GetNode(0).m_Version, 3);
        VezozPropertySheet back;
        ASSERT_TRUE(ReadValueWithTypeTree(back, "VezozPropertySheet", tree, bytes));
        EXPECT_EQ(back.m_TexEnvs[Id("_MainTex")].m_Scale.y, 3.0f);
        EXPECT_EQ(back.m_Floats[Id("_Glossiness")], 0.5f);

        // Version 2: each key is a record with one "name" string; the bytes are the same.
        OldSheet old;
        TypeTree oldTree;
        // The old sheet stays empty because only its layout is needed. The data read through this
        // tree are the bytes written by the current sheet.
        BuildTypeTreeForValue(old, "VezozPropertySheet", oldTree);
        VezozPropertySheet fromOld;
        ASSERT_TRUE(ReadValueWithTypeTree(fromOld, "VezozPropertySheet", oldTree, bytes));
        EXPECT_EQ(fromOld.m_Floats[Id("_Glossiness")], 0.5f);
        EXPECT_EQ(fromOld.m_TexEnvs[Id("_MainTex")].m_Scale.x, 2.0f);
    }

    TEST(VezozPropertySheet, MergesWithAShaderSheet)
    {
        const int32_t color = Id("_Color"), gloss = Id("_Glossiness"), mainTex = Id("_MainTex"), gone = Id("vps_gone");
        ShaderPropertySheet defaults;
        defaults.SetFloat(gloss, 0, 0.25f);
        defaults.SetVector(color, Vector4f(1, 1, 1, 1), 0);
        defaults.AddTextureProperty(ShaderTexturePropertyName(mainTex), nullptr);
        const float scale[2] = {2, 3}, offset[2] = {0.5f, 0};
        // Gives the sheet a _MainTex_ST vector of (2, 3, 0.5, 0), from which the saved texture
        // entry later takes its scale and offset.
        defaults.SetTextureScaleOffset(ShaderTexturePropertyName(mainTex), scale, offset);

        VezozPropertySheet saved;
        // Green differs from the white default in red and blue, so an overwrite in either
        // direction can be told apart.
        saved.GetColor(color, ColorRGBAf(0, 1, 0, 1));
        saved.GetFloat(gone) = 7.0f;
        EXPECT_TRUE(saved.AddNewShaderProperties(defaults));
        EXPECT_FALSE(saved.AddNewShaderProperties(defaults)) << "a second run adds nothing";
        EXPECT_EQ(saved.m_Floats[gloss], 0.25f);
        EXPECT_EQ(saved.m_Colors[color].g, 1.0f) << "a present entry keeps its value";
        EXPECT_EQ(saved.m_Colors.count(Id("_MainTex_ST")), 0u) << "auxiliary vectors are not saved";
        const VezozTexEnv& env = saved.m_TexEnvs[mainTex];
        EXPECT_EQ(env.m_Scale.x, 2.0f);
        EXPECT_EQ(env.m_Scale.y, 3.0f);
        EXPECT_EQ(env.m_Offset.x, 0.5f);
        // Only scale and offset are taken from the sheet; the texture reference of a new entry
        // stays null.
        EXPECT_TRUE(env.m_Texture.IsNull());

        ShaderPropertySheet built;
        built.CopyFrom(defaults);
        saved.m_Floats[gloss] = 0.75f;
        saved.AssignDefinedPropertiesTo(built);
        EXPECT_EQ(built.GetFloat(built.FindFloatIndex(gloss)), 0.75f);
        // Red is 0 in the saved green and 1 in the white default, so a 0 shows that the saved
        // colour was written.
        EXPECT_EQ(built.GetVector(built.FindVectorIndex(color)).x, 0.0f);
        EXPECT_LT(built.FindFloatIndex(gone), 0) << "a saved float the shader lacks stays out of the sheet";
        EXPECT_EQ(saved.m_Floats.count(gone), 1u);

        VezozPropertySheet copy;
        copy.GetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        copy.CopyFrom(saved);
        EXPECT_EQ(copy.m_Colors[color].r, 0.5f);
        // The copy began without floats and so takes both, the gloss and the one the shader lacks.
        EXPECT_EQ(copy.m_Floats.size(), saved.m_Floats.size());
        EXPECT_EQ(copy.m_TexEnvs.size(), 1u);
    }
}

}
