/*
 * Gives the web request tests their common ground: an engine start, a redirect rule, a wait loop
 * and scratch folders on disk. The redirect rule is registered once, then ListModuleAssembly puts
 * the chosen assembly into a shared list and refills the module's class table from it. The throw
 * flag, that list and the platform folders are process-wide state, so a test that changes them
 * affects the ones after it.
 */
#include "WebRequestTestSupport.h"

#include <chrono>
#include <string>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    // The handlers make managed arrays and handles: the engine's start brings
    // the managed runtime up.
    void NoAdditions(EngineStartOptions&) {}
}

// Built during static initialization, so tests linked with it need no start-up call of their own.
const EngineTestSetup s_Setup(&NoAdditions);

namespace webrequesttest
{
    namespace
    {
        class WebRequestUtils : public mrt::Object
        {
            MRT_CLASS(WebRequestUtils, mrt::Object)
        public:
            static mrt::Ref<mrt::String> RedirectTo(mrt::Ref<mrt::String> base, mrt::Ref<mrt::String> target)
            {
                if (RedirectRuleThrows().load())
                    mrt::Throw<mrt::InvalidOperationException>(std::string_view("no way there"));
                const std::string to = target->ToUtf8();
                // An absolute target is returned unchanged and the base is ignored.
                if (to.find("://") != std::string::npos)
                    return target;
                const std::string from = base->ToUtf8();
                const size_t hostEnd = from.find('/', from.find("://") + 3);
                return mrt::String::FromUtf8(from.substr(0, hostEnd) + to);
            }
            static void Bind(mrt::ClassBuilder<WebRequestUtils>& c) { c.Method("RedirectTo", &WebRequestUtils::RedirectTo); }
        };
    } // namespace

    // Call it from the main thread, as it runs that thread's queued jobs while waiting. Returns
    // false if the request isn't done within about ten seconds.
    bool WaitDone(VezozWebRequest* request)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request->IsDone() && std::chrono::steady_clock::now() < deadline)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Being done doesn't mean that other holders have let go. This allows up to 200 more
        // rounds for the count to fall to the caller's one reference.
        for (int i = 0; i < 200 && request->GetRefCount() > 1; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        return request->IsDone();
    }

    std::atomic<bool>& RedirectRuleThrows()
    {
        // The setting outlasts a test, so whoever turns it on must turn it off again.
        static std::atomic<bool> s_Throws{false};
        return s_Throws;
    }

    void RegisterRedirectRule()
    {
        static bool s_Registered = [] {
            mrt::Registry::Get()
                .AddAssembly("VezozEngine.VezozWebRequestModule.dll")
                .Register<WebRequestUtils>("VezozEngineInternal", "WebRequestUtils");
            return true;
        }();
        (void)s_Registered;
        ListModuleAssembly(mrt::Registry::Get().FindAssembly("VezozEngine.VezozWebRequestModule.dll"));
    }

    void ListModuleAssembly(mrt::Assembly* image)
    {
        // Without a scripting manager the lookups search this list.
        static ScriptingLoadedAssemblies* s_List = new ScriptingLoadedAssemblies(kMemScriptManager);
        s_List->Clear();
        // The image goes in under the module's name whatever it was registered as, which is how a
        // partial assembly can take the module's place.
        s_List->Add("VezozEngine.VezozWebRequestModule.dll", 4, image);
        SetScriptingLoadedAssemblies(s_List);
        // The module's class table may have been filled before.
        FillVezozWebRequestScriptingClasses();
    }

    ScratchFolders::ScratchFolders()
    {
        namespace fs = std::filesystem;
        // The process id keeps test processes running side by side out of each other's folders.
        root = fs::temp_directory_path() / ("vz-webrequest-" + std::to_string(::getpid()));
        fs::create_directories(root / "bundle");
        fs::create_directories(root / "documents");
        fs::create_directories(root / "caches");
        fs::create_directories(root / "outside");
        SetPlatformFolders(this);
    }

    ScratchFolders::~ScratchFolders()
    {
        // Unset first, since the platform must not keep a pointer to an object that is going away.
        SetPlatformFolders(nullptr);
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters because an
        // exception leaving a destructor ends the program.
        std::filesystem::remove_all(root, ignored);
    }

    std::string ScratchFolders::Write(const char* relative, size_t size)
    {
        const std::filesystem::path path = root / relative;
        std::vector<char> bytes(size);
        // Contents repeat the alphabet and so are predictable: a size of 28 gives a to z, then
        // "ab".
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char)('a' + i % 26);
        // Replaces an existing file but creates no directories, so the relative path must lie in a
        // folder that already exists.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, size, f);
        std::fclose(f);
        return path.string();
    }
} // namespace webrequesttest
