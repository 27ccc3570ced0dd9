// Feeds arbitrary text to the framework's small JSON reader; whatever it
// reads is written back and read again. A bad code-unit escape is the one
// error the reader reports by exception.

#include "fuzz/FrameworkFuzzText.h"
#include "managed/common-framework/Text/CommonJson.h"

using namespace TallowinCommonCore;

namespace
{
    void ReadWriteRead(const mrt::Ref<mrt::String>& text)
    {
        try
        {
            mrt::Ref<mrt::Object> value = CommonJson::Deserialize(text);
            mrt::Ref<mrt::String> written = CommonJson::Serialize(value);
            CommonJson::Deserialize(written);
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
