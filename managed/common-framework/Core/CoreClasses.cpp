#include "managed/common-framework/Core/CoreClasses.h"

#include "managed/common-framework/Core/Logger.h"

namespace TallowinCommonCore
{
    void RegisterCoreClasses(mrt::Assembly& assembly)
    {
        RegisterLoggerClasses(assembly);
    }
}
