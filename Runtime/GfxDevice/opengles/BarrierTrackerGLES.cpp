/*
 * Decides when GPU writes need a memory barrier by comparing clock values: a resource's last write
 * against the last barrier for the kind of access about to happen. Uses either collect bits that
 * the flush before a command turns into one barrier, or issue theirs at once when a copy must see
 * the result immediately. Image binding and the append/consume counters feed this tracker with
 * their own write times. Random-write slots and loose compute uniforms are kept apart from the
 * clock.
 */
#include "Runtime/GfxDevice/opengles/BarrierTrackerGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // The bits are not consecutive, since 0x10 is absent: index 4 is 0x20, not 0x10. Convert
    // through the two lookups below instead of shifting.
    const uint32_t kBits[kBarrierBitCount] = {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
}

uint32_t GetBarrierBit(int index)
{
    return index >= 0 && index < kBarrierBitCount ? kBits[index] : 0;
}

// Matches a single bit exactly, so a combined mask such as 0x60 gives -1.
int GetBarrierIndex(uint32_t bit)
{
    for (int i = 0; i < kBarrierBitCount; ++i)
        if (kBits[i] == bit)
            return i;
    return -1;
}

// The comparison is strict: a write stamped with the same clock as the barrier counts as covered.
// Barriers start at 0, so a resource with write time 0, never written, needs none. An unknown bit
// never needs one either.
bool BarrierTrackerGLES::NeedsBarrier(uint64_t writeTime, uint32_t bit) const
{
    const int index = GetBarrierIndex(bit);
    return index >= 0 && m_LastBarrier[index] < writeTime;
}

void BarrierTrackerGLES::UseDeferred(uint64_t writeTime, uint32_t bit)
{
    if (NeedsBarrier(writeTime, bit))
        m_Pending |= bit;
}

void BarrierTrackerGLES::IssueBarrierIfNeeded(CallLayerGLES& layer, uint64_t writeTime, uint32_t bit)
{
    if (!NeedsBarrier(writeTime, bit))
        return;
    // Without the entry point the call is skipped but the bookkeeping below still runs, so the bit
    // does not stay pending for ever.
    if (layer.api.glMemoryBarrier != nullptr)
        layer.api.glMemoryBarrier(bit);
    // The barrier takes the current clock and the clock then moves on, so a write stamped from
    // here on is newer than this barrier.
    m_LastBarrier[GetBarrierIndex(bit)] = m_Clock;
    ++m_Clock;
    m_Pending &= ~bit;
}

void BarrierTrackerGLES::FlushPendingBarriers(CallLayerGLES& layer)
{
    // The clock moves on at every command, so that a write recorded as
    // "the next command" is older than the barrier a later use issues.
    if (m_Pending == 0)
    {
        ++m_Clock;
        m_Relevant = kBarrierDrawSet;
        return;
    }
    // Bits the next command cannot need stay pending. With 0x60 pending and the draw set 0x3C2F,
    // only 0x20 is issued and 0x40 waits for a command whose mask includes it.
    const uint32_t issue = m_Pending & m_Relevant;
    if (issue != 0 && layer.api.glMemoryBarrier != nullptr)
        layer.api.glMemoryBarrier(issue);
    for (int i = 0; i < kBarrierBitCount; ++i)
        if ((issue & kBits[i]) != 0)
        {
            m_LastBarrier[i] = m_Clock;
            m_Pending &= ~kBits[i];
        }
    ++m_Clock;
    // A mask given through SetRelevant lasts for one flush; after that the draw set applies again.
    m_Relevant = kBarrierDrawSet;
}

bool RandomWriteTargetsGLES::Check(int index) const
{
    if (index >= 0 && index < kSlots)
        return true;
    WarningString("Random write target index out of bounds");
    return false;
}

void RandomWriteTargetsGLES::SetTexture(int index, uint32_t textureID)
{
    if (!Check(index))
        return;
    // Raised even for id 0, so HasActive() stays true after a slot is emptied this way and turns
    // false only through Clear().
    m_Highest = std::max(m_Highest, index);
    m_Textures[index] = textureID;
    // A slot holds a texture or a buffer, not both, so setting one drops the other.
    m_Buffers[index] = 0;
}

void RandomWriteTargetsGLES::SetBuffer(int index, uint32_t bufferID)
{
    if (!Check(index))
        return;
    m_Highest = std::max(m_Highest, index);
    m_Buffers[index] = bufferID;
    m_Textures[index] = 0;
}

void RandomWriteTargetsGLES::Clear()
{
    // Slots above the highest index set were never touched since the last clear, so they are
    // already zero.
    for (int i = 0; i <= m_Highest; ++i)
        m_Textures[i] = m_Buffers[i] = 0;
    m_Highest = -1;
}

void BindTextureImage(CallLayerGLES& layer, BarrierTrackerGLES& barriers, uint32_t textureID, int unit, int mip)
{
    if (textureID == 0)
        return;
    TextureRecordGLES* record = GetTextureRecord(textureID);
    if (record == nullptr)
        return;
    uint32_t name = record->name;
    GLenum format = record->internalFormat;
    int level = mip;
    if (record->internalFormat == GL_SRGB8 || record->internalFormat == GL_SRGB8_ALPHA8)
    {
        // With no view support nothing is bound, and the image unit keeps whatever it held.
        if (!layer.Caps().gles.hasTextureView || layer.api.glTextureView == nullptr)
            return;
        // Image units do not accept sRGB formats, so the same storage is viewed through its linear
        // counterpart.
        format = record->internalFormat == GL_SRGB8 ? GL_RGB8 : GL_RGBA8;
        if (record->viewName == 0)
        {
            record->viewName = GenTexture(layer);
            layer.api.glTextureView(record->viewName, record->target, record->name, format, (GLuint)mip, 1, 0,
                                    (GLuint)record->depth);
        }
        name = record->viewName;
        // The view holds the requested mip as its only level.
        level = 0;
    }
    // The old write time has to be checked before the next line replaces it.
    barriers.UseDeferred(record->writeTime, kBarrierImageAccess);
    // The write belongs to the coming command. With the clock at 7 the stamp is 8; the flush
    // before that command stamps its barriers 7 and moves the clock to 8, so a later use finds 7 <
    // 8 and asks for a barrier.
    record->writeTime = barriers.GetClock() + 1;
    layer.api.glBindImageTexture((GLuint)unit, name, level, GL_TRUE, 0, GL_WRITE_ONLY, format);
}

// Moves the buffer's counter into the staging slot given by the byte offset, then binds the
// staging buffer. The current value lives in exactly one place that counts: the staging slot while
// the buffer owns it, otherwise the buffer's own counterBuffer.
void CounterStagingGLES::Bind(CallLayerGLES& layer, BarrierTrackerGLES& barriers, ComputeBufferRecordGLES& buffer, int binding,
                              int offset)
{
    if (binding < 0 || offset < 0)
        return;
    buffer.counterBinding = binding;
    buffer.counterOffset = offset;
    if (m_Staging == 0)
    {
        const uint32_t zeros[kSlots] = {};
        m_Staging = layer.CreateGLBuffer(kGLBufferCopyWrite, sizeof(zeros), zeros, GL_DYNAMIC_COPY);
    }
    // Counters are 4 bytes each, so offset 12 is slot 3; slots run from 0 to 255.
    const int slot = offset / 4;
    if (slot >= kSlots)
        return;
    ComputeBufferRecordGLES* owner = m_Slots[slot];
    if (owner != nullptr && owner != &buffer)
    {
        // The previous owner's shader increments must be finished before the copy, or a stale
        // value would be saved.
        barriers.IssueBarrierIfNeeded(layer, owner->lastCounterUse, kBarrierAtomicCounter);
        layer.CopyGLBufferSubData(m_Staging, owner->counterBuffer, (int64_t)slot * 4, 0, 4);
        owner->counterSlot = -1;
        m_Slots[slot] = nullptr;
    }
    if (m_Slots[slot] != &buffer)
    {
        barriers.IssueBarrierIfNeeded(layer, buffer.lastCounterUse, kBarrierAtomicCounter);
        // The index alone proves nothing, as Forget and Release clear slots without touching it;
        // the slot must also point back here. When it does, the newest value is in staging and
        // counterBuffer is out of date.
        const bool staged = buffer.counterSlot >= 0 && m_Slots[buffer.counterSlot] == &buffer;
        if (staged)
            layer.CopyGLBufferSubData(m_Staging, m_Staging, (int64_t)buffer.counterSlot * 4, (int64_t)slot * 4, 4);
        else
            layer.CopyGLBufferSubData(buffer.counterBuffer, m_Staging, 0, (int64_t)slot * 4, 4);
    }
    else
        barriers.UseDeferred(buffer.lastCounterUse, kBarrierAtomicCounter);
    buffer.lastCounterUse = barriers.GetClock();
    // The old slot is given up only after its value has been copied to the new one.
    if (buffer.counterSlot >= 0 && buffer.counterSlot != slot && m_Slots[buffer.counterSlot] == &buffer)
        m_Slots[buffer.counterSlot] = nullptr;
    m_Slots[slot] = &buffer;
    buffer.counterSlot = slot;
    layer.BindAtomicCounterBuffer(binding, m_Staging);
}

void CounterStagingGLES::SetCounterValue(CallLayerGLES& layer, ComputeBufferRecordGLES& buffer, uint32_t value)
{
    // Both copies are written when staged, so the value holds whether the next step reads the slot
    // or evicts it.
    layer.UploadGLBufferSubData(buffer.counterBuffer, kGLBufferCopyWrite, 0, 4, &value);
    if (buffer.counterSlot >= 0 && m_Slots[buffer.counterSlot] == &buffer)
        layer.UploadGLBufferSubData(m_Staging, kGLBufferCopyWrite, (int64_t)buffer.counterSlot * 4, 4, &value);
}

void CounterStagingGLES::Forget(const ComputeBufferRecordGLES& buffer)
{
    // The pointer must go before the record does, since a later Bind would write through it on
    // eviction. The counter value is not copied back.
    for (ComputeBufferRecordGLES*& slot : m_Slots)
        if (slot == &buffer)
            slot = nullptr;
}

void CounterStagingGLES::Release(CallLayerGLES& layer)
{
    // Staged values are dropped, not saved. The zero handle makes the next Bind create a new
    // buffer.
    layer.DeleteGLBuffer(m_Staging);
    m_Staging = 0;
    for (ComputeBufferRecordGLES*& slot : m_Slots)
        slot = nullptr;
}

bool SetComputeUniformGLES(CallLayerGLES& layer, uint32_t program, const ComputeUniformGLES& u, uint32_t byteSize, const void* data)
{
    // Counted in 4-byte elements: an array of two 4 by 4 matrices expects 32, which is 128 bytes.
    const int expected = u.arraySize * u.columns * u.rows;
    const int supplied = (int)(byteSize / 4);
    if (supplied > expected)
        WarningString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The excess data is being discarded.",
                                   supplied, expected));
    else if (supplied < expected)
    {
        ErrorString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set uniform.",
                                 supplied, expected));
        return false;
    }
    GlesApi& api = layer.api;
    const GLint location = u.location;
    // Passing the declared array size, not the supplied one, is what discards the excess data.
    const GLsizei count = u.arraySize;
    const float* f = static_cast<const float*>(data);
    const GLint* i = static_cast<const GLint*>(data);
    const GLuint* ui = static_cast<const GLuint*>(data);
    if (u.rows == 1)
    {
        if (u.type == 0)
        {
            decltype(api.glProgramUniform1fv) setters[4] = {api.glProgramUniform1fv, api.glProgramUniform2fv, api.glProgramUniform3fv, api.glProgramUniform4fv};
            // The column count picks the entry point. A shape out of range or a missing function
            // sets nothing, yet the result is still true.
            if (u.columns >= 1 && u.columns <= 4 && setters[u.columns - 1] != nullptr)
                setters[u.columns - 1](program, location, count, f);
        }
        else if (u.type == 1)
        {
            decltype(api.glProgramUniform1iv) setters[4] = {api.glProgramUniform1iv, api.glProgramUniform2iv, api.glProgramUniform3iv, api.glProgramUniform4iv};
            if (u.columns >= 1 && u.columns <= 4 && setters[u.columns - 1] != nullptr)
                setters[u.columns - 1](program, location, count, i);
        }
        else
        {
            decltype(api.glProgramUniform1uiv) setters[4] = {api.glProgramUniform1uiv, api.glProgramUniform2uiv, api.glProgramUniform3uiv, api.glProgramUniform4uiv};
            if (u.columns >= 1 && u.columns <= 4 && setters[u.columns - 1] != nullptr)
                setters[u.columns - 1](program, location, count, ui);
        }
        return true;
    }
    // Matrices are set for floats of 2 to 4 rows and columns only; other shapes are passed over
    // without an error.
    if (u.type != 0 || u.rows < 2 || u.rows > 4 || u.columns < 2 || u.columns > 4)
        return true;
    decltype(api.glProgramUniformMatrix2fv) matrices[3][3] = {
        {api.glProgramUniformMatrix2fv, api.glProgramUniformMatrix2x3fv, api.glProgramUniformMatrix2x4fv},
        {api.glProgramUniformMatrix3x2fv, api.glProgramUniformMatrix3fv, api.glProgramUniformMatrix3x4fv},
        {api.glProgramUniformMatrix4x2fv, api.glProgramUniformMatrix4x3fv, api.glProgramUniformMatrix4fv}};
    // Rows choose the first index: 3 rows and 4 columns give matrices[1][2],
    // glProgramUniformMatrix3x4fv.
    if (auto setter = matrices[u.rows - 2][u.columns - 2])
        setter(program, location, count, GL_FALSE, f);
    return true;
}
