// Arbitrary text (as UTF-8, and as UTF-16 code units) through the project
// tool's mod-file JSON reader; whatever it reads is written back and read
// again. A malformed number is the one error the reader raises.

#include "fuzz/FrameworkFuzzText.h"
#include "game/plugin-helpers/project-tool/ProjectModJsonParser.h"

using Game::ProjectTool::ProjectModJsonParser;

namespace
{
    void ReadWriteRead(const mrt::Ref<mrt::String>& text)
    {
        try
        {
            mrt::Ref<mrt::Object> value = ProjectModJsonParser::Decode(text);
            ProjectModJsonParser::LastErrorSnippet();
            if (mrt::Ref<mrt::String> written = ProjectModJsonParser::Encode(value))
                ProjectModJsonParser::Decode(written);
        }
        catch (const mrt::FormatException::Throwable&)
        {
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameworkFuzz::StartEngineWithFramework();
    ReadWriteRead(FrameworkFuzz::AsUtf8(data, size));
    ReadWriteRead(FrameworkFuzz::AsUtf16(data, size));
    return 0;
}
