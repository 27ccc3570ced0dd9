// GLSL programs on a real context (Mesa's software rasteriser): the stage
// split, attribute binding, reflection, instancing variants and the uniform
// values GL ends up holding.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramGLSL.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace GlslProgramOnMesaTestsFile
{

// The order of the members matters. The GL context is declared first, so it is built before the
// call layer and destroyed after everything else; the destructor's body therefore still has a
// current context in which to delete GL objects.
struct MesaProgramLayer
{
    GlesTestContext context;
    CallLayerGLES layer;
    GraphicsCaps caps;
    ConsoleCapture console;
    ContextTableGLES contexts;

    // The level given to the call layer and the version asked of EGL are separate arguments and
    // have to suit each other. The defaults run level 2 on an ES 3.2 context, and the ES 2.0 test
    // passes 1, 2, 0.
    explicit MesaProgramLayer(GLContextLevel level = 2, int major = 3, int minor = 2)
        : context(major, minor)
    {
        EnsureShaderVocabulary();
        // Without a context there are no entry points to load, so the layer stays uninitialised. A
        // test has to get past ASSERT_CONTEXT before it uses the layer.
        if (!context.Ok())
            return;
        InitCallLayerGLES(layer, caps, level);
        contexts.MakeContextCurrent(layer, 1);
    }
    ~MesaProgramLayer()
    {
        contexts.DestroyAll();
        SetCurrentCallLayer(nullptr);
    }
};

// This is a macro because ASSERT_TRUE leaves the function it is written in; inside a helper
// function it would end only the helper and the test would run on.
#define ASSERT_CONTEXT(m) ASSERT_TRUE((m).context.Ok()) << (m).context.Error()

// A program and the record it was made with.
struct Made
{
    GpuProgramCreationData record;
    dynamic_array<int32_t> names;
    GlslGpuProgramGLES* program = nullptr;

    Made(CallLayerGLES& layer, const std::string& text, const char* shader = "Test/Program", uint32_t flags = 0)
    {
        record.shaderName = shader;
        record.creationFlags = flags;
        // The record keeps a pointer to the names beside it, so it has to be set before the
        // program is created, and names has to live as long as the record is in use.
        record.propertyNames = &names;
        program = new GlslGpuProgramGLES(layer, text.c_str(), record);
    }
    ~Made()
    {
        delete program;
        DestroyGpuProgramParametersHolder(record);
    }
    // The reference is valid only when record.separate is set, so the tests assert IsSupported()
    // before they ask for parameters.
    const GpuProgramParameters& Parameters() const { return *record.separate; }
    // Searches the loose values by property id; members of constant buffers are not found here.
    // The result points into the parameter list, and is null for a name the list lacks.
    const GpuProgramParameters::ValueParameter* Value(const char* name) const
    {
        for (const auto& v : Parameters().values)
            if (v.name == GetPropertyNameId(name))
                return &v;
        return nullptr;
    }
};

// Records what a program hands the device; its constant buffers are slots
// in the order asked for.
struct DeviceDouble : GlslProgramDeviceGLES
{
    struct Write
    {
        int32_t slot;
        uint32_t offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint64_t> buffers;
    std::vector<std::pair<int32_t, int32_t>> bindings;
    std::vector<Write> writes;
    int32_t textures = 0;

    // The slot is the key's position in the list, so the first key gets 0 and a key seen before
    // gets its earlier slot again. This keeps buffers.size() equal to the number of distinct keys.
    int32_t FindProgramConstantBuffer(uint64_t key) override
    {
        auto it = std::find(buffers.begin(), buffers.end(), key);
        if (it != buffers.end())
            return (int32_t)(it - buffers.begin());
        buffers.push_back(key);
        return (int32_t)buffers.size() - 1;
    }
    void BindProgramConstantBuffer(int32_t slot, int32_t binding) override { bindings.emplace_back(slot, binding); }
    void WriteProgramConstantBuffer(int32_t slot, uint32_t offset, const void* data, uint32_t size) override
    {
        // The bytes are copied because the test looks at them after ApplyParameters has returned,
        // when the source memory need not hold them any more.
        const uint8_t* b = static_cast<const uint8_t*>(data);
        writes.push_back(Write{slot, offset, std::vector<uint8_t>(b, b + size)});
    }
    void SetProgramTextures(int32_t count, const GfxTextureBinding*) override { textures += count; }
    void BindProgramBuffer(uint32_t, int32_t, int32_t, int32_t) override {}
};

// A prepared-values stream of loose values only.
struct Stream
{
    dynamic_array<uint8_t> bytes;
    void Word(uint32_t w)
    {
        const size_t at = bytes.size();
        bytes.resize_uninitialized(at + 4);
        std::memcpy(bytes.data() + at, &w, 4);
    }
    // Writes a header word, with the count in the upper 16 bits and the value's index in the lower
    // 16, and then the raw bits of the floats. Index 2 with count 1 gives 0x00010002. Values for
    // integer uniforms travel as floats too; the program converts them.
    void Value(size_t index, std::vector<float> floats, uint32_t count = 1)
    {
        Word((count << 16) | (uint32_t)index);
        for (float f : floats)
        {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Word(bits);
        }
    }
    // The end mark is a header with count 0 and index 0xFFFF. A value with a count of 1 or more
    // has upper bits set, so it cannot be mistaken for the mark.
    void EndGroup() { Word(0xFFFF); }
    void EndRest()
    {
        Word(0);           // textures
        Word(0xFFFFFFFFu); // buffers
        Word(0);           // samplers
    }
    // Closes the group of loose values, then writes an empty group for each constant buffer and
    // the tail. For one buffer that makes 0xFFFF, 0xFFFF, 0, 0xFFFFFFFF, 0. The number has to
    // match the program's constant buffers, or the reader would take the tail for a group.
    void End(size_t buffers)
    {
        Word(0xFFFF);
        for (size_t i = 0; i < buffers; ++i)
            Word(0xFFFF);
        Word(0);           // textures
        Word(0xFFFFFFFFu); // buffers
        Word(0);           // samplers
    }
};

// The position found here is the index that Stream::Value packs into its header. The name has to
// exist: the (size_t)-1 for a missing one would turn the whole header into 0xFFFFFFFF.
size_t IndexOf(const GpuProgramParameters& p, const char* name)
{
    for (size_t i = 0; i < p.values.size(); ++i)
        if (p.values[i].name == GetPropertyNameId(name))
            return i;
    return (size_t)-1;
}

// One text holds all stages, each behind its own macro. Every uniform feeds an output, since the
// linker may drop an unused one and reflection would then not list it. The geometry block holds
// only blanks, a tab and newlines.
const char* const kTriangle300 =
    "#version 300 es\n"
    "precision highp float;\n"
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "in vec2 in_TEXCOORD0;\n"
    "out vec2 uv;\n"
    "uniform vec4 _Tint;\n"
    "uniform int _Steps;\n"
    "uniform mat3 _Rotation;\n"
    "void main() { uv = in_TEXCOORD0 + vec2(float(_Steps)) + (_Rotation * vec3(1.0)).xy; gl_Position = in_POSITION0 * _Tint; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in vec2 uv;\n"
    "out vec4 color;\n"
    "uniform sampler2D _MainTex;\n"
    "void main() { color = texture(_MainTex, uv); }\n"
    "#endif\n"
    "#ifdef GEOMETRY\n"
    "  \n\t\n"
    "#endif\n";

TEST(GlslProgramOnMesa, LinksTheStagesBindsAttributesByChannelAndReflectsTheUniforms)
{
    MesaProgramLayer m;
    ASSERT_CONTEXT(m);
    Made made(m.layer, kTriangle300);
    GlslGpuProgramGLES& program = *made.program;
    ASSERT_TRUE(program.IsSupported());
    EXPECT_TRUE(program.HasStage(kGlslStageVertex));
    EXPECT_TRUE(program.HasStage(kGlslStageFragment));
    EXPECT_FALSE(program.HasStage(kGlslStageGeometry)) << "a stage of whitespace only is absent";
    EXPECT_EQ(program.GetPatchVertexCount(), 0);
    EXPECT_EQ(program.GetGeometryInputTopology(), 0);

    // Position and texture coordinate 0: locations 0 and 1, the colour takes none.
    EXPECT_EQ(program.GetVertexChannelMask(), (1u << 0) | (1u << 4));
    EXPECT_EQ(made.record.vertexChannelMask, program.GetVertexChannelMask());
    const uint32_t gl = program.GetGLProgram();
    EXPECT_EQ(m.layer.api.glGetAttribLocation(gl, "in_POSITION0"), 0);
    EXPECT_EQ(m.layer.api.glGetAttribLocation(gl, "in_TEXCOORD0"), 1);
    EXPECT_EQ(m.layer.GetProgram(), gl) << "variant 0 is made current";

    const GpuProgramParameters& p = made.Parameters();
    ASSERT_NE(made.Value("_Tint"), nullptr);
    EXPECT_EQ(made.Value("_Tint")->columns, 4);
    ASSERT_NE(made.Value("_Steps"), nullptr);
    EXPECT_EQ(made.Value("_Steps")->type, 1);
    ASSERT_NE(made.Value("_Rotation"), nullptr);
    EXPECT_EQ(made.Value("_Rotation")->rows, 3);
    ASSERT_EQ(p.textures.size(), 1u);
    EXPECT_EQ(p.textures[0].name, GetPropertyNameId("_MainTex"));
    EXPECT_EQ(p.textures[0].index, 0);
    EXPECT_EQ(p.textures[0].dimension, 2);
    // The four are _Tint, _Steps, _Rotation and _MainTex; the attributes are not counted.
    EXPECT_EQ(made.names.size(), 4u) << "every name the program reads";
    // The shadow has one element per component: 4 for _Tint, 1 for _Steps and 9 for _Rotation,
    // which makes 14. The sampler adds nothing.
    EXPECT_EQ(program.GetUniformCache().shadow.size(), 4u + 1u + 9u);
}

TEST(GlslProgramOnMesa, StagedValuesReachGLOnceAndIntegersTruncateTowardZero)
{
    MesaProgramLayer m;
    ASSERT_CONTEXT(m);
    Made made(m.layer, kTriangle300);
    GlslGpuProgramGLES& program = *made.program;
    ASSERT_TRUE(program.IsSupported());
    const GpuProgramParameters& p = made.Parameters();
    const size_t steps = IndexOf(p, "_Steps");
    const GLint location = m.layer.api.glGetUniformLocation(program.GetGLProgram(), "_Steps");
    DeviceDouble device;

    uint32_t stamp = 1;
    // The negative value tells the conversions apart: -2.7 becomes -2 by truncation but -3 by
    // floor or by rounding to nearest.
    for (float value : {2.7f, -2.7f})
    {
        Stream s;
        s.Value(steps, {value});
        s.End(p.constantBuffers.size());
        // The value is staged by ApplyParameters and read back from GL after BindForDraw. Each
        // round binds with a stamp one above the one it applied with: 1 then 2, and 2 then 3.
        program.ApplyParameters(stamp, p, s.bytes, true, device);
        program.BindForDraw(++stamp, p, 0);
        GLint received = 0;
        m.layer.api.glGetUniformiv(program.GetGLProgram(), location, &received);
        EXPECT_EQ(received, value > 0 ? 2 : -2) << value;
    }
}

TEST(GlslProgramOnMesa, VectorisedMatricesAndStructArraysFollowTheTranslatorsNames)
{
    MesaProgramLayer m;
    ASSERT_CONTEXT(m);
    // The shader reads elements 3 and 7, the last of each array, because GL may report an array as
    // no longer than the highest element in use. A shorter report would no longer make up whole
    // matrices of four vectors.
    const std::string text =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "uniform vec4 gxlscc_mtx4x4_Single[4];\n"
        "uniform vec4 gxlscc_mtx4x4_Pair[8];\n"
        "struct Light { vec4 color; };\n"
        "layout(std140) uniform _LightBuffer { Light _Lights[1]; };\n"
        "void main() { gl_Position = in_POSITION0 + gxlscc_mtx4x4_Single[3] + gxlscc_mtx4x4_Pair[7] + _Lights[0].color; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision mediump float;\n"
        "out vec4 color;\n"
        "void main() { color = vec4(1.0); }\n"
        "#endif\n";
    // The capture has to exist before the program is made, since the message checked at the end is
    // logged during creation.
    GfxLogCapture log;
    Made made(m.layer, text);
    ASSERT_TRUE(made.program->IsSupported());

    struct Case
    {
        const char* name;
        int32_t arraySize;
    };
    for (const Case& c : {Case{"_Single", 0}, Case{"_Pair", 2}})
    {
        const GpuProgramParameters::ValueParameter* v = made.Value(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->rows, 4);
        EXPECT_EQ(v->columns, 4);
        EXPECT_EQ(v->arraySize, c.arraySize) << c.name << ": one matrix is no array, eight vectors make two";
        EXPECT_EQ(v->matrixFlag, 3) << "a matrix that arrives as an array of vectors";
    }
    // _Lights has a single element here, and exactly one message is expected for it. The array of
    // two in the uniform block test gets a stride of 32 instead.
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "GLSL: Cannot determine the struct size for '_Lights'."), 1);
}

TEST(GlslProgramOnMesa, InstancingSizesMakeSortedVariantsAndAFailedCompileLeavesANote)
{
    MesaProgramLayer m;
    ASSERT_CONTEXT(m);
    // The size of 2 applies only if the macro is not yet defined when a stage compiles.
    // _PerInstance is declared under the shared highp, ahead of the fragment stage's mediump,
    // because a uniform used by both stages needs the same precision in each to link.
    const std::string text =
        "#version 300 es\n"
        "#ifndef VEZOZ_RUNTIME_INSTANCING_ARRAY_SIZE\n"
        "#define VEZOZ_RUNTIME_INSTANCING_ARRAY_SIZE 2\n"
        "#endif\n"
        "precision highp float;\n"
        "uniform vec4 _PerInstance[VEZOZ_RUNTIME_INSTANCING_ARRAY_SIZE];\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "void main() { gl_Position = in_POSITION0 + _PerInstance[gl_InstanceID]; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision mediump float;\n"
        "out vec4 color;\n"
        "void main() { color = _PerInstance[0]; }\n"
        "#endif\n";
    Made made(m.layer, text);
    GlslGpuProgramGLES& program = *made.program;
    ASSERT_TRUE(program.IsSupported());
    ASSERT_TRUE(program.KeepsStageSources());
    const GpuProgramParameters& p = made.Parameters();
    ASSERT_NE(made.Value("_PerInstance"), nullptr);
    EXPECT_EQ(made.Value("_PerInstance")->arraySize, m.caps.gles.instancingArraySize) << "variant 0 takes the caps' size";

    // The name is set while only variant 0 exists, so the label read further down has to be put on
    // a variant that is created afterwards.
    program.SetDebugName("Test/Instanced");
    // The sizes come unsorted and 8 comes twice. Three new variants join variant 0, sorted by
    // size, and the second 8 has to find the existing one and make it current again instead of
    // adding a fifth.
    for (int32_t size : {32, 8, 16, 8})
        program.BindForDraw(1, p, size);
    ASSERT_EQ(program.GetVariantCount(), 4u);
    const int32_t expected[] = {0, 8, 16, 32};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(program.GetVariant(i).instancingSize, expected[i]);
        EXPECT_NE(program.GetVariant(i).program, 0u);
    }
    EXPECT_EQ(program.GetCurrentVariant()->instancingSize, 8);
    EXPECT_EQ(m.layer.GetProgram(), program.GetCurrentVariant()->program);
    GLint arraySize = 0;
    GLenum type = 0;
    char name[64] = {};
    // _PerInstance is the shader's only uniform, so active uniform 0 must be it. Variant 3 is the
    // largest after sorting, the one for 32 instances.
    m.layer.api.glGetActiveUniform(program.GetVariant(3).program, 0, sizeof(name), nullptr, &arraySize, &type, name);
    EXPECT_EQ(arraySize, 32) << name;
    EXPECT_NE(program.GetVariant(3).locations[0], -1) << "found by name in the new program";
    if (m.caps.gles.hasKhrDebugLabel)
    {
        char label[64] = {};
        m.layer.GetObjectLabel(2, program.GetVariant(3).program, sizeof(label), label);
        EXPECT_STREQ(label, "Test/Instanced") << "later variants take the label too";
    }

    // The vertex stage fails to compile, so not even variant 0 is kept. The program object still
    // exists and can be asked for its state.
    Made broken(m.layer, "#ifdef VERTEX\nthis is no GLSL\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n", "Test/Broken");
    EXPECT_FALSE(broken.program->IsSupported());
    EXPECT_EQ(broken.program->GetVariantCount(), 0u);
    EXPECT_EQ(m.console.Count("Note: Creation of internal variant of shader 'Test/Broken' failed.\n"), 1u);
}

TEST(GlslProgramOnMesa, ProgramsOfGlslES100BindTheirAttributesOnAnES2Context)
{
    MesaProgramLayer m(1, 2, 0);
    ASSERT_CONTEXT(m);
    // With no #version line the text is GLSL ES 1.00, hence attribute, varying and gl_FragColor.
    const std::string text =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesColor;\n"
        "varying lowp vec4 c;\n"
        "uniform highp mat4 vezoz_MatrixVP;\n"
        "void main() { c = _glesColor; gl_Position = vezoz_MatrixVP * _glesVertex; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "varying lowp vec4 c;\n"
        "void main() { gl_FragColor = c; }\n"
        "#endif\n";
    Made made(m.layer, text);
    ASSERT_TRUE(made.program->IsSupported());
    // Bits 0 and 3 are the channels of the vertex and the colour. The locations checked next are
    // packed instead: the colour is channel 3 but sits at location 1, as the second attribute in
    // use.
    EXPECT_EQ(made.program->GetVertexChannelMask(), (1u << 0) | (1u << 3));
    EXPECT_EQ(m.layer.api.glGetAttribLocation(made.program->GetGLProgram(), "_glesVertex"), 0);
    EXPECT_EQ(m.layer.api.glGetAttribLocation(made.program->GetGLProgram(), "_glesColor"), 1);
    // For a loose built-in matrix the offset field holds its uniform location, and the current
    // variant keeps the same number in builtinLocations under the same index.
    EXPECT_EQ(made.Parameters().builtinMatrices[5].offset, m.layer.api.glGetUniformLocation(made.program->GetGLProgram(), "vezoz_MatrixVP"));
    EXPECT_EQ(made.program->GetCurrentVariant()->builtinLocations[5], made.Parameters().builtinMatrices[5].offset);
}

TEST(GlslProgramOnMesa, UniformBlocksBecomeConstantBuffersWithStructArraysAndTakeTheirValues)
{
    MesaProgramLayer m;
    ASSERT_CONTEXT(m);
    const std::string text =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "struct Light { vec4 color; vec4 direction; };\n"
        "layout(std140) uniform _PerFrame { vec3 _Sun; int _Mode; mat3 _Turn; ivec2 _Cells; Light _Lights[2]; };\n"
        "void main() { gl_Position = in_POSITION0 + vec4(_Sun, float(_Mode)) + vec4(_Turn[1], float(_Cells.y))"
        " + _Lights[1].direction + _Lights[0].color; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision mediump float;\n"
        "uniform sampler2D _A;\n"
        "uniform mediump sampler3D _B;\n"
        "out vec4 color;\n"
        "void main() { color = texture(_A, vec2(0.0)) + texture(_B, vec3(0.0)); }\n"
        "#endif\n";
    Made made(m.layer, text);
    ASSERT_TRUE(made.program->IsSupported());
    const GpuProgramParameters& p = made.Parameters();
    ASSERT_EQ(p.constantBuffers.size(), 1u);
    const GpuProgramParameters::ConstantBufferParameter& buffer = p.constantBuffers[0];
    EXPECT_EQ(buffer.name, GetPropertyNameId("_PerFrame"));
    EXPECT_EQ(buffer.bindPoint, 0);
    // The std140 layout gives the sum: _Sun takes bytes 0 to 11 and _Mode fills 12 to 15; _Turn is
    // three columns of 16 bytes from 16; _Cells starts at 64 and is padded to 80; two Lights of 32
    // bytes end at 144.
    EXPECT_EQ(buffer.size, 16 + 48 + 16 + 64);
    ASSERT_EQ(buffer.structs.size(), 1u);
    const GpuProgramParameters::StructParameter& lights = buffer.structs[0];
    EXPECT_EQ(lights.name, GetPropertyNameId("_Lights"));
    EXPECT_EQ(lights.offset, 80);
    EXPECT_EQ(lights.stride, 32);
    EXPECT_EQ(lights.arraySize, 2);
    ASSERT_EQ(lights.members.size(), 2u);
    for (const auto& member : lights.members)
        EXPECT_EQ(member.offset, member.name == GetPropertyNameId("color") ? 0 : 16) << "relative to the element";
    ASSERT_EQ(p.textures.size(), 2u);
    EXPECT_EQ(p.textures[0].index, 0);
    EXPECT_EQ(p.textures[1].index, 1);
    // Only the sum is checked, so the sampler2D and the sampler3D may be reflected in either
    // order.
    EXPECT_EQ(p.textures[0].dimension + p.textures[1].dimension, 2 + 3);

    // Values into the device's copy of the buffer, in the buffer's own forms.
    auto index = [&](const char* name) {
        for (size_t i = 0; i < buffer.values.size(); ++i)
            if (buffer.values[i].name == GetPropertyNameId(name))
                return i;
        return (size_t)-1;
    };
    std::vector<float> m16(16);
    for (int i = 0; i < 16; ++i)
        m16[(size_t)i] = (float)i;
    Stream s;
    // The loose values come first in the stream, and this program has none, so their group is
    // closed at once. The values after it belong to the one constant buffer.
    s.EndGroup();
    // A vector is sent with four floats even when the uniform has fewer components. The 9 here and
    // the two 8s of _Cells are surplus and must not show up in what is written.
    s.Value(index("_Sun"), {1, 2, 3, 9});
    s.Value(index("_Mode"), {-2.7f});
    s.Value(index("_Cells"), {3.9f, -1.5f, 8, 8});
    s.Value(index("_Turn"), m16);
    s.EndGroup();
    s.EndRest();
    DeviceDouble device;
    made.program->ApplyParameters(1, p, s.bytes, true, device);
    ASSERT_EQ(device.buffers.size(), 1u);
    // The key has the buffer's size in the upper 32 bits and its name id in the lower 32. The name
    // is cast to unsigned first, as a negative id would otherwise extend its sign over the size.
    EXPECT_EQ(device.buffers[0], ((uint64_t)(uint32_t)buffer.size << 32) | (uint32_t)buffer.name);
    ASSERT_EQ(device.bindings.size(), 1u);
    EXPECT_EQ(device.bindings[0], std::make_pair(0, 0));
    auto written = [&](const char* name) -> const DeviceDouble::Write* {
        // A value's index inside a constant buffer is its byte offset, so a write is recognised by
        // where it lands: _Mode, for example, is the write at offset 12.
        for (const auto& w : device.writes)
            if ((int32_t)w.offset == buffer.values[index(name)].index)
                return &w;
        return nullptr;
    };
    auto floats = [](const DeviceDouble::Write* w) {
        std::vector<float> f(w->bytes.size() / 4);
        std::memcpy(f.data(), w->bytes.data(), w->bytes.size());
        return f;
    };
    auto ints = [](const DeviceDouble::Write* w) {
        std::vector<int32_t> f(w->bytes.size() / 4);
        std::memcpy(f.data(), w->bytes.data(), w->bytes.size());
        return f;
    };
    ASSERT_NE(written("_Sun"), nullptr);
    EXPECT_EQ(floats(written("_Sun")), (std::vector<float>{1, 2, 3})) << "one vector: its own columns";
    ASSERT_NE(written("_Mode"), nullptr);
    EXPECT_EQ(ints(written("_Mode")), (std::vector<int32_t>{-2}));
    ASSERT_NE(written("_Cells"), nullptr);
    EXPECT_EQ(ints(written("_Cells")), (std::vector<int32_t>{3, -1}));
    ASSERT_NE(written("_Turn"), nullptr);
    // m16 holds 0 to 15, four floats to a column. The 3x3 matrix keeps the first three of the
    // first three columns, so 3, 7, 11 and everything from 12 on are left out, and the write is 9
    // packed floats.
    EXPECT_EQ(floats(written("_Turn")), (std::vector<float>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
    EXPECT_EQ(made.names.size(), 10u) << "the block, its four values, the struct array, its two members, the two textures";
}

TEST(GlslProgramOnMesa, StorageBlocksTakeTheirBindingsAndTheirCounters)
{
    MesaProgramLayer m(4);
    ASSERT_CONTEXT(m);
    // The counter goes with _Items by name, the block's name plus _counter. It becomes the first
    // and second fields of that buffer's entry and adds no entry of its own, so the list stays at
    // three.
    const std::string text =
        "#version 310 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "void main() { gl_Position = in_POSITION0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision highp float;\n"
        "layout(std430, binding = 2) buffer _Items { uint _ItemValues[]; };\n"
        "layout(binding = 0, offset = 4) uniform atomic_uint _Items_counter;\n"
        "layout(rgba8, binding = 1) writeonly uniform highp image2D _Target;\n"
        "out vec4 color;\n"
        "void main() { uint i = atomicCounterIncrement(_Items_counter); _ItemValues[i] = 1u;"
        " imageStore(_Target, ivec2(0), vec4(1.0)); color = vec4(1.0); }\n"
        "#endif\n";
    Made made(m.layer, text);
    ASSERT_TRUE(made.program->IsSupported());
    const GpuProgramParameters& p = made.Parameters();
    ASSERT_EQ(p.buffers.size(), 3u) << "two placeholders below binding 2";
    for (int32_t binding = 0; binding < 2; ++binding)
    {
        EXPECT_EQ(p.buffers[(size_t)binding].index, 0);
        EXPECT_EQ(p.buffers[(size_t)binding].first, -1);
    }
    const GpuProgramParameters::BufferParameter& items = p.buffers[2];
    EXPECT_EQ(items.name, GetPropertyNameId("_Items"));
    EXPECT_EQ(items.index, 2);
    EXPECT_EQ(items.first, 0) << "the counter's buffer binding";
    EXPECT_EQ(items.second, 4) << "and its offset";
    ASSERT_EQ(p.randomWriteTextures.size(), 1u);
    EXPECT_EQ(p.randomWriteTextures[0].name, GetPropertyNameId("_Target"));
    EXPECT_EQ(p.randomWriteTextures[0].index, 1);
}

}  // namespace GlslProgramOnMesaTestsFile
