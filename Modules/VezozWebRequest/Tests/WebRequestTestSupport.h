#pragma once

// The managed redirect rule as the tests need it, registered once per
// process: an absolute target stands, a path joins the base's origin; or,
// while Throws() is set, it throws.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/File/PlatformFolders.h"
#include "Runtime/Logging/LogSystem.h"

class VezozWebRequest;

namespace mrt
{
    class Assembly;
}

namespace webrequesttest
{
    std::atomic<bool>& RedirectRuleThrows();
    void RegisterRedirectRule();
    // Makes the given assembly the module's for the scripting lookups, and
    // fills the module's class table again.
    void ListModuleAssembly(mrt::Assembly* image);

    // Runs the main thread's share until the request is final (ten seconds
    // at most), then lets the runner let go of it.
    bool WaitDone(VezozWebRequest* request);

    // The log entries made while it lives, from any thread.
    struct LogRecorder
    {
        LogRecorder() { RegisterLogCallback(&Record, this); }
        ~LogRecorder() { UnregisterLogCallback(&Record, this); }
        static void Record(void* self, const LogEntry& entry, LogType, bool)
        {
            LogRecorder& recorder = *static_cast<LogRecorder*>(self);
            std::lock_guard<std::mutex> lock(recorder.lock);
            recorder.messages.push_back(entry.message);
        }
        bool Contains(const std::string& text)
        {
            std::lock_guard<std::mutex> lock(this->lock);
            for (const std::string& m : messages)
                if (m.find(text) != std::string::npos)
                    return true;
            return false;
        }
        std::mutex lock;
        std::vector<std::string> messages;
    };
    // The player's folders moved under one scratch folder of this process
    // (bundle, documents and caches made; the library folder is not), with
    // a folder "outside" beside them to prove a file there stays unread.
    class ScratchFolders final : public PlatformFolders
    {
    public:
        ScratchFolders();
        ~ScratchFolders() override;

        core::string GetBundlePath() override { return Folder("bundle"); }
        core::string GetDocumentsPath() override { return Folder("documents"); }
        core::string GetLibraryPath() override { return Folder("library"); }
        core::string GetCachesPath() override { return Folder("caches"); }
        bool SetExcludeFromBackup(const char*, bool) override { return true; }

        // Writes size letters at the path below the root; answers the full path.
        std::string Write(const char* relative, size_t size);

        std::filesystem::path root;

    private:
        core::string Folder(const char* name) { return core::string((root / name).string()); }
    };
} // namespace webrequesttest
