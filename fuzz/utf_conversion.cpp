// Outside bytes as UTF-8 text to 16-bit units and back: every input either
// converts or fails cleanly, never writes past the buffers the converters
// ask for, and converted text reads back to the same units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Utilities/UTFConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<UTF16> units(size);
    size_t unitCount = 0;
    if (!ConvertUTF8ToUTF16(reinterpret_cast<const char*>(data), size, units.data(), &unitCount))
    {
        if (unitCount != 0)
            std::abort();
        return 0;
    }
    if (unitCount > size)
        std::abort();
    std::vector<char> utf8(4 * unitCount);
    size_t byteCount = 0;
    if (!ConvertUTF16ToUTF8(units.data(), unitCount, utf8.data(), &byteCount) || byteCount > utf8.size())
        std::abort();
    // Units from the reader hold no surrogates, so the text reads back whole.
    std::vector<UTF16> again(byteCount);
    size_t againCount = 0;
    if (!ConvertUTF8ToUTF16(utf8.data(), byteCount, again.data(), &againCount) || againCount != unitCount)
        std::abort();
    for (size_t i = 0; i < unitCount; ++i)
        if (again[i] != units[i])
            std::abort();
    return 0;
}
