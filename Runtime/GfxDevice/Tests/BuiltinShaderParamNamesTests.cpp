/*
 * Checks the translation between built-in shader parameter names and their numbers, in both
 * directions, for the vector, matrix, instance matrix and texture groups. A table covers chosen
 * names, aliases and misses, and a loop then sends every number of each group through its name and
 * back. The last test checks that lookups work again after the name tables were cleaned up.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/BuiltinShaderValues.h"

namespace
{
    using FindFunction = bool (*)(const char*, int32_t*);

    // One expected lookup. The group text serves only the failure message; the function pointer
    // decides which group is searched.
    struct Lookup
    {
        const char* group;
        FindFunction find;
        const char* name;
        int32_t number;  // -1: not found
        int32_t arraySize;  // 0: the group keeps no sizes
    };
}

TEST(BuiltinShaderParamNames, NamesAliasesAndArraysFindTheirNumbers)
{
    // Several names may share a number: three spellings lead to matrix 6. An array's plain name
    // finds its first element with the full size, so "vezoz_LightColor" is 0 with size 8, while
    // "vezoz_LightColor3" is 3 with size 1. The misses show that case matters and that a name
    // known to one group need not exist in another.
    const Lookup lookups[] = {
        {"vector", &FindBuiltinVectorParam, "vezoz_LightColor", 0, 8},
        {"vector", &FindBuiltinVectorParam, "vezoz_LightColor3", 3, 1},
        {"vector", &FindBuiltinVectorParam, "_ProjectionParams", kShaderVecProjectionParams, 1},
        {"vector", &FindBuiltinVectorParam, "vezoz_HalfStereoSeparation", 120, 1},
        {"vector", &FindBuiltinVectorParam, "glstate_light2_position", 10, 1},
        {"vector", &FindBuiltinVectorParam, "vezoz_CameraWorldClipPlanes", 90, 6},
        {"vector", &FindBuiltinVectorParam, "_ShadowOffsets", 48, 4},
        {"vector", &FindBuiltinVectorParam, "vezoz_lightcolor0", -1, 0},
        {"vector", &FindBuiltinVectorParam, "VEZOZ_LightColor0", -1, 0},
        {"vector", &FindBuiltinVectorParam, "", -1, 0},
        {"matrix", &FindBuiltinMatrixParam, "_World2Shadow", 6, 4},
        {"matrix", &FindBuiltinMatrixParam, "vezoz_World2Shadow0", 6, 4},
        {"matrix", &FindBuiltinMatrixParam, "vezoz_WorldToShadow", 6, 4},
        {"matrix", &FindBuiltinMatrixParam, "_LightMatrix0", 15, 1},
        {"matrix", &FindBuiltinMatrixParam, "vezoz_MatrixPreviousMI", 20, 1},
        {"matrix", &FindBuiltinMatrixParam, "vezoz_ObjectToWorld", -1, 0},
        {"instance", &FindBuiltinInstanceMatrixParam, "_Object2World", 0, 0},
        {"instance", &FindBuiltinInstanceMatrixParam, "_World2Object", 1, 0},
        {"instance", &FindBuiltinInstanceMatrixParam, "vezoz_MatrixVP", 5, 0},
        {"texture", &FindBuiltinTextureParam, "grey", 4, 0},
        {"texture", &FindBuiltinTextureParam, "vezoz_ProbeVolumeSH", 24, 0},
        {"texture", &FindBuiltinTextureParam, "White", -1, 0},
    };
    for (const Lookup& lookup : lookups)
    {
        SCOPED_TRACE(std::string(lookup.group) + " \"" + lookup.name + "\"");
        // A start value that no row expects, so a failed lookup that writes the number anyway is
        // noticed.
        int32_t number = 12345;
        const bool found = lookup.find(lookup.name, &number);
        EXPECT_EQ(found, lookup.number >= 0);
        EXPECT_EQ(number, found ? lookup.number : 12345) << "written only when found";
        EXPECT_EQ(lookup.find(lookup.name, nullptr), found) << "the number may be left out";
        if (found && lookup.arraySize > 0)
        {
            // The size function is picked by comparing the lookup function, with matrix as the
            // fallback. Instance and texture rows must therefore keep the size 0, or they would be
            // checked against matrix sizes.
            const uint16_t size = lookup.find == &FindBuiltinVectorParam ? GetBuiltinVectorParamArraySize(number)
                                                                        : GetBuiltinMatrixParamArraySize(number);
            EXPECT_EQ(size, lookup.arraySize);
        }
    }
}

// Each group is tested at its first number past the end, such as 121 after the last vector 120.
// Numbers count per group: "glstate_matrix_projection" is 0 among the matrices but 4 among the
// instance matrices. Number 0 of the vectors gives back the element name "vezoz_LightColor0", not
// the array alias.
TEST(BuiltinShaderParamNames, NumbersGiveNamesBackAndOutsideIsNoninit)
{
    EXPECT_STREQ(GetBuiltinVectorParamName(0), "vezoz_LightColor0");
    EXPECT_STREQ(GetBuiltinVectorParamName(38), "_ProjectionParams");
    EXPECT_STREQ(GetBuiltinVectorParamName(120), "vezoz_HalfStereoSeparation");
    EXPECT_STREQ(GetBuiltinVectorParamName(121), "<noninit>");
    EXPECT_STREQ(GetBuiltinVectorParamName(-1), "<noninit>");
    EXPECT_STREQ(GetBuiltinMatrixParamName(0), "glstate_matrix_projection");
    EXPECT_STREQ(GetBuiltinMatrixParamName(21), "<noninit>");
    EXPECT_STREQ(GetBuiltinInstanceMatrixParamName(4), "glstate_matrix_projection");
    EXPECT_STREQ(GetBuiltinInstanceMatrixParamName(6), "<noninit>");
    EXPECT_STREQ(GetBuiltinTextureParamName(0), "white");
    EXPECT_STREQ(GetBuiltinTextureParamName(25), "<noninit>");
}

// If two numbers of a group shared a name, the lookup could return only one of them and the other
// would fail here.
TEST(BuiltinShaderParamNames, EveryBaseNameFindsItsOwnNumber)
{
    struct Group
    {
        FindFunction find;
        const char* (*name)(int32_t);
        int32_t count;
    };
    const Group groups[] = {
        {&FindBuiltinInstanceMatrixParam, &GetBuiltinInstanceMatrixParamName, kShaderInstanceMatCount},
        {&FindBuiltinVectorParam, &GetBuiltinVectorParamName, kShaderVecCount},
        {&FindBuiltinMatrixParam, &GetBuiltinMatrixParamName, kShaderMatCount},
        {&FindBuiltinTextureParam, &GetBuiltinTextureParamName, kShaderTexEnvNameCount},
    };
    for (const Group& group : groups)
    {
        for (int32_t i = 0; i < group.count; ++i)
        {
            // Reset for each name, so a lookup that writes nothing leaves -1, which equals no
            // index.
            int32_t number = -1;
            EXPECT_TRUE(group.find(group.name(i), &number)) << group.name(i);
            EXPECT_EQ(number, i) << group.name(i);
        }
    }
}

// The second Cleanup checks that cleaning up twice in a row is allowed. No Initialize follows, so
// the lookup itself has to bring the names back.
TEST(BuiltinShaderParamNames, CleanupThenLookupBuildsAgain)
{
    BuiltinShaderParamNames::Initialize();
    BuiltinShaderParamNames::Cleanup();
    BuiltinShaderParamNames::Cleanup();
    int32_t number = -1;
    EXPECT_TRUE(FindBuiltinMatrixParam("vezoz_MatrixV", &number));
    EXPECT_EQ(number, 1);
}
