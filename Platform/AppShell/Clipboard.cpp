/*
 * Each call chooses between the SDL clipboard and a mutex-guarded string by the state of the
 * window back end at that moment. Text stored in one is not carried over to the other when a
 * window opens or closes.
 */
#include "Platform/AppShell/Clipboard.h"

#include <mutex>

#include "Platform/AppShell/SdlLibrary.h"
#include "Platform/AppShell/WindowBackend.h"

namespace appshell
{
    namespace
    {
        std::mutex s_Lock;
        std::string s_Buffer;

        // The offscreen back end has no window system, so no clipboard.
        bool HasWindowClipboard()
        {
            WindowBackend* backend = WindowBackend::Current();
            return backend != nullptr && backend->IsOpen() && !backend->IsOffscreen();
        }
    }

    std::string GetCopyBuffer()
    {
        if (HasWindowClipboard())
        {
            std::string text;
            // SDL returns an allocated string that must go back through its own free, after the
            // copy. Null yields an empty text.
            if (char* clip = Sdl().GetClipboardText())
            {
                text = clip;
                Sdl().free(clip);
            }
            return text;
        }
        std::lock_guard<std::mutex> guard(s_Lock);
        return s_Buffer;
    }

    void SetCopyBuffer(const std::string& text)
    {
        if (HasWindowClipboard())
        {
            Sdl().SetClipboardText(text.c_str());
            return;
        }
        std::lock_guard<std::mutex> guard(s_Lock);
        s_Buffer = text;
    }
}
