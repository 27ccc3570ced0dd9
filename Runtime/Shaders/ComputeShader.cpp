/*
 * Picks the compute shader variant that fits the current device, builds its programs and constant
 * buffers, and dispatches its kernels. AwakeAfterLoad rebuilds the run-time state through
 * CreateKernels, whose arrays run parallel to the built variant's kernels and resource lists. The
 * Set methods write into that state: values into one shared block with a dirty bit per buffer,
 * textures and buffers into slots of one kernel. A dispatch fills what no caller has set from
 * global values, validates the kernel, then uploads and binds. BuiltVariant tells whether the
 * arrays still match the variant, so it is asked before they are indexed together.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(ComputeShader, &NamedObject::s_TypeRecord, "ComputeShader", "", 72, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)

namespace
{
    // A request value rather than a renderer: GetCompatibleVariant replaces it with the renderer
    // of the current device.
    constexpr int32_t kRendererCurrentDevice = 24;
    constexpr int32_t kRendererDesktopGL = 17;

    bool IsOpenGLFamily(int32_t renderer)
    {
        return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kRendererDesktopGL;
    }

    // The result is never null, so it can go straight into a %s format or strstr.
    const char* NameText(int32_t id)
    {
        const char* text = id == -1 ? nullptr : FastPropertyName::GetName(id);
        return text != nullptr ? text : "";
    }

    // Reports a list that is too long and cuts it to the maximum. The result bounds the loops over
    // both the fixed arrays of the kernel state and the kernel's own lists, so entries past it are
    // never bound. The comparison is made before the cast, so a huge count cannot turn into a
    // small or negative one first.
    int32_t ClampCount(size_t count, int32_t maximum, const char* what, const ComputeShader& shader, int32_t kernelName)
    {
        if (count <= (size_t)maximum)
            return (int32_t)count;
        ErrorStringWithInstanceID(FormatString("There are more %s (%d) than the maximum supported (%d) in ComputeShader '%s' kernel '%s'.",
                                               what, (int)count, (int)maximum, shader.GetName(), NameText(kernelName)),
                                  shader.GetInstanceID());
        return maximum;
    }
}

// Size in bytes within the constant buffer. A matrix takes 16 bytes per column, an array 16 bytes
// per element, and a single scalar or vector 4 bytes per component. A 4-column matrix with array
// size 3 gives 64 * 3 = 192, a vector of 3 gives 12, and an array of 2 vectors gives 32.
int64_t ComputeShaderParam::ByteSize() const
{
    // The counts come from the file: a negative one makes no size (-1, which
    // the writers refuse). Two 32-bit factors cannot overflow 64 bits; a
    // third (matrix arrays) is bounded first.
    if (colCount < 0 || arraySize < 0)
        return -1;
    if (rowCount > 1)
    {
        const int64_t column = int64_t(colCount) * 16;
        // An array size of 0 marks a single value, which still counts as one element.
        const int64_t elements = arraySize >= 1 ? arraySize : 1;
        // A product that would overflow becomes the largest value instead, so the minimum taken in
        // SetValueParam falls back to the caller's byte size.
        if (column > 0 && elements > std::numeric_limits<int64_t>::max() / column)
            return std::numeric_limits<int64_t>::max();
        return column * elements;
    }
    if (arraySize >= 1)
        return int64_t(arraySize) * 16;
    return int64_t(colCount) * 4;
}

ComputeKernelState::ComputeKernelState()
{
    // -1 marks a buffer the kernel does not bind. The dispatch methods rely on it when they decide
    // which dirty bits to clear, so 0 would not do here: it is a valid bind point.
    std::fill(std::begin(cbBindPoints), std::end(cbBindPoints), -1);
    std::fill(std::begin(textureBindPoints), std::end(textureBindPoints), 0);
    std::fill(std::begin(textureSamplerBindPoints), std::end(textureSamplerBindPoints), 0);
    // For texture ids and buffer handles 0 means that nothing is set, which is what ValidateKernel
    // looks for.
    std::fill(std::begin(textureIds), std::end(textureIds), 0);
    std::fill(std::begin(textureDimensions), std::end(textureDimensions), kTexDim2D);
    std::fill(std::begin(builtinSamplerValues), std::end(builtinSamplerValues), 0u);
    std::fill(std::begin(builtinSamplerBindPoints), std::end(builtinSamplerBindPoints), 0);
    std::fill(std::begin(bufferBindPoints), std::end(bufferBindPoints), 0);
    std::fill(std::begin(bufferDeviceValues), std::end(bufferDeviceValues), ~0ull);
    std::fill(std::begin(bufferHandles), std::end(bufferHandles), 0u);
    std::fill(std::begin(uavBindPoints), std::end(uavBindPoints), 0);
    std::fill(std::begin(uavDeviceValues), std::end(uavDeviceValues), ~0ull);
    std::fill(std::begin(uavBufferHandles), std::end(uavBufferHandles), 0u);
    std::fill(std::begin(uavTextureIds), std::end(uavTextureIds), 0);
    std::fill(std::begin(uavTextureDimensions), std::end(uavTextureDimensions), kTexDim2D);
    std::fill(std::begin(uavMipLevels), std::end(uavMipLevels), (uint8_t)0);
}

ComputeShader::ComputeShader(MemLabelId label) : NamedObject(label)
{
}

ComputeShader::~ComputeShader()
{
    // Only the CPU side is freed here. Programs and constant buffers are released by
    // DestroyGpuObjects, which CleanupBeforeDestroy calls.
    FreeRuntimeData();
}

void ComputeShader::CleanupBeforeDestroy()
{
    DestroyGpuObjects();
    Super::CleanupBeforeDestroy();
}

void ComputeShader::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // A reload arrives here with the previous state in place. The GPU objects must go first,
    // because DestroyGpuObjects finds them through m_KernelStates and m_CBCount, which
    // FreeRuntimeData clears; the other order would leak them.
    DestroyGpuObjects();
    FreeRuntimeData();
    CreateKernels();
}

// Finds a variant by renderer, and within the OpenGL family by level too. When none fits, it
// appends an empty variant and returns that, so the lookup always yields a variant. The append can
// move the list, so references from earlier calls may no longer hold afterwards.
ComputeShaderVariant& ComputeShader::GetCompatibleVariant(int32_t renderer, int32_t level)
{
    bool nearest = false;
    int32_t bandLow = 0;
    int32_t bandHigh = 0;
    if (renderer == kRendererCurrentDevice)
    {
        GfxDevice* device = GetGfxDevicePtr();
        renderer = device != nullptr ? (int32_t)device->GetRenderer() : (int32_t)kGfxRendererNull;
        // For the current device the caller's level is ignored. Outside the OpenGL family it stays
        // 0 and serves only to label an appended variant.
        level = 0;
        if (IsOpenGLFamily(renderer))
        {
            level = GetGraphicsCaps().gles.glesLevel;
            nearest = true;
            // Levels 1 to 4 and 5 to 12 are separate bands, and a substitute must come from the
            // device's own band: at level 7 a variant of level 5 or 6 will do, but not one of
            // level 4.
            bandLow = level >= 1 && level <= 4 ? 1 : 5;
            bandHigh = level >= 1 && level <= 4 ? 4 : 12;
        }
    }
    if (IsOpenGLFamily(renderer))
    {
        ComputeShaderVariant* best = nullptr;
        for (ComputeShaderVariant& variant : variants)
        {
            if (variant.targetRenderer != renderer)
                continue;
            if (variant.targetLevel == level)
                return variant;
            // Keeps the highest level below the device's: with variants at 5 and 6, level 7 takes
            // 6. The loop goes on after a candidate is found, so an exact match further down the
            // list still wins.
            if (nearest && variant.targetLevel >= bandLow && variant.targetLevel <= bandHigh && variant.targetLevel < level &&
                (best == nullptr || variant.targetLevel > best->targetLevel))
                best = &variant;
        }
        if (best != nullptr)
            return *best;
    }
    else
    {
        for (ComputeShaderVariant& variant : variants)
            if (variant.targetRenderer == renderer)
                return variant;
    }
    // The appended variant has no kernels, so CreateKernels builds no programs from it and
    // FindKernel finds no name. It carries the renderer and level asked for, so the next lookup
    // finds it again and does not append another.
    ComputeShaderVariant empty;
    empty.targetRenderer = renderer;
    empty.targetLevel = level;
    variants.push_back(std::move(empty));
    return variants.back();
}

// The devices that read each program (the OpenGL family) fill the kernel's
// lists themselves: the variant's flag tells them whether this is the first
// reading, which replaces the stored lists, or a later one, which keeps them.
void ComputeShader::TakeProgramReflection(GfxDevice& device, ComputeShaderVariant& variant, ComputeShaderKernel& kernel,
                                          ComputeKernelState& state)
{
    ComputeResourceDesc desc;
    desc.kernel = &kernel;
    desc.constantBuffers = &variant.constantBuffers;
    // Loose uniforms are gathered here per kernel; SetValueParam searches them when no constant
    // buffer holds a name.
    desc.globals = &state.uniforms;
    device.BindComputeProgramResources(state.program, &desc, nullptr, nullptr, variant.resourcesResolved ? 1u : 0u);
}

namespace
{
    ComputeTextureStorageQuery s_TextureStorageQuery = nullptr;
}

// Hands back the previous query, so that a caller can restore it later. Passing null turns the
// check in SetTextureParam off.
ComputeTextureStorageQuery SetComputeTextureStorageQuery(ComputeTextureStorageQuery query)
{
    const ComputeTextureStorageQuery previous = s_TextureStorageQuery;
    s_TextureStorageQuery = query;
    return previous;
}

void ComputeShader::CreateKernels()
{
    // Loaded with no device (tools): nothing to build programs for.
    GfxDevice* devicePtr = GetGfxDevicePtr();
    if (devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    ComputeShaderVariant& variant = GetCompatibleVariant(kRendererCurrentDevice, 0);
    // Those devices read each program's blocks and uniforms by name instead.
    const bool readsPrograms = IsOpenGLFamily(device.GetRenderer());
    // The old blocks must go before the loop, where TakeProgramReflection has the device fill the
    // list again as the programs are read.
    if (readsPrograms)
        variant.constantBuffers.clear();

    // Kept as an index and not as a pointer, since a later GetCompatibleVariant call may append a
    // variant and move the list.
    m_BuiltVariant = (int32_t)(&variant - variants.data());
    // There is one state and one unset map per kernel, at the kernel's own index. The Set and
    // dispatch methods use a single index for the variant's kernel, its state and its map.
    m_KernelStates.assign(variant.kernels.size(), ComputeKernelState());
    m_UnsetResources.assign(variant.kernels.size(), UnsetMap());
    for (size_t i = 0; i < variant.kernels.size(); ++i)
    {
        ComputeShaderKernel& kernel = variant.kernels[i];
        ComputeKernelState& state = m_KernelStates[i];
        UnsetMap& unset = m_UnsetResources[i];
        // A program that could not be created does not stop the build: the null stays in the
        // state, and PrepareDispatch refuses just that kernel.
        state.program = device.CreateComputeProgram(kernel.code.data(), (uint32_t)kernel.code.size());
        // Must come before the counts below, because the device may replace the very lists they
        // are taken from.
        if (readsPrograms && state.program != nullptr)
            TakeProgramReflection(device, variant, kernel, state);

        state.cbCount = ClampCount(kernel.cbs.size(), kComputeMaxConstantBuffers, "constant buffers", *this, kernel.name);
        state.textureCount = ClampCount(kernel.textures.size(), kComputeMaxTextures, "textures", *this, kernel.name);
        state.builtinSamplerCount = ClampCount(kernel.builtinSamplers.size(), kComputeMaxBuiltinSamplers, "texture samplers", *this, kernel.name);
        state.inBufferCount = ClampCount(kernel.inBuffers.size(), kComputeMaxInBuffers, "buffers", *this, kernel.name);
        state.outBufferCount = ClampCount(kernel.outBuffers.size(), kComputeMaxOutBuffers, "uavs", *this, kernel.name);

        // Worked out anew for each kernel, since the block list can grow while the programs are
        // read.
        const int32_t laidOut = (int32_t)std::min<size_t>(variant.constantBuffers.size(), kComputeMaxConstantBuffers);
        // Matched by name, because the kernel lists its buffers in its own order while handles,
        // sizes and dirty bits follow the variant's. For a kernel whose only buffer is the
        // variant's third, cbBindPoints[2] gets the bind point and the other entries stay -1.
        for (int32_t c = 0; c < state.cbCount; ++c)
            for (int32_t b = 0; b < laidOut; ++b)
                if (variant.constantBuffers[(size_t)b].name == kernel.cbs[(size_t)c].name)
                {
                    state.cbBindPoints[b] = kernel.cbs[(size_t)c].bindPoint;
                    break;
                }
        for (int32_t t = 0; t < state.textureCount; ++t)
        {
            const ComputeShaderResource& texture = kernel.textures[(size_t)t];
            state.textureBindPoints[t] = texture.bindPoint;
            state.textureSamplerBindPoints[t] = texture.samplerBindPoint;
            // Each resource starts out as unset, with kind 3 for a texture and 4 for a buffer. A
            // Set call from outside the sheet erases the name, and FetchUnsetValues looks up what
            // is left.
            unset.emplace(texture.name, UnsetEntry{3, 1});
        }
        for (int32_t s = 0; s < state.builtinSamplerCount; ++s)
        {
            state.builtinSamplerValues[s] = kernel.builtinSamplers[(size_t)s].sampler;
            state.builtinSamplerBindPoints[s] = kernel.builtinSamplers[(size_t)s].bindPoint;
        }
        for (int32_t b = 0; b < state.inBufferCount; ++b)
        {
            const ComputeShaderResource& buffer = kernel.inBuffers[(size_t)b];
            state.bufferBindPoints[b] = buffer.bindPoint;
            state.bufferDeviceValues[b] = buffer.deviceValue;
            unset.emplace(buffer.name, UnsetEntry{4, 1});
        }
        for (int32_t u = 0; u < state.outBufferCount; ++u)
        {
            const ComputeShaderResource& buffer = kernel.outBuffers[(size_t)u];
            state.uavBindPoints[u] = buffer.bindPoint;
            state.uavDeviceValues[u] = buffer.deviceValue;
            // Outputs are entered as buffers, so FetchUnsetValues looks for a buffer handle under
            // this name and not for a texture.
            unset.emplace(buffer.name, UnsetEntry{4, 1});
        }
    }

    // The shadow arrays hold 16 buffers; more are reported and left out.
    m_CBCount = (int32_t)std::min<size_t>(variant.constantBuffers.size(), kComputeMaxConstantBuffers);
    if (variant.constantBuffers.size() > kComputeMaxConstantBuffers)
        ErrorStringWithInstanceID(FormatString("There are more constant buffers (%d) than the maximum supported (%d) in ComputeShader '%s' kernel '%s'.",
                                               (int)variant.constantBuffers.size(), (int)kComputeMaxConstantBuffers, GetName(),
                                               variant.kernels.empty() ? "" : NameText(variant.kernels[0].name)),
                                  GetInstanceID());

    m_CBTotalSize = 0;
    m_CBDirtyMask = 0;
    uint32_t sizes[kComputeMaxConstantBuffers] = {};
    for (int32_t b = 0; b < m_CBCount; ++b)
    {
        // A negative size from the file counts as an empty buffer.
        int32_t size = std::max(variant.constantBuffers[(size_t)b].byteSize, 0);
        if (size > kComputeMaxConstantBufferSize)
        {
            ErrorStringWithInstanceID(FormatString("Constant buffer (%s) of %d bytes is larger than the maximum supported (%d) in ComputeShader '%s'.",
                                                   NameText(variant.constantBuffers[(size_t)b].name), (int)size,
                                                   (int)kComputeMaxConstantBufferSize, GetName()),
                                      GetInstanceID());
            // The buffer stays in the list with no bytes, so the indices of those after it do not
            // shift. SetValueParam then reports a non-empty write to it as lying outside.
            size = 0;
        }
        // The buffers lie end to end in m_CBBlock: sizes 64, 32 and 16 give offsets 0, 64 and 96
        // and a total of 112.
        m_CBOffsets[b] = (uint32_t)m_CBTotalSize;
        m_CBSizes[b] = (uint32_t)size;
        sizes[b] = (uint32_t)size;
        // Each buffer starts dirty, so the first dispatch hands over its zeroes even if no value
        // was ever set.
        m_CBDirtyMask |= 1u << b;
        m_CBTotalSize += size;
    }
    m_CBBlock.assign((size_t)m_CBTotalSize, 0);
    std::fill(std::begin(m_CBHandles), std::end(m_CBHandles), nullptr);
    if (m_CBCount > 0)
        device.CreateComputeConstantBuffers(m_CBCount, sizes, m_CBHandles);

    for (int32_t b = 0; b < m_CBCount; ++b)
        for (const ComputeShaderParam& param : variant.constantBuffers[(size_t)b].params)
        {
            // One column makes a scalar (0), several columns in one row a vector (1), and the rest
            // a matrix (2). FetchUnsetValues uses the kind both as the property type to look for
            // in the sheet and to work out how many bytes an element has.
            const int32_t kind = param.colCount == 1 ? 0 : param.rowCount == 1 ? 1 : 2;
            m_UnsetConstants.emplace(param.name, UnsetEntry{kind, param.arraySize >= 2 ? param.arraySize : 1});
        }
}

// Releases the GPU side only and leaves the counts and CPU arrays to FreeRuntimeData. With no
// device there is nothing to call, and the state is left as it is.
void ComputeShader::DestroyGpuObjects()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    for (ComputeKernelState& state : m_KernelStates)
    {
        if (state.program != nullptr)
            device->DestroyComputeProgram(state.program);
        // Set to null so that a second call skips this program and PrepareDispatch refuses the
        // kernel from now on.
        state.program = nullptr;
        state.uniforms.clear();
    }
    if (m_CBCount > 0)
        device->DestroyComputeConstantBuffers(m_CBCount, m_CBHandles);
    std::fill(std::begin(m_CBHandles), std::end(m_CBHandles), nullptr);
}

void ComputeShader::FreeRuntimeData()
{
    m_KernelStates.clear();
    m_CBBlock.clear();
    m_CBTotalSize = 0;
    m_CBDirtyMask = 0;
    m_CBCount = 0;
    m_UnsetConstants.clear();
    m_UnsetResources.clear();
    // No variant has this index, so BuiltVariant returns null until CreateKernels has run again.
    m_BuiltVariant = -1;
}

// Returns the variant the kernel states were built from, or null. The choice for the current
// device is made anew on each call and compared with the stored index and kernel count, so a
// changed renderer or level shows up as null instead of as arrays indexed out of step. The lookup
// may append a variant, which is why this is not const.
const ComputeShaderVariant* ComputeShader::BuiltVariant()
{
    const ComputeShaderVariant& variant = GetCompatibleVariant(kRendererCurrentDevice, 0);
    const int32_t index = (int32_t)(&variant - variants.data());
    return index == m_BuiltVariant && variant.kernels.size() == m_KernelStates.size() ? &variant : nullptr;
}

int32_t ComputeShader::FindKernel(int32_t name)
{
    // Kernels of a variant the run-time part was not built from cannot be
    // dispatched, so they are not found either.
    if (const ComputeShaderVariant* variant = BuiltVariant())
        for (size_t i = 0; i < variant->kernels.size(); ++i)
            if (variant->kernels[i].name == name)
                return (int32_t)i;
    ErrorStringWithInstanceID(FormatString("Kernel '%s' not found", NameText(name)), GetInstanceID());
    // The Set and dispatch methods that take a kernel index refuse -1 as out of range.
    return -1;
}

// Writes into the first constant buffer parameter with this name, or, when no buffer has one, into
// the matching uniform of each kernel. Buffer values are shared by all kernels. The result is true
// on every path, so it does not tell a caller that the name is unknown or the write was refused.
bool ComputeShader::SetValueParam(int32_t name, int32_t byteSize, const void* data, bool fromSheet)
{
    // A name set by a caller leaves the map, so later dispatches no longer overwrite its value
    // from the sheet. It returns only when CreateKernels fills the map again.
    if (!fromSheet)
        m_UnsetConstants.erase(name);
    const ComputeShaderVariant* variant = BuiltVariant();
    if (variant == nullptr)
        return true;
    const int32_t bufferCount = std::min<int32_t>(m_CBCount, (int32_t)variant->constantBuffers.size());
    for (int32_t b = 0; b < bufferCount; ++b)
    {
        const ComputeShaderCB& buffer = variant->constantBuffers[(size_t)b];
        for (const ComputeShaderParam& param : buffer.params)
        {
            if (param.name != name)
                continue;
            uint8_t converted[4];
            const void* source = data;
            // The smaller size wins: 64 bytes given for a vector of 3 write 12, while 4 bytes
            // given for it write 4 and leave the rest as it was. A negative size on either side
            // survives the minimum and is refused below.
            int64_t size = std::min<int64_t>(param.ByteSize(), byteSize);
            // Numbers from the sheet are floats, while parameters of types 1, 4 and 5 hold integer
            // words, unsigned for type 5. Data set by a caller is not converted and must already
            // have the parameter's own format.
            if (fromSheet && (param.type == 1 || param.type == 4 || param.type == 5) && byteSize >= 4)
            {
                float value;
                std::memcpy(&value, data, 4);
                if (param.type == 5)
                {
                    // The range is tested first, because converting a float the target type cannot
                    // hold is undefined. NaN, infinities and values out of range become 0; 3.7
                    // becomes 3 and -0.5 becomes 0.
                    const uint32_t word = std::isfinite(value) && value > -1.0f && value < 4294967296.0f ? (uint32_t)value : 0u;
                    std::memcpy(converted, &word, 4);
                }
                else
                {
                    // The lower bound is the next float below -2147483648, so the strict
                    // comparison still lets that smallest integer through.
                    const int32_t word = std::isfinite(value) && value > -2147483904.0f && value < 2147483648.0f ? (int32_t)value : 0;
                    std::memcpy(converted, &word, 4);
                }
                source = converted;
                size = 4;
            }
            // Offsets and sizes come from the file: a write outside the
            // buffer would reach the next one or past the block.
            if (size < 0 || param.offset < 0 || (int64_t)param.offset + size > (int64_t)m_CBSizes[b])
            {
                LogMessageOnce(FormatString("Compute shader (%s): Parameter (%s) lies outside its constant buffer", GetName(), NameText(name)),
                               kLogModeError, GetInstanceID());
                return true;
            }
            uint8_t* destination = m_CBBlock.data() + m_CBOffsets[b] + param.offset;
            const uint32_t bit = 1u << b;
            // Writing an equal value leaves a clean buffer clean and spares an upload. When the
            // buffer is already dirty the comparison is skipped, since it will be uploaded anyway.
            if ((m_CBDirtyMask & bit) != 0 || std::memcmp(destination, source, (size_t)size) != 0)
            {
                if (size > 0)
                    std::memcpy(destination, source, (size_t)size);
                m_CBDirtyMask |= bit;
            }
            return true;
        }
    }
    // Uniform-by-uniform devices list the loose uniforms in the kernels'
    // uniform lists.
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || byteSize < 0)
        return true;
    // These uniforms belong to a program and not to the shared block, so the value goes to each
    // kernel that lists the name, and at once rather than at the next dispatch.
    for (const ComputeKernelState& state : m_KernelStates)
    {
        if (state.program == nullptr)
            continue;
        for (const ComputeUniformRecord& u : state.uniforms)
            if (u.name == name)
            {
                const ComputeProgramReflection::Uniform uniform{u.name, u.words[0], u.words[1], u.words[2], u.words[3], u.words[4]};
                device->SetComputeUniform(state.program, uniform, (uint32_t)byteSize, data);
                break;
            }
    }
    return true;
}

bool ComputeShader::SetTextureParam(int32_t kernel, int32_t name, int32_t textureId, int32_t dimension, uint8_t mipLevel, bool fromSheet,
                                    bool missingRandomWrite)
{
    const ComputeShaderVariant* variant = BuiltVariant();
    if (variant == nullptr || kernel < 0 || kernel >= GetKernelCount())
        return false;
    if (!fromSheet)
        m_UnsetResources[(size_t)kernel].erase(name);
    // When the query answers true, the call succeeds without binding anything: the slots keep
    // their earlier ids. The name has already left the unset map if a caller set it.
    if (textureId != 0 && s_TextureStorageQuery != nullptr && s_TextureStorageQuery(textureId))
        return true;
    const ComputeShaderKernel& source = variant->kernels[(size_t)kernel];
    ComputeKernelState& state = m_KernelStates[(size_t)kernel];
    // There is no break here, so a name listed more than once gets the texture in each of its
    // slots; the output loop below stops at the first match.
    for (int32_t t = 0; t < state.textureCount; ++t)
        if (source.textures[(size_t)t].name == name)
        {
            state.textureIds[t] = textureId;
            state.textureDimensions[t] = dimension;
        }
    for (int32_t u = 0; u < state.outBufferCount; ++u)
        if (source.outBuffers[(size_t)u].name == name)
        {
            // Tested only once an output slot matches, so sampling such a texture is still
            // allowed. Input slots of the same name have been changed by then, even though the
            // call fails.
            if (missingRandomWrite)
            {
                ErrorString(FormatString("Attempting to bind Texture ID %d as UAV, the texture wasn't created with the UAV usage flag set!", textureId));
                return false;
            }
            state.uavTextureIds[u] = textureId;
            // The flag shares a word with the bind point and marks the slot as holding a texture.
            // ValidateKernel uses it to choose between the texture id and the buffer handle, and
            // SetBufferParam clears it.
            state.uavBindPoints[u] = (int32_t)((uint32_t)state.uavBindPoints[u] | kComputeUavTextureBit);
            state.uavTextureDimensions[u] = dimension;
            state.uavMipLevels[u] = mipLevel;
            break;
        }
    return true;
}

bool ComputeShader::SetBufferParam(int32_t kernel, int32_t name, uint32_t bufferHandle, bool fromSheet)
{
    const ComputeShaderVariant* variant = BuiltVariant();
    if (variant == nullptr || kernel < 0 || kernel >= GetKernelCount())
    {
        ErrorStringWithInstanceID(FormatString("Kernel index (%i) out of range", kernel), GetInstanceID());
        return false;
    }
    if (!fromSheet)
        m_UnsetResources[(size_t)kernel].erase(name);
    const ComputeShaderKernel& source = variant->kernels[(size_t)kernel];
    ComputeKernelState& state = m_KernelStates[(size_t)kernel];
    // Inputs and outputs are searched separately, so a name found in both lists is bound in both.
    for (int32_t b = 0; b < state.inBufferCount; ++b)
        if (source.inBuffers[(size_t)b].name == name)
        {
            state.bufferHandles[b] = bufferHandle;
            break;
        }
    for (int32_t u = 0; u < state.outBufferCount; ++u)
        if (source.outBuffers[(size_t)u].name == name)
        {
            state.uavBufferHandles[u] = bufferHandle;
            // Without the flag the buffer handle counts again. A texture id set earlier stays in
            // its array, but ValidateKernel no longer looks at it.
            state.uavBindPoints[u] = (int32_t)((uint32_t)state.uavBindPoints[u] & ~kComputeUavTextureBit);
            break;
        }
    return true;
}

// Fills the shared constants and this kernel's resources that no caller has set, taking constants
// from the device's built-in values or the sheet and resources from the sheet. The names stay in
// the unset maps, so they are fetched again at each dispatch and follow changes to the global
// values.
void ComputeShader::FetchUnsetValues(int32_t kernel, const GlobalShaderState& context)
{
    const ShaderPropertySheet& sheet = context.properties;
    const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    // SetValueParam never touches the map when fed from the sheet, so the
    // walk may go on while values are written.
    for (const auto& [name, entry] : m_UnsetConstants)
    {
        const uint8_t* value = nullptr;
        int32_t foundCount = 0;
        int32_t kind = entry.kind;
        if (FastPropertyName::IsBuiltinId(name))
        {
            const int32_t index = FastPropertyName::BuiltinIndex(name);
            const int32_t builtinKind = FastPropertyName::BuiltinKind(name);
            if (builtinKind == 1 && index < kShaderVecCount)
            {
                value = reinterpret_cast<const uint8_t*>(&builtins.vectors[index]);
                foundCount = 1;
            }
            else if (builtinKind == 2 && index < kShaderMatCount)
            {
                value = reinterpret_cast<const uint8_t*>(&builtins.matrices[index]);
                foundCount = 1;
                // A built-in matrix is offered as 64 bytes whatever the parameter's own kind;
                // SetValueParam cuts that to the parameter's size.
                kind = 2;
            }
            // A texture entry is 24 bytes: a matrix's 64 would read past it.
            else if (builtinKind == 3 && index < kShaderTexEnvCount && kind != 2)
            {
                value = reinterpret_cast<const uint8_t*>(&builtins.textures[index]);
                foundCount = 1;
            }
        }
        else
        {
            int32_t index = sheet.FindPropertyOfType(name, kind);
            // A one-row parameter may be stored as a matrix in the sheet. The kind changes with
            // it, so that the size below is counted in matrices.
            if (index < 0 && kind == 1)
            {
                index = sheet.FindPropertyOfType(name, kShaderPropMatrix);
                if (index >= 0)
                    kind = 2;
            }
            if (index >= 0)
            {
                const uint32_t desc = sheet.GetDescriptor(index);
                value = sheet.GetValueData() + ShaderPropertySheet::DescOffset(desc);
                foundCount = ShaderPropertySheet::DescCount(desc);
            }
        }
        if (value == nullptr)
            continue;
        // Limited by both the parameter and the sheet, and at least 1: a parameter of 8 elements
        // with 4 in the sheet gets 4.
        const int32_t count = std::max(std::min(entry.count, foundCount), 1);
        if (kind == 1)
            SetValueParam(name, count * 16, value, true);
        else if (kind == 2)
            SetValueParam(name, count * 64, value, true);
        else if (count == 1)
            SetValueParam(name, 4, value, true);
        else
        {
            // The sheet packs scalars 4 bytes apart, while a constant buffer array gives each its
            // own 16 bytes. The values 1, 2 and 3 become 48 bytes with the values at 0, 16 and 32
            // and zeroes between.
            std::vector<uint8_t> expanded((size_t)count * 16, 0);
            for (int32_t j = 0; j < count; ++j)
                std::memcpy(expanded.data() + (size_t)j * 16, value + (size_t)j * 4, 4);
            SetValueParam(name, count * 16, expanded.data(), true);
        }
    }

    // The Set calls in this loop pass fromSheet as true too, so they do not erase entries from the
    // map being walked.
    for (const auto& [name, entry] : m_UnsetResources[(size_t)kernel])
    {
        if (entry.kind == 4)
        {
            const int32_t offset = sheet.GetValueByteCount() == 0 ? -1 : sheet.FindBufferOffset(name);
            if (offset >= 0)
            {
                uint32_t handle;
                std::memcpy(&handle, sheet.GetValueData() + offset, 4);
                SetBufferParam(kernel, name, handle, true);
            }
        }
        else
        {
            const int32_t offset = sheet.FindProperty(name);
            // A name the sheet lacks leaves the slot alone, so it keeps a texture fetched by an
            // earlier dispatch.
            if (offset >= 0)
            {
                const SheetTextureValue& texture = sheet.GetTextureValue(offset);
                SetTextureParam(kernel, name, texture.textureId, texture.dimension, 0, true, false);
            }
        }
    }
}

void ComputeShader::ReportUnset(int32_t kernel, int32_t name)
{
    LogMessageOnce(FormatString("Compute shader (%s): Property (%s) at kernel index (%i) is not set", GetName(), NameText(name), kernel),
                   kLogModeError, GetInstanceID());
}

// Stops at the first problem, so a refused dispatch names one resource. The variant is used
// without a null test and the kernel without a range test: PrepareDispatch must have checked both.
bool ComputeShader::ValidateKernel(int32_t kernel)
{
    const ComputeShaderKernel& source = BuiltVariant()->kernels[(size_t)kernel];
    const ComputeKernelState& state = m_KernelStates[(size_t)kernel];
    for (int32_t t = 0; t < state.textureCount; ++t)
    {
        const ComputeShaderResource& texture = source.textures[(size_t)t];
        if (state.textureIds[t] == 0)
        {
            ReportUnset(kernel, texture.name);
            return false;
        }
        // A declared dimension of -1 skips the comparison.
        if (texture.texDimension != -1 && texture.texDimension != state.textureDimensions[t])
        {
            LogMessageOnce(FormatString("Compute shader (%s): Property (%s) at kernel index (%i) has mismatching texture dimension (expected %d, got %d)",
                                        GetName(), NameText(texture.name), kernel, texture.texDimension, state.textureDimensions[t]),
                           kLogModeError, 0);
            return false;
        }
    }
    for (int32_t b = 0; b < state.inBufferCount; ++b)
        if (state.bufferHandles[b] == 0)
        {
            ReportUnset(kernel, source.inBuffers[(size_t)b].name);
            return false;
        }
    for (int32_t u = 0; u < state.outBufferCount; ++u)
    {
        const ComputeShaderResource& buffer = source.outBuffers[(size_t)u];
        const bool textureBound = ((uint32_t)state.uavBindPoints[u] & kComputeUavTextureBit) != 0;
        if (textureBound)
        {
            if (state.uavTextureIds[u] == 0)
            {
                ReportUnset(kernel, buffer.name);
                return false;
            }
            if (buffer.texDimension != -1 && buffer.texDimension != state.uavTextureDimensions[u])
            {
                LogMessageOnce(FormatString("Compute shader (%s): Property (%s) at kernel index (%i) has mismatching output texture dimension (expected %d, got %d)",
                                            GetName(), NameText(buffer.name), kernel, buffer.texDimension, state.uavTextureDimensions[u]),
                               kLogModeError, 0);
                return false;
            }
        }
        else if (state.uavBufferHandles[u] == 0 && std::strstr(NameText(buffer.name), "_counterBuf") == nullptr)
        {
            // Reached only for a name without _counterBuf; an output whose name contains it passes
            // with no buffer bound.
            ReportUnset(kernel, buffer.name);
            return false;
        }
    }
    return true;
}

// Does all the work of a dispatch except the dispatch itself, for the direct and the indirect form
// alike. After false the kernel must not be dispatched.
bool ComputeShader::PrepareDispatch(int32_t kernel, const GlobalShaderState* context)
{
    if (!GetGraphicsCaps().hasComputeShader)
    {
        ErrorStringWithInstanceID("Platform does not support compute shaders", GetInstanceID());
        return false;
    }
    if (BuiltVariant() == nullptr || kernel < 0 || kernel >= GetKernelCount())
    {
        ErrorStringWithInstanceID(FormatString("Kernel index (%i) out of range", kernel), GetInstanceID());
        return false;
    }
    ComputeKernelState& state = m_KernelStates[(size_t)kernel];
    if (state.program == nullptr)
    {
        ErrorStringWithInstanceID(FormatString("Kernel at index (%i) is invalid", kernel), GetInstanceID());
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    // Comes before FetchUnsetValues, which may already send uniforms for this program to the
    // device.
    device.PrepareComputeDispatch(state.program);
    // If there is no global state either, nothing is fetched, and the kernel passes validation
    // only with what has been set before.
    if (context == nullptr)
        context = GlobalShaderState::Get();
    if (context != nullptr)
        FetchUnsetValues(kernel, *context);
    // Runs after the fetch, so that resources from the sheet count as set, and before the uploads,
    // so that a refused kernel binds nothing.
    if (!ValidateKernel(kernel))
        return false;

    if (m_CBCount > 0)
    {
        ComputeConstantBufferLayout layout;
        layout.offsets = m_CBOffsets;
        layout.sizes = m_CBSizes;
        layout.bindPoints = state.cbBindPoints;
        // The mask names the buffers whose data has changed. It is left as it is here; the
        // dispatch methods clear bits once the dispatch has been issued.
        device.UpdateComputeConstantBuffers(m_CBCount, m_CBHandles, m_CBDirtyMask, m_CBBlock.data(), &layout);
    }
    // The bindings borrow the kernel state's arrays, and each count says how many leading entries
    // are in use.
    ComputeResourceBindings bindings;
    bindings.textureCount = state.textureCount;
    bindings.textureIds = state.textureIds;
    bindings.textureDimensions = state.textureDimensions;
    bindings.textureBindPoints = state.textureBindPoints;
    bindings.textureSamplerBindPoints = state.textureSamplerBindPoints;
    bindings.builtinSamplerCount = state.builtinSamplerCount;
    bindings.builtinSamplerValues = state.builtinSamplerValues;
    bindings.builtinSamplerBindPoints = state.builtinSamplerBindPoints;
    bindings.bufferCount = state.inBufferCount;
    bindings.bufferHandles = state.bufferHandles;
    bindings.bufferBindPoints = state.bufferBindPoints;
    bindings.bufferDeviceValues = state.bufferDeviceValues;
    bindings.uavCount = state.outBufferCount;
    bindings.uavBufferHandles = state.uavBufferHandles;
    bindings.uavTextureIds = state.uavTextureIds;
    bindings.uavTextureDimensions = state.uavTextureDimensions;
    bindings.uavMipLevels = state.uavMipLevels;
    bindings.uavBindPoints = state.uavBindPoints;
    bindings.uavDeviceValues = state.uavDeviceValues;
    device.UpdateComputeResources(&bindings);
    return true;
}

bool ComputeShader::DispatchComputeShader(int32_t kernel, int32_t x, int32_t y, int32_t z, const GlobalShaderState* context)
{
    if (!PrepareDispatch(kernel, context))
        return false;
    // Tested after the preparation, so a bad group size is reported with the resources already
    // bound; the dirty bits stay set for the next dispatch.
    if (x <= 0 || y <= 0 || z <= 0)
    {
        ErrorStringWithInstanceID("Thread group size must be above zero", GetInstanceID());
        return false;
    }
    ComputeKernelState& state = m_KernelStates[(size_t)kernel];
    GetGfxDevice().DispatchComputeProgram(state.program, x, y, z);
    // Only buffers this kernel binds become clean. With buffers 0 and 1 dirty and a kernel that
    // binds just buffer 0, the mask goes from 3 to 2, so buffer 1 is still marked when a kernel
    // that uses it is dispatched.
    for (int32_t b = 0; b < m_CBCount; ++b)
        if (state.cbBindPoints[b] >= 0)
            m_CBDirtyMask &= ~(1u << b);
    return true;
}

// The group counts are read from the argument buffer, so there are no sizes to test here as in the
// direct form.
bool ComputeShader::DispatchComputeShaderIndirect(int32_t kernel, uint32_t argumentBuffer, uint32_t argumentOffset,
                                                  const GlobalShaderState* context)
{
    if (!PrepareDispatch(kernel, context))
        return false;
    ComputeKernelState& state = m_KernelStates[(size_t)kernel];
    GetGfxDevice().DispatchComputeProgramIndirect(state.program, argumentBuffer, argumentOffset);
    // The same rule as in DispatchComputeShader; the two loops must stay in step, as they share
    // one mask.
    for (int32_t b = 0; b < m_CBCount; ++b)
        if (state.cbBindPoints[b] >= 0)
            m_CBDirtyMask &= ~(1u << b);
    return true;
}

void RegisterComputeShaderType()
{
    RegisterTypeWithModule(ComputeShader::s_TypeRecord, "Core", ProduceHelper<ComputeShader>);
}
