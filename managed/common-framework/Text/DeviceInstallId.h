#pragma once

// An identifier of this installation: made once, from the clock, and kept
// in a file of the persistent data folder.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    class DeviceInstallId final : public mrt::Object
    {
        MRT_CLASS(DeviceInstallId, mrt::Object)
    public:
        static constexpr std::u16string_view kFileName = u"device_install_id.txt";

        // Null until first needed: then the file name in the persistent data folder.
        static inline mrt::Ref<mrt::String> filePath;
        static inline mrt::Ref<mrt::String> cachedId = mrt::String::Empty();

        // The identifier of the file; a missing file is written first with
        // the MD5 text of the local clock's ticks. File errors raise the
        // class library's IO exceptions; an empty file is read again next time.
        static mrt::Ref<mrt::String> get_Id();
    };
}
