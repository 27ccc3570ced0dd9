#pragma once
// Where data stored outside a serialized object lies.
#include "Runtime/Utilities/CoreString.h"

// Where data kept outside a serialized object lies: a file, an offset and a
// size (an audio clip's "m_Resource", texture streaming data). Its transfer
// functions live with the serialization visitors.
struct StreamedResource
{
    core::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Align();
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }

    friend bool operator==(const StreamedResource& a, const StreamedResource& b)
    {
        return a.m_Source == b.m_Source && a.m_Offset == b.m_Offset && a.m_Size == b.m_Size;
    }
    friend bool operator!=(const StreamedResource& a, const StreamedResource& b) { return !(a == b); }
};
