/*
 * Checks the answers about the installed application: how it was installed, its version, the
 * pasteboard text and the loaded images. Rules that depend on given facts are fed tables or
 * hand-made identities, so each branch can be reached on any machine. The rest is asked of the
 * running process and compared with what it reports elsewhere, such as the cached strings with the
 * application identity. The pasteboard is state shared by the whole process, so that test allows
 * for text set earlier.
 */
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Platform/AppShell/UrlOpening.h"

TEST(ApplicationInfo, InstallModeFromTheProvisioningProfile)
{
    struct Case
    {
        const char* what;
        bool hasProfile;
        IosProvisioningProfileFacts profile;
        InstallMode expected;
    };
    // The rows fix the order of the questions. The all-devices flag wins even with 3 devices
    // listed; next, no listed devices means store, even with the last flag set; only then does
    // that flag choose between development and ad hoc, as the two rows with 2 devices show.
    const Case cases[] = {
        {"store build, no profile", false, {}, kInstallModeStore},
        {"all devices, whatever else", true, {true, 3, true}, kInstallModeEnterprise},
        {"all devices, nothing listed", true, {true, 0, false}, kInstallModeEnterprise},
        {"development", true, {false, 2, true}, kInstallModeDevRelease},
        {"ad hoc", true, {false, 2, false}, kInstallModeAdhoc},
        {"profile without devices", true, {false, 0, true}, kInstallModeStore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IosPlayerInstallModeForProfile(c.hasProfile ? &c.profile : nullptr), c.expected) << c.what;
}

TEST(ApplicationInfo, AStoreInstallIsNamedAfterTheStore)
{
    EXPECT_EQ(IosPlayerGetInstallMode(), kInstallModeStore);
    EXPECT_STREQ(InstallModeToText(IosPlayerGetInstallMode()), "store");
    core::string installer;
    IosPlayerGetInstallerName(installer);
    EXPECT_EQ(installer, core::string("Apple Store"));

    // Modes 6 and -1 lie outside the named ones and must give an empty text, not null, which
    // EXPECT_STREQ would report as different.
    const char* const texts[] = {"", "store", "dev_release", "adhoc", "enterprise", "editor", "", ""};
    const int32_t modes[] = {0, 1, 2, 3, 4, 5, 6, -1};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(InstallModeToText(modes[i]), texts[i]) << modes[i];
}

TEST(ApplicationInfo, VersionIsTheShortVersionElseTheBundleVersion)
{
    EXPECT_EQ(IosPlayerApplicationVersionOf({"id", "42", "1.2"}), core::string("1.2"));
    EXPECT_EQ(IosPlayerApplicationVersionOf({"id", "42", nullptr}), core::string("42"));
    EXPECT_EQ(IosPlayerApplicationVersionOf({"id", nullptr, nullptr}), core::string(""));
}

TEST(ApplicationInfo, CachesAreFilledOnlyWhenEmpty)
{
    // The version starts filled, so the getter has to leave it alone; the other two start empty
    // and get filled.
    core::string identifier, bundleVersion, version("kept");
    IosPlayerGetBundleIdentifier(identifier);
    IosPlayerGetBundleVersion(bundleVersion);
    IosPlayerGetApplicationVersion(version);
    const IosApplicationIdentity& identity = IosPlayerGetApplicationIdentity();
    EXPECT_EQ(identifier, core::string(identity.bundleIdentifier));
    EXPECT_EQ(bundleVersion, core::string(identity.bundleVersion));
    EXPECT_EQ(version, core::string("kept"));
    version.clear();
    IosPlayerGetApplicationVersion(version);
    EXPECT_EQ(version, IosPlayerApplicationVersionOf(identity));
}

TEST(ApplicationInfo, PasteboardIsEmptyUntilSetAndStringsConvertBothWays)
{
    if (!appshell::HasPasteboardText())
    {
        EXPECT_EQ(IosPlayerGetPasteboardString(), core::string(""));
    }
    IosPlayerSetPasteboardString(core::string("copied \xC3\xA9"));
    EXPECT_EQ(IosPlayerGetPasteboardString(), core::string("copied \xC3\xA9"));

    // The length is passed because a plain literal would end at the zero byte; a size of 3 shows
    // that the conversion goes by length.
    const std::string shell("a\0b", 3);
    EXPECT_EQ(NSStringToEngineString(&shell).size(), 3u);
    EXPECT_EQ(NSStringToEngineString(nullptr), core::string(""));
    const core::string engine("text");
    EXPECT_EQ(EngineStringToNSString(&engine), "text");
    EXPECT_EQ(EngineStringToNSString(nullptr), "");
}

TEST(ApplicationInfo, LoadedImagesLeaveOutTheExecutable)
{
    const core::string executable = IosPlayerGetExecutablePath();
    ASSERT_FALSE(executable.empty());
    const std::vector<core::string> images = IosPlayerGetLoadedImages();
    EXPECT_FALSE(images.empty()) << "the C library at least is loaded";
    EXPECT_EQ(std::find(images.begin(), images.end(), executable), images.end());
    for (const core::string& image : images)
        EXPECT_FALSE(image.empty());
}
