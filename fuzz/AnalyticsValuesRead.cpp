// Reads arbitrary bytes as the analytics core's stored values: a malformed
// text is read as far as the JSON reader gets, an empty one leaves the
// defaults, and whatever was read writes back as a text that reads again
// to the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Modules/VezozAnalytics/CoreStats/PersistentValues.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    const core::string text(reinterpret_cast<const char*>(data), size);
    VezozEngine::Analytics::PersistentValues values;
    VezozEngine::Analytics::ReadPersistentValuesText(text, values);
    if (size == 0 && (values.appInstalled || values.appInfoHash != 0 || !values.configETag.empty()))
        std::abort();
    const core::string written = values.WriteValues();
    VezozEngine::Analytics::PersistentValues again;
    if (!VezozEngine::Analytics::ReadPersistentValuesText(written, again))
        std::abort();
    if (again.configETag != values.configETag || again.appInfoHash != values.appInfoHash ||
        again.appInstalled != values.appInstalled || again.engineVersion != values.engineVersion ||
        again.appVersion != values.appVersion || again.registeredEvents != values.registeredEvents)
        std::abort();
    return 0;
}
