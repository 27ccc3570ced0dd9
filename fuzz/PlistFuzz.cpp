// Arbitrary bytes through the project tool's property-list readers (the
// binary one for bytes with its signature, the XML one for the rest);
// whatever they read is written back in both forms and read again. A damaged
// list is refused by one of the errors the readers document (out of range,
// malformed XML or texts, an unsupported object, a key that is no text, an
// integer beyond 32 bits, a duplicate key); anything else is a finding.

#include <cstring>

#include "fuzz/FrameworkFuzzText.h"
#include "game/plugin-helpers/project-tool/PlistCodec.h"

using namespace Game::ProjectTool;

namespace
{
    void ReadWriteRead(const mrt::Ref<PlistBytes>& bytes)
    {
        try
        {
            mrt::Ref<mrt::Object> value = PlistCodec::Read(bytes);
            PlistCodec::ReadText(PlistCodec::WriteXml(value));
            // A top-level null, or texts with characters above 255, have no
            // binary form to write.
            if (value)
                PlistCodec::ReadBinary(PlistCodec::WriteBinary(value));
        }
        catch (const mrt::ArgumentException::Throwable&)
        {
        }
        catch (const mrt::FormatException::Throwable&)
        {
        }
        catch (const mrt::NotSupportedException::Throwable&)
        {
        }
        catch (const mrt::InvalidCastException::Throwable&)
        {
        }
        catch (const mrt::OverflowException::Throwable&)
        {
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameworkFuzz::StartEngineWithFramework();
    mrt::Ref<PlistBytes> bytes = PlistBytes::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(&(*bytes)[0], data, size);
    ReadWriteRead(bytes);
    return 0;
}
