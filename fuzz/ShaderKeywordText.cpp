// Arbitrary text as a material's keyword list and as property names: every
// text gives a keyword set and every name an id, the keyword limit of 256
// holds, and nothing reads past the text.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

static bool Quiet(int, const char*, va_list) { return false; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogOutputHook(&Quiet);
    static bool s_Ready = [] {
        FastPropertyNameTable::Initialize();
        InitShaderKeywords();
        CreateLogMessageOnceSet();
        return true;
    }();
    (void)s_Ready;

    // The text up to the first NUL is the keyword list; each line after it
    // is a property name.
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t split = text.find('\0');
    std::string keywords = text.substr(0, split);
    ShaderKeywordSet set;
    ParseShaderKeywordString(keywords.c_str(), set);
    core::string joined;
    ShaderKeywordSetToString(set, joined);
    ShaderKeywordSet again;
    ParseShaderKeywordString(joined.c_str(), again);
    // Names past the limit share index 255, so the round trip may gain only it.
    for (int i = 0; i < 255; ++i)
        if (set.IsEnabled(i) != again.IsEnabled(i) && !GetShaderKeywordName(i).empty())
            abort();

    if (split != std::string::npos)
    {
        size_t start = split + 1;
        while (start <= text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string name = text.substr(start, end - start);
            int32_t id = GetPropertyNameId(name.c_str());
            const char* back = FastPropertyName::GetName(id);
            if (back == nullptr)
                abort();
            start = end + 1;
        }
    }
    return 0;
}
