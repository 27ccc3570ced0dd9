/*
 * Formats text in two ways: printf style through vsnprintf into fixed stack buffers, and by
 * replacing {0} to {9} with string arguments. The printf functions cut long output to their
 * buffer. The placeholder functions run ExpandPlaceholders twice, first to count and then to
 * write, so their output isn't cut. FormatPlaceholders gathers its variable arguments into an
 * array and passes it to FormatPlaceholdersArray.
 */
#include "Runtime/Utilities/StringFormat.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    const size_t kFormatBufferSize = 10240;
    const int kMaxPlaceholderArguments = 10;
    const size_t kPlaceholderStackBuffer = 1999;

    // One expansion pass. With out == nullptr only counts; returns the number
    // of characters produced (terminator not included).
    size_t ExpandPlaceholders(const char* message, const char* const* args, const size_t* lengths, int argCount, char* out)
    {
        size_t n = 0;
        auto put = [&](const char* chars, size_t count) {
            if (out != nullptr)
                std::memcpy(out + n, chars, count);
            n += count;
        };

        const char* p = message;
        while (*p != 0)
        {
            char c = *p;
            // Doubled braces stand for one literal brace and must be tested before the placeholder
            // case. Reading p[1] stays in bounds, as it is at worst the terminator.
            if (c == '{' && p[1] == '{')
            {
                put("{", 1);
                p += 2;
                continue;
            }
            if (c == '}' && p[1] == '}')
            {
                put("}", 1);
                p += 2;
                continue;
            }
            if (c != '{')
            {
                put(p, 1);
                ++p;
                continue;
            }

            // "{" followed by a digit or anything else: find the closing brace.
            const char* close = std::strchr(p + 1, '}');
            char next = p[1];
            // Only the first digit counts, and the rest up to the brace is skipped. A number
            // without an argument is copied as written, and a non-digit placeholder vanishes: with
            // the single argument "a", "{0}-{1}-{x}" gives "a-{1}-".
            if (next >= '0' && next <= '9')
            {
                int index = next - '0';
                if (index < argCount)
                    put(args[index], lengths[index]);
                else if (close != nullptr)
                    put(p, static_cast<size_t>(close - p) + 1);
            }
            // Without a closing brace the expansion ends here and the rest of the message is left
            // out.
            if (close == nullptr)
                break;
            p = close + 1;
        }
        return n;
    }
}

int VsnprintfBounded(char* buffer, size_t size, const char* format, va_list args)
{
    if (buffer == nullptr || size == 0)
        return 0;
    int n = std::vsnprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    if (n < 0)
    {
        buffer[0] = 0;
        return n;
    }
    // Cut output returns size itself, one more than the characters stored: "hello" with size 4
    // stores "hel" and returns 4. Don't use the result as an index without a check.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size);
}

int SnprintfBounded(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = VsnprintfBounded(buffer, size, format, ap);
    va_end(ap);
    return n;
}

// Output is cut to 10239 characters, and a formatting error gives an empty string. The call uses
// up args, so the caller must not read from it again.
core::string VFormatString(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (n < 0)
        buffer[0] = 0;
    return core::string(buffer, kMemString);
}

core::string FormatString(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    core::string result = VFormatString(format, ap);
    va_end(ap);
    return result;
}

core::string FormatTempString(const char* format, ...)
{
    char buffer[kFormatBufferSize + 1];
    va_list ap;
    va_start(ap, format);
    int n = VsnprintfBounded(buffer, sizeof(buffer), format, ap);
    va_end(ap);
    if (n <= 0)
        return core::string(kMemString);
    // The buffer has one byte more than the limit, so cut output returns 10241 and is clamped to
    // the 10240 characters stored.
    size_t length = static_cast<size_t>(n) < kFormatBufferSize ? static_cast<size_t>(n) : kFormatBufferSize;
    return core::string(buffer, length, kMemTempAlloc);
}

core::string FormatPlaceholdersArray(const char* message, const char* const* arguments, int count)
{
    if (message == nullptr)
        return core::string(kMemString);
    if (count > kMaxPlaceholderArguments)
        count = kMaxPlaceholderArguments;
    // With no arguments the message is returned as it stands, so doubled braces stay doubled.
    if (count <= 0)
        return core::string(message, kMemString);

    size_t lengths[kMaxPlaceholderArguments];
    // Each argument must be non-null, since its length is taken here even if no placeholder uses
    // it.
    for (int i = 0; i < count; ++i)
        lengths[i] = std::strlen(arguments[i]);

    // The second pass writes without a bounds check, so both passes must get the same inputs. The
    // 1 is for the terminator: a total of 1999 still fits the stack buffer, while 2000 is
    // allocated.
    size_t total = ExpandPlaceholders(message, arguments, lengths, count, nullptr) + 1;
    char stackBuffer[kPlaceholderStackBuffer];
    char* buffer = stackBuffer;
    if (total > kPlaceholderStackBuffer)
        buffer = static_cast<char*>(AllocateWithLabel(total, kMemTempAlloc, 16));
    if (buffer == nullptr)
        return core::string(kMemString);
    size_t n = ExpandPlaceholders(message, arguments, lengths, count, buffer);
    buffer[n] = 0;
    core::string result(buffer, n, kMemString);
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return result;
}

core::string FormatPlaceholders(const char* message, ...)
{
    const char* args[kMaxPlaceholderArguments];
    int count = 0;
    va_list ap;
    va_start(ap, message);
    while (count < kMaxPlaceholderArguments)
    {
        // A null ends the list, so callers passing fewer than ten strings must add one; after ten,
        // reading stops by itself.
        const char* a = va_arg(ap, const char*);
        if (a == nullptr)
            break;
        args[count++] = a;
    }
    va_end(ap);
    return FormatPlaceholdersArray(message, args, count);
}
