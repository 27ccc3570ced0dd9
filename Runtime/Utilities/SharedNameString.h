#pragma once

// A name held as one pointer: null (no name), a text of the common-string
// table (shared, never counted, never freed), or the text of a heap block
// {reference count, label, text} whose two integers lie just before the text.
// Copying a name costs an atomic increment instead of an allocation. One name
// must not be assigned from two threads at once; copies may be released on
// any thread.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class SharedNameString
{
public:
    SharedNameString() : m_Text(nullptr) {}
    SharedNameString(const char* text, MemLabelId label) : m_Text(nullptr) { Assign(text, label); }
    SharedNameString(const SharedNameString& other) : m_Text(nullptr) { AssignShared(other); }
    SharedNameString& operator=(const SharedNameString& other)
    {
        AssignShared(other);
        return *this;
    }
    ~SharedNameString() { Release(); }

    // The table's copy when the text is a common string, else a new block
    // under the label. A null text gives no name.
    void Assign(const char* text, MemLabelId label);
    void AssignShared(const SharedNameString& other);
    // Drops the reference; the name becomes null.
    void Release();
    // Release, then the table's empty string: an empty name without storage.
    void Clear();

    // Null for no name.
    const char* GetText() const { return m_Text; }
    const char* c_str() const { return m_Text ? m_Text : ""; }
    bool IsNull() const { return m_Text == nullptr; }
    bool IsCommonString() const;
    // The heap block's count; 0 for null and table texts.
    int32_t GetReferenceCount() const;
    // The label of the heap block; "String" for null and table texts.
    MemLabelId GetBlockLabel() const;

private:
    bool IsHeapText() const;

    const char* m_Text;
};
