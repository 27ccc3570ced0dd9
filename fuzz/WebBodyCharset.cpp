// A response's content type and body come from the server: the character-set
// name is read from any text, the class library refuses names it does not
// know with ArgumentException only, and any body decodes within its length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "managed/engine/VezozWebRequest/WebRequestHandlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mrt::CoreLibrary();
    // The content type up to the first zero byte, the body after it.
    // The empty input comes without a buffer: nothing to search.
    const uint8_t* zero = size > 0 ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const size_t typeLength = zero != nullptr ? (size_t)(zero - data) : size;
    const uint8_t* body = zero != nullptr ? zero + 1 : data + size;
    const size_t bodyLength = (size_t)(data + size - body);

    const mrt::Ref<mrt::String> contentType =
        mrt::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), typeLength));
    const mrt::Ref<mrt::String> name = VezozEngine::Networking::DownloadHandler::CharsetName(contentType);
    if (name && name->Length() > contentType->Length())
        __builtin_trap();
    mrt::Ref<mrt::Encoding> encoding = mrt::Encoding::UTF8();
    if (name)
    {
        try
        {
            encoding = mrt::Encoding::GetEncoding(name);
        }
        catch (const mrt::ArgumentException::Throwable&)
        {
        }
    }
    const mrt::Ref<mrt::String> text = encoding->GetString(body, bodyLength);
    if ((size_t)text->Length() > bodyLength)
        __builtin_trap();
    encoding->GetBytes(text);
    return 0;
}
