// GLSL programs without a context: the text work on program sources, and
// uniform staging and upload against a recording entry-point table that
// reports a scripted list of uniforms.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/GlesRecordingApi.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GlslSource.h"
#include "Runtime/GfxDevice/opengles/GpuProgramGLSL.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace GlslProgramTestsFile
{

std::string Str(const core::string& s) { return std::string(s.c_str(), s.size()); }

// ---------------------------------------------------------------------------
// Source text

TEST(GlslSource, InstancingSizeIsWrittenLeftAlignedPastTheFirstTwoUses)
{
    // The cases are built from the constant itself, so they stay right if the identifier is
    // renamed, provided its length still fits the padding expected below.
    const std::string id = kGlslInstancingIdentifier;
    struct Case
    {
        std::string text;
        size_t hits;
        std::vector<size_t> positions;
    };
    // The hit count covers every use, but positions are kept only from the third on. In the third
    // case that use starts after "#ifndef " (8 characters), the identifier, "\n#define " (9), the
    // identifier again and " 2\nvec4 a[" (10). The last case shows that uses with nothing between
    // them are still found separately.
    const Case cases[] = {
        {"no use", 0, {}},
        {"#define " + id + " 2\nA[" + id + "]", 2, {}},
        {"#ifndef " + id + "\n#define " + id + " 2\nvec4 a[" + id + "];", 3, {8 + id.size() + 9 + id.size() + 10}},
        {id + id + id + id, 4, {2 * id.size(), 3 * id.size()}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<size_t> positions;
        EXPECT_EQ(FindInstancingPositions(core::string(c.text.c_str()), positions), c.hits) << c.text;
        EXPECT_EQ(std::vector<size_t>(positions.begin(), positions.end()), c.positions) << c.text;
    }

    // The buffer has no terminating zero: the digits are padded with blanks to the full identifier
    // length. That is why the string below is built with an explicit size, two digits and 33
    // blanks making 35 characters.
    char formatted[kGlslInstancingIdentifierLength];
    FormatInstancingSize(16, formatted);
    EXPECT_EQ(std::string(formatted, sizeof(formatted)), "16" + std::string(33, ' '));

    // The number overwrites the identifier in place, so the text keeps its length and positions
    // found earlier stay valid. The #ifndef and #define at the top must keep the identifier, which
    // is why the first two uses are not listed.
    core::string text(cases[2].text.c_str());
    dynamic_array<size_t> positions;
    FindInstancingPositions(text, positions);
    WriteInstancingSize(text, positions, 16);
    EXPECT_EQ(Str(text), "#ifndef " + id + "\n#define " + id + " 2\nvec4 a[16" + std::string(33, ' ') + "];");
}

// Each stage should receive the text outside all sections plus its own section, with the other
// sections cut out. Cutting the vertex section leaves the line break after its #endif, hence the
// empty line between the version and the shared uniform.
TEST(GlslSource, StagesTakeTheSharedTextAndWhitespaceStagesStayAbsent)
{
    const core::string source("#version 300 es\n"
                              "#ifdef VERTEX\nvoid main() {}\n#endif\n"
                              "uniform vec4 _Shared;\n"
                              "#ifdef FRAGMENT\n\tvoid main() {}  \n#endif\n"
                              "#ifdef GEOMETRY\n \t \n\n#endif\n"
                              "#ifdef HULL\nx#endif\n");
    core::string stages[kGlslStageSlots];
    SplitGlslStages(source, stages);
    struct Case
    {
        int32_t stage;
        std::string ending;
    };
    // The fragment section starts with a tab and ends with two blanks and a line break. The
    // expected ending keeps the tab and drops the rest, so only the tail is trimmed.
    for (const Case& c : {Case{kGlslStageVertex, "\nvoid main() {}"}, Case{kGlslStageFragment, "\n\tvoid main() {}"}})
    {
        const std::string text = Str(stages[c.stage]);
        EXPECT_EQ(text.rfind("#version 300 es\n\nuniform vec4 _Shared;\n", 0), 0u) << text;
        EXPECT_EQ(text.find("#ifdef"), std::string::npos) << text;
        ASSERT_GE(text.size(), c.ending.size());
        EXPECT_EQ(text.substr(text.size() - c.ending.size()), c.ending) << "trimmed of trailing blanks only";
    }
    EXPECT_EQ(Str(stages[kGlslStageGeometry]), "") << "whitespace only";
    EXPECT_EQ(Str(stages[kGlslStageHull]), "x") << "two characters or fewer take no shared text";
    EXPECT_EQ(Str(stages[kGlslStageDomain]), "");
}

// When a stage has its own version line, the shared text must be inserted behind it instead of in
// front. The cases cover a plain line, one with leading blanks and a carriage return, one that
// ends with its section and so has no line break, and a stage with no version at all.
TEST(GlslSource, TheSharedTextGoesAfterAStagesVersionLine)
{
    // The engine's shader files describe themselves in a comment outside the
    // sections; GLSL ES refuses anything, comments too, before "#version".
    const core::string source("// Copies the texture.\n"
                              "#ifdef VERTEX\n#version 300 es\nvoid main() {}\n#endif\n"
                              "#ifdef FRAGMENT\n  #version 100\r\nvoid main() {}\n#endif\n"
                              "#ifdef GEOMETRY\n#version 320 es#endif\n"
                              "#ifdef HULL\nvoid main() {}\n#endif\n");
    core::string stages[kGlslStageSlots];
    SplitGlslStages(source, stages);
    struct Case
    {
        int32_t stage;
        std::string start;
    };
    for (const Case& c : {Case{kGlslStageVertex, "#version 300 es\n// Copies the texture.\n"},
                          Case{kGlslStageFragment, "#version 100\r\n// Copies the texture.\n"},
                          Case{kGlslStageGeometry, "#version 320 es// Copies the texture."},
                          Case{kGlslStageHull, "// Copies the texture.\n"}})
    {
        const std::string text = Str(stages[c.stage]);
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        // The search starts behind the expected beginning, so a second copy of the shared comment
        // anywhere later in the stage would be found.
        EXPECT_EQ(text.find("Copies", c.start.size()), std::string::npos) << "once: " << text;
    }
    // The body is 14 characters long, so finding it first at size minus 14 proves that it is the
    // very end of the stage and occurs once.
    EXPECT_EQ(Str(stages[kGlslStageVertex]).find("void main() {}"), Str(stages[kGlslStageVertex]).size() - 14);
}

TEST(GlslSource, DefinesGoAfterThePreamble)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The preamble covers version and extension directives together with the blanks and comments
    // around them. In the first case the define goes in front of the precision statement, in the
    // second behind the extension line even though comments precede it, and an empty text yields
    // the define alone.
    const Case cases[] = {
        {"#version 300 es\nprecision highp float;\n", "#version 300 es\nD\nprecision highp float;\n"},
        {"  // note\n/* block\n */ #extension X : enable\rint a;", "  // note\n/* block\n */ #extension X : enable\rD\nint a;"},
        {"#version 100 /* a */\n// b\n", "#version 100 /* a */\n// b\nD\n"},
        {"#define A /* c */ 1\nint a;", "#define A /* c */ D\n1\nint a;"},
        {"", "D\n"},
        {"/* never closed", "/* never closedD\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Str(InsertDefineAfterPreamble(core::string(c.text), "D\n")), c.expected) << c.text;
        core::string preamble, rest;
        SplitPreamble(core::string(c.text), preamble, rest);
        // Splitting must lose nothing: the two halves joined give back the input exactly, wherever
        // the border falls.
        EXPECT_EQ(Str(preamble) + Str(rest), c.text);
    }
}

TEST(GlslSource, FragmentPatchesKeepTheTextLengthWhereTheyRewrite)
{
    // With the workaround on, the text still passes through untouched until both flags are given,
    // so a shader that compiles as written is never altered.
    GlslPatchOptions pvr;
    pvr.pvrTextureLodWorkaround = true;
    const core::string lod("#ifdef GL_FRAGMENT_PRECISION_HIGH\n#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                           "c = textureCubeLodEXT(s, d, 1.0) + textureCubeGradEXT(s, d, x, y) + textureCube(s, d);");
    ConsoleCapture console;
    EXPECT_EQ(Str(PatchFragmentText(lod, false, false, pvr)), Str(lod)) << "first attempt: unchanged";
    EXPECT_TRUE(console.lines.empty());

    const std::string patched = Str(PatchFragmentText(lod, true, true, pvr));
    // Replacements are padded to the length of what they replace: "#if 1" and 28 blanks fill the
    // 33 characters of the #ifdef line, and three blanks stand in for the dropped "EXT". Only the
    // first #ifdef changes, and the plain textureCube call is left alone.
    EXPECT_EQ(patched, "#if 1" + std::string(28, ' ') + "\n#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                       "c = textureCubeLod   (s, d, 1.0) + textureCubeGradARB(s, d, x, y) + textureCube(s, d);");
    // Both functions occur in the text, yet the note is expected once for the whole patch.
    EXPECT_EQ(console.Count("textureCubeLodEXT or textureCubeGradEXT usage detected.\n"), 1u);

    GlslPatchOptions dynamic;
    dynamic.dynamicIndexingES2 = true;
    EXPECT_EQ(Str(PatchFragmentText(core::string("#define VEZOZ_DYNAMIC_INDEX_ES2 0\n"), false, false, dynamic)),
              "#define VEZOZ_DYNAMIC_INDEX_ES2 1\n");

    GlslPatchOptions nvidia;
    // The directive goes but its line break stays, so later lines keep their numbers in compiler
    // messages.
    nvidia.removeExternalImageExtension = true;
    EXPECT_EQ(Str(PatchVertexText(core::string("#version 100\n#extension GL_OES_EGL_image_external : require\nvoid main(){}"), nvidia)),
              "#version 100\n\nvoid main(){}");
}

TEST(GlslSource, AttributesTakeLocationsByRankAndStopAtTheLimit)
{
    const core::string both("in vec4 _glesVertex; in vec4 in_POSITION0; in vec2 in_TEXCOORD0; in vec4 in_BLENDINDICES0;");
    dynamic_array<GlslAttributeLocation> found;
    // Starts out true so that the check below proves the scan resets it when everything fits.
    bool overflow = true;
    // The result has one bit per kind of input, not per attribute. _glesVertex and in_POSITION0
    // share bit 0, so four attributes give three bits, while each of them still gets a location of
    // its own, 0 to 3 in order.
    EXPECT_EQ(ScanVertexAttributes(both, 15, found, overflow), (1u << 0) | (1u << 4) | (1u << 13));
    EXPECT_FALSE(overflow);
    ASSERT_EQ(found.size(), 4u);
    const char* names[] = {"_glesVertex", "in_POSITION0", "in_TEXCOORD0", "in_BLENDINDICES0"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(GetGlslVertexAttributeName(found[i].nameIndex).name, names[i]);
        EXPECT_EQ(found[i].location, (int32_t)i);
    }

    found.clear();
    // With room for two, the two position names use up both locations. Only bit 0 is reported, and
    // the texture coordinate and blend indices are left out with the overflow flag raised.
    EXPECT_EQ(ScanVertexAttributes(both, 2, found, overflow), 1u);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(found.size(), 2u);

    // The numbers behind the names combine, 3 and 4 into 7, and a name with no digits adds
    // nothing. A number too large for an int stops at INT_MAX instead of wrapping.
    EXPECT_EQ(ReadClipDistanceMask(core::string("GXLScc_ClipDistances_3 x GXLScc_ClipDistances_4 GXLScc_ClipDistances_")), 7u);
    EXPECT_EQ(ReadClipDistanceMask(core::string("GXLScc_ClipDistances_99999999999999")), (uint32_t)INT_MAX);
}

// ---------------------------------------------------------------------------
// Staging and upload

struct FakeUniform
{
    const char* name;
    GLenum type;
    GLint size;
    GLint location;
};

// The row is the index GL would use for the uniform, and here also its location, so an upload can
// be traced back to its row. The first eight rows must become values. The others are a matrix name
// with bad dimensions, a matrix of the wrong type, an array without "[0]" and a built-in, each of
// which must be dropped without harming its neighbours.
const FakeUniform kUniforms[] = {
    {"_Color", GL_FLOAT_VEC4, 1, 0},
    {"_Count", GL_INT, 1, 1},
    {"_Rotation", GL_FLOAT_MAT3, 1, 2},
    {"gxlscc_mtx4x4_Object[0]", GL_FLOAT_VEC4, 4, 3},
    {"_Scales[0]", GL_FLOAT, 20, 4},
    {"_Skew", GL_FLOAT_MAT2x3, 1, 5},
    {"_Flags", GL_UNSIGNED_INT_VEC2, 1, 6},
    {"gxlscc_zcmp_Plain", GL_FLOAT, 1, 7},
    {"gxlscc_mtx5x4_BadShape[0]", GL_FLOAT_VEC4, 4, 8},
    {"gxlscc_mtx4x4_BadType[0]", GL_FLOAT, 4, 9},
    {"_NoSuffix", GL_FLOAT, 3, 10},
    {"gl_FragCoord", GL_FLOAT_VEC4, 1, 11},
};

// Linking succeeds and the table's length is the uniform count. Every other query reads 0, the
// info log length among them.
void GetProgramiv(GLuint, GLenum name, GLint* value)
{
    *value = name == GL_LINK_STATUS ? 1 : (name == GL_ACTIVE_UNIFORMS ? (GLint)std::size(kUniforms) : 0);
}

void GetActiveUniform(GLuint, GLuint index, GLsizei bufferSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name)
{
    // The index is used unchecked, so callers must stay below the count reported by GetProgramiv.
    // A name too long for the buffer is cut, and the length is taken from what was written,
    // without the terminating zero.
    const FakeUniform& u = kUniforms[index];
    std::snprintf(name, (size_t)bufferSize, "%s", u.name);
    if (length != nullptr)
        *length = (GLsizei)std::strlen(name);
    *size = u.size;
    *type = u.type;
}

// Names must match in full: "_Scales[0]" is found, while "_Scales" gives -1.
GLint GetUniformLocation(GLuint, const GLchar* name)
{
    for (const FakeUniform& u : kUniforms)
        if (std::strcmp(u.name, name) == 0)
            return u.location;
    return -1;
}

// Reports no constant buffer for any identifier and ignores the rest, so these tests see only
// loose uniform values.
struct NoDevice : GlslProgramDeviceGLES
{
    int32_t FindProgramConstantBuffer(uint64_t) override { return -1; }
    void BindProgramConstantBuffer(int32_t, int32_t) override {}
    void WriteProgramConstantBuffer(int32_t, uint32_t, const void*, uint32_t) override {}
    void SetProgramTextures(int32_t, const GfxTextureBinding*) override {}
    void BindProgramBuffer(uint32_t, int32_t, int32_t, int32_t) override {}
};

// Builds one program over the scripted uniforms and lets a test feed it a parameter stream: Put
// appends values, Apply closes and stages them, and BindForDraw uploads what changed. The recorder
// and layer are declared before the program pointer and stay alive until TearDown has deleted the
// program, whose destructor still makes GL calls.
class GlslStagingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureShaderVocabulary();
        // Created before the program, so messages logged while its uniforms are read are kept for
        // the tests.
        log = std::make_unique<GfxLogCapture>();
        recorder.Install(layer.api);
        // These replace entries that Install has just written, so they must come after it.
        layer.api.glGetProgramiv = &GetProgramiv;
        layer.api.glGetActiveUniform = &GetActiveUniform;
        layer.api.glGetUniformLocation = &GetUniformLocation;
        layer.SetCaps(&caps);
        caps.gles.glesLevel = 2;
        caps.gles.maxTextureUnits = 16;
        caps.gles.maxVertexAttributes = 15;
        caps.gles.hasVertexTextures = true;
        // Reads the caps, so the fields above have to be filled in first.
        FillTranslationTables(layer.tables, caps, 2);
        record.shaderName = "Test/Staging";
        program = new GlslGpuProgramGLES(layer, "#ifdef VERTEX\nin vec4 in_POSITION0;\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n", record);
        // Drops the calls made while compiling and linking, so tests count only their own.
        recorder.Clear();
    }
    void TearDown() override
    {
        delete program;
        DestroyGpuProgramParametersHolder(record);
    }

    const GpuProgramParameters& P() const { return *record.separate; }
    size_t Index(const char* name) const
    {
        for (size_t i = 0; i < P().values.size(); ++i)
            if (P().values[i].name == GetPropertyNameId(name))
                return i;
        // On an unknown name the test is marked as failed but goes on with index 0, so later
        // failures in the same test may only follow from this one.
        ADD_FAILURE() << name;
        return 0;
    }
    // Cache entries stand in the same order as the program's values, so one index serves both.
    const GlslUniformCacheGLES::Entry& Entry(const char* name) const { return program->GetUniformCache().entries[Index(name)]; }
    const float* Shadow(const char* name) const { return program->GetUniformCache().shadow.data() + Entry(name).offset; }

    // One loose value per call; End closes the stream.
    void Put(const char* name, std::vector<float> floats, uint32_t count = 1)
    {
        // The header holds the item count in the upper 16 bits and the value's index in the lower.
        // The count is in items, not floats: _Color is one item of four floats, a matrix one item
        // of sixteen, and _Scales twenty items of one. Nothing here checks that the two agree.
        Word((count << 16) | (uint32_t)Index(name));
        for (float f : floats)
        {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Word(bits);
        }
    }
    void Apply(uint32_t stamp)
    {
        Word(0xFFFF);
        Word(0);
        Word(0xFFFFFFFFu);
        Word(0);
        program->ApplyParameters(stamp, P(), stream, true, device);
        // Emptied so that the next Apply carries only what was put after this one.
        stream.clear();
    }
    size_t UniformCalls() const
    {
        size_t n = 0;
        for (const GlesCall& c : recorder.calls)
        {
            const char* name = GetGlesEntryPointName(c.slot);
            // The prefix also matches the glUniformMatrix calls, while glGetUniformLocation does
            // not start with it and stays uncounted.
            n += std::strncmp(name, "glUniform", 9) == 0;
        }
        return n;
    }

    GlesRecorder recorder;
    CallLayerGLES layer;
    GraphicsCaps caps;
    GpuProgramCreationData record;
    GlslGpuProgramGLES* program = nullptr;
    NoDevice device;
    dynamic_array<uint8_t> stream;
    std::unique_ptr<GfxLogCapture> log;

private:
    void Word(uint32_t w)
    {
        // The stream is a byte array, so each word is copied in rather than stored through a cast
        // pointer.
        const size_t at = stream.size();
        stream.resize_uninitialized(at + 4);
        std::memcpy(stream.data() + at, &w, 4);
    }
};

// Each element equals its own index, so an uploaded float tells which element it came from.
std::vector<float> Matrix()
{
    std::vector<float> m(16);
    for (int i = 0; i < 16; ++i)
        m[(size_t)i] = (float)i;
    return m;
}

// An entry's stamp is that of the last Apply that counted as a change. The second round sends
// identical data: _Color keeps stamp 1, whereas the long array moves to 2 because its values are
// not compared.
TEST_F(GlslStagingTest, FirstValuesAlwaysStampAndUnchangedShortValuesNever)
{
    ASSERT_TRUE(program->IsSupported());
    Put("_Color", {0, 0, 0, 0});
    Put("_Scales", std::vector<float>(20, 1.0f), 20);
    Apply(1);
    EXPECT_EQ(Entry("_Color").stamp, 1u) << "the NaN shadow differs even from zero";
    EXPECT_EQ(Entry("_Scales").stamp, 1u);

    Put("_Color", {0, 0, 0, 0});
    Put("_Scales", std::vector<float>(20, 1.0f), 20);
    Apply(2);
    EXPECT_EQ(Entry("_Color").stamp, 1u) << "the same float4 twice stamps once";
    EXPECT_EQ(Entry("_Scales").stamp, 2u) << "twenty floats are copied without comparing";
}

TEST_F(GlslStagingTest, IntegerValuesTruncateTowardZeroAndSaturate)
{
    struct Case
    {
        float value;
        int32_t received;
    };
    // Halves and fractions show truncation rather than rounding or flooring: -2.7 gives -2, not
    // -3. Plus and minus 3e9 lie outside the int range, where a bare cast would be undefined, so
    // the limits are expected.
    const Case cases[] = {{2.7f, 2}, {-2.7f, -2}, {0.99f, 0}, {-0.5f, 0}, {3e9f, INT_MAX}, {-3e9f, INT_MIN}};
    uint32_t stamp = 1;
    for (const Case& c : cases)
    {
        Put("_Count", {c.value});
        Put("_Flags", {c.value, 7.9f, 0, 0});
        Apply(stamp++);
        int32_t staged[2];
        // The shadow is float storage that holds integer bits for these uniforms, so they are
        // copied out; reading them as floats would give unrelated numbers.
        std::memcpy(&staged[0], Shadow("_Count"), 4);
        EXPECT_EQ(staged[0], c.received) << c.value;
        std::memcpy(staged, Shadow("_Flags"), 8);
        EXPECT_EQ(staged[0], c.received) << "unsigned components too";
        EXPECT_EQ(staged[1], 7);
    }
}

TEST_F(GlslStagingTest, ChangedValuesUploadWithTheirShapesCallAndNothingElse)
{
    const std::vector<float> m = Matrix();
    Put("_Color", {1, 2, 3, 4});
    Put("_Count", {5});
    Put("_Flags", {1, 2, 3, 4});
    Put("_Rotation", m);
    Put("_Object", m);
    Put("_Scales", std::vector<float>(20, 0.5f), 20);
    Put("_Skew", m);
    Apply(1);
    program->BindForDraw(2, P(), 0);

    struct Upload
    {
        int slot;
        std::vector<uint64_t> leading;
    };
    // Each row lists the slot, then the location and item count, with the transpose flag added for
    // matrices. The last row is _Plain at location 7, which was never put but is still sent by the
    // first bind.
    const Upload uploads[] = {
        {kGlesSlot_glUniform4fv, {0, 1}},
        {kGlesSlot_glUniform1iv, {1, 1}},
        {kGlesSlot_glUniform2uiv, {6, 1}},
        {kGlesSlot_glUniformMatrix3fv, {2, 1, GL_FALSE}},
        {kGlesSlot_glUniform4fv, {3, 4}},
        {kGlesSlot_glUniform1fv, {4, 20}},
        {kGlesSlot_glUniformMatrix2x3fv, {5, 1, GL_FALSE}},
        {kGlesSlot_glUniform1fv, {7, 1}},
    };
    for (const Upload& u : uploads)
        EXPECT_GE(recorder.Find(u.slot, u.leading), 0) << GetGlesEntryPointName(u.slot) << " at " << u.leading[0];
    // Together with the search above, an exact total rules out repeated or extra uploads.
    EXPECT_EQ(UniformCalls(), std::size(uploads));

    // The 3x3 is the upper-left of the column-major 4x4, the 2x3 two columns of three.
    const GlesCall& mat3 = recorder.calls[(size_t)recorder.Find(kGlesSlot_glUniformMatrix3fv, {2})];
    // The recorder keeps the pointer argument as a number, not the floats behind it, so they have
    // to be read here, before later values are staged.
    const float* sent = reinterpret_cast<const float*>(mat3.args[3]);
    EXPECT_EQ(std::vector<float>(sent, sent + 9), (std::vector<float>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
    const GlesCall& mat23 = recorder.calls[(size_t)recorder.Find(kGlesSlot_glUniformMatrix2x3fv, {5})];
    sent = reinterpret_cast<const float*>(mat23.args[3]);
    EXPECT_EQ(std::vector<float>(sent, sent + 6), (std::vector<float>{0, 1, 2, 4, 5, 6}));

    recorder.Clear();
    // _Scales is left out on purpose: twenty floats count as changed even when equal, and would
    // break the expected zero.
    Put("_Color", {1, 2, 3, 4});
    Put("_Count", {5});
    Put("_Rotation", m);
    Put("_Object", m);
    Apply(2);
    program->BindForDraw(3, P(), 0);
    program->BindForDraw(3, P(), 0);
    EXPECT_EQ(UniformCalls(), 0u) << "nothing changed";
    EXPECT_EQ(recorder.Count(kGlesSlot_glUseProgram), 0u) << "and no re-bind was asked for";

    Put("_Count", {6});
    Apply(3);
    // Binding again must not resend everything. Only _Count changed from 5 to 6, so one upload is
    // expected.
    program->MarkForRebind();
    program->BindForDraw(4, P(), 0);
    EXPECT_EQ(UniformCalls(), 1u);
    EXPECT_GE(recorder.Find(kGlesSlot_glUniform1iv, {1, 1}), 0);
}

TEST_F(GlslStagingTest, TranslatorNamesAreDecodedAndWhatCannotBeIsRefusedAlone)
{
    // The three messages come from creating the program in SetUp, in table order. The built-in
    // gl_FragCoord is dropped without one.
    const std::vector<std::string> expected = {
        "GLSL: Invalid matrix dimensions in shader!",
        "GLSL: Invalid type in gxlscc vectorized matrix",
        "GLSL: unsupported array parameter '_NoSuffix'",
    };
    EXPECT_EQ(log->messages, expected);
    EXPECT_EQ(P().values.size(), 8u) << "seven values and the one without its prefix";
    // An array size of 0 marks a single value, so _Plain, declared with size 1, and _Object, four
    // vectors forming one matrix, both read 0. Only _Scales keeps its count of 20.
    EXPECT_EQ(P().values[Index("_Plain")].arraySize, 0);
    EXPECT_EQ(P().values[Index("_Object")].matrixFlag, 3);
    EXPECT_EQ(P().values[Index("_Object")].arraySize, 0) << "four vectors are one matrix";
    EXPECT_EQ(P().values[Index("_Scales")].arraySize, 20);
}

TEST_F(GlslStagingTest, DamagedStreamsStopAtTheDamage)
{
    // A record past the program's values, and one that claims more items than the stream holds.
    for (uint32_t header : {0x00010000u | 200u, 0x7FFF0000u | (uint32_t)Index("_Color")})
    {
        // Eight bytes hold the header and one zero word. The first header asks for index 200 when
        // the program has eight values; the second claims 32767 items with only that one word
        // behind it. Neither may touch the entry, whose stamp stays at its initial 0.
        dynamic_array<uint8_t> damaged;
        damaged.resize_uninitialized(8);
        std::memcpy(damaged.data(), &header, 4);
        std::memset(damaged.data() + 4, 0, 4);
        program->ApplyParameters(7, P(), damaged, true, device);
        EXPECT_EQ(Entry("_Color").stamp, 0u);
    }
}

// ---------------------------------------------------------------------------
// Compilation paths

TEST(GlslCompile, FailuresRetriesAndRefusedStagesEndAsTheyShould)
{
    EnsureShaderVocabulary();
    // Two stages, so each full attempt at building the program creates two shaders.
    const char* plain = "#ifdef VERTEX\nin vec4 in_POSITION0;\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n";
    struct Case
    {
        const char* what;
        const char* text;
        GLint linkStatus;
        GLint compileStatus;
        void (*tweak)(GraphicsCapsGLES&);
        bool supported;
        size_t links;
        size_t shaders;
        const char* logged;
    };
    // The numbers tell how far each attempt got. A link that fails twice makes two links and four
    // shaders. A refused geometry stage stops before any shader is made. Under the PowerVR
    // workaround the vertex shader is compiled once and the fragment shader twice, which makes
    // three shaders and no link. Missing vertex texture units and surplus attributes are only
    // logged, and the program stays usable.
    const Case cases[] = {
        {"a failed link is retried with high precision", plain, 0, 1,
         [](GraphicsCapsGLES& g) { g.hasHighPrecisionFragment = false; }, false, 2, 4, nullptr},
        {"but only where high precision is missing", plain, 0, 1, [](GraphicsCapsGLES&) {}, false, 1, 2, nullptr},
        {"a geometry stage the renderer lacks", "#ifdef VERTEX\nx;\n#endif\n#ifdef GEOMETRY\nvoid main(){}\n#endif\n", 1, 1,
         [](GraphicsCapsGLES&) {}, false, 0, 0, nullptr},
        {"vertex textures without vertex texture units",
         "#ifdef VERTEX\nuniform sampler2D s; vec4 f() { return texture2D(s, vec2(0)); }\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n",
         1, 1, [](GraphicsCapsGLES& g) { g.hasVertexTextures = false; }, true, 1, 1,
         "GLES20: vprog textures are used, but not supported.\n"},
        {"a failed fragment compile is tried again under the PowerVR workaround", plain, 1, 0,
         [](GraphicsCapsGLES& g) { g.hasPvrTextureLodWorkaround = true; }, false, 0, 3, nullptr},
        {"more attributes than the context takes still link",
         "#ifdef VERTEX\nin vec4 in_POSITION0; in vec4 in_COLOR0;\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n", 1, 1,
         [](GraphicsCapsGLES& g) { g.maxVertexAttributes = 1; }, true, 1, 2,
         "Shader uses too many vertex attributes for this platform (max is 1)"},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new recorder, so counts and object names start over. The previous one
        // is gone by then, which matters because the destructor clears the shared current pointer.
        GlesRecorder recorder;
        CallLayerGLES layer;
        GraphicsCaps caps;
        recorder.Install(layer.api);
        layer.SetCaps(&caps);
        caps.gles.maxTextureUnits = 16;
        caps.gles.maxVertexAttributes = 15;
        caps.gles.hasVertexTextures = true;
        // Runs after the defaults, so what a case changes is not overwritten.
        c.tweak(caps.gles);
        recorder.linkStatus = c.linkStatus;
        // One status answers for every shader in the case, so a scripted failure makes each retry
        // fail as well.
        recorder.compileStatus = c.compileStatus;
        recorder.infoLog = "log";
        GfxLogCapture log;
        ConsoleCapture console;
        GpuProgramCreationData record;
        record.shaderName = "Test/Compile";
        {
            // The program lives in its own block, so its destructor has run before the deletions
            // are counted below.
            GlslGpuProgramGLES program(layer, c.text, record);
            EXPECT_EQ(program.IsSupported(), c.supported) << c.what;
            EXPECT_EQ(program.GetVariantCount(), c.supported ? 1u : 0u) << c.what;
        }
        EXPECT_EQ(recorder.Count(kGlesSlot_glLinkProgram), c.links) << c.what;
        EXPECT_EQ(recorder.Count(kGlesSlot_glCreateShader), c.shaders) << c.what;
        EXPECT_EQ(recorder.Count(kGlesSlot_glDeleteShader), c.shaders) << c.what << ": every shader made is deleted";
        EXPECT_EQ(console.Count("Note: Creation of internal variant of shader 'Test/Compile' failed.\n"), c.supported ? 0u : 1u) << c.what;
        if (c.logged != nullptr)
        {
            EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), std::string(c.logged)), 1) << c.what;
        }
        // Compared with the number created rather than a fixed one, since the cases make different
        // numbers of programs.
        EXPECT_EQ(recorder.Count(kGlesSlot_glDeleteProgram), recorder.Count(kGlesSlot_glCreateProgram)) << c.what << ": and every program";
        DestroyGpuProgramParametersHolder(record);
    }
}

}  // namespace GlslProgramTestsFile
