#pragma once

// What a test makes in the temporary folder (a player's bundle, a driven
// save, a log, clip files) goes once it is no longer needed and everything
// went well: a test's own folder when the test passes, a folder the whole
// program shares when the program ends with every test passed. What a
// failure leaves stays for a look, and the test's output names where.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace TestScratch
{
    class Settler final : public ::testing::EmptyTestEventListener
    {
    public:
        // True when the path is new to the running test.
        bool AddForTest(const std::filesystem::path& path)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_ForTest.insert(path.string()).second;
        }
        void AddForProgram(const std::filesystem::path& path)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_ForProgram.insert(path.string());
        }

        void OnTestEnd(const ::testing::TestInfo& info) override
        {
            const ::testing::TestResult* result = info.result();
            SettleTest(result == nullptr || !result->Failed(), std::string(info.test_suite_name()) + "." + info.name());
        }
        void OnTestProgramEnd(const ::testing::UnitTest& unit) override { SettleProgram(unit.Passed()); }

        // What the test made goes when it passed, else it is named as kept.
        void SettleTest(bool passed, const std::string& who) { Settle(m_ForTest, passed, who); }
        void SettleProgram(bool passed)
        {
            // Made outside any test (a test environment's set-up) as well.
            Settle(m_ForTest, passed, "the test program");
            Settle(m_ForProgram, passed, "the test program");
        }

    private:
        void Settle(std::set<std::string>& made, bool passed, const std::string& who)
        {
            std::set<std::string> paths;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                paths.swap(made);
            }
            if (paths.empty())
                return;
            if (passed)
            {
                for (const std::string& path : paths)
                {
                    std::error_code error;
                    std::filesystem::remove_all(path, error);
                }
                return;
            }
            std::string list;
            for (const std::string& path : paths)
                list += "\n  " + path;
            // Printed before the failed test's own summary line.
            std::fprintf(stdout, "%s failed; what it made is kept for a look:%s\n", who.c_str(), list.c_str());
            std::fflush(stdout);
        }

        std::mutex m_Mutex;
        std::set<std::string> m_ForTest;
        std::set<std::string> m_ForProgram;
    };

    // Appended to the program's listeners on first use (gtest owns it then).
    inline Settler& Registered()
    {
        static Settler* const settler = [] {
            auto* made = new Settler();
            ::testing::UnitTest::GetInstance()->listeners().Append(made);
            return made;
        }();
        return *settler;
    }

    // The running test's own folder under the temporary folder, made
    // empty on first use in the test (one per process: two build trees'
    // test runs share the temporary folder); it goes when the test passes.
    inline std::filesystem::path TestFolder()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : std::string("outside-tests");
        for (char& c : name)
            if (c == '/' || c == ' ')
                c = '_';
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / ("vz-test-" + std::to_string(::getpid())) / name;
        if (Registered().AddForTest(folder))
        {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
            std::filesystem::create_directories(folder);
            // The process's folder goes with the last of them.
            Registered().AddForProgram(folder.parent_path());
        }
        return folder;
    }

    // A folder the tests of this program share (clip files written once and
    // read by several tests), made on first use; it goes when the program
    // ends with every test passed.
    inline std::filesystem::path ProgramFolder(const std::string& name)
    {
        const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Registered().AddForProgram(folder);
        return folder;
    }
}
