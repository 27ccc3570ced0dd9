/*
 * Answers with an empty identifier and tracking off, querying nothing.
 */
#include "Runtime/Utilities/PlatformAdsIdentifier.h"

core::string GetPlatformAdsIdentifier()
{
    return core::string(kMemString);
}

bool IsPlatformAdsTrackingEnabled()
{
    return false;
}
