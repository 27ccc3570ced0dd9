#pragma once

// What the animation assets that keep a constant blob share in their stored
// form: the bytes to reserve for a blob of a stored size, and the string
// table ("m_TOS") of path hashes and their names.

#include <algorithm>
#include <cstdint>
#include <map>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/SerializedMap.h"

// The stored size is outside data: a blob takes at most a few times the
// stream bytes its records fill, so a larger size reserves less. A writer
// makes the empty constant only, whatever size was stored.
template<class Constant, class TransferFunction>
uint64_t ConstantBlobReserve(TransferFunction& transfer, uint64_t storedSize)
{
    if constexpr (requires { transfer.BytesLeft(); })
        return std::min<uint64_t>(storedSize, sizeof(Constant) + 8 * transfer.BytesLeft());
    else
        return std::min<uint64_t>(storedSize, sizeof(Constant));
}

// Of entries with one key, the first read stays.
template<class TransferFunction>
void TransferConstantStringTable(TransferFunction& transfer, std::map<uint32_t, core::string>& table)
{
    SerializedMap<uint32_t, core::string> entries;
    if (transfer.IsReading())
    {
        if (!transfer.Transfer(entries, "m_TOS"))
            return;
        table.clear();
        for (SerializedPair<uint32_t, core::string>& entry : entries)
            table.emplace(entry.first, std::move(entry.second));
        return;
    }
    entries.reserve(table.size());
    for (const auto& [id, name] : table)
        entries.push_back(SerializedPair<uint32_t, core::string>{id, name});
    transfer.Transfer(entries, "m_TOS");
}
