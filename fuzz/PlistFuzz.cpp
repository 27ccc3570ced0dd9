// Arbitrary bytes through the project tool's binary property-list reader;
// whatever it reads is written back and read again. A damaged list is
// refused by one of the errors the reader documents (out of range, an
// unsupported object, a key that is no text, an integer beyond 32 bits, a
// duplicate key); anything else is a finding.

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
            mrt::Ref<mrt::Object> value = PlistCodec::ReadBinary(bytes);
            // A top-level null, or texts with characters above 255 (read
            // from the two-byte form), have no binary form to write.
            if (value)
                PlistCodec::ReadBinary(PlistCodec::WriteBinary(value));
        }
        catch (const mrt::ArgumentException::Throwable&)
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
