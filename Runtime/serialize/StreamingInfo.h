#pragma once

// Names data kept outside an object, in a resource file beside its
// serialized file: byte offset, byte size and the file's path.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};
