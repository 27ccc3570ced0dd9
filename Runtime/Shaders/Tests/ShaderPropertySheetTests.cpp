/*
 * Checks the property sheet as a packed store, in which entries are grouped by type and their
 * values lie in a separate byte block. The tests write through the setters, look entries up by
 * name id, and read them through the getters or as raw bytes from GetValueData where the stored
 * form matters. Copies and flattened blocks are compared with the sheet they came from, by hash
 * and by lookup. The pending sheet gathers entries on a side list until CommitPending merges them,
 * and the last test reads spherical-harmonics constants out of a sheet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// This file's own names: its test program compiles as one unit.
namespace ShaderPropertySheetTestsFile
{

namespace
{
    int32_t Id(const char* name) { return GetPropertyNameId(name); }

    // Answers the sheet's colour space query through the pointer. The value 1 makes the sheet
    // convert values flagged as gamma, which the test expecting 0.214041 for 0.5 relies on.
    bool LinearSpace(int* colorSpace)
    {
        *colorSpace = 1;
        return true;
    }

    // The colour space the sheet reads while a test runs.
    struct LinearScope
    {
        LinearScope() { SetActiveColorSpaceQuery(&LinearSpace); }
        // The query is shared by the whole program, so it must be cleared or later tests would run
        // in linear space. It goes back to null and not to an earlier query, so these scopes must
        // not be nested.
        ~LinearScope() { SetActiveColorSpaceQuery(nullptr); }
    };

    int32_t Starts(const ShaderPropertySheet& sheet, int32_t type) { return sheet.GetTypeStart(type); }

    Vector4f VectorNamed(const ShaderPropertySheet& sheet, const char* name)
    {
        int32_t index = sheet.FindVectorIndex(Id(name));
        EXPECT_GE(index, 0) << name;
        // EXPECT_GE records the failure but does not stop the test, so a missing name must not
        // reach GetVector with -1.
        return index >= 0 ? sheet.GetVector(index) : Vector4f();
    }
}

TEST(ShaderPropertySheet, AnEmptySheetFindsNothingHashesToZeroAndFlattensTo32Bytes)
{
    ShaderPropertySheet sheet;
    for (int32_t type = 0; type < 6; ++type)
        EXPECT_EQ(-1, sheet.FindPropertyOfType(Id("_Anything"), type));
    EXPECT_EQ(-1, sheet.FindProperty(Id("_Anything")));
    EXPECT_FALSE(sheet.HasProperty(Id("_Anything")));
    sheet.ComputeHash();
    EXPECT_EQ(0u, sheet.GetHash());
    EXPECT_EQ(0u, sheet.GetLayoutHash());
    // With no entries to store, these 32 bytes are the fixed part of the flat form.
    EXPECT_EQ(32u, sheet.GetFlattenedSize());
    EXPECT_EQ(1, sheet.GetFlagByte());
}

TEST(ShaderPropertySheet, AddingShiftsLaterTypesButNeverMovesValues)
{
    ShaderPropertySheet sheet;
    sheet.SetVector(Id("_V1"), Vector4f(1, 2, 3, 4), 0);
    sheet.SetVector(Id("_V2"), Vector4f(5, 6, 7, 8), 0);
    sheet.SetMatrix(Id("_M"), Matrix4x4f::identity, 0);
    sheet.SetInt(Id("_B"), 9, 0);
    // An offset into the value block and a position in the list behave differently. The float goes
    // in front of the vectors, so the list _V1, _V2, _M becomes _F, _V1, _V2, _M and the matrix
    // moves from 2 to 3. The offset of _V2 must stay the same.
    int32_t vectorOffset = sheet.FindVectorOffset(Id("_V2"));
    int32_t matrixIndex = sheet.FindPropertyOfType(Id("_M"), kShaderPropMatrix);
    sheet.SetFloat(Id("_F"), 0, 0.25f);
    EXPECT_EQ(0, sheet.FindFloatIndex(Id("_F")));
    EXPECT_EQ(matrixIndex + 1, sheet.FindPropertyOfType(Id("_M"), kShaderPropMatrix));
    EXPECT_EQ(vectorOffset, sheet.FindVectorOffset(Id("_V2")));
    EXPECT_EQ(5.0f, sheet.GetVector(sheet.FindVectorIndex(Id("_V2"))).x);
    EXPECT_EQ(0.25f, sheet.GetFloat(0));
    // A float and a vector of one name are two properties.
    sheet.SetFloat(Id("_V1"), 0, 3.0f);
    EXPECT_GE(sheet.FindFloatIndex(Id("_V1")), 0);
    EXPECT_GE(sheet.FindVectorIndex(Id("_V1")), 0);
    EXPECT_TRUE(sheet.HasProperty(Id("_B")));
}

TEST(ShaderPropertySheet, GammaValuesAreStoredLinearAndReadBackInGamma)
{
    LinearScope linear;
    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_Half"), kSheetFlagGamma, 0.5f);
    sheet.SetFloat(Id("_One"), kSheetFlagGamma, 1.0f);
    int32_t half = sheet.FindFloatIndex(Id("_Half"));
    float stored;
    // Read from the value block itself, because GetFloat converts back and would hide the stored
    // form. For 0.5 the sRGB curve gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214.
    std::memcpy(&stored, sheet.GetValueData() + sheet.FindFloatOffset(Id("_Half")), 4);
    EXPECT_NEAR(0.214041f, stored, 1e-6f);
    EXPECT_NEAR(0.5f, sheet.GetFloat(half), 1e-6f);
    // The conversion leaves 1 unchanged, so this can be compared exactly.
    EXPECT_EQ(1.0f, sheet.GetFloat(sheet.FindFloatIndex(Id("_One"))));
    // Once gamma, always gamma; w is never converted.
    sheet.SetFloat(Id("_Half"), 0, 0.5f);
    // The second write passed no gamma flag and 0.5 was still converted: the flag belongs to the
    // property and not to the call.
    std::memcpy(&stored, sheet.GetValueData() + sheet.FindFloatOffset(Id("_Half")), 4);
    EXPECT_NEAR(0.214041f, stored, 1e-6f);
    sheet.SetVector(Id("_Color"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kSheetFlagGamma);
    Vector4f raw;
    std::memcpy(&raw, sheet.GetValueData() + sheet.FindVectorOffset(Id("_Color")), 16);
    EXPECT_NEAR(0.214041f, raw.x, 1e-6f);
    EXPECT_EQ(0.5f, raw.w);
    // Component 3 is w and takes 0.25 as it is. Component 0 is x and ends as 0.214, although
    // neither call passes the gamma flag.
    sheet.SetVectorComponent(Id("_Color"), 3, Vector4f(), 0, 0.25f);
    sheet.SetVectorComponent(Id("_Color"), 0, Vector4f(), 0, 0.5f);
    std::memcpy(&raw, sheet.GetValueData() + sheet.FindVectorOffset(Id("_Color")), 16);
    EXPECT_EQ(0.25f, raw.w);
    EXPECT_NEAR(0.214041f, raw.x, 1e-6f);
}

TEST(ShaderPropertySheet, ArraysAreCappedWithTheirWarnings)
{
    ShaderPropertySheet sheet;
    GfxLogCapture log;
    // The setter gets a bare pointer, so the data must cover the longest count passed below, which
    // is 2000 floats.
    std::vector<float> data(2000, 1.0f);
    int32_t index = sheet.SetArrayProperty(Id("_Big"), kShaderPropFloat, data.data(), 1500);
    EXPECT_EQ(1023, ShaderPropertySheet::DescCount(sheet.GetDescriptor(index)));
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("Property (_Big) exceeds maximum allowed array size (1500). Cap to (1023).", log.messages[0]);
    // Writing the same name again with too many elements warns again; the message is not limited
    // to once per property.
    sheet.SetArrayProperty(Id("_Big"), kShaderPropFloat, data.data(), 2000);
    EXPECT_EQ(2u, log.messages.size());
    // A null pointer sets aside room for four vectors without data. That first size then binds
    // later writes, so the ten vectors of the next call are cut to four.
    sheet.SetArrayProperty(Id("_Small"), kShaderPropVector, nullptr, 4);
    index = sheet.SetArrayProperty(Id("_Small"), kShaderPropVector, data.data(), 10);
    EXPECT_EQ(4, ShaderPropertySheet::DescCount(sheet.GetDescriptor(index)));
    EXPECT_EQ("Property (_Small) exceeds previous array size (10 vs 4). Cap to previous size.", log.messages.back());
    // A count of zero makes no entry, even for a new name.
    EXPECT_EQ(-1, sheet.SetArrayProperty(Id("_None"), kShaderPropFloat, nullptr, 0));
}

TEST(ShaderPropertySheet, AValueBeyondTheOffsetRangeIsRefusedAndTheSheetKept)
{
    ShaderPropertySheet sheet;
    GfxLogCapture log;
    // 16 arrays of 1023 matrices fill the 1 MiB that a descriptor addresses.
    for (int i = 0; i < 16; ++i)
        ASSERT_GE(sheet.SetArrayProperty(Id(("_Bones" + std::to_string(i)).c_str()), kShaderPropMatrix, nullptr, 1023), 0);
    // The arrays take 16 * 1023 * 64 = 1,047,552 bytes, which leaves 1,024 of the 1,048,576. These
    // 64 vectors of 16 bytes fill that exactly, so even a single float no longer fits.
    sheet.SetArrayProperty(Id("_Pad"), kShaderPropVector, nullptr, 64);
    // Taken with the sheet full, so a refused call that had already grown the block or added its
    // name would show.
    size_t bytes = sheet.GetValueByteCount();
    int32_t count = sheet.GetPropertyCount();
    log.messages.clear();
    EXPECT_EQ(-1, sheet.SetArrayProperty(Id("_OneMore"), kShaderPropMatrix, nullptr, 1));
    sheet.SetFloat(Id("_AlsoRefused"), 0, 1.0f);
    EXPECT_EQ(bytes, sheet.GetValueByteCount());
    EXPECT_EQ(count, sheet.GetPropertyCount());
    // One message for each refused call. SetFloat's refusal is seen just here and in the unchanged
    // counts.
    ASSERT_EQ(2u, log.messages.size());
    EXPECT_NE(std::string::npos, log.messages[0].find("'_OneMore' does not fit"));
}

TEST(ShaderPropertySheet, TexturesCarryTheirVectorsAndCheckDimensions)
{
    ShaderPropertySheet sheet;
    ShaderTexturePropertyName main(Id("_MainTex"));
    // A float and a vector come first, so the positions below are taken from the start of the
    // vectors: _Existing is 0 and the texture's own three follow as 1, 2 and 3.
    sheet.SetFloat(Id("_Before"), 0, 1.0f);
    sheet.SetVector(Id("_Existing"), Vector4f(), 0);
    SheetTextureDeclaration declaration{kTexDim2D, Id("white")};
    int32_t offset = sheet.AddTextureProperty(main, &declaration);
    // Made in order after the existing vectors.
    EXPECT_EQ(1, sheet.FindVectorIndex(Id("_MainTex_ST")) - sheet.GetTypeStart(kShaderPropVector));
    EXPECT_EQ(2, sheet.FindVectorIndex(Id("_MainTex_TexelSize")) - sheet.GetTypeStart(kShaderPropVector));
    EXPECT_EQ(3, sheet.FindVectorIndex(Id("_MainTex_HDR")) - sheet.GetTypeStart(kShaderPropVector));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), VectorNamed(sheet, "_MainTex_ST"));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), VectorNamed(sheet, "_MainTex_TexelSize"));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), VectorNamed(sheet, "_MainTex_HDR"));
    EXPECT_EQ(Id("white"), sheet.GetTextureValue(offset).defaultNameId);

    GfxLogCapture log;
    SheetTextureSource cube;
    cube.textureId = 77;
    cube.dimension = kTexDimCube;
    cube.gpuWidth = 64;
    cube.gpuHeight = 32;
    cube.texelWidth = 1.0f / 64;
    cube.texelHeight = 1.0f / 32;
    cube.usageMode = 4;
    sheet.SetTexture(main, &cube);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match", log.messages[0]);
    // The mismatch is reported but not refused: the id is stored, and the texture's vectors are
    // rewritten from the new source.
    EXPECT_EQ(77, sheet.GetTextureValue(sheet.FindProperty(Id("_MainTex"))).textureId);
    EXPECT_EQ(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), VectorNamed(sheet, "_MainTex_TexelSize"));
    EXPECT_EQ(Vector4f(2, 1, -1, 0), VectorNamed(sheet, "_MainTex_HDR"));

    // Values this close are stored as exactly one and zero: 1.0000005 is 5e-7 away from 1, and
    // 1e-7 is that far from 0.
    const float nearlyOne[2] = {1.0000005f, 1.0f}, tiny[2] = {1e-7f, 0.0f};
    sheet.SetTextureScaleOffset(main, nearlyOne, tiny);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), VectorNamed(sheet, "_MainTex_ST"));
    // The rounding is not done component by component. With a y scale of 2 the x scale keeps its
    // 1.0000005.
    const float apart[2] = {1.0000005f, 2.0f}, zero[2] = {0.0f, 0.0f};
    sheet.SetTextureScaleOffset(main, apart, zero);
    EXPECT_EQ(Vector4f(1.0000005f, 2, 0, 0), VectorNamed(sheet, "_MainTex_ST"));
    // The order is scale x, scale y, offset x, offset y, so component 3 is offset y. The other
    // three must survive the write.
    sheet.SetScaleOffsetComponent(main, 3, 0.5f);
    EXPECT_EQ(Vector4f(1.0000005f, 2, 0, 0.5f), VectorNamed(sheet, "_MainTex_ST"));

    // Works by texture id and not by property name. The property itself stays and holds id 0.
    sheet.ClearTextureReferences(77);
    EXPECT_EQ(0, sheet.GetTextureValue(sheet.FindProperty(Id("_MainTex"))).textureId);
    // A null source puts the texel size back to the ones it was made with, so no size of the
    // earlier texture lingers.
    sheet.SetTexture(main, nullptr);
    EXPECT_EQ(Vector4f(1, 1, 1, 1), VectorNamed(sheet, "_MainTex_TexelSize"));
}

TEST(ShaderPropertySheet, CopiesAndFlatViewsAnswerLikeTheOriginal)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_F"), 0, 2.0f);
    sheet.SetVector(Id("_V"), Vector4f(1, 2, 3, 4), 0);
    sheet.SetMatrix(Id("_M"), Matrix4x4f::identity, 0);
    sheet.SetTextureWithDimension(Id("_Tex"), 5, kTexDim3D, 0);
    sheet.SetInt(Id("_Buf"), 42, 0);
    // Must come before the flattening and the copy: their hashes are compared below, and
    // ComputeHash is not called on either before that.
    sheet.ComputeHash();

    // Flatten gets a bare pointer, so the block must already have the full flattened size.
    std::vector<uint8_t> block(sheet.GetFlattenedSize());
    sheet.Flatten(block.data());
    ShaderPropertySheet view;
    view.InitFromFlattened(block.data(), block.size());
    ShaderPropertySheet copy(kMemShader, sheet);
    for (const ShaderPropertySheet* other : {&view, &copy})
    {
        EXPECT_EQ(sheet.GetHash(), other->GetHash());
        EXPECT_EQ(sheet.GetLayoutHash(), other->GetLayoutHash());
        for (const char* name : {"_F", "_V", "_M", "_Tex", "_Buf"})
        {
            // Each name is looked up under every type, so the misses have to agree as well as the
            // hits.
            for (int32_t type = 0; type < kShaderPropTypeCount; ++type)
                EXPECT_EQ(sheet.FindPropertyOfType(Id(name), type), other->FindPropertyOfType(Id(name), type)) << name;
        }
        EXPECT_EQ(2.0f, other->GetFloat(other->FindFloatIndex(Id("_F"))));
        EXPECT_EQ(5, other->GetTextureValue(other->FindProperty(Id("_Tex"))).textureId);
    }
    // A changed value changes the hash but not the layout hash.
    copy.SetFloat(Id("_F"), 0, 3.0f);
    copy.ComputeHash();
    EXPECT_NE(sheet.GetHash(), copy.GetHash());
    EXPECT_EQ(sheet.GetLayoutHash(), copy.GetLayoutHash());
    // A block too short for what it claims gives an empty view.
    ShaderPropertySheet damaged;
    // 40 bytes is more than the 32 of an empty sheet but too little for the five entries that the
    // block declares.
    damaged.InitFromFlattened(block.data(), 40);
    EXPECT_EQ(0, damaged.GetPropertyCount());
}

TEST(ShaderPropertySheet, CopyingATexturePropertyBringsItsVectors)
{
    ShaderPropertySheet source;
    ShaderTexturePropertyName main(Id("_MainTex"));
    // The sheet has no such property yet, so this call makes it, as a 2D texture. The sizes come
    // before their reciprocals here, while the texel size vector holds the reciprocals first.
    source.SetTextureIdWithSize(main, 9, 128, 64, 1.0f / 128, 1.0f / 64);
    ShaderPropertySheet target;
    // The target is empty, so the texel size found below can only have come along with the
    // texture.
    target.CopyTextureProperty(main, source);
    const SheetTextureValue& value = target.GetTextureValue(target.FindProperty(Id("_MainTex")));
    EXPECT_EQ(9, value.textureId);
    EXPECT_EQ(kTexDim2D, value.dimension);
    EXPECT_EQ(Vector4f(1.0f / 128, 1.0f / 64, 128, 64), VectorNamed(target, "_MainTex_TexelSize"));
}

TEST(PendingPropertySheet, PendingEntriesMergeAfterTheirTypesInOrder)
{
    PendingPropertySheet sheet;
    sheet.SetFloat(Id("a"), 0, 1.0f);
    sheet.SetVector(Id("b"), Vector4f(2, 0, 0, 0), 0);
    sheet.SetTextureWithDimension(Id("t"), 1, kTexDim2D, 0);
    EXPECT_EQ(-1, sheet.FindPending(Id("c"), kShaderPropVector));
    // Returns an offset into the value block, where room is already set aside. The value can be
    // written at once, and only the entry itself waits for CommitPending.
    int32_t c = sheet.AddPending(Id("c"), kShaderPropVector, 0);
    const Vector4f cValue(3, 0, 0, 0);
    std::memcpy(sheet.GetValueData() + c, &cValue, 16);
    int32_t d = sheet.AddPending(Id("d"), kShaderPropFloat, 0);
    const float dValue = 4.0f;
    // GetValueData is asked again for each write, because adding an entry may have moved the
    // block.
    std::memcpy(sheet.GetValueData() + d, &dValue, 4);
    // The result is a place on the pending list. Name and type must both match, so the same name
    // asked for as a float gives -1.
    EXPECT_EQ(0, sheet.FindPending(Id("c"), kShaderPropVector));
    EXPECT_EQ(-1, sheet.FindPending(Id("c"), kShaderPropFloat));
    // Textures cannot be pending; the call adds nothing and the counts below do not include it.
    EXPECT_EQ(-1, sheet.AddPending(Id("tex"), kShaderPropTexture, 0));

    sheet.CommitPending();
    // Type comes first, then age. The floats are a and the merged d, the vectors b and the merged
    // c, and the texture t ends up last although it was there before the merge.
    const char* order[] = {"a", "d", "b", "c", "t"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Id(order[i]), sheet.GetName(i)) << i;
    // Floats start at 0, vectors at 2 and matrices at 4. There are no matrices, so textures start
    // at 4 too, and the empty last type starts at 5. The sixth number is the end of the list,
    // which is why the loop runs up to and including the type count.
    const int32_t starts[] = {0, 2, 4, 4, 5, 5};
    for (int32_t t = 0; t <= kShaderPropTypeCount; ++t)
        EXPECT_EQ(starts[t], Starts(sheet, t)) << t;
    EXPECT_EQ(4.0f, sheet.GetFloat(1));
    EXPECT_EQ(3.0f, sheet.GetVector(3).x);
    EXPECT_EQ(0u, sheet.GetPendingCount());
    // An empty list leaves the sheet as it is.
    sheet.CommitPending();
    EXPECT_EQ(5, sheet.GetPropertyCount());
}

// A renderer's own spherical-harmonics constants: the ones its sheet holds
// replace the defaults, the rest stay, and other vectors are ignored.
TEST(ShaderPropertySheet, SphericalHarmonicsComeFromTheSheetOverTheDefaultSet)
{
    Vector4f out[7];
    // A null sheet is allowed and gives the whole default set.
    ReadSHFromPropertySheet(out, nullptr);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], kDefaultSHShaderConstants[i]) << i;
    EXPECT_EQ(out[6], Vector4f(0, 0, 0, 1));

    ShaderPropertySheet sheet;
    sheet.SetVector(Id("_Tint"), Vector4f(9, 9, 9, 9), 0);
    ReadSHFromPropertySheet(out, &sheet);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], kDefaultSHShaderConstants[i]) << "without the seven names, " << i;

    // Pins the built-in id of this name, the 0x40000000 mark with index 68. If the table moves,
    // the test stops here before the results below are read.
    ASSERT_EQ(Id("vezoz_SHAr"), 0x40000000 | 68);
    // Set out of order on purpose: this one lands in out[6], the next in out[1] and the last in
    // out[3], so the name decides the slot.
    sheet.SetVector(Id("vezoz_SHC"), Vector4f(7, 7, 7, 0), 0);
    sheet.SetVector(Id("vezoz_SHAg"), Vector4f(1, 2, 3, 4), 0);
    sheet.SetVector(Id("vezoz_SHBr"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 0);
    ReadSHFromPropertySheet(out, &sheet);
    // The sheet was given no vezoz_SHAr, so this slot keeps its default of zeros.
    EXPECT_EQ(out[0], Vector4f(0, 0, 0, 0));
    EXPECT_EQ(out[1], Vector4f(1, 2, 3, 4));
    EXPECT_EQ(out[3], Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(out[6], Vector4f(7, 7, 7, 0));
}

}  // namespace ShaderPropertySheetTestsFile
