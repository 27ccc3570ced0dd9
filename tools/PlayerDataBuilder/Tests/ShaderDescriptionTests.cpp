// The builder's shader description format: what a description gives the
// shader, a bad one stopping with its file and line, and the keyword defines
// of a variant's program text.

#include <gtest/gtest.h>

#include <string>

#include "tools/PlayerDataBuilder/ShaderDescription.h"

namespace ShaderDescriptionTestsFile
{
    using ShaderDescriptionFormat::Parse;
    using ShaderDescriptionFormat::Pass;
    using ShaderDescriptionFormat::VariantText;
    using ShaderDescriptionFormat::CheckProgramText;
    // The alias only shortens the name of the parser's result type, so each test below fills a
    // Description through Parse.
    typedef ShaderDescriptionFormat::Shader Description;

    // Parses one full description and reads the result back field by field. The numbers expected
    // below are the stored codes of the words in the text, so renumbering a word in the parser
    // breaks this test even if the description still parses.
    TEST(ShaderDescription, ADescriptionGivesNamePropertiesSubshadersAndPassState)
    {
        // The text mixes plain numbers, state words and bracketed property names, so the checks
        // can tell how each kind is stored. Comments and indentation must not reach the result:
        // the shader line ends in a comment, yet the name reads back as "UI/Test Shader".
        const char* const text =
            "# a comment line\n"
            "shader \"UI/Test Shader\"   # a trailing comment\n"
            "resource builtin 69 \"Internal-Colored.shader\"\n"
            "fallback \"Unlit/Color\"\n"
            "property _Color \"Tint\" color 1 0.5 0 1\n"
            "property _MainTex \"Texture\" texture cube white noscaleoffset perrendererdata\n"
            "property _Cut \"Cut\" range 0.25 0 1\n"
            "property _Stencil \"Stencil\" float 3 hideininspector\n"
            "subshader\n"
            "lod 200\n"
            "tag Queue Transparent\n"
            "pass\n"
            "  name \"FIRST\"\n"
            "  tag LightMode Always\n"
            "  blend srcalpha oneminussrcalpha one zero\n"
            "  blendop revsub max\n"
            "  cull off\n"
            "  zwrite off\n"
            "  ztest [_ZTest]\n"
            "  colormask rgb\n"
            "  offset -1 [_Bias]\n"
            "  stencil ref [_Stencil] comp equal pass incrwrap readmask 15\n"
            "  variant\n"
            "  variant KEY_A KEY_B\n"
            "  program Test\n"
            "subshader\n"
            "pass\n"
            "  program Other\n";
        Description s;
        std::string error;
        // An assertion rather than an expectation, because the checks after it index into vectors
        // that a failed parse may leave empty; the parser's own message is printed with the
        // failure.
        ASSERT_TRUE(Parse(text, "test.shader", s, error)) << error;
        EXPECT_EQ(s.name, "UI/Test Shader");
        EXPECT_TRUE(s.builtin);
        EXPECT_EQ(s.localID, 69);
        EXPECT_EQ(s.resourceName, "Internal-Colored.shader");
        EXPECT_EQ(s.fallback, "Unlit/Color");
        // Guards the four indexed reads that follow; the properties must keep the order in which
        // the text gives them.
        ASSERT_EQ(s.properties.size(), 4u);
        EXPECT_EQ(s.properties[0].type, 0);
        // The defaults hold the numbers in text order, so index 1 is the 0.5 of "1 0.5 0 1".
        EXPECT_EQ(s.properties[0].defaults[1], 0.5f);
        EXPECT_EQ(s.properties[1].type, 4);
        EXPECT_EQ(s.properties[1].textureDimension, 4);
        EXPECT_EQ(s.properties[1].defaultTexture, "white");
        // Flags add up as bits: this property has noscaleoffset and perrendererdata, which
        // together give 6, while hideininspector on the last property gives 1.
        EXPECT_EQ(s.properties[1].flags, 6u);
        EXPECT_EQ(s.properties[2].type, 3);
        // A range stores its default, lower end and upper end in that order: "0.25 0 1" puts the
        // upper end, 1, at index 2.
        EXPECT_EQ(s.properties[2].defaults[2], 1.0f);
        EXPECT_EQ(s.properties[3].flags, 1u);

        ASSERT_EQ(s.subShaders.size(), 2u);
        EXPECT_EQ(s.subShaders[0].lod, 200);
        ASSERT_EQ(s.subShaders[0].tags.size(), 1u);
        // The at() call throws on a missing pass instead of reading past the end, and the
        // reference stays valid because the description is not changed afterwards.
        const Pass& p = s.subShaders[0].passes.at(0);
        EXPECT_EQ(p.name, "FIRST");
        EXPECT_EQ(p.tags.at(0).first, "LightMode");
        // The four words of "blend srcalpha oneminussrcalpha one zero" fill the colour pair first
        // (5 and 10), then the alpha pair (1 and 0). Since the alpha factors are given on their
        // own, separateAlpha must be set.
        EXPECT_EQ(p.srcBlend.value, 5.0f);
        EXPECT_EQ(p.dstBlend.value, 10.0f);
        EXPECT_EQ(p.srcBlendAlpha.value, 1.0f);
        EXPECT_EQ(p.dstBlendAlpha.value, 0.0f);
        EXPECT_TRUE(p.separateAlpha);
        // "blendop revsub max" gives two operations, the first for colour and the second for
        // alpha.
        EXPECT_EQ(p.blendOp.value, 2.0f);
        EXPECT_EQ(p.blendOpAlpha.value, 4.0f);
        EXPECT_EQ(p.cull.value, 0.0f);
        EXPECT_EQ(p.zWrite.value, 0.0f);
        // A bracketed value is kept as a property name without its brackets, where a plain one
        // ends up as a number in value. The offset line mixes both: -1 is a number and [_Bias] a
        // name, so the form is chosen for each value and not for the line.
        EXPECT_EQ(p.zTest.property, "_ZTest");
        // The mask has one bit for each channel: red 8, green 4, blue 2 and alpha 1, so "rgb" is 8
        // + 4 + 2 = 14.
        EXPECT_EQ(p.colorMask.value, 14.0f);
        EXPECT_EQ(p.offsetFactor.value, -1.0f);
        EXPECT_EQ(p.offsetUnits.property, "_Bias");
        EXPECT_TRUE(p.stencil.enabled);
        EXPECT_EQ(p.stencil.ref.property, "_Stencil");
        EXPECT_EQ(p.stencil.comp.value, 3.0f);
        EXPECT_EQ(p.stencil.pass.value, 6.0f);
        // Only readmask is given in the text, so it changes to 15 while the write mask keeps its
        // default of 255.
        EXPECT_EQ(p.stencil.readMask.value, 15.0f);
        EXPECT_EQ(p.stencil.writeMask.value, 255.0f);
        // A bare "variant" line counts as a variant with an empty keyword list, so the two lines
        // give two entries, and the keywords of the second keep their order.
        ASSERT_EQ(p.variants.size(), 2u);
        EXPECT_TRUE(p.variants[0].empty());
        EXPECT_EQ(p.variants[1], (std::vector<std::string>{"KEY_A", "KEY_B"}));
        EXPECT_EQ(p.program, "Test");
        // A pass without variant lines has the one without keywords; defaults hold.
        const Pass& q = s.subShaders[1].passes.at(0);
        ASSERT_EQ(q.variants.size(), 1u);
        EXPECT_TRUE(q.variants[0].empty());
        // This pass states nothing but its program, so these are the parser's own defaults: depth
        // comparison 4, depth writing on, cull mode 2 and all four channels, 8 + 4 + 2 + 1 = 15.
        // Changing one changes the result of descriptions that leave the setting out.
        EXPECT_EQ(q.zTest.value, 4.0f);
        EXPECT_EQ(q.zWrite.value, 1.0f);
        EXPECT_EQ(q.cull.value, 2.0f);
        EXPECT_EQ(q.colorMask.value, 15.0f);
        EXPECT_FALSE(q.stencil.enabled);
    }

    // Runs a table of bad texts and compares the whole message, so a reworded error or a shifted
    // line number has to be changed here too.
    TEST(ShaderDescription, ABadDescriptionNamesItsFileAndLine)
    {
        const std::string head = "shader \"A\"\nresource extra\n";
        const struct
        {
            // A std::string and not a char pointer, since the last row holds a zero byte in its
            // middle. Its length is given as 11 (nine letters, the zero and the newline); without
            // it the text would end at the zero.
            std::string text;
            const char* message;
        } cases[] = {
            {"resource extra\n", "a.shader:1: the description names no shader (\"shader <name>\")"},
            {"shader \"A\"\n", "a.shader:1: the description says not where the shader goes (\"resource builtin|extra\")"},
            {"shader \"A\nresource extra\n", "a.shader:1: unterminated quoted text"},
            {head + "shader \"B\"\n", "a.shader:3: \"shader\" given twice"},
            {head + "resource builtin x \"y\"\n", "a.shader:3: \"resource\" given twice"},
            {"shader \"A\"\nresource builtin 0 \"y\"\n", "a.shader:2: \"resource\" takes \"extra\" or \"builtin <local id> <resource name>\""},
            {head + "property _C \"C\" color 1 1 1\n", "a.shader:3: property \"_C\" needs 4 numbers"},
            {head + "property _C \"C\" color 1 1 1 nan\n", "a.shader:3: property \"_C\" needs 4 numbers"},
            {head + "property _C \"C\" colour 1 1 1 1\n", "a.shader:3: \"colour\" is no property type (color, vector, float, range, texture)"},
            {head + "property _R \"R\" range 0.5 1 0\n", "a.shader:3: the range of \"_R\" runs backwards"},
            {head + "property _T \"T\" texture 4D white\n",
             "a.shader:3: a texture property takes a dimension (2D, 3D, cube, 2DArray, cubeArray, any) and a default"},
            {head + "property _F \"F\" float 1\nproperty _F \"F\" float 2\n", "a.shader:4: property \"_F\" given twice"},
            {head + "property 1F \"F\" float 1\n", "a.shader:3: \"1F\" is no property name"},
            {head + "property _F \"F\" float 1 shiny\n", "a.shader:3: \"shiny\" is no property flag"},
            {head + "pass\n", "a.shader:3: this belongs inside a subshader"},
            {head + "subshader\n", "a.shader:3: a subshader without passes"},
            {head + "subshader\npass\n", "a.shader:4: the pass names no program"},
            {head + "subshader\npass\nlod 3\n", "a.shader:5: \"lod\" belongs to the subshader, before its passes"},
            {head + "subshader\nlod -3\n", "a.shader:4: the level of detail must be a whole number from 0"},
            {head + "subshader\ntag Queue A\ntag Queue B\n", "a.shader:5: tag \"Queue\" given twice"},
            {head + "subshader\ncull off\n", "a.shader:4: \"cull\" is not known here (pass state belongs inside a pass)"},
            {head + "subshader\npass\ncull sideways\n", "a.shader:5: \"sideways\" is no cull mode (off, front, back)"},
            {head + "subshader\npass\nztest sometimes\n", "a.shader:5: \"sometimes\" is no comparison"},
            {head + "subshader\npass\nzwrite\n", "a.shader:5: \"zwrite\" takes 1 value"},
            {head + "subshader\npass\nblend one\n", "a.shader:5: \"blend\" takes off, two factors, or four (colour, then alpha)"},
            {head + "subshader\npass\nblend one plenty\n", "a.shader:5: \"plenty\" is no blend factor"},
            {head + "subshader\npass\nblendop mix\n", "a.shader:5: \"mix\" is no blend operation"},
            {head + "subshader\npass\ncolormask rgbx\n", "a.shader:5: \"rgbx\" is no colour mask (letters of rgba, 0 to 15)"},
            {head + "subshader\npass\ncolormask 16\n", "a.shader:5: \"16\" is no colour mask (letters of rgba, 0 to 15)"},
            {head + "subshader\npass\nstencil ref\n", "a.shader:5: \"stencil\" takes pairs of a setting and its value"},
            {head + "subshader\npass\nstencil ref 300\n", "a.shader:5: stencil values run from 0 to 255"},
            {head + "subshader\npass\nstencil pass smash\n", "a.shader:5: \"smash\" is no stencil operation"},
            {head + "subshader\npass\nstencil depth 1\n", "a.shader:5: \"depth\" is no stencil setting"},
            {head + "subshader\npass\nztest [1bad]\n", "a.shader:5: \"1bad\" is no property name"},
            {head + "subshader\npass\nvariant A-B\n", "a.shader:5: \"A-B\" is no keyword"},
            {head + "subshader\npass\nvariant A\nvariant A\n", "a.shader:6: the same variant twice"},
            {head + "subshader\npass\nprogram a/../b\n", "a.shader:5: \"a/../b\" is no program file name"},
            {head + "subshader\npass\nprogram A\nprogram B\n", "a.shader:6: the pass names a program twice"},
            {head + "subshader\npass\nshine on\n", "a.shader:5: \"shine\" is not known"},
            {head + std::string("subshader\0\n", 11), "a.shader:3: a zero byte in the text"},
        };
        for (const auto& c : cases)
        {
            // Both results are made anew for each row, so no name, property or message from an
            // earlier text can affect the next one.
            Description s;
            std::string error;
            // The text is printed with a failure because the loop alone would not show which row
            // went wrong.
            EXPECT_FALSE(Parse(c.text, "a.shader", s, error)) << c.text;
            EXPECT_EQ(error, c.message) << c.text;
        }
    }

    // Covers program texts with and without a version line, then the check that both stage
    // sections are present.
    TEST(ShaderDescription, VariantKeywordsAreDefinedAtTheStartOfEachStage)
    {
        // GLSL wants the #version directive before other directives, so the defines must go after
        // it. The text ends without a newline on purpose, for the two checks that follow.
        const std::string es300 = "// note\n#ifdef VERTEX\n#version 300 es\nvoid main() {}\n#endif\n"
                                  "#ifdef FRAGMENT\n#version 300 es\nvoid main() {}\n#endif";
        // Without keywords the text comes back byte for byte, still without a final newline. With
        // keywords it is rebuilt line by line and ends in one, which the next expected text shows.
        EXPECT_EQ(VariantText(es300, {}), es300);
        EXPECT_EQ(VariantText(es300, {"A", "B"}),
                  "// note\n#ifdef VERTEX\n#version 300 es\n#define A 1\n#define B 1\nvoid main() {}\n#endif\n"
                  "#ifdef FRAGMENT\n#version 300 es\n#define A 1\n#define B 1\nvoid main() {}\n#endif\n");
        // With no version line to stay behind, the defines come directly after the #ifdef of the
        // stage. Both stages need their own copy, because only one of the two sections is active
        // in a compile.
        const std::string es100 = "#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n";
        EXPECT_EQ(VariantText(es100, {"K"}),
                  "#ifdef VERTEX\n#define K 1\nvoid main() {}\n#endif\n#ifdef FRAGMENT\n#define K 1\nvoid main() {}\n#endif\n");

        std::string reason;
        EXPECT_TRUE(CheckProgramText(es100, reason));
        // A text with a vertex section alone must fail, and the reason has to name the missing
        // section exactly.
        EXPECT_FALSE(CheckProgramText("#ifdef VERTEX\n#endif\n", reason));
        EXPECT_EQ(reason, "the text has no \"#ifdef FRAGMENT\" section");
    }
}
