// Number parsing, splitting, placeholder expansion and UTF-8 conversion over
// arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/Word.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* chars = reinterpret_cast<const char*>(data);
    // Empty input may arrive with a null data pointer, so the view then points at a literal and
    // the parsers below get a valid address with length zero.
    StringRef view(size != 0 ? chars : "", size);

    (void)StringToInt(view);
    (void)StringToUInt(view);
    (void)StringToInt64(view);
    (void)StringToUInt64(view);
    size_t consumed = 0;
    (void)StringToFloatSimple(view, &consumed);

    // Being the first byte, the separator occurs at least once in any non-empty view, at index 0.
    char separator = size != 0 ? chars[0] : ',';
    for (int maxParts = -1; maxParts <= 3; ++maxParts)
    {
        std::vector<core::string> pieces;
        SplitString(view, separator, pieces, maxParts);
        std::vector<StringRef> refs;
        SplitStringToRefs(view, separator, refs, maxParts);
    }

    // Zero-terminated forms: the message up to the first zero byte, the rest
    // as placeholder arguments separated by zero bytes.
    std::string text(chars, size);
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop runs one step past the last character so that the tail is stored too: "a\0b" gives
    // "a" and "b", and empty text gives one empty part. parts[0] and parts.back() therefore exist
    // for any input.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i == text.size() || text[i] == 0)
        {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // These pointers borrow from parts, which must stay unchanged until the formatting call
    // returns.
    std::vector<const char*> args;
    for (size_t i = 1; i < parts.size() && args.size() < 10; ++i)
        args.push_back(parts[i].c_str());
    (void)FormatPlaceholdersArray(parts[0].c_str(), args.data(), static_cast<int>(args.size()));

    UTF16String utf16(parts[0].c_str(), kMemUTF16String);
    if (utf16.length > 0)
        (void)IsASCII(utf16.text, utf16.length);

    // Two digits make one byte, so 5 characters give 2 bytes and the odd last one is left out.
    std::vector<uint8_t> bytes(size / 2);
    if (!bytes.empty())
        HexStringToBytes(chars, bytes.size(), bytes.data());

    (void)BeginsWithCaseInsensitive(parts[0].c_str(), parts.back().c_str());
    (void)StrICmp(parts[0].c_str(), parts.back().c_str());
    (void)StrNStr(parts[0].c_str(), parts.back().c_str(), size);
    return 0;
}
