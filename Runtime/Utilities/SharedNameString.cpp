/*
 * Manages a pointer to name text that is null, in the common-string table or in a counted heap
 * block. Assign makes a fresh value and AssignShared adds a reference to another name's block;
 * both then drop the old value through Release. Counts are touched only after IsHeapText, because
 * table texts have no header before them.
 */
#include "Runtime/Utilities/SharedNameString.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CommonString.h"

#include <atomic>
#include <cstring>

namespace
{
    constexpr size_t kHeaderSize = 8;

    inline int32_t* HeaderOf(const char* text)
    {
        return reinterpret_cast<int32_t*>(const_cast<char*>(text) - kHeaderSize);
    }
}

bool SharedNameString::IsHeapText() const
{
    return m_Text != nullptr && !::IsCommonString(m_Text);
}

bool SharedNameString::IsCommonString() const
{
    return m_Text != nullptr && ::IsCommonString(m_Text);
}

void SharedNameString::Assign(const char* text, MemLabelId label)
{
    // The new value is made before the old one goes: the text may lie in the
    // block this name holds.
    const char* value = nullptr;
    if (text != nullptr)
    {
        value = FindCommonString(text);
        if (value == nullptr)
        {
            const size_t length = std::strlen(text);
            // Five characters take 14 bytes: 8 of header, 5 of text and the terminator.
            char* block = static_cast<char*>(AllocateWithLabel(length + kHeaderSize + 1, label, 16));
            int32_t* header = reinterpret_cast<int32_t*>(block);
            header[0] = 1;
            header[1] = label.identifier;
            std::memcpy(block + kHeaderSize, text, length);
            block[kHeaderSize + length] = 0;
            value = block + kHeaderSize;
        }
    }
    Release();
    m_Text = value;
}

void SharedNameString::AssignShared(const SharedNameString& other)
{
    // Covers self-assignment and two names already sharing a block, whose count includes both.
    if (other.m_Text == m_Text)
        return;
    const char* value = other.m_Text;
    if (other.IsHeapText())
        std::atomic_ref<int32_t>(*HeaderOf(value)).fetch_add(1, std::memory_order_relaxed);
    Release();
    m_Text = value;
}

void SharedNameString::Release()
{
    if (IsHeapText())
    {
        int32_t* header = HeaderOf(m_Text);
        // fetch_sub returns the count before the decrement, so 1 means this was the last reference
        // and just one thread frees the block. The label comes from the header, since the name
        // itself doesn't store it.
        if (std::atomic_ref<int32_t>(header[0]).fetch_sub(1, std::memory_order_seq_cst) == 1)
            FreeWithLabel(header, MemLabelId(header[1]));
    }
    m_Text = nullptr;
}

void SharedNameString::Clear()
{
    Release();
    m_Text = GetCommonEmptyString();
}

int32_t SharedNameString::GetReferenceCount() const
{
    if (!IsHeapText())
        return 0;
    return std::atomic_ref<int32_t>(*HeaderOf(m_Text)).load(std::memory_order_acquire);
}

MemLabelId SharedNameString::GetBlockLabel() const
{
    if (!IsHeapText())
        return kMemString;
    return MemLabelId(HeaderOf(m_Text)[1]);
}
