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

struct MesaProgramLayer
{
    GlesTestContext context;
    CallLayerGLES layer;
    GraphicsCaps caps;
    ConsoleCapture console;
    ContextTableGLES contexts;

    explicit MesaProgramLayer(GLContextLevel level = 2)
    {
        EnsureShaderVocabulary();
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
        record.propertyNames = &names;
        program = new GlslGpuProgramGLES(layer, text.c_str(), record);
    }
    ~Made()
    {
        delete program;
        DestroyGpuProgramParametersHolder(record);
    }
    const GpuProgramParameters& Parameters() const { return *record.separate; }
    const GpuProgramParameters::ValueParameter* Value(const char* name) const
    {
        for (const auto& v : Parameters().values)
            if (v.name == GetPropertyNameId(name))
                return &v;
        return nullptr;
    }
};

// Records what a program hands the device.
struct DeviceDouble : GlslProgramDeviceGLES
{
    int32_t FindProgramConstantBuffer(uint64_t) override { return -1; }
    void BindProgramConstantBuffer(int32_t, int32_t) override {}
    void WriteProgramConstantBuffer(int32_t, uint32_t, const void*, uint32_t) override {}
    void SetProgramTextures(int32_t, const GfxTextureBinding*) override {}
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

size_t IndexOf(const GpuProgramParameters& p, const char* name)
{
    for (size_t i = 0; i < p.values.size(); ++i)
        if (p.values[i].name == GetPropertyNameId(name))
            return i;
    return (size_t)-1;
}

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
    EXPECT_EQ(made.names.size(), 4u) << "every name the program reads";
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
    for (float value : {2.7f, -2.7f})
    {
        Stream s;
        s.Value(steps, {value});
        s.End(p.constantBuffers.size());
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
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "GLSL: Cannot determine the struct size for '_Lights'."), 1);
}

TEST(GlslProgramOnMesa, InstancingSizesMakeSortedVariantsAndAFailedCompileLeavesANote)
{
    MesaProgramLayer m;
    ASSERT_CONTEXT(m);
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
    m.layer.api.glGetActiveUniform(program.GetVariant(3).program, 0, sizeof(name), nullptr, &arraySize, &type, name);
    EXPECT_EQ(arraySize, 32) << name;
    EXPECT_NE(program.GetVariant(3).locations[0], -1) << "found by name in the new program";

    Made broken(m.layer, "#ifdef VERTEX\nthis is no GLSL\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n", "Test/Broken");
    EXPECT_FALSE(broken.program->IsSupported());
    EXPECT_EQ(broken.program->GetVariantCount(), 0u);
    EXPECT_EQ(m.console.Count("Note: Creation of internal variant of shader 'Test/Broken' failed.\n"), 1u);
}

}  // namespace GlslProgramOnMesaTestsFile
