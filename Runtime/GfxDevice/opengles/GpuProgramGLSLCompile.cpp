/*
 * Builds a GL program from the stage texts: it patches the vertex and fragment texts for the
 * context, compiles what is present, binds vertex attributes, links, and then detaches and deletes
 * the shaders. CompileProgram makes one attempt and reports which step stopped it;
 * CompileProgramWithRetry uses that result to decide whether a second attempt with high precision
 * is worthwhile. Arrays of texts and shaders are indexed by stage slot, which is a different order
 * from the shader kinds and from the argument order of CreateProgramWithShaders.
 */
#include "Runtime/GfxDevice/opengles/GpuProgramGLSLParts.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // The call layer's shader kinds.
    enum
    {
        kKindVertex = 0,
        kKindTessControl = 1,
        kKindTessEvaluation = 2,
        kKindGeometry = 3,
        kKindFragment = 4,
    };

    const uint32_t kFeatureGeometry = 0x1000;
    const uint32_t kFeatureTessellation = 0x20000;

    void DeleteShaders(CallLayerGLES& layer, uint32_t shaders[kGlslStageSlots])
    {
        for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
            if (shaders[s] != 0)
                DeleteShader(layer, shaders[s]);
    }
}

GlslPatchOptions GetGlslPatchOptions(const GraphicsCaps& caps)
{
    GlslPatchOptions options;
    options.adrenoES3Define = caps.gles.useAdrenoES3Define;
    options.stripTransposeDefine = caps.gles.useStripTransposeDefine;
    // Both conditions must hold: an Nvidia context that has vertex textures keeps the extension.
    options.removeExternalImageExtension = !caps.gles.hasVertexTextures && caps.gles.isNvidiaGpu;
    options.dynamicIndexingES2 = caps.gles.hasES2DynamicIndexing;
    options.pvrTextureLodWorkaround = caps.gles.hasPvrTextureLodWorkaround;
    return options;
}

uint32_t PatchFragmentSource(CallLayerGLES& layer, const core::string& text, bool secondAttempt, bool forceHighPrecision)
{
    // Held in a named local so that the pointer from c_str stays valid throughout the call.
    const core::string patched = PatchFragmentText(text, secondAttempt, forceHighPrecision, GetGlslPatchOptions(layer.Caps()));
    return CreateShaderWithSource(layer, kKindFragment, patched.c_str());
}

// Has to run before the link, because glBindAttribLocation takes effect only when the program is
// next linked.
bool BindVertexAttributes(CallLayerGLES& layer, const core::string& vertexText, uint32_t program, uint32_t& outChannelMask)
{
    dynamic_array<GlslAttributeLocation> found(kMemTempAlloc);
    bool overflow = false;
    const int32_t maximum = layer.Caps().gles.maxVertexAttributes;
    outChannelMask = ScanVertexAttributes(vertexText, maximum, found, overflow);
    for (const GlslAttributeLocation& a : found)
        layer.api.glBindAttribLocation(program, (GLuint)a.location, GetGlslVertexAttributeName(a.nameIndex).name);
    if (overflow)
    {
        ErrorString(FormatString("Shader uses too many vertex attributes for this platform (max is %i)", maximum));
        return false;
    }
    return true;
}

int32_t CompileProgram(CallLayerGLES& layer, const core::string stages[kGlslStageSlots], bool forceHighPrecision,
                       uint32_t& outProgram, uint32_t& outChannelMask)
{
    const GraphicsCaps& caps = layer.Caps();
    const uint32_t features = caps.gles.rendererFeatureMask;
    outProgram = 0;
    outChannelMask = 0;
    // Unsupported stages are turned away before a GL object exists, so there is nothing to release
    // on these returns.
    if (!stages[kGlslStageGeometry].empty() && (features & kFeatureGeometry) == 0)
        return kGlslStageUnsupported;
    if ((!stages[kGlslStageHull].empty() || !stages[kGlslStageDomain].empty()) && (features & kFeatureTessellation) == 0)
        return kGlslStageUnsupported;

    uint32_t shaders[kGlslStageSlots] = {};
    const core::string& vertex = stages[kGlslStageVertex];
    if (!vertex.empty())
    {
        // This is a plain substring search, so longer names such as texture2DLod match too.
        if (!caps.gles.hasVertexTextures &&
            (vertex.find("texture2D") != core::string::npos || vertex.find("tex2D") != core::string::npos))
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
        else
        {
            const core::string patched = PatchVertexText(vertex, GetGlslPatchOptions(caps));
            shaders[kGlslStageVertex] = CreateShaderWithSource(layer, kKindVertex, patched.c_str());
        }
    }
    if (!stages[kGlslStageFragment].empty())
        shaders[kGlslStageFragment] = PatchFragmentSource(layer, stages[kGlslStageFragment], false, forceHighPrecision);
    // Translates slots to shader kinds for the loop below. The first three entries are
    // placeholders, as the loop starts at the geometry slot; those stages are compiled from their
    // texts unpatched.
    const int32_t kinds[kGlslStageSlots] = {0, 0, 0, kKindGeometry, kKindTessControl, kKindTessEvaluation};
    for (int32_t s = kGlslStageGeometry; s < kGlslStageSlots; ++s)
        if (!stages[s].empty())
            shaders[s] = CreateShaderWithSource(layer, kinds[s], stages[s].c_str());

    bool failed = false;
    // Goes on after a failure, so each shader that was created gets its compile check before the
    // function gives up.
    for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
    {
        if (shaders[s] == 0)
            continue;
        if (CheckShaderCompiled(layer, shaders[s]))
            continue;
        if (s == kGlslStageFragment && caps.gles.hasPvrTextureLodWorkaround)
        {
            // The second attempt patches the original stage text again, not the result of the
            // first patch.
            shaders[s] = PatchFragmentSource(layer, stages[kGlslStageFragment], true, forceHighPrecision);
            if (CheckShaderCompiled(layer, shaders[s]))
                continue;
        }
        shaders[s] = 0;
        failed = true;
    }
    if (failed)
    {
        DeleteShaders(layer, shaders);
        return kGlslStageFailed;
    }

    uint32_t program = CreateProgramWithShaders(layer, shaders[kGlslStageVertex], shaders[kGlslStageHull],
                                                shaders[kGlslStageDomain], shaders[kGlslStageGeometry],
                                                shaders[kGlslStageFragment]);
    // Bound by the names the unpatched text uses; too many is reported and the link goes on.
    BindVertexAttributes(layer, vertex, program, outChannelMask);
    LinkProgram(layer, program);
    uint32_t detach[5] = {shaders[kGlslStageVertex], shaders[kGlslStageHull], shaders[kGlslStageDomain],
                          shaders[kGlslStageGeometry], shaders[kGlslStageFragment]};
    // Index 1 is the hull shader in this array's order; 0 takes it out of the detach list.
    if (caps.gles.keepTessControlShaderAttached)
        detach[1] = 0;
    DetachShaders(layer, program, detach);
    const bool linked = CheckProgramLinked(layer, program);
    // GL only marks a shader for deletion while it is attached, so a hull shader kept attached
    // lives until the program lets go of it.
    DeleteShaders(layer, shaders);
    if (!linked)
    {
        // The attribute scan has already filled the mask, so it is reset to keep a failed link
        // from reporting channels.
        outChannelMask = 0;
        return kGlslLinkFailed;
    }
    outProgram = program;
    return kGlslLinked;
}

bool CompileProgramWithRetry(CallLayerGLES& layer, const core::string stages[kGlslStageSlots], uint32_t& outProgram,
                             uint32_t& outChannelMask)
{
    const int32_t result = CompileProgram(layer, stages, false, outProgram, outChannelMask);
    if (result == kGlslLinked)
        return true;
    // Only a failed link is retried. Forcing precision changes the fragment text alone, and a
    // compile failure or an unsupported stage is final. Each attempt starts by zeroing both
    // outputs.
    if (result != kGlslLinkFailed || layer.Caps().gles.hasHighPrecisionFragment)
        return false;
    return CompileProgram(layer, stages, true, outProgram, outChannelMask) == kGlslLinked;
}
