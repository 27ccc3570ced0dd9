#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "Runtime/File/Decompressor.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Shader, &NamedObject::s_TypeRecord, "Shader", "", 48, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    // -1: the running device decides.
    std::atomic<int32_t> s_RendererOverride{-1};

    int32_t CurrentRenderer()
    {
        const int32_t forced = s_RendererOverride.load(std::memory_order_relaxed);
        if (forced >= 0)
            return forced;
        GfxDevice* device = GetGfxDevicePtr();
        return device != nullptr ? (int32_t)device->GetRenderer() : (int32_t)kGfxRendererNull;
    }

    uint32_t ReadWord(const uint8_t* p)
    {
        uint32_t value;
        std::memcpy(&value, p, 4);
        return value;
    }
}

uint32_t GetShaderCompilerPlatform(int32_t renderer)
{
    static const uint32_t kPlatforms[24] = {21, 21, 4,  21, 0,  21, 21, 21, 5,  21, 21, 9,
                                            21, 11, 12, 21, 14, 15, 4,  21, 21, 18, 19, 20};
    if (renderer < 0 || renderer >= 24)
        return 21;
    return kPlatforms[renderer];
}

uint32_t FindShaderPlatformIndex(const dynamic_array<uint32_t>& platforms, int32_t renderer)
{
    if (renderer == kGfxRendererNull)
        return 0;
    const uint32_t platform = GetShaderCompilerPlatform(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == platform)
            return (uint32_t)i;
    ErrorString(FormatString("Desired shader compiler platform %u is not available in shader blob", platform));
    return 0;
}

bool DecompressShaderPlatformBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                  dynamic_array<uint8_t>& subProgramBlob, uint32_t decompressedLength,
                                  uint32_t compressedLength, uint32_t offset)
{
    if (decompressedLength == 0 || compressedLength == 0)
        return false;
    // The whole segment must lie inside the stored bytes, not just its start.
    if (offset >= compressedBlob.size() || compressedLength > compressedBlob.size() - offset)
        return false;
    if (decompressedLength > kMaxShaderSegmentSize)
    {
        ErrorString(FormatString("Shader program segment of %u bytes is larger than the limit of %u bytes; it is ignored",
                                 decompressedLength, kMaxShaderSegmentSize));
        subProgramBlob.clear();
        return false;
    }
    subProgramBlob.resize_uninitialized(decompressedLength);
    size_t consumed = compressedLength;
    size_t produced = decompressedLength;
    if (!decompressor.DecompressMemory(compressedBlob.data() + offset, consumed, subProgramBlob.data(), produced) ||
        produced != decompressedLength)
    {
        ErrorString("Shader program segment could not be decompressed; it is ignored");
        subProgramBlob.clear();
        return false;
    }
    return true;
}

void UnpackShaderPlatformBlob(const ShaderPlatformBlobs& blobs, int32_t renderer, dynamic_array<uint8_t>& subProgramBlob)
{
    if (blobs.platforms.empty())
        return;
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    const uint32_t index = FindShaderPlatformIndex(blobs.platforms, renderer);
    // The lists come from a file: the index must be inside every one of them.
    if (index < blobs.decompressedLengths.size() && index < blobs.offsets.size() && index < blobs.compressedLengths.size())
        DecompressShaderPlatformBlob(*decompressor, blobs.compressedBlob, subProgramBlob, blobs.decompressedLengths[index],
                                     blobs.compressedLengths[index], blobs.offsets[index]);
    DeleteDecompressor(decompressor, kMemTempAlloc);
}

bool GetSubProgramBlobEntry(const dynamic_array<uint8_t>& blob, uint32_t index, const uint8_t*& data, uint32_t& length)
{
    if (blob.size() < 4)
        return false;
    const uint64_t size = blob.size();
    const uint32_t count = ReadWord(blob.data());
    if (index >= count)
        return false;
    const uint64_t slot = 4ull + 8ull * index;
    if (slot + 8 > size)
        return false;
    const uint32_t offset = ReadWord(blob.data() + slot);
    const uint32_t bytes = ReadWord(blob.data() + slot + 4);
    if ((uint64_t)offset + bytes > size)
        return false;
    data = blob.data() + offset;
    length = bytes;
    return true;
}

Shader::Shader(MemLabelId label) : NamedObject(label), m_ParsedForm(new SerializedShader()), m_SubProgramBlob(kMemShader)
{
}

Shader::~Shader() = default;

void Shader::SetParsedForm(std::unique_ptr<SerializedShader> form)
{
    m_ParsedForm = std::move(form);
}

void Shader::ReleaseParsedForm()
{
    m_ParsedForm.reset();
}

void Shader::AttachBuildBlobs(std::unique_ptr<ShaderPlatformBlobs> blobs)
{
    m_BuildBlobs = std::move(blobs);
}

void Shader::SetRendererOverrideForReads(int32_t renderer)
{
    s_RendererOverride.store(renderer, std::memory_order_relaxed);
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    constexpr bool kBinaryWrite = std::is_same_v<TransferFunction, BinaryWriteVisitor>;
    Super::Transfer(transfer);

    if constexpr (kBinaryWrite)
    {
        if (m_ParsedForm == nullptr)
        {
            ErrorString(FormatString("Trying to clone shader (%s) at runtime.\nAs we unload shader source data after "
                                     "loading it, we cannot create a copy, so error shader will be used instead.",
                                     GetName()));
            // Stays attached: later copies write it without a message.
            m_ParsedForm.reset(new SerializedShader());
        }
    }
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        if (m_ParsedForm == nullptr)
            m_ParsedForm.reset(new SerializedShader());
        transfer.Transfer(*m_ParsedForm, "m_ParsedForm");

        ShaderPlatformBlobs blobs;
        if constexpr (kBinaryWrite)
        {
            if (m_BuildBlobs != nullptr)
                blobs = *m_BuildBlobs;
        }
        transfer.Transfer(blobs.platforms, "platforms");
        transfer.Transfer(blobs.offsets, "offsets");
        transfer.Transfer(blobs.compressedLengths, "compressedLengths");
        transfer.Transfer(blobs.decompressedLengths, "decompressedLengths");
        transfer.Transfer(blobs.compressedBlob, "compressedBlob");
        if (transfer.IsReading())
            UnpackShaderPlatformBlob(blobs, CurrentRenderer(), m_SubProgramBlob);
    }

    TRANSFER(m_Dependencies);
    const bool texturesRead = TRANSFER(m_NonModifiableTextures);
    if (transfer.IsReading() && texturesRead)
        std::stable_sort(m_NonModifiableTextures.begin(), m_NonModifiableTextures.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

    bool baked = m_ShaderIsBaked;
    if constexpr (kBinaryWrite)
        baked = true;
    if (transfer.Transfer(baked, "m_ShaderIsBaked") && transfer.IsReading())
        m_ShaderIsBaked = baked;
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

void RegisterShaderType()
{
    RegisterTypeWithModule(Shader::s_TypeRecord, "Core", ProduceHelper<Shader>);
}
