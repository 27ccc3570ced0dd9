#include "PlatformDependent/iPhonePlayer/AdsIdentifier.h"

core::string GetPlatformAdsIdentifier()
{
    return core::string(kMemString);
}

bool IsPlatformAdsTrackingEnabled()
{
    return false;
}
