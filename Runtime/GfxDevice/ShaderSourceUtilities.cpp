/*
 * Splits shader text by plain substring search, with no preprocessor behind it: one function pulls
 * named sections out of a combined source, two others take reflected parameter names apart. The
 * last one maps a pass's tag value back to a light mode number. The functions do not call each
 * other and keep no state between calls, so results travel only through return values and the
 * caller's out parameters.
 */
#include "Runtime/GfxDevice/ShaderSourceUtilities.h"

#include <cstring>

#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    const char kEndif[] = "#endif";
    const size_t kEndifLength = sizeof(kEndif) - 1;

    bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }
}

core::string ExtractIfdefSections(const char* name, const core::string& source, core::string* remainder)
{
    core::string needle("#ifdef ");
    needle.append(name);
    core::string result(source.get_memory_label());
    // The remainder must be a different string from the source, because it is emptied before the
    // source is scanned.
    if (remainder != nullptr)
        remainder->clear();

    const size_t npos = core::string::npos;
    size_t search = 0;
    size_t previousEnd = npos;
    for (;;)
    {
        const size_t found = source.find(needle, search);
        if (found == npos)
            break;
        const size_t body = found + needle.size();
        // Whitespace has to follow the name, so a search for "VERT" passes over "#ifdef VERTEX".
        if (body >= source.size() || !IsSpace(source[body]))
        {
            search = body;
            continue;
        }
        // The matching "#endif": nested "#if" lines (of any form) deepen.
        size_t cursor = body;
        size_t end = npos;
        int32_t depth = 1;
        for (;;)
        {
            const size_t endif = source.find(kEndif, cursor);
            if (endif == npos)
                break;
            // "#if" also matches "#ifdef" and "#ifndef" but not "#endif". For "#ifdef A", "#if X",
            // "#endif", "#endif" the depth runs 1, 2, 1, 0, so the second "#endif" closes the
            // section.
            const size_t nested = source.find("#if", cursor);
            if (nested != npos && nested < endif)
            {
                ++depth;
                cursor = nested + 1;
                continue;
            }
            cursor = endif + 1;
            if (--depth == 0)
            {
                end = endif;
                break;
            }
        }
        if (end == npos)
            break;
        result.append(source.c_str() + body, end - body);
        if (remainder != nullptr)
        {
            const size_t from = previousEnd == npos ? 0 : previousEnd + kEndifLength;
            remainder->append(source.c_str() + from, found - from);
        }
        previousEnd = end;
        search = end + kEndifLength;
    }
    if (remainder != nullptr)
    {
        // An extracted body holds at least the whitespace after the name, so an empty result means
        // that no section was cut and the whole source remains. Otherwise the text after the last
        // cut section is still to be added, including a section left unclosed.
        if (result.empty())
            *remainder = source;
        else if (previousEnd != npos)
            remainder->append(source.c_str() + previousEnd + kEndifLength, source.size() - previousEnd - kEndifLength);
    }
    return result;
}

bool IsArrayParameterName(const char* name, size_t length, int32_t arraySize, bool* outFlag)
{
    // A length of at least 4 demands a character before the suffix: "a[0]" passes, a bare "[0]"
    // does not.
    const bool endsWithFirstElement = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (outFlag != nullptr)
        *outFlag = endsWithFirstElement;
    return endsWithFirstElement || arraySize > 1;
}

// "lights[3].color" gives "lights", "color" and 3, while "lightsArray.color" gives "lightsArray",
// "color" and 0. A true result may still be a failure: the parts are then left as they were and
// only the error is written. Success does not clear the error, so pass it in empty.
bool ParseStructParameterName(const char* name, core::string& structName, core::string& memberName, int32_t& index,
                              core::string& error)
{
    const char* element = std::strstr(name, "].");
    if (element == nullptr)
    {
        const char* array = std::strstr(name, "Array.");
        if (array == nullptr)
            return false;
        structName.assign(name, (size_t)(array - name) + 5);
        memberName = array + 6;
        index = 0;
        return true;
    }
    if (std::strstr(element + 2, "].") != nullptr)
    {
        error = FormatString("struct parameter '%s' has nested arrays", name);
        return true;
    }
    // The index lies between the first "[" and the "]."; names come from
    // shader data, so a "]." without a "[" before it is not trusted to have one.
    const char* open = std::strchr(name, '[');
    if (open == nullptr || open > element)
    {
        error = FormatString("array index of struct parameter '%s' cannot be recognized", name);
        return true;
    }
    const core::string text(open + 1, (size_t)(element - open - 1));
    // The leading decimal digits, kept in range; a sign is no digit.
    int64_t number = 0;
    // Digits stop being added once the number exceeds the 32-bit range, which keeps the 64-bit sum
    // from overflowing: "4294967296" ends as 0x7FFFFFFF.
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (number <= 0x7FFFFFFF)
            number = number * 10 + (text[i] - '0');
    const int32_t value = number > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)number;
    // Zero also results when no digit was read, so index 0 is accepted only for the exact text
    // "0".
    if (text == "0" || value != 0)
    {
        structName.assign(name, (size_t)(open - name));
        memberName = element + 2;
        index = value;
    }
    else
        error = FormatString("array index of struct parameter '%s' cannot be recognized", name);
    return true;
}

int32_t GetPassLightMode(int32_t defaultMode, const std::map<int32_t, int32_t>& tags)
{
    const auto found = tags.find(kShaderTagLightMode);
    if (found == tags.end())
        return defaultMode;
    // Tag values are ids, so the mode is found by comparing the id of each mode in turn; the
    // default is not used once the tag exists.
    for (int32_t mode = 0; mode < kShaderPassLightModeCount; ++mode)
        if (GetPassLightModeTagID(mode) == found->second)
            return mode;
    return 13;
}
