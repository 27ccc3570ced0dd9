// Escaped text comes from outside (URLs, form bodies): any bytes decode
// within the input's length, and URL encoding then decoding gives the bytes
// back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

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
    return 0;
}
