#pragma once

// A GUID is stored as four "unsigned int" named "data[0]" to "data[3]".

#include "Runtime/Utilities/GUID.h"
#include "Runtime/serialize/SerializeTraits.h"

template<>
struct SerializeTraits<GUID>
{
    static const char* GetTypeString() { return "GUID"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(GUID& guid, TransferFunction& transfer)
    {
        static const char* const kNames[4] = {"data[0]", "data[1]", "data[2]", "data[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(guid.data[i], kNames[i]);
    }
};
