#include "managed/common-framework/Text/DeviceInstallId.h"

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/IO.h"
#include "managed/common-framework/Text/CryptoHelpers.h"
#include "managed/engine/Application/Application.h"

namespace TallowinCommonCore
{
    mrt::Ref<mrt::String> DeviceInstallId::get_Id()
    {
        if (mrt::String::IsNullOrEmpty(cachedId))
        {
            // A bare file name would land in the process's working folder,
            // which a device does not let the application write.
            if (!filePath)
                filePath = mrt::IO::Path::Combine(VezozEngine::Application::get_persistentDataPath(), mrt::String::New(kFileName));
            if (!mrt::IO::File::Exists(filePath))
            {
                const mrt::Ref<mrt::String> id = CryptoHelpers::Md5Hex(mrt::ToString(mrt::DateTime::get_Now().get_Ticks()));
                cachedId = id;
                mrt::IO::File::WriteAllText(filePath, id);
            }
            cachedId = mrt::IO::File::ReadAllText(filePath);
        }
        return cachedId;
    }
}
