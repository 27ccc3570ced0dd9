#pragma once

// The small record the analytics core keeps between runs: the configuration
// ETag, the versions last reported, the device-information hash, whether the
// installation was announced and the registered events. Stored as one JSON
// text in the dispatcher service's "values" file (or the preferences).

#include <cstdint>

#include "Modules/VezozAnalytics/RemoteSettings/ConfigRecords.h"
#include "Runtime/Utilities/CoreString.h"

class JsonReadVisitor;

namespace VezozEngine::Analytics
{
    class BasePersistentValues
    {
    public:
        virtual ~BasePersistentValues() = default;
        virtual void ResetValues();
        virtual void ReadValues(JsonReadVisitor& reader);
        // The compact JSON text, keys in their fixed order.
        virtual core::string WriteValues() const;

        core::string configETag;
        core::string engineVersion;
        core::string appVersion;
        uint32_t appInfoHash = 0;
        bool appInstalled = false;
        remoteconfig::NamedIntMap registeredEvents;
    };

    class PersistentValues final : public BasePersistentValues
    {
    };

    // Reads a stored text into the values: an empty text leaves them as they
    // are; a malformed one is read as far as the reader gets. False when the
    // text did not parse.
    bool ReadPersistentValuesText(const core::string& text, BasePersistentValues& values);
}
