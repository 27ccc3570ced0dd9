// Arbitrary text as a combined program source and as reflected parameter
// names: the text up to the first NUL is the define name, the rest the
// source, and each line of the source is also tried as a struct or array
// parameter name. The sections and the remainder never hold more than the
// source, an empty result leaves the whole source, and a parsed struct name
// is a prefix of its parameter's name.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/ShaderSourceUtilities.h"
#include "Runtime/Logging/LogSystem.h"

static bool Quiet(int, const char*, va_list) { return false; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogOutputHook(&Quiet);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\0');
    const std::string name = text.substr(0, split);
    const std::string sourceText = split == std::string::npos ? std::string() : text.substr(split + 1);
    const core::string source(sourceText.data(), sourceText.size());

    core::string remainder;
    const core::string sections = ExtractIfdefSections(name.c_str(), source, &remainder);
    if (sections.size() + remainder.size() > source.size() && !sections.empty())
        std::abort();
    if (sections.empty() && remainder != source)
        std::abort();
    if (ExtractIfdefSections(name.c_str(), source, nullptr) != sections)
        std::abort();

    size_t start = 0;
    while (start <= sourceText.size())
    {
        size_t end = sourceText.find('\n', start);
        if (end == std::string::npos)
            end = sourceText.size();
        const std::string line = sourceText.substr(start, end - start);
        const char* lineName = line.c_str();
        bool first = false;
        (void)IsArrayParameterName(lineName, std::strlen(lineName), 1, &first);
        core::string structName, member, error;
        int32_t index = -1;
        if (ParseStructParameterName(lineName, structName, member, index, error) && error.empty())
        {
            if (std::strncmp(lineName, structName.c_str(), structName.size()) != 0 || index < 0)
                std::abort();
        }
        start = end + 1;
    }
    SetLogOutputHook(nullptr);
    return 0;
}
