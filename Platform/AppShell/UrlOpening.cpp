/*
 * Opens web links in an external program and keeps a pasteboard text for the process. A URL is
 * first checked for scheme and characters. Without a display it is only recorded for later
 * reading, otherwise it is handed to the opener as a child process. The recorded list, opener name
 * and pasteboard share one mutex, and getters return copies so that callers hold no reference into
 * guarded state.
 */
#include "Platform/AppShell/UrlOpening.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace appshell
{
    namespace
    {
        const char* const kDefaultOpener = "xdg-open";

        // Guards the four variables below it.
        std::mutex s_Mutex;
        std::vector<std::string> s_Recorded;
        std::string s_Opener = kDefaultOpener;
        std::string s_Pasteboard;
        // Tells a pasteboard that was never set from one set to an empty string.
        bool s_HasPasteboard = false;

        // Only the text is folded to lower case, so the prefix must be given in lower case. A text
        // shorter than the prefix fails at its terminating zero, before anything past it is read.
        bool StartsWithNoCase(const char* text, const char* prefix)
        {
            for (; *prefix != '\0'; ++text, ++prefix)
            {
                char c = *text;
                if (c >= 'A' && c <= 'Z')
                    c = (char)(c - 'A' + 'a');
                if (c != *prefix)
                    return false;
            }
            return true;
        }

        // A variable that is set but empty counts as no display.
        bool HasDisplay()
        {
            const char* x11 = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
        }
    }

    bool IsOpenableUrl(const char* url)
    {
        if (url == nullptr)
            return false;
        size_t schemeLength;
        if (StartsWithNoCase(url, "http://"))
            schemeLength = 7;
        else if (StartsWithNoCase(url, "https://"))
            schemeLength = 8;
        else
            return false;
        if (url[schemeLength] == '\0')
            return false;
        // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count as
        // control characters. A space, 0x20, is refused.
        for (const unsigned char* c = (const unsigned char*)url; *c != '\0'; ++c)
            if (*c <= 0x20 || *c == 0x7f)
                return false;
        return true;
    }

    UrlOpenResult OpenUrl(const char* url)
    {
        if (!IsOpenableUrl(url))
            return UrlOpenResult::kRefused;
        std::string opener;
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            if (!HasDisplay())
            {
                s_Recorded.emplace_back(url);
                return UrlOpenResult::kRecorded;
            }
            // Copied under the lock so that the process is started without holding it.
            opener = s_Opener;
        }
        std::string argument = url;
        // The arguments go straight to the program with no shell between, so characters such as &
        // in a URL keep no special meaning.
        char* argv[] = {opener.data(), argument.data(), nullptr};
        pid_t child = 0;
        // Returns an error number instead of setting errno, so any nonzero value means that no
        // child was started. Success says nothing about how the opener later exits.
        if (posix_spawnp(&child, opener.c_str(), nullptr, nullptr, argv, environ) != 0)
            return UrlOpenResult::kFailed;
        // The opener may take its time; reap it off the caller's thread so it
        // leaves no zombie behind.
        std::thread([child] {
            int status = 0;
            waitpid(child, &status, 0);
        }).detach();
        return UrlOpenResult::kOpened;
    }

    std::vector<std::string> GetRecordedUrls()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Recorded;
    }

    void ClearRecordedUrls()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Recorded.clear();
    }

    void SetUrlOpener(const char* program)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        // A null or empty name restores the default opener.
        s_Opener = program != nullptr && program[0] != '\0' ? program : kDefaultOpener;
    }

    bool HasPasteboardText()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_HasPasteboard;
    }

    std::string GetPasteboardText()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Pasteboard;
    }

    void SetPasteboardText(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Pasteboard = text;
        s_HasPasteboard = true;
    }
}
