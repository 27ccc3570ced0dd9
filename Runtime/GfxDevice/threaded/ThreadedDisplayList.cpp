#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
constexpr uint32_t kValueSize[kGfxPatchKindCount] = {4, 16, 64, 16, 4};

bool IsBuiltinSource(uint64_t source)
{
    const uint32_t low = (uint32_t)source;
    return low != 0xFFFFFFFFu && (low >> 30) != 0;
}
} // namespace

uint64_t GfxPatchSourceBuiltin(int kind, uint32_t index)
{
    const uint64_t top = kind == kGfxPatchVector ? 1 : kind == kGfxPatchMatrix ? 2 : 3;
    return (top << 30) | (index & 0x3FFFFFFFu);
}

uint64_t GfxPatchSourceProperty(int32_t name)
{
    return 0xFFFFFFFF00000000ull | (uint32_t)name;
}

uint64_t GfxPatchSourceOffset(uint32_t offset)
{
    return (uint64_t)offset << 32;
}

void GfxDisplayListPatchInfo::Add(GfxPatchKind kind, const GfxPatchEntry& entry)
{
    tables[kind].push_back(entry);
    totals[kind] += kind <= kGfxPatchMatrix ? entry.wantedCount : 1;
}

void GfxDisplayListPatchInfo::Clear()
{
    for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
    {
        tables[kind].clear();
        totals[kind] = 0;
    }
}

uint64_t GfxDisplayListPatchInfo::BlockSize(int kind) const
{
    if (kind <= kGfxPatchMatrix)
        return totals[kind] * kValueSize[kind];
    return tables[kind].size() * kValueSize[kind];
}

void GfxDisplayList::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = m_Label;
        this->~GfxDisplayList();
        FreeWithLabel(this, label);
    }
}

ThreadedDisplayList::ThreadedDisplayList(MemLabelId label, const void* bytes, uint32_t size, const DisplayListContext& context, GfxDeviceClient& client)
    : GfxDisplayList(label),
      m_Client(&client),
      m_Bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size),
      m_PatchInfo(context.patchInfo),
      m_HasSetShaders(context.hasSetShaders),
      m_StencilReference(context.stencilReference)
{
    std::memcpy(m_ShaderActive, context.shaderActive, sizeof(m_ShaderActive));
}

uint32_t ThreadedDisplayList::EntryBytes(int kind, const GfxPatchEntry& entry)
{
    return kind <= kGfxPatchMatrix ? entry.wantedCount * kValueSize[kind] : kValueSize[kind];
}

// Values the sheet or the built-ins give, defaults for the rest.
void ThreadedDisplayList::WriteEntryValues(int kind, const GfxPatchEntry& entry, const ShaderPropertySheet* properties, uint8_t* out) const
{
    const uint32_t bytes = EntryBytes(kind, entry);
    std::memset(out, 0, bytes);
    if (kind == kGfxPatchValue)
    {
        const int32_t name = (int32_t)(uint32_t)entry.source;
        int32_t offset = (int32_t)(entry.source >> 32);
        if (offset < 0 && properties != nullptr)
            offset = properties->FindFloatOffset(name);
        if (offset >= 0 && properties != nullptr && (size_t)offset + 4 <= properties->GetValueByteCount())
            std::memcpy(out, properties->GetValueData() + offset, 4);
        return;
    }
    const uint8_t* values = nullptr;
    uint32_t available = 0;
    int32_t textureID = 0;
    int32_t dimension = 0;
    const BuiltinShaderParamValues& builtins = m_Client->GetBuiltinParamValues();
    if (IsBuiltinSource(entry.source))
    {
        const uint32_t index = (uint32_t)entry.source & 0x3FFFFFFFu;
        const uint32_t top = ((uint32_t)entry.source >> 30) & 3;
        if (kind == kGfxPatchTexture || top == 3)
        {
            if (index < kShaderTexEnvCount)
            {
                std::memcpy(&textureID, &builtins.textures[index].words[0], 4);
                dimension = 2;
            }
        }
        else if (top == 1 && index < kShaderVecCount)
        {
            values = reinterpret_cast<const uint8_t*>(&builtins.vectors[index]);
            available = entry.wantedCount;
        }
        else if (top == 2 && index < kShaderMatCount)
        {
            values = reinterpret_cast<const uint8_t*>(&builtins.matrices[index]);
            available = entry.wantedCount;
        }
    }
    else if ((int64_t)entry.source < 0)
    {
        if (kind != kGfxPatchTexture && properties != nullptr)
        {
            const int32_t name = (int32_t)(uint32_t)entry.source;
            const int32_t index = properties->FindPropertyOfType(name, kind);
            if (index >= 0)
            {
                const uint32_t desc = properties->GetDescriptor(index);
                values = properties->GetValueData() + ShaderPropertySheet::DescOffset(desc);
                available = (uint32_t)ShaderPropertySheet::DescCount(desc);
            }
        }
    }
    else if (properties != nullptr)
    {
        const uint32_t offset = (uint32_t)(entry.source >> 32);
        if (kind == kGfxPatchTexture)
        {
            if (offset + sizeof(SheetTextureValue) <= properties->GetValueByteCount())
            {
                const SheetTextureValue& texture = properties->GetTextureValue((int32_t)offset);
                std::memcpy(&textureID, &texture, 4);
                dimension = 2;
            }
        }
        else if (offset < properties->GetValueByteCount())
        {
            values = properties->GetValueData() + offset;
            available = entry.availableCount;
        }
    }
    if (kind == kGfxPatchTexture)
    {
        if (textureID != 0)
        {
            const GfxPatchTextureBinding binding{textureID, entry.bindingArgument0, entry.bindingArgument1, dimension};
            std::memcpy(out, &binding, sizeof(binding));
        }
        return;
    }
    const uint32_t given = available < entry.wantedCount ? available : entry.wantedCount;
    if (values != nullptr && given > 0)
        std::memcpy(out, values, given * kValueSize[kind]);
    if (kind == kGfxPatchMatrix)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        for (uint32_t i = given; i < entry.wantedCount; ++i)
            std::memcpy(out + i * 64, &identity, 64);
    }
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    GfxDeviceClient& client = *m_Client;
    if (client.IsSerializing())
    {
        AddRef();
        ThreadedStreamBuffer& stream = *client.GetCurrentQueue();
        WriteStreamValue(stream, (uint32_t)kGfxCmdCallDisplayList);
        WriteStreamValue(stream, this);
        for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
        {
            const std::vector<GfxPatchEntry>& table = m_PatchInfo.tables[kind];
            if (table.empty())
                continue;
            uint8_t* block = stream.ReserveWriteData((uint32_t)m_PatchInfo.BlockSize(kind), 4);
            for (const GfxPatchEntry& entry : table)
            {
                WriteEntryValues(kind, entry, properties, block);
                block += EntryBytes(kind, entry);
            }
        }
        stream.WriteSubmitData();
    }
    else
    {
        for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
            for (const GfxPatchEntry& entry : m_PatchInfo.tables[kind])
                if (entry.target + EntryBytes(kind, entry) <= m_Bytes.size())
                    WriteEntryValues(kind, entry, properties, m_Bytes.data() + entry.target);
        client.GetWorker().ExecuteDisplayList(*this);
    }
    if (m_HasSetShaders)
        std::memcpy(client.GetCurrentContext().shaderActive, m_ShaderActive, sizeof(m_ShaderActive));
    client.SetStencilReference((uint32_t)m_StencilReference);
}

void ThreadedDisplayList::ApplyPatchBlocks(ThreadedStreamBuffer& stream)
{
    for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
    {
        const std::vector<GfxPatchEntry>& table = m_PatchInfo.tables[kind];
        if (table.empty())
            continue;
        const uint8_t* block = stream.ReserveReadData((uint32_t)m_PatchInfo.BlockSize(kind), 4);
        for (const GfxPatchEntry& entry : table)
        {
            const uint32_t bytes = EntryBytes(kind, entry);
            if (entry.target + bytes <= m_Bytes.size())
                std::memcpy(m_Bytes.data() + entry.target, block, bytes);
            block += bytes;
        }
    }
}
