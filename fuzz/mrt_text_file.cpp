// Text files read by the class library: the byte-order mark picks the
// encoding, anything after it must decode (bad sequences become the
// replacement character) and split into lines without a crash.
#include <cstddef>
#include <cstdint>

#include "Platform/ManagedRuntime/IO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mrt::Ref<mrt::String> text = mrt::IO::DecodeText(data, size);
    std::u16string_view view = text->View();
    size_t lines = 0;
    for (char16_t c : view)
        lines += c == u'\n';
    (void)lines;
    return 0;
}
