/*
 * Tests the static Debug members down to the entries in the engine's log. Two guards reset state
 * shared by the whole process: CommaLocale the C and C++ locales, DefaultLoggerState the default
 * logger's filter and enabled flag. Both work by scope, so a failed assertion that leaves the test
 * early still resets them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>
#include <unistd.h>

#include "managed/engine/Debug.h"
#include "managed/engine/Logging/Tests/LoggingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace DebugTestsFile
{

using LoggingTest::EngineLog;
using VezozEngine::Debug;
using LT = VezozEngine::LogType;

namespace
{
    // The C library's decimal separator becomes "," for the test's life:
    // a German locale when the system has one, else one built for the test.
    class CommaLocale
    {
    public:
        // Tries installed locales first and compiles one only if none of them writes a comma. A
        // step that fails just returns, leaving Active() false so that the test is skipped.
        CommaLocale()
        {
            for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
                if (Use(name))
                    return;
            char folder[] = "/tmp/vz-locale-XXXXXX";
            if (mkdtemp(folder) == nullptr)
                return;
            // Set before the compile, so the destructor removes the folder even when localedef
            // fails.
            m_Folder = folder;
            const std::string command = "localedef -i de_DE -f UTF-8 " + m_Folder + "/de_DE.UTF-8 >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0)
                return;
            // Makes the C library look in the new folder, so it has to come before Use asks for
            // the name.
            setenv("LOCPATH", m_Folder.c_str(), 1);
            Use("de_DE.UTF-8");
        }
        ~CommaLocale()
        {
            // The locale is left before its folder is deleted. The program ends up in the "C"
            // locale, whatever it had before.
            std::setlocale(LC_ALL, "C");
            std::locale::global(std::locale::classic());
            if (!m_Folder.empty())
            {
                unsetenv("LOCPATH");
                std::system(("rm -rf " + m_Folder).c_str());
            }
        }
        bool Active() const { return m_Active; }

    private:
        bool Use(const char* name)
        {
            // A name that can be set is not enough: 1.5 is printed below and only "1,5" counts.
            // The C++ global locale is changed only after that.
            if (std::setlocale(LC_ALL, name) == nullptr)
                return false;
            char text[16];
            std::snprintf(text, sizeof(text), "%.1f", 1.5);
            m_Active = std::string(text) == "1,5";
            if (m_Active)
                std::locale::global(std::locale(name));
            return m_Active;
        }
        std::string m_Folder;
        bool m_Active = false;
    };

    // The default logger's fields are shared by the whole program: put them back.
    class DefaultLoggerState
    {
    public:
        // Writes the logger's starting values, not those found when the guard was made.
        ~DefaultLoggerState()
        {
            Debug::get_defaultLogger()->set_logEnabled(true);
            Debug::get_defaultLogger()->set_filterLogType(LT::Log);
        }
    };
}

TEST(Debug, NumbersLogWithAPointUnderACommaLocale)
{
    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a ',' decimal separator could be made";
    EngineLog log;
    Debug::Log(mrt::BoxValue(1.5));
    Debug::LogWarning(mrt::BoxValue(2.25f));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].message, "1.5");
    EXPECT_EQ(log.entries[0].mode, 0x400u | 0x4000u);
    EXPECT_EQ(log.entries[1].message, "2.25");
}

TEST(Debug, MembersLogWithTheirTypes)
{
    EngineLog log;
    Debug::Log(nullptr);
    Debug::LogError(mrt::Str("e"));
    Debug::LogWarning(mrt::Str("w"), nullptr);
    // Both arguments are null and format as empty text, which leaves only the "-".
    Debug::LogErrorFormat(nullptr, mrt::Str("{0}-{1}"), VezozEngine::LogArguments::New(2));
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[0].message, "Null");
    EXPECT_EQ(log.entries[0].mode, 0x400u | 0x4000u);
    EXPECT_EQ(log.entries[1].mode, 0x100u | 0x4000u);
    EXPECT_EQ(log.entries[2].mode, 0x200u | 0x4000u);
    EXPECT_EQ(log.entries[3].message, "-");
    EXPECT_EQ(log.entries[3].mode, 0x100u | 0x4000u);
}

TEST(Debug, TheDefaultLoggerDecidesWhatIsLogged)
{
    DefaultLoggerState restore;
    EngineLog log;
    Debug::get_defaultLogger()->set_filterLogType(LT::Warning);
    Debug::Log(mrt::Str("dropped"));
    Debug::LogWarning(mrt::Str("kept"));
    // Switching off also stops the exception below, which the filter alone would let through.
    Debug::get_defaultLogger()->set_logEnabled(false);
    Debug::LogError(mrt::Str("dropped"));
    Debug::LogException(mrt::New<mrt::Exception>(mrt::Str("dropped")), nullptr);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "kept");
}

TEST(Debug, LogExceptionOfNullIsRefusedByTheHandler)
{
    mrt::Ref<VezozEngine::Object> context = mrt::New<VezozEngine::Object>();
    // An enabled logger does not look at the exception, so the null travels on to the handler,
    // which throws.
    EXPECT_THROW(Debug::LogException(nullptr, context), mrt::ArgumentNullException::Throwable);
}

TEST(Debug, IsDebugBuildAsksTheEngine)
{
    // This program loads no build settings: the engine answers a release
    // build. The flag itself is read by the binding's own test.
    EXPECT_FALSE(Debug::get_isDebugBuild());
}

}  // namespace DebugTestsFile
