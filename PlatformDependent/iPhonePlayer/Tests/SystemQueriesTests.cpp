/*
 * Checks two system queries: network reachability computed from route flags, and the test for a
 * phone model. Reachability is checked on fixed flags first and then once on the live system,
 * where just the range can be known.
 */
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/AppShell/DeviceServices.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"

TEST(SystemQueries, ReachabilityFromTheRouteFlags)
{
    const uint32_t reachable = appshell::kReachabilityReachable;
    const uint32_t onDemand = appshell::kReachabilityConnectionRequired;
    const uint32_t cellular = appshell::kReachabilityIsCellular;
    struct Case
    {
        const char* what;
        bool read;
        uint32_t flags;
        // 0 is no network, 1 the carrier network and 2 a local network. The reachable bit is
        // needed for a non-zero answer. A route that still needs a connection counts only with the
        // cellular bit: reachable | onDemand gives 0, and adding cellular gives 1.
        int32_t expected;
    };
    const Case cases[] = {
        {"flags not read", false, reachable, 0},
        {"no route", true, 0, 0},
        {"only a connection-on-demand route, no cellular data", true, reachable | onDemand, 0},
        {"on demand through the carrier", true, reachable | onDemand | cellular, 1},
        {"carrier network", true, reachable | cellular, 1},
        {"local network", true, reachable, 2},
        {"cellular bit without reachable", true, cellular | onDemand, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IosPlayerReachabilityFromFlags(c.read, c.flags), c.expected) << c.what;

    // The host's network is unknown, so each of the three values is accepted.
    const int32_t now = IosPlayerGetInternetReachability();
    EXPECT_TRUE(now == 0 || now == 1 || now == 2);
}

TEST(SystemQueries, OnlyAnIPhoneModelIsAPhone)
{
    // The vibration query of scripts answers with this test.
    struct Case
    {
        const char* model;
        bool phone;
    };
    const Case cases[] = {{"iPad8,1", false}, {"iPad13,4", false}, {"iPod9,1", false}, {"iPhone12,1", true}, {"x86_64", false}};
    for (const Case& c : cases)
    {
        appshell::SetDeviceModel(c.model);
        EXPECT_STREQ(IosShellDeviceModel(), c.model);
        EXPECT_EQ(IosPlayerIsIPhone(), c.phone) << c.model;
    }
    // Null removes the set model, so the machine's own name answers again for later tests.
    appshell::SetDeviceModel(nullptr);
    EXPECT_EQ(std::string(IosShellDeviceModel() ? IosShellDeviceModel() : ""), appshell::GetMachineName());
}
