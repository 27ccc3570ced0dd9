/*
 * Turns one GLSL text into a linked GL program and keeps it usable from draw to draw. The
 * constructor splits the text into stages, compiles and links them, makes the program current and
 * reflects its uniforms; the first variant, the uniform cache and, for instanced text, the remap
 * table come out of that. BindForDraw later picks or builds the variant for an instancing size and
 * uploads what that variant has not yet received. Variants stay sorted by size, and the top bit of
 * m_CurrentVariant is a re-bind request, so the index is read through CurrentIndex.
 */
#include "Runtime/GfxDevice/opengles/GpuProgramGLSL.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramGLSLParts.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // The call layer's object namespace of programs.
    const int kLabelNamespaceProgram = 2;
    const int32_t kNameBuffer = 1024;

    // Engine topologies of the geometry stage's input; -1 for none it takes.
    int32_t GeometryInputTopology(GLint type)
    {
        switch (type)
        {
            case GL_POINTS: return 5;
            case GL_LINES: return 3;
            case GL_LINE_STRIP: return 4;
            case GL_TRIANGLES: return 0;
            case GL_TRIANGLE_STRIP: return 1;
            // GL can also report adjacency inputs, such as GL_TRIANGLES_ADJACENCY; they end up
            // here, and the constructor then refuses the program.
            default: return -1;
        }
    }

    GLint ProgramInteger(CallLayerGLES& layer, uint32_t program, GLenum name)
    {
        GLint value = 0;
        layer.api.glGetProgramiv(program, name, &value);
        return value;
    }
}

GlslGpuProgramGLES::GlslGpuProgramGLES(CallLayerGLES& layer, const char* source, GpuProgramCreationData& record)
    : m_Layer(layer)
{
    m_Kind = kGpuProgramKindGLES;
    if (source == nullptr || source[0] == '\0')
        return;
    // Stays set until the last statement of the constructor, so an early return from here on
    // leaves the program marked unsupported.
    m_NotSupported = 1;
    const GraphicsCaps& caps = layer.Caps();

    core::string stages[kGlslStageSlots];
    SplitGlslStages(core::string(source), stages);
    bool instanced = false;
    // The |= does not short-circuit, so positions are collected for each stage even after one has
    // matched.
    for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
        instanced |= FindInstancingPositions(stages[s], m_InstancingPositions[s]) > 0;
    if (instanced)
    {
        for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
        {
            // Copied before the size is written: the positions were measured in this untouched
            // text, and later variants write their own size into copies of it.
            m_KeptStages[s] = stages[s];
            WriteInstancingSize(stages[s], m_InstancingPositions[s], caps.gles.instancingArraySize);
        }
    }
    if (caps.gles.hasClipDistances)
        m_ClipDistanceMask = ReadClipDistanceMask(stages[kGlslStageVertex]);

    // The first variant keeps instancingSize 0 although its text carries the array size from the
    // caps, so a request for size 0 finds this build.
    m_Variants.emplace_back();
    uint32_t program = 0, channels = 0;
    bool ok = CompileProgramWithRetry(layer, stages, program, channels);
    if (ok)
    {
        // Stored before the geometry check below, so that DeleteVariants can free the program when
        // that check refuses it.
        m_Variants[0].program = program;
        for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
            m_StagePresent[s - 1] = !stages[s].empty();
        if (HasStage(kGlslStageHull))
            m_PatchVertexCount = ProgramInteger(layer, program, GL_TESS_CONTROL_OUTPUT_VERTICES);
        if (HasStage(kGlslStageGeometry))
        {
            const int32_t topology = GeometryInputTopology(ProgramInteger(layer, program, GL_GEOMETRY_INPUT_TYPE));
            if (topology < 0)
            {
                ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
                ok = false;
            }
            else
                m_GeometryInputTopology = topology;
        }
    }
    if (!ok)
    {
        DeleteVariants();
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n",
                     record.shaderName != nullptr ? record.shaderName : "<unknown>");
        return;
    }

    m_VertexChannelMask = channels;
    record.vertexChannelMask = channels;
    // Has to come before ReflectUniforms, which assigns sampler units with glUniform1i, a call
    // that acts on the current program.
    SetProgramForDraw(layer, program, HasTessellation(), m_PatchVertexCount, 0);

    if (record.separate == nullptr)
        record.separate = CreateGpuProgramParameters();
    GpuProgramParameters& parameters = *record.separate;
    // Later variants find their locations by name through the table, so a
    // program that can have them keeps one whether or not it was asked for.
    if ((record.creationFlags & kGlslCreateVariantRemap) != 0 || instanced)
        m_Remap = new GlslVariantRemapGLES();
    ReflectUniforms(layer, program, parameters, record.propertyNames, m_Remap);
    BuildUniformCache(parameters, m_Cache, m_Variants[0].locations);
    for (int32_t i = 0; i < kGpuProgramBuiltinMatrixCount; ++i)
    {
        // Only a loose matrix has a GL location. For one inside a constant buffer the offset is a
        // place in that buffer, so -1 is stored instead.
        const GpuProgramParameters::BuiltinMatrixSlot& slot = parameters.builtinMatrices[i];
        m_Variants[0].builtinLocations[i] = slot.bufferKey == 0 ? slot.offset : -1;
    }

    if (GlslProgramDeviceGLES* device = dynamic_cast<GlslProgramDeviceGLES*>(GetRealGfxDevicePtr()))
        for (const GpuProgramParameters::ConstantBufferParameter& buffer : parameters.constantBuffers)
            device->FindProgramConstantBuffer(((uint64_t)(uint32_t)buffer.size << 32) | (uint32_t)buffer.name);

    if ((int32_t)parameters.textures.size() > caps.gles.maxTextureUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     record.shaderName != nullptr ? record.shaderName : "<unknown>");
        return;
    }
    m_NotSupported = 0;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    DeleteVariants();
    delete m_Remap;
}

void GlslGpuProgramGLES::DeleteVariants()
{
    for (GlslProgramVariantGLES& v : m_Variants)
        if (v.program != 0)
            DeleteProgram(m_Layer, v.program);
    // Clearing the list and the index together also drops a pending re-bind, leaving
    // GetCurrentVariant to return null.
    m_Variants.clear();
    m_CurrentVariant = 0;
}

const GlslProgramVariantGLES* GlslGpuProgramGLES::GetCurrentVariant() const
{
    return m_Variants.empty() ? nullptr : &m_Variants[CurrentIndex()];
}

uint32_t GlslGpuProgramGLES::GetGLProgram() const
{
    const GlslProgramVariantGLES* v = GetCurrentVariant();
    return v != nullptr ? v->program : 0;
}

void GlslGpuProgramGLES::SetDebugName(const char* name)
{
    if (name == nullptr)
        return;
    if (KeepsStageSources())
        m_DebugName = name;
    for (const GlslProgramVariantGLES& v : m_Variants)
        if (v.program != 0)
            m_Layer.SetObjectLabel(kLabelNamespaceProgram, v.program, -1, name);
}

void GlslGpuProgramGLES::MakeCurrent(const GlslProgramVariantGLES& variant, uint32_t clipMask)
{
    SetProgramForDraw(m_Layer, variant.program, HasTessellation(), m_PatchVertexCount, clipMask);
}

// True means another variant became current and the caller has to bind it. False means either that
// the current one fits or that no other could be had, and then the old one stays in use.
bool GlslGpuProgramGLES::EnsureInstancingVariant(int32_t size)
{
    if (m_Variants[CurrentIndex()].instancingSize == size)
        return false;
    auto at = std::lower_bound(m_Variants.begin(), m_Variants.end(), size,
                               [](const GlslProgramVariantGLES& v, int32_t s) { return v.instancingSize < s; });
    if (at != m_Variants.end() && at->instancingSize == size)
    {
        SetCurrentIndex((size_t)(at - m_Variants.begin()));
        return true;
    }
    if (!KeepsStageSources() || m_Remap == nullptr)
        return false;

    core::string stages[kGlslStageSlots];
    for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
    {
        stages[s] = m_KeptStages[s];
        WriteInstancingSize(stages[s], m_InstancingPositions[s], size);
    }
    uint32_t program = 0, channels = 0;
    if (!CompileProgramWithRetry(m_Layer, stages, program, channels))
        return false;

    // Taken as an index because the insert invalidates the iterator. With sizes {0, 16} a request
    // for 8 gives index 1, and the list becomes {0, 8, 16}, still sorted for the next lower_bound.
    const size_t index = (size_t)(at - m_Variants.begin());
    m_Variants.insert(at, GlslProgramVariantGLES());
    SetCurrentIndex(index);
    GlslProgramVariantGLES& variant = m_Variants[index];
    variant.program = program;
    variant.instancingSize = size;
    // Current before the copy, which sets sampler units on whatever program is current.
    MakeCurrent(variant, m_ClipDistanceMask);
    CopyVariantUniformLocations(variant);
    if (!m_DebugName.empty())
        m_Layer.SetObjectLabel(kLabelNamespaceProgram, program, -1, m_DebugName.c_str());
    return true;
}

// GL may give the same uniform another location in each program, so a location is found by going
// from the remembered uniform index to its name, and from the name to the location in the new
// program.
void GlslGpuProgramGLES::CopyVariantUniformLocations(GlslProgramVariantGLES& variant)
{
    GlesApi& api = m_Layer.api;
    // The names must come from a program other than the new one; when the new variant is itself at
    // the front, its neighbour at index 1 serves.
    const uint32_t first = m_Variants[variant.instancingSize == m_Variants[0].instancingSize ? 1 : 0].program;
    if (m_Layer.Caps().gles.hasUniformBuffers && api.glUniformBlockBinding != nullptr)
    {
        GLint blocks = 0;
        api.glGetProgramiv(variant.program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        // Block bindings belong to the program object, so the block i to binding i mapping made in
        // ReflectUniforms is repeated here.
        for (GLint i = 0; i < blocks; ++i)
            api.glUniformBlockBinding(variant.program, (GLuint)i, (GLuint)i);
    }
    char name[kNameBuffer];
    auto locationOf = [&](int32_t uniform) -> GLint {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        name[0] = 0;
        api.glGetActiveUniform(first, (GLuint)uniform, kNameBuffer, &length, &size, &type, name);
        name[kNameBuffer - 1] = 0;
        return api.glGetUniformLocation(variant.program, name);
    };
    variant.locations.clear();
    for (int32_t uniform : m_Remap->values)
        variant.locations.push_back(locationOf(uniform));
    for (int32_t i = 0; i < kGpuProgramBuiltinMatrixCount; ++i)
        variant.builtinLocations[i] = m_Remap->builtins[i] != -1 ? locationOf(m_Remap->builtins[i]) : -1;
    // The position in samplers is the texture unit, since ReflectUniforms appends one entry for
    // each unit it hands out.
    for (size_t unit = 0; unit < m_Remap->samplers.size(); ++unit)
        api.glUniform1i(locationOf(m_Remap->samplers[unit]), (GLint)unit);
}

void GlslGpuProgramGLES::BindForDraw(uint32_t stamp, const GpuProgramParameters& layout, int32_t instancingSize)
{
    if (m_Variants.empty())
        return;
    const bool switched = EnsureInstancingVariant(instancingSize);
    GlslProgramVariantGLES& variant = m_Variants[CurrentIndex()];
    if (switched || NeedsRebind())
    {
        MakeCurrent(variant, m_ClipDistanceMask);
        m_CurrentVariant &= ~kRebindBit;
    }
    // If the last apply had stamp 7, this runs with stamp 8 and the variant remembers 8. Values
    // stamped 7 are then skipped next time, while those from the next apply, stamped 8, go up. A
    // new variant starts at 0 and so takes everything.
    UploadChangedUniforms(m_Layer, m_Cache, variant.stamp, layout, variant.locations);
    variant.stamp = stamp;
}

GpuProgram* CreateGlslGpuProgramGLES(int32_t programType, const char* source, GpuProgramCreationData* record)
{
    (void)programType;
    CallLayerGLES* layer = GetCurrentCallLayer();
    if (layer == nullptr)
        return nullptr;
    if (record != nullptr)
        return new GlslGpuProgramGLES(*layer, source, *record);
    // Nobody takes the reflected parameters; they go with the local record.
    GpuProgramCreationData local;
    GpuProgram* program = new GlslGpuProgramGLES(*layer, source, local);
    DestroyGpuProgramParametersHolder(local);
    return program;
}

GpuProgramClassConstructor InstallGlslGpuProgramClass()
{
    return SetGpuProgramClass(kGpuProgramFamilyGLES, &CreateGlslGpuProgramGLES);
}
