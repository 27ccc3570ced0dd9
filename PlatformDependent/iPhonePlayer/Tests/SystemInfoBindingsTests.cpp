/*
 * Checks the system information given to scripts. The model and architecture helpers get fixed
 * texts, and the bindings are compared with the shell functions on the same machine, so the
 * expected values follow the host.
 */
#include "PlatformDependent/iPhonePlayer/SystemInfoBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/iPhonePlayer/ShellServices.h"

TEST(SystemInfoDevice, ProcessorTypeWithoutAnArchitectureIsUnknown)
{
    // Null and empty text both become UNKNOWN, so a caller gets a printable word in either case.
    EXPECT_STREQ(systeminfo::ProcessorTypeOf(nullptr), "UNKNOWN");
    EXPECT_STREQ(systeminfo::ProcessorTypeOf(""), "UNKNOWN");
    EXPECT_STREQ(systeminfo::ProcessorTypeOf("arm64"), "arm64");
    EXPECT_STRNE(systeminfo::GetProcessorType(), "");
}

TEST(SystemInfoDevice, OnlyPhoneModelsVibrate)
{
    EXPECT_TRUE(systeminfo::SupportsVibrationForModel("iPhone10,3"));
    EXPECT_FALSE(systeminfo::SupportsVibrationForModel("iPad7,5"));
    EXPECT_FALSE(systeminfo::SupportsVibrationForModel("iPod9,1"));
    // One letter short of the prefix iPhone, so a partial match must not count.
    EXPECT_FALSE(systeminfo::SupportsVibrationForModel("iPhon"));
    EXPECT_FALSE(systeminfo::SupportsVibrationForModel(nullptr));
}

TEST(SystemInfoDevice, TheSystemTextJoinsNameAndVersionAndTheFixedAnswersHold)
{
    // Null parts are replaced by empty text because building a std::string from null is undefined.
    // The space between the parts stays even then.
    const std::string expected = std::string(IosShellSystemName() ? IosShellSystemName() : "") + " " +
                                 (IosShellSystemVersion() ? IosShellSystemVersion() : "");
    EXPECT_EQ(SystemInfoBindings::GetOperatingSystem()->ToUtf8(), expected);
    EXPECT_EQ(SystemInfoBindings::GetOperatingSystemFamily(), 0);
    EXPECT_TRUE(SystemInfoBindings::SupportsAccelerometer());
    EXPECT_TRUE(SystemInfoBindings::SupportsLocationService());
    EXPECT_EQ(SystemInfoBindings::GetDeviceType(), 1);
    EXPECT_FALSE(SystemInfoBindings::IsGyroAvailable());
    EXPECT_EQ(SystemInfoBindings::GetProcessorCount(), IosShellProcessorCount());
    EXPECT_EQ(SystemInfoBindings::GetDeviceModel()->ToUtf8(), IosShellDeviceModel());
    // Ties the binding to the model rule tested above, whatever model is current.
    EXPECT_EQ(SystemInfoBindings::SupportsVibration(), systeminfo::SupportsVibrationForModel(IosShellDeviceModel()));
}
