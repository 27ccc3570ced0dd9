#include "PlatformDependent/iPhonePlayer/ShellServices.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppShell/DeviceServices.h"
#include "Platform/AppShell/Views.h"

namespace
{
    // A text computed once and kept; null when the service has none.
    class CachedText
    {
    public:
        template<class Compute>
        const char* Get(Compute compute)
        {
            std::call_once(m_Once, [&] {
                m_Text = compute();
                m_Has = !m_Text.empty();
            });
            return m_Has ? m_Text.c_str() : nullptr;
        }

    private:
        std::once_flag m_Once;
        std::string m_Text;
        bool m_Has = false;
    };

    bool StartsWith(const char* text, const char* prefix)
    {
        return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
    }

    // The decimal number after the prefix (0 when none follows).
    int NumberAfter(const char* text, const char* prefix)
    {
        return std::atoi(text + std::strlen(prefix));
    }

    const char* const kFontsDefault[] = {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"};
    const char* const kFontsKorean[] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"};
    const char* const kFontsChinese[] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"};
    const char* const kFontsFixed[] = {".Sukhumvit Set UI", "AppleGothic", "Noto Sans Yi", "Helvetica",
                                       "Helvetica Neue", "Arial Hebrew", "Kohinoor Devanagari", "Kohinoor Bangla",
                                       "Kohinoor Telugu", "Lao Sangam MN", "Geeza Pro", "Kailasa",
                                       ".PhoneFallback", ".LastResort"};

    struct FontList
    {
        const char* names[19];
        explicit FontList(const char* const* first)
        {
            for (int i = 0; i < 4; ++i)
                names[i] = first[i];
            for (int i = 0; i < 14; ++i)
                names[4 + i] = kFontsFixed[i];
            names[18] = nullptr;
        }
    };

    std::atomic<bool> s_GyroscopeFeature{true};
    std::atomic<bool> s_PreciseStylusFeature{true};
}

const char* IosShellBundlePath()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetBundleFolder);
}

const char* IosShellDocumentsPath()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetDocumentsFolder);
}

const char* IosShellLibraryPath()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetLibraryFolder);
}

const char* IosShellCachesPath()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetCachesFolder);
}

bool IosShellSetExcludeFromBackup(const char* path, bool exclude)
{
    return appshell::SetExcludeFromBackup(path, exclude);
}

const char* IosShellPreferredLanguage()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetPreferredLanguage);
}

const char* const* IosShellFallbackFontNamesForLanguage(const char* language)
{
    static const FontList s_Default(kFontsDefault);
    static const FontList s_Korean(kFontsKorean);
    static const FontList s_Chinese(kFontsChinese);
    if (language != nullptr && StartsWith(language, "ko"))
        return s_Korean.names;
    if (language != nullptr && StartsWith(language, "zh"))
        return s_Chinese.names;
    return s_Default.names;
}

const char* const* IosShellFallbackFontNames()
{
    static const char* const* s_Names = IosShellFallbackFontNamesForLanguage(IosShellPreferredLanguage());
    return s_Names;
}

const char* IosShellVendorIdentifier()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetVendorIdentifier);
}

const char* IosShellDeviceName()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetHostName);
}

const char* IosShellSystemName()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetSystemName);
}

const char* IosShellSystemVersion()
{
    static CachedText s_Text;
    return s_Text.Get(appshell::GetSystemVersion);
}

namespace
{
    // The model and what follows from it, worked out once per model text. A
    // model set by a test or a stand-in run makes a new entry; old entries
    // stay, so a text handed out earlier never dangles.
    struct DeviceModelFacts
    {
        std::string text;
        int32_t generation = 0;
    };

    std::atomic<const DeviceModelFacts*> s_ModelFacts{nullptr};
    std::atomic<uint32_t> s_ModelRevision{0};
    std::mutex s_ModelMutex;

    const DeviceModelFacts& CurrentModelFacts()
    {
        const uint32_t revision = appshell::GetDeviceModelRevision();
        const DeviceModelFacts* facts = s_ModelFacts.load(std::memory_order_acquire);
        if (facts != nullptr && s_ModelRevision.load(std::memory_order_acquire) == revision)
            return *facts;
        std::lock_guard<std::mutex> lock(s_ModelMutex);
        facts = s_ModelFacts.load(std::memory_order_acquire);
        if (facts != nullptr && s_ModelRevision.load(std::memory_order_acquire) == revision)
            return *facts;
        static std::vector<std::unique_ptr<DeviceModelFacts>> s_All;
        std::unique_ptr<DeviceModelFacts> made(new DeviceModelFacts);
        made->text = appshell::GetDeviceModel();
        made->generation = IosShellDeviceGenerationForModel(made->text.empty() ? nullptr : made->text.c_str());
        s_All.push_back(std::move(made));
        facts = s_All.back().get();
        s_ModelFacts.store(facts, std::memory_order_release);
        s_ModelRevision.store(revision, std::memory_order_release);
        return *facts;
    }
}

const char* IosShellDeviceModel()
{
    const DeviceModelFacts& facts = CurrentModelFacts();
    return facts.text.empty() ? nullptr : facts.text.c_str();
}

int32_t IosShellProcessorCount()
{
    static std::atomic<int32_t> s_Count{0};
    int32_t count = s_Count.load(std::memory_order_relaxed);
    if (count <= 0)
    {
        count = appshell::GetProcessorCount();
        if (count > 0)
            s_Count.store(count, std::memory_order_relaxed);
    }
    return count;
}

int32_t IosShellPhysicalMemoryMB()
{
    return (int32_t)(appshell::GetPhysicalMemoryBytes() >> 20);
}

int32_t IosShellDeviceGenerationForModel(const char* m)
{
    if (m == nullptr)
        return 0;
    if (std::strcmp(m, "iPhone2,1") == 0) return 3;
    if (StartsWith(m, "iPhone3,")) return 8;
    if (StartsWith(m, "iPhone4,")) return 11;
    if (StartsWith(m, "iPhone5,")) return NumberAfter(m, "iPhone5,") < 3 ? 13 : 17;
    if (StartsWith(m, "iPhone6,")) return 18;
    if (StartsWith(m, "iPhone7,2")) return 21;
    if (StartsWith(m, "iPhone7,1")) return 22;
    if (StartsWith(m, "iPhone8,1")) return 25;
    if (StartsWith(m, "iPhone8,2")) return 26;
    if (StartsWith(m, "iPhone8,4")) return 29;
    if (StartsWith(m, "iPhone9,1") || StartsWith(m, "iPhone9,3")) return 31;
    if (StartsWith(m, "iPhone9,2") || StartsWith(m, "iPhone9,4")) return 32;
    if (StartsWith(m, "iPhone10,1") || StartsWith(m, "iPhone10,4")) return 37;
    if (StartsWith(m, "iPhone10,2") || StartsWith(m, "iPhone10,5")) return 38;
    if (StartsWith(m, "iPhone10,3") || StartsWith(m, "iPhone10,6")) return 39;
    if (StartsWith(m, "iPhone11,8")) return 42;
    if (StartsWith(m, "iPhone11,2")) return 40;
    if (StartsWith(m, "iPhone11,4") || StartsWith(m, "iPhone11,6")) return 41;
    if (std::strcmp(m, "iPhone12,1") == 0) return 48;
    if (std::strcmp(m, "iPhone12,3") == 0) return 49;
    if (std::strcmp(m, "iPhone12,5") == 0) return 50;
    if (std::strcmp(m, "iPod4,1") == 0) return 9;
    if (StartsWith(m, "iPod5,")) return 14;
    if (StartsWith(m, "iPod7,")) return 33;
    if (StartsWith(m, "iPod9,")) return 51;
    if (StartsWith(m, "iPad2,")) return NumberAfter(m, "iPad2,") < 5 ? 10 : 15;
    if (StartsWith(m, "iPad3,")) return NumberAfter(m, "iPad3,") < 4 ? 12 : 16;
    if (StartsWith(m, "iPad4,"))
    {
        const int n = NumberAfter(m, "iPad4,");
        return n < 4 ? 19 : (n <= 6 ? 20 : 23);
    }
    if (StartsWith(m, "iPad5,"))
    {
        const int n = NumberAfter(m, "iPad5,");
        return n == 1 || n == 2 ? 28 : 24;
    }
    if (StartsWith(m, "iPad6,"))
    {
        const int n = NumberAfter(m, "iPad6,");
        return n == 7 || n == 8 ? 27 : (n == 3 || n == 4 ? 30 : 34);
    }
    if (StartsWith(m, "iPad7,"))
    {
        const int n = NumberAfter(m, "iPad7,");
        return n == 1 || n == 2 ? 35 : (n == 3 || n == 4 ? 36 : (n == 5 || n == 6 ? 45 : 52));
    }
    if (StartsWith(m, "iPad8,"))
    {
        const int n = NumberAfter(m, "iPad8,");
        return n >= 1 && n <= 4 ? 43 : 44;
    }
    if (StartsWith(m, "iPhone")) return 10001;
    if (StartsWith(m, "iPad")) return 10002;
    if (StartsWith(m, "iPod")) return 10003;
    return 0;
}

int32_t IosShellScreenDpiForGeneration(int32_t g)
{
    switch (g)
    {
        case 3: case 15: return 163;
        case 10: return 132;
        case 12: case 16: case 19: case 24: case 27: case 30: case 34: case 35: case 36: case 43: case 44: case 45:
            return 264;
        case 22: case 26: case 32: case 38: return 401;
        case 39: case 40: case 41: case 49: case 50: return 458;
        case 4: case 5: case 6: case 7: case 46: case 47: return 0;
        case 10001: case 10003: return 326;
        case 10002: return 264;
        default: return g >= 3 && g <= 52 ? 326 : 0;
    }
}

int32_t IosShellDeviceGeneration()
{
    return CurrentModelFacts().generation;
}

namespace
{
    bool LacksUpsideDown(int32_t g)
    {
        return (g >= 39 && g <= 42) || (g >= 48 && g <= 50);
    }
}

bool IosShellDeviceSupportsUpsideDown()
{
    return !LacksUpsideDown(IosShellDeviceGeneration());
}

int32_t IosShellSupportedOrientations()
{
    return LacksUpsideDown(IosShellDeviceGeneration()) ? 26 : 30;
}

bool IosShellDeviceSupportsStylus()
{
    const int32_t g = IosShellDeviceGeneration();
    return g == 27 || g == 30 || g == 35 || g == 36;
}

bool IosShellHasWideColorDisplay()
{
    return false;
}

int32_t IosShellScreenDpi()
{
    return IosShellScreenDpiForGeneration(IosShellDeviceGeneration());
}

int32_t IosShellMaxFramesPerSecond()
{
    // A screen that does not answer the refresh query is capped at 30.
    if (!appshell::GetMainScreen().AnswersMaximumFramesPerSecond())
        return 30;
    return appshell::GetDisplayMaxFramesPerSecond();
}

void IosShellRegisterLifeCycleListener(const IosShellLifeCycleListener& listener, void* object)
{
    using appshell::LifeCycleEvent;
    const struct
    {
        void (*function)(void*);
        LifeCycleEvent event;
    } pairs[] = {{listener.didFinishLaunching, LifeCycleEvent::kDidFinishLaunching},
                 {listener.didBecomeActive, LifeCycleEvent::kDidBecomeActive},
                 {listener.willResignActive, LifeCycleEvent::kWillResignActive},
                 {listener.didEnterBackground, LifeCycleEvent::kDidEnterBackground},
                 {listener.willEnterForeground, LifeCycleEvent::kWillEnterForeground},
                 {listener.willTerminate, LifeCycleEvent::kWillTerminate}};
    for (const auto& pair : pairs)
        if (pair.function != nullptr)
            appshell::AddLifeCycleObserver(pair.event, pair.function, object);
}

void IosShellRegisterFeatures()
{
    s_GyroscopeFeature.store(false, std::memory_order_relaxed);
    s_PreciseStylusFeature.store(false, std::memory_order_relaxed);
}

bool IosShellGyroscopeFeatureEnabled() { return s_GyroscopeFeature.load(std::memory_order_relaxed); }
void IosShellSetGyroscopeFeature(bool enabled) { s_GyroscopeFeature.store(enabled, std::memory_order_relaxed); }
bool IosShellPreciseStylusFeatureEnabled() { return s_PreciseStylusFeature.load(std::memory_order_relaxed); }

const char* IosShellStatusText() { return nullptr; }
bool IosShellStatusFlag() { return false; }
bool IosShellAbortOnScriptException() { return false; }
