// Escaped text comes from outside (URLs, form bodies): any bytes decode
// within the input's length, and URL encoding then decoding gives the bytes
// back. The same bytes as text go through the request's URL rules and
// unescaping: a text that is no URL raises FormatException and nothing
// else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "managed/engine/VezozWebRequest/VezozWebRequest.h"
#include "managed/engine/VezozWebRequest/WWWTranscoder.h"

using VezozEngine::WWWTranscoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input: reading past it is a finding.
    const std::vector<uint8_t> input(data, data + size);
    const std::vector<uint8_t> decoded =
        WWWTranscoder::DecodeBytes(input.data(), input.size(), WWWTranscoder::kUrlEscape, WWWTranscoder::kUrlSpace);
    if (decoded.size() > input.size())
        std::abort();
    const std::vector<uint8_t> encoded = WWWTranscoder::EncodeBytes(
        input.data(), input.size(), WWWTranscoder::kUrlEscape, WWWTranscoder::kUrlSpace, WWWTranscoder::kUrlForbidden, false);
    if (encoded.size() > input.size() * 3 ||
        WWWTranscoder::DecodeBytes(encoded.data(), encoded.size(), WWWTranscoder::kUrlEscape, WWWTranscoder::kUrlSpace) != input)
        std::abort();
    const std::vector<uint8_t> quoted = WWWTranscoder::EncodeBytes(
        input.data(), input.size(), WWWTranscoder::kQpEscape, WWWTranscoder::kQpSpace, WWWTranscoder::kQpForbidden, true);
    if (!WWWTranscoder::SevenBitClean(quoted.data(), quoted.size()))
        std::abort();

    const mrt::Ref<mrt::String> text = mrt::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    VezozEngine::Networking::VezozWebRequest::UnEscapeURL(text, mrt::Encoding::UTF8());
    try
    {
        const mrt::Ref<mrt::String> url =
            VezozEngineInternal::WebRequestUtils::MakeInitialUrl(text, mrt::Str(VezozEngine::Networking::VezozWebRequest::kLocalBaseUrl));
        if (!url)
            std::abort();
        VezozEngineInternal::WebRequestUtils::RedirectTo(mrt::Str("http://localhost/a/b"), text);
    }
    catch (const mrt::FormatException::Throwable&)
    {
    }
    catch (const mrt::IndexOutOfRangeException::Throwable&)
    {
        // An empty redirect target.
        if (size != 0)
            std::abort();
    }
    return 0;
}
