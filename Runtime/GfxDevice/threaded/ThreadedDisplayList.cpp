/*
 * Keeps a recorded run of command bytes replayable with fresh shader values. Each patch entry
 * pairs a target offset in those bytes with a 64-bit source saying where its value comes from: a
 * built-in table, a property looked up by name, or a fixed offset in the property sheet. A call
 * resolves the entries on the client side, then either writes the values into the command stream,
 * for ApplyPatchBlocks to copy into the list's bytes, or patches the bytes directly and executes
 * the list. Writer and reader share no sizes or markers, so both must walk kinds and entries in
 * the same order.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderValueResolution.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// Bytes per value, indexed by patch kind. Kinds up to kGfxPatchMatrix hold arrays of such values,
// while later kinds hold exactly one per entry.
constexpr uint32_t kValueSize[kGfxPatchKindCount] = {4, 16, 64, 16, 4};

// The top two bits of the low half mark a built-in. An all-ones low half is excluded, so a
// property name of -1 is not taken for one.
bool IsBuiltinSource(uint64_t source)
{
    const uint32_t low = (uint32_t)source;
    return low != 0xFFFFFFFFu && (low >> 30) != 0;
}
} // namespace

// The high half stays zero and the index keeps 30 bits, so vector 5 becomes 0x40000005.
uint64_t GfxPatchSourceBuiltin(int kind, uint32_t index)
{
    const uint64_t top = kind == kGfxPatchVector ? 1 : kind == kGfxPatchMatrix ? 2 : 3;
    return (top << 30) | (index & 0x3FFFFFFFu);
}

uint64_t GfxPatchSourceProperty(int32_t name)
{
    // An all-ones high half reads as a negative offset, which tells WriteEntryValues to look the
    // name up at call time.
    return 0xFFFFFFFF00000000ull | (uint32_t)name;
}

// The low half stays zero so the source cannot pass for a built-in. The offset must stay below
// 0x80000000, or it would read as a lookup by name.
uint64_t GfxPatchSourceOffset(uint32_t offset)
{
    return (uint64_t)offset << 32;
}

void GfxDisplayListPatchInfo::Add(GfxPatchKind kind, const GfxPatchEntry& entry)
{
    tables[kind].push_back(entry);
    // Array kinds total their values rather than their entries: vector entries wanting 3 and 1
    // give a total of 4 and a block of 64 bytes. BlockSize relies on this matching the sum of
    // EntryBytes.
    totals[kind] += kind <= kGfxPatchMatrix ? entry.wantedCount : 1;
}

void GfxDisplayListPatchInfo::AddPreparedBlock(uint64_t blockOffset, const uint8_t* block, size_t blockSize, const GpuProgramPatchRecorder& recorder)
{
    for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
    {
        for (const GpuProgramValuePatch& patch : recorder.lists[kind])
        {
            GfxPatchEntry entry;
            // Patch offsets are relative to the block, so a patch at 32 in a block placed at 256
            // targets byte 288 of the list.
            entry.target = blockOffset + patch.streamOffset;
            const uint32_t name = (uint32_t)patch.name;
            if (kind == kGfxPatchValue)
                entry.source = 0xFFFFFFFF00000000ull | name;
            else
                entry.source = FastPropertyName::IsBuiltinId(patch.name) ? name : GfxPatchSourceProperty(patch.name);
            if (kind == kGfxPatchTexture)
            {
                // The binding's indices stay as the writer made them.
                ShaderTextureBinding recorded;
                // A binding that would run past the block gets no entry, so its bytes stay as
                // recorded.
                if ((size_t)patch.streamOffset + sizeof(recorded) > blockSize)
                    continue;
                std::memcpy(&recorded, block + patch.streamOffset, sizeof(recorded));
                entry.bindingArgument0 = (uint32_t)recorded.bindIndex;
                // The sampler index takes the low 31 bits and the multisampled flag the top one,
                // so sampler 2 with the flag set is stored as 0x80000002.
                entry.bindingArgument1 = ((uint32_t)recorded.samplerIndex & 0x7FFFFFFFu) | (recorded.multisampled != 0 ? 0x80000000u : 0);
            }
            else if (kind <= kGfxPatchMatrix)
            {
                // The counts are stored in 16 bits; clamping keeps a negative or large count from
                // wrapping.
                entry.wantedCount = (uint16_t)std::clamp(patch.count, 0, 0xFFFF);
                entry.availableCount = (uint16_t)std::clamp(patch.available, 0, 0xFFFF);
            }
            Add((GfxPatchKind)kind, entry);
        }
    }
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
        // The label is a member, so it has to be copied out before the destructor ends its
        // lifetime.
        const MemLabelId label = m_Label;
        this->~GfxDisplayList();
        FreeWithLabel(this, label);
    }
}

// The command bytes are copied because patching overwrites them. The client is kept as a plain
// pointer and must outlive the list.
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
    // Zeroes go in first, so every early return still leaves a defined value. A call thus
    // overwrites what an earlier call patched in, even when nothing resolves.
    std::memset(out, 0, bytes);
    if (kind == kGfxPatchValue)
    {
        const int32_t name = (int32_t)(uint32_t)entry.source;
        int32_t offset = (int32_t)(entry.source >> 32);
        if (offset < 0 && properties != nullptr)
            offset = properties->FindBufferOffset(name);
        if (offset >= 0 && properties != nullptr && (size_t)offset + 4 <= properties->GetValueByteCount())
            std::memcpy(out, properties->GetValueData() + offset, 4);
        return;
    }
    const BuiltinShaderParamValues& builtins = m_Client->GetBuiltinParamValues();
    const uint32_t low = (uint32_t)entry.source;
    if (kind == kGfxPatchTexture)
    {
        // A texture the source does not resolve leaves the zero binding.
        const void* texture = nullptr;
        if (IsBuiltinSource(entry.source))
        {
            const uint32_t index = low & 0x3FFFFFFFu;
            if (index < kShaderTexEnvCount)
                texture = &builtins.textures[index];
        }
        else if (properties != nullptr)
        {
            int32_t offset = (int32_t)(entry.source >> 32);
            if ((int64_t)entry.source < 0)
                offset = properties->FindProperty((int32_t)low);
            if (offset >= 0 && (size_t)offset + sizeof(SheetTextureValue) <= properties->GetValueByteCount())
                texture = &properties->GetTextureValue(offset);
        }
        int32_t textureId = 0;
        if (texture != nullptr)
            std::memcpy(&textureId, texture, 4);
        // The first four bytes of a texture value are its id, and id 0 counts as unresolved.
        if (textureId == 0)
            return;
        ShaderTextureBinding binding{};
        CheckTextureMultisampling(texture, (int32_t)entry.bindingArgument0, (int32_t)(entry.bindingArgument1 & 0x7FFFFFFFu),
                                  (entry.bindingArgument1 & 0x80000000u) != 0, binding);
        static_assert(sizeof(binding) == 16, "a texture patch point is 16 bytes");
        std::memcpy(out, &binding, sizeof(binding));
        return;
    }
    const uint8_t* values = nullptr;
    size_t availableBytes = 0;
    if (IsBuiltinSource(entry.source))
    {
        // Built-ins supply what is wanted, as far as their table reaches.
        const uint32_t index = low & 0x3FFFFFFFu;
        const uint32_t top = low >> 30;
        if (top == 1 && index < kShaderVecCount)
        {
            values = reinterpret_cast<const uint8_t*>(&builtins.vectors[index]);
            // The run may continue into neighbouring built-ins but stops at the table's end.
            // Starting two before the end and wanting four vectors yields two, and the rest stay
            // zero.
            availableBytes = (kShaderVecCount - index) * sizeof(builtins.vectors[0]);
        }
        else if (top == 2 && index < kShaderMatCount)
        {
            values = reinterpret_cast<const uint8_t*>(&builtins.matrices[index]);
            availableBytes = (kShaderMatCount - index) * sizeof(builtins.matrices[0]);
        }
    }
    else if ((int64_t)entry.source < 0)
    {
        if (properties != nullptr)
        {
            // The lookup includes the kind, so a property of the same name but another type is not
            // read with the wrong value size.
            const int32_t index = properties->FindPropertyOfType((int32_t)low, kind);
            if (index >= 0)
            {
                const uint32_t desc = properties->GetDescriptor(index);
                values = properties->GetValueData() + ShaderPropertySheet::DescOffset(desc);
                availableBytes = (size_t)ShaderPropertySheet::DescCount(desc) * kValueSize[kind];
            }
        }
    }
    else if (properties != nullptr)
    {
        const uint32_t offset = (uint32_t)(entry.source >> 32);
        if (offset < properties->GetValueByteCount())
        {
            values = properties->GetValueData() + offset;
            availableBytes = std::min<size_t>((size_t)entry.availableCount * kValueSize[kind], properties->GetValueByteCount() - offset);
        }
    }
    // Only whole values are copied: with 40 bytes available, a vector entry wanting 4 gets 40 / 16
    // = 2.
    const uint32_t given = values != nullptr ? (uint32_t)std::min<size_t>(entry.wantedCount, availableBytes / kValueSize[kind]) : 0;
    if (given > 0)
        std::memcpy(out, values, given * kValueSize[kind]);
    if (kind == kGfxPatchMatrix)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        // Matrices without a source value become identity, replacing the zeroes written above.
        for (uint32_t i = given; i < entry.wantedCount; ++i)
            std::memcpy(out + i * 64, &identity, 64);
    }
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    GfxDeviceClient& client = *m_Client;
    if (client.IsSerializing())
    {
        // The stream carries only a raw pointer, so the queued command needs its own reference in
        // case the caller releases the list first.
        AddRef();
        ThreadedStreamBuffer& stream = *client.GetCurrentQueue();
        WriteStreamValue(stream, (uint32_t)kGfxCmdCallDisplayList);
        WriteStreamValue(stream, this);
        for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
        {
            const std::vector<GfxPatchEntry>& table = m_PatchInfo.tables[kind];
            if (table.empty())
                continue;
            // The values go into the stream and m_Bytes is left alone, so an earlier queued call
            // of the same list keeps its own values.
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
    // The list's commands bypass the client's own state tracking, so the state recorded with the
    // list is copied back here. A list that sets no shaders leaves the active ones as they were.
    if (m_HasSetShaders)
        std::memcpy(client.GetCurrentContext().shaderActive, m_ShaderActive, sizeof(m_ShaderActive));
    client.SetStencilReference((uint32_t)m_StencilReference);
}

// Expects the stream to stand just after the list pointer that Call wrote, and has to run before
// the bytes are executed.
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
            // The read position advances even when the copy was skipped, because Call wrote a
            // value for every entry; otherwise later entries would take the wrong bytes.
            block += bytes;
        }
    }
}
