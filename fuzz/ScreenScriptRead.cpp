// A screen script comes from whoever writes a screen check: the bytes are
// read as a script, which answers its steps or one fault at a line and
// column inside the text, never both, and never reads past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/ScreenScript/ScreenScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so a read past it is caught by the
    // sanitizers rather than landing in the caller's buffer.
    const std::string copy(reinterpret_cast<const char*>(data), size);
    const screenscript::Script script = screenscript::ReadScript(std::string_view(copy.data(), copy.size()));
    if (script.ok())
    {
        int lines = 1;
        for (char c : copy)
            lines += c == '\n' ? 1 : 0;
        for (const screenscript::Step& step : script.steps)
            if (step.line < 1 || step.line > lines)
                std::abort();
    }
    else
    {
        if (!script.steps.empty() || script.errorLine < 1 || script.errorColumn < 1)
            std::abort();
        if (screenscript::DescribeError(script).empty())
            std::abort();
    }
    return 0;
}
