// Arbitrary text (after the project file's marker, and as it comes) through
// the project tool's file decoder; whatever it decodes is encoded back, both
// layouts, and decoded again. A damaged text is refused by one of the errors
// the decoder documents (running off the end, a value where none can be,
// a number beyond 32 bits, a top level that is no dictionary, a key that is
// no text); anything else is a finding.

#include <string>

#include <cstdarg>

#include "Runtime/Logging/LogSystem.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/plugin-helpers/project-tool/ProjectFileParser.h"
#include "testing/GameProgramEngine.h"

using namespace Game::ProjectTool;

namespace
{
    void DecodeEncodeDecode(const mrt::Ref<mrt::String>& text)
    {
        ProjectFileParser parser;
        try
        {
            mrt::Ref<ProjectDictionary> top = parser.Decode(text);
            if (!top || !top->ContainsKey(mrt::Str(ProjectFileParser::kObjectsKey)) || !top->ContainsKey(mrt::Str(ProjectFileParser::kRootObjectKey)))
                return;
            for (const bool readable : {true, false})
                if (mrt::Ref<mrt::String> written = parser.Encode(top, readable))
                    parser.Decode(written);
        }
        catch (const mrt::IndexOutOfRangeException::Throwable&)
        {
        }
        catch (const mrt::FormatException::Throwable&)
        {
        }
        catch (const mrt::OverflowException::Throwable&)
        {
        }
        catch (const mrt::InvalidCastException::Throwable&)
        {
        }
        catch (const mrt::NullReferenceException::Throwable&)
        {
            // An assignment after a key that is no text, as the format says.
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The model's classes are the game's; its log lines are not a finding.
    GameProgram::StartEngineWithGame();
    SetLogOutputHook([](int, const char*, va_list) { return false; });
    const mrt::Ref<mrt::String> text = FrameworkFuzz::AsUtf8(data, size);
    DecodeEncodeDecode(text);
    DecodeEncodeDecode(mrt::String::Concat(mrt::Str(std::u16string(ProjectFileParser::kMarker) + u"\n"), text));
    return 0;
}
