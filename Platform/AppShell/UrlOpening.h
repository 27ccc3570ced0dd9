#pragma once

// Opening a URL with the desktop's own handler, and the general pasteboard.
//
// Only http and https URLs are opened: any other scheme could start a local
// program or read a local file on the player's behalf. The URL goes to the
// opener as one argument of a spawned process, never through a shell. Without
// a display (no DISPLAY nor WAYLAND_DISPLAY) nothing is started: the URL is
// recorded for whoever asks (tests, the headless driver) instead.

#include <string>
#include <vector>

namespace appshell
{
    enum class UrlOpenResult
    {
        kOpened,    // the opener was started
        kRecorded,  // no display: kept in the record, nothing started
        kRefused,   // not an http or https URL, or it holds control characters
        kFailed,    // the opener could not be started
    };

    // True for "http://..." and "https://..." (scheme in any case) with no
    // control characters or blanks anywhere in the text.
    bool IsOpenableUrl(const char* url);
    UrlOpenResult OpenUrl(const char* url);

    // URLs recorded because there was no display, oldest first.
    std::vector<std::string> GetRecordedUrls();
    void ClearRecordedUrls();

    // The program started to open URLs, looked up in PATH ("xdg-open").
    // Tests put a program of their own here; null goes back to the default.
    void SetUrlOpener(const char* program);

    // The general pasteboard: one text, empty when nothing was copied.
    bool HasPasteboardText();
    std::string GetPasteboardText();
    void SetPasteboardText(const std::string& text);
}
