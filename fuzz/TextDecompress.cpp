// Arbitrary input unpacked as a packed text: once as the Base64 text the
// save services store and once as the bytes beneath it (the length and the
// GZip data), so that damaged GZip data is reached without first having to
// be valid Base64. Bad input must raise a format or data error, never crash,
// hang or allocate beyond the unpacked-size cap.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/ManagedRuntime/Compression.h"
#include "game/foundation/core/TextCompression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Game::TextCompression;
    try
    {
        (void)TextCompression::DecompressString(mrt::Str(std::string_view(reinterpret_cast<const char*>(data), size)));
    }
    catch (const mrt::FormatException::Throwable&)
    {
    }
    catch (const mrt::IO::InvalidDataException::Throwable&)
    {
    }

    mrt::Ref<TextCompression::Bytes> bytes = TextCompression::Bytes::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(bytes->begin(), data, size);
    try
    {
        (void)TextCompression::UnpackText(bytes);
    }
    catch (const mrt::FormatException::Throwable&)
    {
    }
    catch (const mrt::IO::InvalidDataException::Throwable&)
    {
    }
    return 0;
}
