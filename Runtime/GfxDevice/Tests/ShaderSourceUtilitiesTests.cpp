/*
 * Checks the text helpers for shader source and parameter names, and the lookup of a pass's light
 * mode from its tags. The tests on text are tables of inputs with expected outputs, and they fill
 * output variables with odd values first to show what a call writes and what it leaves alone. The
 * light mode test changes one tag in a map step by step and needs the shader vocabulary set up
 * beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/ShaderSourceUtilities.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"

namespace
{
    TEST(ShaderSourceUtilities, IfdefSectionsAreJoinedAndCutFromTheRemainder)
    {
        struct Case
        {
            const char* source;
            const char* result;
            const char* remainder;
        };
        // The result begins right after the name, line break included, and stops before the
        // matching "#endif". The remainder loses everything from "#ifdef" through "#endif", so the
        // breaks on both sides stay. Nested conditionals are counted: in the first row the
        // "#endif" after "x" closes the inner "#if", and "v2" still belongs to the section.
        const Case cases[] = {
            // Two sections, a nested "#if" in the first.
            {"common\n#ifdef VERTEX\nv1\n#if X\nx\n#endif\nv2\n#endif\nmiddle\n#ifdef FRAGMENT\nf\n#endif\n#ifdef VERTEX\nv3\n#endif\ntail",
             "\nv1\n#if X\nx\n#endif\nv2\n\nv3\n", "common\n\nmiddle\n#ifdef FRAGMENT\nf\n#endif\n\ntail"},
            // The needle followed by a letter is another name.
            {"#ifdef VERTEXLM\na\n#endif\n#ifdef VERTEX\tb\n#endif", "\tb\n", "#ifdef VERTEXLM\na\n#endif\n"},
            // A section without its "#endif" stays in the remainder.
            {"#ifdef VERTEX\na\n#endif\nrest\n#ifdef VERTEX\nopen", "\na\n", "\nrest\n#ifdef VERTEX\nopen"},
            {"#ifdef VERTEX\nnever closed", "", "#ifdef VERTEX\nnever closed"},
            {"no sections", "", "no sections"},
            {"#ifdef VERTEX", "", "#ifdef VERTEX"},
        };
        for (const Case& c : cases)
        {
            // Filled beforehand to show that the call replaces old contents, also where there is
            // no section to cut.
            core::string remainder("stale");
            const core::string result = ExtractIfdefSections("VERTEX", core::string(c.source), &remainder);
            EXPECT_EQ(result, c.result) << c.source;
            EXPECT_EQ(remainder, c.remainder) << c.source;
            // The remainder is optional, and leaving it out must not change the result.
            EXPECT_EQ(ExtractIfdefSections("VERTEX", core::string(c.source), nullptr), c.result);
        }
    }

    TEST(ShaderSourceUtilities, ArrayNamesEndInTheFirstElementOrHaveSeveral)
    {
        struct Case
        {
            const char* name;
            int32_t arraySize;
            bool result, flag;
        };
        // The flag tells of a "[0]" ending with a name before it. "[0]" by itself counts as an
        // array through its size of 4 and leaves the flag false. "[1]" is not a first element, so
        // with size 0 it is no array.
        const Case cases[] = {
            {"_Colors[0]", 1, true, true}, {"a[0]", 0, true, true}, {"[0]", 4, true, false},
            {"_Colors", 4, true, false}, {"_Color", 1, false, false}, {"_Colors[1]", 0, false, false},
        };
        for (const Case& c : cases)
        {
            // Starts as the opposite of the expected value, so a call that failed to write it
            // would be noticed.
            bool flag = !c.flag;
            EXPECT_EQ(IsArrayParameterName(c.name, std::strlen(c.name), c.arraySize, &flag), c.result) << c.name;
            EXPECT_EQ(flag, c.flag) << c.name;
        }
    }

    TEST(ShaderSourceUtilities, StructParameterNamesSplitIntoStructIndexAndMember)
    {
        struct Case
        {
            const char* name;
            bool result;
            const char* structName;
            const char* member;
            int32_t index;
            const char* error;
        };
        // A true result means the name has the form of a struct parameter, not that it was parsed:
        // the malformed rows return true with an error, empty names and an untouched index.
        // "_Plain" returns false without an error. A dot without brackets gives index 0.
        const Case cases[] = {
            {"Props[3]._Color", true, "Props", "_Color", 3, ""},
            {"Props[0]._Color", true, "Props", "_Color", 0, ""},
            {"Props[12]._M", true, "Props", "_M", 12, ""},
            {"Props[x]._Color", true, "", "", -7, "array index of struct parameter 'Props[x]._Color' cannot be recognized"},
            {"Props[-2]._Color", true, "", "", -7, "array index of struct parameter 'Props[-2]._Color' cannot be recognized"},
            {"Props[1].Inner[2].x", true, "", "", -7, "struct parameter 'Props[1].Inner[2].x' has nested arrays"},
            {"PropsArray._Color", true, "PropsArray", "_Color", 0, ""},
            {"_Plain", false, "", "", -7, ""},
            // From shader data: "]." with no "[" before it.
            {"Props]._Color", true, "", "", -7, "array index of struct parameter 'Props]._Color' cannot be recognized"},
            {"Props]._Color[2]", true, "", "", -7, "array index of struct parameter 'Props]._Color[2]' cannot be recognized"},
        };
        for (const Case& c : cases)
        {
            core::string structName, member, error;
            // Negative indices are refused, so -7 cannot come from parsing and shows that the call
            // left the index alone.
            int32_t index = -7;
            EXPECT_EQ(ParseStructParameterName(c.name, structName, member, index, error), c.result) << c.name;
            EXPECT_EQ(structName, c.structName) << c.name;
            EXPECT_EQ(member, c.member) << c.name;
            EXPECT_EQ(index, c.index) << c.name;
            EXPECT_EQ(error, c.error) << c.name;
        }
    }

    TEST(ShaderSourceUtilities, PassLightModeComesFromTheLightModeTag)
    {
        EnsureShaderVocabulary();
        std::map<int32_t, int32_t> tags;
        EXPECT_EQ(GetPassLightMode(7, tags), 7) << "no tag: the default";
        // From here on the tag exists, so the default 7 is no longer returned, whatever the tag's
        // value.
        tags[kShaderTagLightMode] = GetShaderTagID("FORWARDBASE");
        EXPECT_EQ(GetPassLightMode(7, tags), 4);
        tags[kShaderTagLightMode] = GetShaderTagID("ForwardBase");
        EXPECT_EQ(GetPassLightMode(7, tags), 4) << "tags compare without letter case";
        tags[kShaderTagLightMode] = GetShaderTagID("SRPDEFAULTUNLIT");
        EXPECT_EQ(GetPassLightMode(7, tags), 14);
        tags[kShaderTagLightMode] = GetShaderTagID("ALWAYS");
        EXPECT_EQ(GetPassLightMode(7, tags), 0);
        // A value with no light mode of its own gives 13 and not the default, which is kept for a
        // missing tag.
        tags[kShaderTagLightMode] = GetShaderTagID("SomethingElse");
        EXPECT_EQ(GetPassLightMode(7, tags), 13);
    }
}
