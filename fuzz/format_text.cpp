// Composite formatting with an arbitrary format text against a fixed set of
// text, integer and named arguments.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Utilities/FormatText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string format(reinterpret_cast<const char*>(data), size);
    FormatNamed<int32_t> named{"n", -12345};
    FormatNamed<const char*> label{"label", "text"};
    core::string out = FormatText(format.c_str(), "Job", 3, -2147483647 - 1, named, label);
    (void)out;
    for (size_t i = 0; i + 1 < size && i < 64; ++i)
    {
        core::string number;
        FormatInteger(number, (int32_t)(data[i] * 16777619u), reinterpret_cast<const char*>(data + i), size - i > 6 ? 6 : size - i);
    }
    return 0;
}
