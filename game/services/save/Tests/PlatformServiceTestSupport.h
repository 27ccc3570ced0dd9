/*
 * Gives the platform-service tests a fixture that swaps outside effects for things a test can read
 * back. SetUp points FileStore at a temporary folder and AppRoot at a panel host whose message log
 * keeps its lines, then starts collecting log entries; TearDown undoes this before the engine
 * fixture shuts down. Tests act on the services and then read MessageLog() or Count(). A derived
 * fixture must call Fixture::SetUp before using the engine, the folder or the panels.
 */
#pragma once

// What the platform-service tests share: the engine with the game's
// classes, the engine log with each entry's type, a fresh data folder for
// the file stores, a recording message-log panel on the root, and the
// installed native services dropped at the end.

#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "Runtime/Logging/LogSystem.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/SaveManager.h"
#include "game/flow/AppRoot.h"
#include "game/services/PlatformServices.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/TestClasses.h"

namespace PlatformServiceTest
{
    // Stores appended lines as UTF-8 in call order; the other panel calls do nothing and leave no
    // trace.
    class RecordingMessageLog final : public Game::IMessageLogPanel
    {
        MRT_CLASS(RecordingMessageLog, Game::IMessageLogPanel)
    public:
        std::vector<std::string> lines;
        void Append(const mrt::Ref<mrt::String>& line) override { lines.push_back(mrt::ToUtf8(line)); }
        void Show() override {}
        void SetCounter(int32_t) override {}
        void RefreshMarkerPosition() override {}
    };

    class PanelsWithMessageLog final : public Game::IPanelHost
    {
        MRT_CLASS(PanelsWithMessageLog, Game::IPanelHost)
    public:
        mrt::Ref<RecordingMessageLog> log = mrt::New<RecordingMessageLog>();
        // Hands out the same log on each call, so lines written through separate lookups collect
        // in one place; a type the log's class does not derive from gets null.
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            return log->GetClass()->IsSubclassOf(type) ? mrt::Ref<mrt::Object>(log) : nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
    };

    struct Entry
    {
        LogType type;
        std::string text;
    };

    class Fixture : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("PlatformServiceTests.dll", [](mrt::Assembly& a) {
                a.Register<RecordingMessageLog>("PlatformServiceTests", "RecordingMessageLog");
                a.Register<PanelsWithMessageLog>("PlatformServiceTests", "PanelsWithMessageLog");
            });
            // mkdtemp writes the unique name over the six X's, so this must be a writable array
            // and not a pointer to a literal.
            char pattern[] = "/tmp/vz-platform-services-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            Game::FileStore::DataFolder = folder;
            panels = mrt::New<PanelsWithMessageLog>();
            Game::AppRoot::Get()->Panels = panels;
            // Registered last, so entries logged by the setup above are not counted. The this
            // pointer comes back to Capture as user.
            RegisterLogCallback(&Capture, this);
        }
        void TearDown() override
        {
            // Must name the same callback and pointer as SetUp, and must run before the fixture
            // dies, as Capture writes into it.
            UnregisterLogCallback(&Capture, this);
            Game::PlatformServices::Clear();
            Game::AppRoot::Get()->Panels = nullptr;
            Game::FileStore::DataFolder.clear();
            std::error_code ec;
            // The error_code overload reports a failed removal in ec instead of throwing out of
            // TearDown.
            std::filesystem::remove_all(folder, ec);
            EngineFixture::TearDown();
        }
        // Counts entries of one type whose text contains fragment. The default empty fragment is
        // found in any text, so Count(type) gives the total for that type.
        size_t Count(LogType type, const std::string& fragment = std::string()) const
        {
            size_t n = 0;
            for (const Entry& e : entries)
                n += e.type == type && e.text.find(fragment) != std::string::npos;
            return n;
        }
        const std::vector<std::string>& MessageLog() const { return panels->log->lines; }

        std::string folder;
        mrt::Ref<PanelsWithMessageLog> panels;
        std::vector<Entry> entries;

    private:
        static void Capture(void* user, const LogEntry& entry, LogType type, bool)
        {
            // A null message is stored as an empty string, because std::string must not be built
            // from a null pointer.
            static_cast<Fixture*>(user)->entries.push_back(Entry{type, entry.message ? entry.message : ""});
        }
    };

    inline mrt::Ref<mrt::String> S(const char* s) { return mrt::Str(s); }
}
