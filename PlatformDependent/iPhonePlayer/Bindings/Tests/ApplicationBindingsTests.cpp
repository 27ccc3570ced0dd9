#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppShell/DeviceServices.h"
#include "Platform/AppShell/UrlOpening.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/PreloadManager/PreloadManager.h"

// The engine's start (declared by this program's other tests) registers the
// core module's internal calls; these tests call them by name, as the
// managed wrappers do.
namespace
{
    template<class Sig>
    mrt::InternalCall<Sig>& Call(const char* name)
    {
        // One slot per name and signature for the whole program.
        static std::vector<std::unique_ptr<mrt::InternalCall<Sig>>> s_Slots;
        s_Slots.emplace_back(new mrt::InternalCall<Sig>(name));
        return *s_Slots.back();
    }

    std::string Text(const mrt::Ref<mrt::String>& text) { return text ? text->ToUtf8() : std::string("(null)"); }

    class LogCapture
    {
    public:
        LogCapture() { RegisterLogCallback(&Record, this); }
        ~LogCapture() { UnregisterLogCallback(&Record, this); }
        bool Contains(const std::string& fragment) const
        {
            for (const std::string& m : messages)
                if (m.find(fragment) != std::string::npos)
                    return true;
            return false;
        }
        std::vector<std::string> messages;

    private:
        static void Record(void* self, const LogEntry& entry, LogType, bool)
        {
            static_cast<LogCapture*>(self)->messages.emplace_back(entry.message != nullptr ? entry.message : "");
        }
    };

    // No display for the length of a test, so nothing is ever opened.
    class Headless
    {
    public:
        Headless() { Save("DISPLAY", m_Display); Save("WAYLAND_DISPLAY", m_Wayland); appshell::ClearRecordedUrls(); }
        ~Headless()
        {
            Restore("DISPLAY", m_Display);
            Restore("WAYLAND_DISPLAY", m_Wayland);
            appshell::ClearRecordedUrls();
        }

    private:
        static void Save(const char* name, std::unique_ptr<std::string>& value)
        {
            if (const char* v = std::getenv(name))
                value.reset(new std::string(v));
            unsetenv(name);
        }
        static void Restore(const char* name, const std::unique_ptr<std::string>& value)
        {
            if (value)
                setenv(name, value->c_str(), 1);
        }
        std::unique_ptr<std::string> m_Display, m_Wayland;
    };
}

TEST(ApplicationBindings, PlayerFactsAndVersions)
{
    EXPECT_EQ(Call<int32_t()>("VezozEngine.Application::get_platform()")(), 8);
    EXPECT_TRUE(Call<bool()>("VezozEngine.Application::get_isPlaying()")());
    EXPECT_EQ(Text(Call<mrt::Ref<mrt::String>()>("VezozEngine.Application::get_vezozVersion()")()), "6.4.24f1");
    // The build states a short version, which wins over the bundle version.
    EXPECT_EQ(Text(Call<mrt::Ref<mrt::String>()>("VezozEngine.Application::get_version()")()), "1.0");
    const std::string dataPath = Text(Call<mrt::Ref<mrt::String>()>("VezozEngine.Application::get_dataPath()")());
    EXPECT_EQ(dataPath.substr(dataPath.size() >= 5 ? dataPath.size() - 5 : 0), "/Data");
}

TEST(ApplicationBindings, BackgroundLoadingPriorityReachesTheLoadingThread)
{
    const int before = GetPreloadManager().GetThreadPriority();
    auto& set = Call<void(int32_t)>("VezozEngine.Application::set_backgroundLoadingPriority(VezozEngine.ThreadPriority)");
    set(0);
    EXPECT_EQ(GetPreloadManager().GetThreadPriority(), 0);
    set(4);
    EXPECT_EQ(GetPreloadManager().GetThreadPriority(), 4);
    set(before);
}

TEST(ApplicationBindings, OpenUrlWithoutADisplayRecordsWebUrlsAndRefusesEveryOtherScheme)
{
    Headless headless;
    LogCapture log;
    auto& open = Call<void(mrt::String*)>("VezozEngine.Application::OpenURL(System.String)");
    open(mrt::String::FromUtf8("https://example.org/page?q=1").Get());
    open(mrt::String::FromUtf8("file:///etc/passwd").Get());
    open(mrt::String::FromUtf8("HTTP://example.org/;$(touch${IFS}x)").Get());
    open(nullptr);
    EXPECT_EQ(appshell::GetRecordedUrls(), (std::vector<std::string>{"https://example.org/page?q=1", "HTTP://example.org/;$(touch${IFS}x)"}));
    EXPECT_TRUE(log.Contains("OpenURL without a display, not opened: https://example.org/page?q=1"));
    EXPECT_TRUE(log.Contains("OpenURL refused: only http and https URLs are opened: file:///etc/passwd"));
}

TEST(ApplicationBindings, DeviceGenerationFollowsTheDeviceModel)
{
    auto& generation = Call<int32_t()>("VezozEngine.iOS.Device::get_generation()");
    appshell::SetDeviceModel("iPad8,1");
    const int32_t ipad = generation();
    EXPECT_EQ(ipad, IosShellDeviceGenerationForModel("iPad8,1"));
    EXPECT_NE(ipad, 0);
    appshell::SetDeviceModel("iPhone12,1");
    EXPECT_EQ(generation(), IosShellDeviceGenerationForModel("iPhone12,1"));
    appshell::SetDeviceModel(nullptr);
    EXPECT_EQ(generation(), IosShellDeviceGenerationForModel(appshell::GetMachineName().c_str()));

    const char* version = IosShellSystemVersion();
    EXPECT_EQ(Text(Call<mrt::Ref<mrt::String>()>("VezozEngine.iOS.Device::get_systemVersion()")()),
              version != nullptr ? version : "(null)");
}

TEST(ApplicationBindings, NotificationReleaseLetsGoOfTheNotificationAndAcceptsZero)
{
    auto& destroyLocal = Call<void(void*)>("VezozEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)");
    auto& destroyRemote = Call<void(void*)>("VezozEngine.iOS.NotificationHelper::DestroyRemote(System.IntPtr)");
    std::shared_ptr<IosSystemNotification> local(new IosSystemNotification{"body", "", ""});
    std::shared_ptr<IosSystemNotification> remote(new IosSystemNotification{"remote", "ping", "{}"});
    std::weak_ptr<IosSystemNotification> localSeen = local, remoteSeen = remote;
    void* localRecord = IosPlayerNewLocalNotificationRecord(local);
    void* remoteRecord = IosPlayerNewRemoteNotificationRecord(remote);
    local.reset();
    remote.reset();
    EXPECT_FALSE(localSeen.expired());
    destroyLocal(localRecord);
    destroyRemote(remoteRecord);
    EXPECT_TRUE(localSeen.expired());
    EXPECT_TRUE(remoteSeen.expired());
    destroyLocal(nullptr);
    destroyRemote(nullptr);
}
