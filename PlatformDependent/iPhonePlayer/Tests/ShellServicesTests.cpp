/*
 * Checks what the shell tells the engine about the device: model, generation, density, language,
 * fonts, backup flags, profile text, idle timer and life cycle events. Table tests feed fixed
 * inputs to the pure lookups, while other tests compare the answers with what uname and the file
 * system report. The device model, the idle timer and the life cycle observers are shared by the
 * whole process, so a test that changes one of them puts it back before it ends.
 */
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Platform/AppShell/DeviceServices.h"

// The two lookups form a chain, from model to generation and from generation to density. Density
// is looked up from the expected generation rather than the computed one, so a mistake in the
// first table does not hide one in the second.
TEST(ShellServicesTests, DeviceGenerationAndDensityTables)
{
    struct Case
    {
        // Unlisted models still get a family answer: 10001 for iPhone, 10002 for iPad and 10003
        // for iPod, each with a density of its own. Matching differs between entries: iPhone10,10
        // gets 37 like iPhone10,1, but iPhone12,10 gets 10001 and not the 48 of iPhone12,1. Names
        // outside these families give 0 for both.
        const char* machine;
        int32_t generation;
        int32_t dpi;
    } cases[] = {
        {"iPhone2,1", 3, 163}, {"iPhone2,2", 10001, 326}, {"iPhone3,1", 8, 326}, {"iPhone4,1", 11, 326},
        {"iPhone5,2", 13, 326}, {"iPhone5,3", 17, 326}, {"iPhone6,2", 18, 326}, {"iPhone7,2", 21, 326},
        {"iPhone7,1", 22, 401}, {"iPhone8,1", 25, 326}, {"iPhone8,2", 26, 401}, {"iPhone8,4", 29, 326},
        {"iPhone9,1", 31, 326}, {"iPhone9,3", 31, 326}, {"iPhone9,2", 32, 401}, {"iPhone9,4", 32, 401},
        {"iPhone10,1", 37, 326}, {"iPhone10,4", 37, 326}, {"iPhone10,10", 37, 326}, {"iPhone10,2", 38, 401},
        {"iPhone10,5", 38, 401}, {"iPhone10,3", 39, 458}, {"iPhone10,6", 39, 458}, {"iPhone11,8", 42, 326},
        {"iPhone11,2", 40, 458}, {"iPhone11,4", 41, 458}, {"iPhone11,6", 41, 458}, {"iPhone12,1", 48, 326},
        {"iPhone12,3", 49, 458}, {"iPhone12,5", 50, 458}, {"iPhone12,10", 10001, 326}, {"iPod4,1", 9, 326},
        {"iPod4,2", 10003, 326}, {"iPod5,1", 14, 326}, {"iPod7,1", 33, 326}, {"iPod9,1", 51, 326},
        {"iPad2,4", 10, 132}, {"iPad2,5", 15, 163}, {"iPad3,3", 12, 264}, {"iPad3,4", 16, 264},
        {"iPad4,3", 19, 264}, {"iPad4,4", 20, 326}, {"iPad4,5", 20, 326}, {"iPad4,6", 20, 326},
        {"iPad4,7", 23, 326}, {"iPad5,1", 28, 326}, {"iPad5,2", 28, 326}, {"iPad5,3", 24, 264},
        {"iPad6,7", 27, 264}, {"iPad6,8", 27, 264}, {"iPad6,3", 30, 264}, {"iPad6,4", 30, 264},
        {"iPad6,11", 34, 264}, {"iPad7,1", 35, 264}, {"iPad7,2", 35, 264}, {"iPad7,3", 36, 264},
        {"iPad7,4", 36, 264}, {"iPad7,5", 45, 264}, {"iPad7,6", 45, 264}, {"iPad7,11", 52, 326},
        {"iPad8,1", 43, 264}, {"iPad8,4", 43, 264}, {"iPad8,5", 44, 264}, {"iPad11,1", 10002, 264},
        {"x86_64", 0, 0}, {"aarch64", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IosShellDeviceGenerationForModel(c.machine), c.generation) << c.machine;
        EXPECT_EQ(IosShellScreenDpiForGeneration(c.generation), c.dpi) << c.machine;
    }
    EXPECT_EQ(IosShellDeviceGenerationForModel(nullptr), 0);
    // Generations without a density answer 0 instead of a guess, including negative numbers and
    // 10004, one past the family values.
    for (int32_t g : {4, 5, 6, 7, 46, 47, 53, -1, 1, 2, 10004})
        EXPECT_EQ(IosShellScreenDpiForGeneration(g), 0) << g;
}

TEST(ShellServicesTests, ThisMachineAnswersFromTheSystem)
{
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    ASSERT_NE(IosShellDeviceModel(), nullptr);
    EXPECT_STREQ(IosShellDeviceModel(), names.machine);
    EXPECT_STREQ(IosShellSystemName(), names.sysname);
    EXPECT_STREQ(IosShellSystemVersion(), names.release);
    // This compares addresses, not text: two calls must return the same stored string.
    EXPECT_EQ(IosShellDeviceModel(), IosShellDeviceModel()) << "the text is kept, not recomputed";
    // Zero is expected just on x86_64, so the test can also run on machines with other names.
    if (std::strcmp(names.machine, "x86_64") == 0)
    {
        EXPECT_EQ(IosShellDeviceGeneration(), 0);
        EXPECT_EQ(IosShellScreenDpi(), 0);
    }
    EXPECT_TRUE(IosShellDeviceSupportsUpsideDown());
    // 30 is 2 + 4 + 8 + 16, UIKit's mask with the bit 1 << n for orientation n. The screen
    // manager's own mask uses 1 << (n - 1), so the two cannot be exchanged without a shift.
    EXPECT_EQ(IosShellSupportedOrientations(), 30);
    EXPECT_FALSE(IosShellDeviceSupportsStylus());
    EXPECT_FALSE(IosPlayerIsIPhone());
    EXPECT_GE(IosShellProcessorCount(), 1);
    EXPECT_GT(IosShellPhysicalMemoryMB(), 0);
    ASSERT_NE(IosShellVendorIdentifier(), nullptr);
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(std::strlen(IosShellVendorIdentifier()), 36u);
    // An absent text is reported as null and not as an empty string, so callers have to test the
    // pointer.
    EXPECT_EQ(IosPlayerGetProvisioningProfilePath(), nullptr);
    EXPECT_EQ(IosPlayerGetProvisioningProfileText(), nullptr);
    EXPECT_EQ(IosPlayerGetProvisioningProfilePlistText(), nullptr);
    EXPECT_EQ(IosPlayerReadLaunchStoryboardName(), nullptr);
    EXPECT_EQ(IosShellStatusText(), nullptr);
    EXPECT_FALSE(IosShellAbortOnScriptException());
}

TEST(ShellServicesTests, SystemLanguageNumbersAndFallbackFontOrder)
{
    struct Case
    {
        // The more specific Chinese tags must win over plain zh: zh-Hant, zh-HK and zh-TW give 41
        // and zh-Hans gives 40, while zh-CN falls back to 6. Regions are otherwise ignored, hr and
        // sr share 31, and unknown, too short or null text gives 42.
        const char* text;
        int32_t number;
    } cases[] = {{"zh-Hant-TW", 41}, {"zh-HK", 41}, {"zh-TW", 41}, {"zh-Hans-CN", 40}, {"zh-CN", 6},
                 {"pt-BR", 28}, {"en-US", 10}, {"iw", 17}, {"nb-NO", 26}, {"hr", 31}, {"sr-Latn", 31},
                 {"xx", 42}, {"q", 42}, {"", 42}, {nullptr, 42}};
    for (const Case& c : cases)
        EXPECT_EQ(IosPlayerLanguageFromText(c.text), c.number) << (c.text ? c.text : "null");

    // The language decides which font leads the list, and the other fonts remain behind it as
    // fallbacks. Korean, for example, moves the entry found here at index 3 to the front.
    const char* const* chinese = IosShellFallbackFontNamesForLanguage("zh-Hans-CN");
    EXPECT_STREQ(chinese[0], "Heiti TC");
    EXPECT_STREQ(chinese[3], "Apple SD Gothic Neo");
    EXPECT_STREQ(IosShellFallbackFontNamesForLanguage("ko-KR")[0], "Apple SD Gothic Neo");
    const char* const* japanese = IosShellFallbackFontNamesForLanguage("ja-JP");
    EXPECT_STREQ(japanese[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(IosShellFallbackFontNamesForLanguage(nullptr)[1], "Heiti TC");
    int count = 0;
    // The list carries no length and ends with a null pointer. It is read here after another
    // language was queried, so a later call must not overwrite a list handed out earlier.
    while (japanese[count] != nullptr)
        ++count;
    EXPECT_EQ(count, 18);
    // 18 names occupy the indexes 0 to 17, which puts the last resort font at 17.
    EXPECT_STREQ(japanese[4], ".Sukhumvit Set UI");
    EXPECT_STREQ(japanese[17], ".LastResort");
}

TEST(ShellServicesTests, BackupExclusionFlagsTouchTheFileOnlyForTheirBits)
{
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/shell-services-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/save.dat";
    std::fclose(std::fopen(file.c_str(), "w"));
    auto marked = [&] {
        char value = 0;
        // The mark is a value of exactly one byte. With a buffer of 1, getxattr fails on a longer
        // value, which then counts as not marked.
        return getxattr(file.c_str(), appshell::kExcludeFromBackupAttribute, &value, 1) == 1;
    };

    // The second argument selects the bits to change and the third gives their new values. Bits 1
    // and 8 control the exclusion mark; bit 2 does not reach the file, so even a missing path
    // succeeds.
    EXPECT_TRUE(IosPlayerSetBackupExclusionFlags(file.c_str(), 2, 2));
    EXPECT_FALSE(marked()) << "mask 2 alone touches nothing";
    EXPECT_TRUE(IosPlayerSetBackupExclusionFlags("/no/such/file", 2, 0)) << "and succeeds without a file";
    EXPECT_FALSE(IosPlayerSetBackupExclusionFlags("/no/such/file", 1, 1));

    ASSERT_TRUE(IosPlayerSetBackupExclusionFlags(file.c_str(), 8, 8));
    // Some file systems keep no extended attributes, so clearing and setting again are checked
    // only if the first mark could be read back.
    const bool hasAttributes = marked();
    if (hasAttributes)
    {
        EXPECT_TRUE(IosPlayerSetBackupExclusionFlags(file.c_str(), 1, 0));
        EXPECT_FALSE(marked()) << "clearing bit 1 removes the exclusion";
        // Both bits are selected but just bit 1 is set; one set bit is enough to exclude the file.
        EXPECT_TRUE(IosPlayerSetBackupExclusionFlags(file.c_str(), 1 | 8, 1));
        EXPECT_TRUE(marked());
    }
    std::remove(file.c_str());
    rmdir(folder);
}

TEST(ShellServicesTests, PlistTextIsCutFromTheProfileText)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    const char* text = "binary junk <?xml?><plist version=\"1.0\"><dict/></plist> trailing";
    ASSERT_TRUE(IosPlayerExtractPlistText(text, &begin, &end));
    // The range is half open: begin points at the opening tag and end lies one past the closing
    // tag, so the XML declaration and the junk on both sides are left out.
    EXPECT_EQ(std::string(begin, end), "<plist version=\"1.0\"><dict/></plist>");
    // The last text contains both tags but in the wrong order, so finding each of them is not
    // sufficient.
    for (const char* bad : {"no list here", "<plist unterminated", "</plist> before <plist"})
        EXPECT_FALSE(IosPlayerExtractPlistText(bad, &begin, &end)) << bad;
    EXPECT_FALSE(IosPlayerExtractPlistText(nullptr, &begin, &end));
}

TEST(ShellServicesTests, IdleTimerAndFeatures)
{
    EXPECT_TRUE(IosPlayerIsIdleTimerEnabled());
    IosPlayerSetIdleTimerEnabled(false);
    EXPECT_FALSE(IosPlayerIsIdleTimerEnabled());
    // The timer setting is global, so it is switched on again for the tests that follow.
    IosPlayerSetIdleTimerEnabled(true);
    EXPECT_TRUE(IosPlayerIsIdleTimerEnabled());
    IosShellRegisterFeatures();
    EXPECT_FALSE(IosShellGyroscopeFeatureEnabled());
    EXPECT_FALSE(IosShellPreciseStylusFeatureEnabled());

    // The callback captures nothing; it reaches the total through this static and the weight
    // through the registered object pointer.
    static int s_Active = 0;
    IosShellLifeCycleListener listener;
    listener.didBecomeActive = [](void* object) { s_Active += *static_cast<int*>(object); };
    int weight = 5;
    IosShellRegisterLifeCycleListener(listener, &weight);
    appshell::PostLifeCycleEvent(appshell::LifeCycleEvent::kDidBecomeActive);
    appshell::PostLifeCycleEvent(appshell::LifeCycleEvent::kWillTerminate);
    // 5 means one call with the weight 5. A second delivery would give 10, and the terminate event
    // has no callback set in this listener.
    EXPECT_EQ(s_Active, 5);
    // Observers are removed by their object pointer. This has to happen before weight goes out of
    // scope, or a later event would read a dead local.
    appshell::RemoveLifeCycleObservers(&weight);
}

TEST(ShellServicesTests, ASetDeviceModelDrivesTheGenerationAndEarlierTextsStayValid)
{
    appshell::SetDeviceModel("iPad8,1");
    // Kept across the next model change on purpose, to check that the new model gets its own
    // storage.
    const char* ipad = IosShellDeviceModel();
    ASSERT_NE(ipad, nullptr);
    EXPECT_STREQ(ipad, "iPad8,1");
    EXPECT_EQ(IosShellDeviceGeneration(), IosShellDeviceGenerationForModel("iPad8,1"));
    EXPECT_EQ(IosShellScreenDpi(), IosShellScreenDpiForGeneration(IosShellDeviceGeneration()));

    appshell::SetDeviceModel("iPhone12,1");
    EXPECT_STREQ(IosShellDeviceModel(), "iPhone12,1");
    EXPECT_EQ(IosShellDeviceGeneration(), IosShellDeviceGenerationForModel("iPhone12,1"));
    EXPECT_STREQ(ipad, "iPad8,1") << "a text handed out before the change must not dangle";

    // Drops the set model, so uname's machine name answers again and later tests do not inherit
    // iPhone12,1.
    appshell::SetDeviceModel("");
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_STREQ(IosShellDeviceModel(), names.machine);
}
