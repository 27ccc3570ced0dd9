/*
 * Checks which URLs the shell opens, what becomes of them with and without a display, and that the
 * pasteboard keeps its last text. A scoped helper changes the display variables and puts them
 * back, which lets a test choose between recording a URL and starting an opener program. The
 * opener is a small shell script that writes its arguments to a file, which the test waits for and
 * compares.
 */
#include "Platform/AppShell/UrlOpening.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// This file's own names: its test program compiles as one unit.
namespace UrlOpeningTestsFile
{

namespace
{
    class ScopedEnv
    {
    public:
        ScopedEnv(const char* name, const char* value) : m_Name(name)
        {
            // Copied before the change, because setenv may overwrite the string that getenv points
            // to. If the variable was not set, m_Old stays null and the destructor unsets it again
            // instead of leaving it empty.
            if (const char* old = std::getenv(name))
                m_Old.reset(new std::string(old));
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        ~ScopedEnv()
        {
            if (m_Old)
                setenv(m_Name, m_Old->c_str(), 1);
            else
                unsetenv(m_Name);
        }

    private:
        // Only the pointer is kept, so the name must outlive the object, as a string literal does.
        const char* m_Name;
        std::unique_ptr<std::string> m_Old;
    };

    // Waits about five seconds at most, 500 turns of 10 ms, for another process to write the file.
    // The text counts as whole once it ends in a newline; an empty result means it never came.
    std::string ReadWhenThere(const std::string& path)
    {
        for (int i = 0; i < 500; ++i)
        {
            std::ifstream in(path);
            if (in)
            {
                std::stringstream text;
                text << in.rdbuf();
                if (!text.str().empty() && text.str().back() == '\n')
                    return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string();
    }
}

TEST(UrlOpening, OnlyWebUrlsWithoutControlCharactersAreOpenable)
{
    struct Case
    {
        const char* url;
        bool openable;
    };
    // The scheme must be http or https, in upper or lower case, followed by :// and something
    // more. Spaces and control characters are refused, while signs that mean something to a shell
    // are let through.
    const Case cases[] = {
        {"http://example.org", true},
        {"https://example.org/a?b=c#d", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://example.org/;$(id)`id`&x='y'", true},  // never reaches a shell
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"-https://example.org", false},
        {"http:/example.org", false},
        {"http://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nsecond", false},
        {"https://example.org/\x7f", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appshell::IsOpenableUrl(c.url), c.openable) << c.url;
    EXPECT_FALSE(appshell::IsOpenableUrl(nullptr));
}

TEST(UrlOpening, WithoutADisplayWebUrlsAreRecordedAndOthersRefused)
{
    ScopedEnv display("DISPLAY", nullptr);
    // An empty value counts as no display, just as an unset one does.
    ScopedEnv wayland("WAYLAND_DISPLAY", "");
    appshell::ClearRecordedUrls();
    EXPECT_EQ(appshell::OpenUrl("https://example.org/one"), appshell::UrlOpenResult::kRecorded);
    EXPECT_EQ(appshell::OpenUrl("file:///etc/passwd"), appshell::UrlOpenResult::kRefused);
    EXPECT_EQ(appshell::OpenUrl(nullptr), appshell::UrlOpenResult::kRefused);
    EXPECT_EQ(appshell::OpenUrl("http://example.org/two"), appshell::UrlOpenResult::kRecorded);
    EXPECT_EQ(appshell::GetRecordedUrls(), (std::vector<std::string>{"https://example.org/one", "http://example.org/two"}));
    appshell::ClearRecordedUrls();
    EXPECT_TRUE(appshell::GetRecordedUrls().empty());
}

TEST(UrlOpening, WithADisplayTheOpenerGetsTheUrlAsItsOneArgument)
{
    char folderPattern[] = "/tmp/url-opening-XXXXXX";
    // mkdtemp writes the real name over the six X's, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(folderPattern), nullptr);
    const std::string folder = folderPattern;
    const std::string opener = folder + "/opener";
    const std::string output = folder + "/arguments";
    {
        // The end of this block closes the stream, so the script is complete before it is started.
        // It writes under a temporary name and then moves the file, so the output appears all at
        // once.
        std::ofstream script(opener);
        // Writes its argument count and each argument on its own line.
        script << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" << output << ".tmp'\n"
               << "mv '" << output << ".tmp' '" << output << "'\n";
    }
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);

    ScopedEnv display("DISPLAY", ":99");
    appshell::ClearRecordedUrls();
    appshell::SetUrlOpener(opener.c_str());
    // The two literals join into one URL. A shell would split it at the semicolon and run touch,
    // leaving a file behind; handed over as one argument, it comes back unchanged after the count
    // of 1.
    const char* url = "https://example.org/a;touch${IFS}" "pwned&b='c'";
    EXPECT_EQ(appshell::OpenUrl(url), appshell::UrlOpenResult::kOpened);
    EXPECT_EQ(ReadWhenThere(output), std::string("1\n") + url + "\n");
    EXPECT_TRUE(appshell::GetRecordedUrls().empty());
    struct stat info;
    EXPECT_NE(stat((folder + "/pwned").c_str(), &info), 0);

    // A refused URL starts nothing even with a display.
    std::remove(output.c_str());
    EXPECT_EQ(appshell::OpenUrl("file:///etc/passwd"), appshell::UrlOpenResult::kRefused);
    // Nothing announces a program that was not started, so the test allows 50 ms for output to
    // turn up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(stat(output.c_str(), &info), 0);

    appshell::SetUrlOpener((folder + "/missing-opener").c_str());
    EXPECT_EQ(appshell::OpenUrl("https://example.org"), appshell::UrlOpenResult::kFailed);
    // The opener setting outlasts the test, so it is taken back before the folder goes.
    appshell::SetUrlOpener(nullptr);
    std::remove(opener.c_str());
    // rmdir removes only an empty folder, so the files in it have to go first.
    rmdir(folderPattern);
}

TEST(UrlOpening, PasteboardHoldsTheLastText)
{
    appshell::SetPasteboardText("first");
    appshell::SetPasteboardText("second");
    EXPECT_TRUE(appshell::HasPasteboardText());
    EXPECT_EQ(appshell::GetPasteboardText(), "second");
}

}  // namespace UrlOpeningTestsFile
