#include "Platform/AppShell/DeviceServices.h"
#include "Platform/AppShell/Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
    std::string Hex(const uint8_t* bytes, size_t size)
    {
        std::string out;
        char two[3];
        for (size_t i = 0; i < size; ++i)
        {
            std::snprintf(two, sizeof(two), "%02x", bytes[i]);
            out += two;
        }
        return out;
    }

    // A temporary folder, removed with its files by the caller's clean-up.
    std::string MakeTempFolder()
    {
        char pattern[] = "/tmp/appshell-tests-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made ? made : "";
    }

    struct ScopedEnv
    {
        ScopedEnv(const char* name, const char* value) : name(name)
        {
            const char* old = std::getenv(name);
            hadOld = old != nullptr;
            if (hadOld)
                oldValue = old;
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        ~ScopedEnv()
        {
            if (hadOld)
                setenv(name, oldValue.c_str(), 1);
            else
                unsetenv(name);
        }
        const char* name;
        bool hadOld = false;
        std::string oldValue;
    };
}

TEST(DeviceServicesTests, Sha256AndHmacMatchPublishedVectors)
{
    uint8_t out[32];
    appshell::Sha256("abc", 3, out);
    EXPECT_EQ(Hex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string longText = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    appshell::Sha256(longText.data(), longText.size(), out);
    EXPECT_EQ(Hex(out, 32), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    appshell::HmacSha256("Jefe", 4, "what do ya want for nothing?", 28, out);
    EXPECT_EQ(Hex(out, 32), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // A key longer than the block is hashed first.
    const std::vector<uint8_t> key(131, 0xaa);
    const char* text = "Test Using Larger Than Block-Size Key - Hash Key First";
    appshell::HmacSha256(key.data(), key.size(), text, std::strlen(text), out);
    EXPECT_EQ(Hex(out, 32), "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(DeviceServicesTests, VendorIdentifierIsAKeyedHashNeverTheMachineId)
{
    const std::string machine = "0123456789abcdef0123456789abcdef";
    const std::string a = appshell::VendorIdentifierFor(machine, "com.example.one");
    const std::string b = appshell::VendorIdentifierFor(machine, "com.example.two");
    EXPECT_EQ(a, appshell::VendorIdentifierFor(machine, "com.example.one"));
    EXPECT_NE(a, b) << "each application sees its own identifier";
    EXPECT_NE(a, appshell::VendorIdentifierFor("fedcba9876543210fedcba9876543210", "com.example.one"));
    ASSERT_EQ(a.size(), 36u);
    for (size_t dash : {8u, 13u, 18u, 23u})
        EXPECT_EQ(a[dash], '-');
    EXPECT_EQ(a[14], '5');

    const std::string mine = appshell::GetVendorIdentifier();
    EXPECT_EQ(mine.size(), 36u);
    std::string raw;
    if (FILE* f = std::fopen("/etc/machine-id", "r"))
    {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof(buffer), f))
            raw = buffer;
        std::fclose(f);
    }
    while (!raw.empty() && raw.back() == '\n')
        raw.pop_back();
    std::string lowerMine = mine;
    for (char& c : lowerMine)
        c = (char)std::tolower((unsigned char)c);
    if (raw.size() >= 8)
    {
        EXPECT_EQ(lowerMine.find(raw.substr(0, 8)), std::string::npos) << "no part of the machine id shows";
    }
}

TEST(DeviceServicesTests, LanguageTagFromLocale)
{
    struct Case
    {
        const char* locale;
        const char* tag;
    } cases[] = {{"en_US.UTF-8", "en-US"}, {"de_DE", "de-DE"}, {"fr", "fr"}, {"sr_RS@latin", "sr-RS"},
                 {"C", ""}, {"POSIX", ""}, {"C.UTF-8", ""}, {"", ""}, {nullptr, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(appshell::LanguageTagFromLocale(c.locale), c.tag) << (c.locale ? c.locale : "null");
    ScopedEnv lang("LANG", "pt_BR.UTF-8");
    EXPECT_EQ(appshell::GetPreferredLanguage(), "pt-BR");
}

TEST(DeviceServicesTests, FoldersFollowXdgPerApplicationAndExist)
{
    const std::string root = MakeTempFolder();
    ASSERT_FALSE(root.empty());
    const std::string previousId = appshell::GetApplicationId();
    ASSERT_TRUE(appshell::SetApplicationId("com.example.game"));
    {
        ScopedEnv data("XDG_DATA_HOME", (root + "/data").c_str());
        ScopedEnv cache("XDG_CACHE_HOME", (root + "/cache").c_str());
        EXPECT_EQ(appshell::GetDocumentsFolder(), root + "/data/com.example.game/Documents");
        EXPECT_EQ(appshell::GetLibraryFolder(), root + "/data/com.example.game/Library");
        EXPECT_EQ(appshell::GetCachesFolder(), root + "/cache/com.example.game");
        struct stat info;
        EXPECT_EQ(stat((root + "/data/com.example.game/Documents").c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
    }
    {
        // A relative XDG variable is ignored in favour of the default under HOME.
        ScopedEnv home("HOME", root.c_str());
        ScopedEnv data("XDG_DATA_HOME", "relative/data");
        ScopedEnv cache("XDG_CACHE_HOME", nullptr);
        EXPECT_EQ(appshell::GetDocumentsFolder(), root + "/.local/share/com.example.game/Documents");
        EXPECT_EQ(appshell::GetCachesFolder(), root + "/.cache/com.example.game");
    }
    for (const char* bad : {"", ".", "..", "a/b", "../x"})
    {
        EXPECT_FALSE(appshell::SetApplicationId(bad)) << bad;
        EXPECT_EQ(appshell::GetApplicationId(), "com.example.game");
    }
    EXPECT_FALSE(appshell::SetApplicationId(nullptr));
    appshell::SetApplicationId(previousId.c_str());
    std::system(("rm -rf '" + root + "'").c_str());
}

TEST(DeviceServicesTests, SystemFactsComeFromTheKernel)
{
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(appshell::GetSystemName(), names.sysname);
    EXPECT_EQ(appshell::GetSystemVersion(), names.release);
    EXPECT_EQ(appshell::GetMachineName(), names.machine);
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    EXPECT_EQ(appshell::GetHostName(), host);
    EXPECT_GE(appshell::GetProcessorCount(), 1);
    EXPECT_GT(appshell::GetPhysicalMemoryBytes(), 0u);
    const std::string bundle = appshell::GetBundleFolder();
    ASSERT_FALSE(bundle.empty());
    EXPECT_EQ(access((bundle + "/Platform_AppShell_Tests").c_str(), X_OK), 0) << bundle;
    const int32_t reach = appshell::GetInternetReachability();
    EXPECT_TRUE(reach == 0 || reach == 2) << reach;
}

TEST(DeviceServicesTests, BackupExclusionMarkIsSetRemovedAndMissingFilesFail)
{
    const std::string root = MakeTempFolder();
    ASSERT_FALSE(root.empty());
    const std::string file = root + "/save.dat";
    std::fclose(std::fopen(file.c_str(), "w"));

    // Removing a mark that is not there is success.
    EXPECT_TRUE(appshell::SetExcludeFromBackup(file.c_str(), false));
    ASSERT_TRUE(appshell::SetExcludeFromBackup(file.c_str(), true));
    char probe = 0;
    const bool hasUserAttributes = getxattr(file.c_str(), appshell::kExcludeFromBackupAttribute, &probe, 1) == 1;
    if (hasUserAttributes)
    {
        EXPECT_TRUE(appshell::IsExcludedFromBackup(file.c_str()));
        EXPECT_TRUE(appshell::SetExcludeFromBackup(file.c_str(), false));
        EXPECT_FALSE(appshell::IsExcludedFromBackup(file.c_str()));
    }
    const std::string missing = root + "/missing.dat";
    EXPECT_FALSE(appshell::SetExcludeFromBackup(missing.c_str(), true));
    EXPECT_FALSE(appshell::SetExcludeFromBackup(nullptr, true));
    std::system(("rm -rf '" + root + "'").c_str());
}

TEST(DeviceServicesTests, LifeCycleObserversRunInOrderForTheirEvent)
{
    static std::vector<std::string> s_Calls;
    s_Calls.clear();
    int first = 1, second = 2;
    auto record = [](void* user) { s_Calls.push_back(std::to_string(*static_cast<int*>(user))); };
    appshell::AddLifeCycleObserver(appshell::LifeCycleEvent::kDidBecomeActive, record, &first);
    appshell::AddLifeCycleObserver(appshell::LifeCycleEvent::kDidBecomeActive, record, &second);
    appshell::AddLifeCycleObserver(appshell::LifeCycleEvent::kWillTerminate, record, &first);
    appshell::PostLifeCycleEvent(appshell::LifeCycleEvent::kDidBecomeActive);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"1", "2"}));
    appshell::RemoveLifeCycleObservers(&first);
    s_Calls.clear();
    appshell::PostLifeCycleEvent(appshell::LifeCycleEvent::kWillTerminate);
    appshell::PostLifeCycleEvent(appshell::LifeCycleEvent::kDidBecomeActive);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"2"}));
    appshell::RemoveLifeCycleObservers(&second);
}

TEST(DeviceServicesTests, ASetDeviceModelStandsInForTheMachineUntilCleared)
{
    const uint32_t revision = appshell::GetDeviceModelRevision();
    appshell::SetDeviceModel("iPad8,1");
    EXPECT_EQ(appshell::GetDeviceModel(), "iPad8,1");
    EXPECT_NE(appshell::GetDeviceModelRevision(), revision);
    const uint32_t afterSet = appshell::GetDeviceModelRevision();
    appshell::SetDeviceModel(nullptr);
    EXPECT_EQ(appshell::GetDeviceModel(), appshell::GetMachineName());
    EXPECT_NE(appshell::GetDeviceModelRevision(), afterSet);
    appshell::SetDeviceModel("");
    EXPECT_EQ(appshell::GetDeviceModel(), appshell::GetMachineName());
}

TEST(DeviceServicesTests, ReachabilityFlagsAgreeWithTheReachabilityAnswer)
{
    uint32_t flags = 0xffffffffu;
    ASSERT_TRUE(appshell::GetReachabilityFlags(flags));
    EXPECT_EQ(flags & ~(uint32_t)(appshell::kReachabilityReachable | appshell::kReachabilityIsCellular), 0u);
    EXPECT_EQ((flags & appshell::kReachabilityReachable) != 0, appshell::GetInternetReachability() != 0);
}
