/*
 * Gives every core test a running engine with its own folder on disk, its log captured, and
 * selected engine calls counted or recorded. SetUp installs the counters, starts the engine, loads
 * the framework's assembly if it is absent, and only then redirects the folders and the log;
 * TearDown undoes the log, logger and folder changes before it stops the engine. The counters and
 * the list of scene loads belong to the process and are not reset between tests, so tests compare
 * them with an earlier reading.
 */
#pragma once

// What the core area's tests share: the engine log with each entry's type,
// a fresh persistent data folder per test, and the logger's settings put
// back as initialised.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/File/PlatformFolders.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"

namespace CoreTest
{
    // Owns a copy of the text, so an entry stays valid after the log callback has returned.
    struct Entry
    {
        LogType type;
        std::string text;
    };

    // Answers the engine's folder questions with paths below one root. It only names the
    // subfolders and does not create them.
    class TemporaryFolders final : public PlatformFolders
    {
    public:
        explicit TemporaryFolders(std::string root) : m_Root(std::move(root)) {}
        core::string GetBundlePath() override { return m_Root.c_str(); }
        core::string GetDocumentsPath() override { return (m_Root + "/Documents").c_str(); }
        core::string GetLibraryPath() override { return (m_Root + "/Library").c_str(); }
        core::string GetCachesPath() override { return (m_Root + "/Caches").c_str(); }
        bool SetExcludeFromBackup(const char*, bool) override { return true; }

    private:
        std::string m_Root;
    };

    // Counts of engine calls that leave no other trace: the wrappers forward to
    // the engine's own functions. Installed before the first call resolves them.
    struct EngineCallCounts
    {
        // Both counters only grow. A test reads the value before the call and checks the
        // difference.
        int setActive = 0;
        int componentLookups = 0;
    };
    // A static inside an inline function is one object for the whole program, however many sources
    // include this header.
    inline EngineCallCounts& Counts()
    {
        static EngineCallCounts s_Counts;
        return s_Counts;
    }
    // Scene loads by name, recorded instead of run.
    inline std::vector<std::string>& SceneLoads()
    {
        static std::vector<std::string> s_Loads;
        return s_Loads;
    }
    inline void InstallCallCounters()
    {
        using SetActiveFn = void (*)(mrt::Object*, bool);
        using LookupFn = void (*)(mrt::Object*, mrt::Object*, mrt::Ref<mrt::Object>*);
        // The engine's original functions. They are static so that the replacement lambdas can use
        // them without capturing, as a function pointer requires.
        static SetActiveFn s_SetActive = nullptr;
        static LookupFn s_Lookup = nullptr;
        // A second run would resolve the counting replacement as if it were the original, and the
        // replacement would then call itself without end.
        if (s_SetActive != nullptr)
            return;
        // The originals have to be fetched before the replacements are registered under the same
        // names.
        s_SetActive = mrt::ResolveInternalCall<SetActiveFn>("VezozEngine.GameObject::SetActive");
        s_Lookup = mrt::ResolveInternalCall<LookupFn>("VezozEngine.Component::GetComponentFastPath");
        // The plus sign turns the lambda into a plain function pointer.
        mrt::RegisterInternalCall("VezozEngine.GameObject::SetActive", +[](mrt::Object* self, bool value) {
            ++Counts().setActive;
            s_SetActive(self, value);
        });
        mrt::RegisterInternalCall("VezozEngine.Component::GetComponentFastPath",
                                  +[](mrt::Object* self, mrt::Object* type, mrt::Ref<mrt::Object>* result) {
                                      ++Counts().componentLookups;
                                      s_Lookup(self, type, result);
                                  });
        // Unlike the two above, this one does not forward: the name is noted, no scene is loaded,
        // and the caller gets null in place of an operation.
        mrt::RegisterInternalCall("VezozEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected("
                                  "System.String,System.Int32,VezozEngine.SceneManagement.LoadSceneParameters&,System.Boolean)",
                                  +[](mrt::String* name, int32_t, void*, bool) -> mrt::Ref<mrt::Object> {
                                      SceneLoads().push_back(name != nullptr ? name->ToUtf8() : std::string());
                                      return nullptr;
                                  });
    }

    // A mask of -1 has every bit set and 0 has none, so after this the debug mask is empty and the
    // other masks are full.
    inline void ResetLoggerSettings()
    {
        using TallowinCommonCore::Logger;
        Logger::WriteToFile = false;
        Logger::LogFileRotated = false;
        Logger::LogFileFailed = false;
        Logger::DebugMask = 0;
        Logger::LogMask = -1;
        Logger::WarningMask = -1;
        Logger::ErrorMask = -1;
        Logger::CriticalMask = -1;
        Logger::Sink = nullptr;
    }

    class Fixture : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            InstallCallCounters();
            EngineFixture::SetUp();
            // The framework's components are scripts of its own assembly.
            MonoManager& scripts = GetMonoManager();
            // A negative index means that the assembly is not listed yet. The check keeps repeated
            // SetUps from adding the name twice.
            if (scripts.FindAssemblyIndex(TallowinCommonCore::kCommonFrameworkAssembly) < 0)
            {
                scripts.GetAssemblyNames().push_back(TallowinCommonCore::kCommonFrameworkAssembly);
                scripts.LoadAssemblies();
            }
            const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
            // Suite, test name and process id together keep tests that run side by side in
            // different processes out of each other's folder.
            root = std::filesystem::temp_directory_path() /
                   ("vezoz-core-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
            // A run that broke off may have left files here, and process ids are reused, so the
            // folder is emptied before it is created.
            std::filesystem::remove_all(root);
            std::filesystem::create_directories(root);
            folders = std::make_unique<TemporaryFolders>(root.string());
            SetPlatformFolders(folders.get());
            ResetLoggerSettings();
            // The fixture passes itself as the callback's context, so TearDown has to unregister
            // with the same pair before the object goes away.
            RegisterLogCallback(&Capture, this);
        }
        void TearDown() override
        {
            UnregisterLogCallback(&Capture, this);
            ResetLoggerSettings();
            // The engine holds a bare pointer to the folders object, so it is cleared while the
            // fixture still owns that object.
            SetPlatformFolders(nullptr);
            std::error_code ignored;
            // A test may have taken rights away from the folder to provoke a write failure, and
            // removal would then fail. The error code keeps a folder that does not exist from
            // raising an exception.
            std::filesystem::permissions(documents(), std::filesystem::perms::owner_all, ignored);
            std::filesystem::remove_all(root, ignored);
            EngineFixture::TearDown();
        }
        std::filesystem::path documents() const { return root / "Documents"; }
        // Swapping with an empty vector returns the entries and clears the log in one step.
        std::vector<Entry> Take()
        {
            std::vector<Entry> out;
            out.swap(entries);
            return out;
        }
        // Entries of one type whose text holds the fragment.
        size_t Count(LogType type, const std::string& fragment = std::string()) const
        {
            // The default fragment is found in every text, so without one this counts all entries
            // of the type. The entries stay in place.
            size_t n = 0;
            for (const Entry& e : entries)
                n += e.type == type && e.text.find(fragment) != std::string::npos;
            return n;
        }

        std::filesystem::path root;
        std::unique_ptr<TemporaryFolders> folders;
        std::vector<Entry> entries;

    private:
        // Static because the log takes a plain function; the user pointer leads back to the
        // fixture. A null message is replaced, since std::string cannot be built from a null
        // pointer.
        static void Capture(void* user, const LogEntry& entry, LogType type, bool)
        {
            static_cast<Fixture*>(user)->entries.push_back(Entry{type, entry.message ? entry.message : ""});
        }
    };
}
