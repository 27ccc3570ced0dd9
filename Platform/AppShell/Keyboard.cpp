/*
 * Keeps the process's current keyboard in one atomic pointer, where null stands for a headless
 * keyboard built at first use.
 */
#include "Platform/AppShell/Keyboard.h"

#include <atomic>

namespace appshell
{
    namespace
    {
        HeadlessKeyboard& Headless()
        {
            static HeadlessKeyboard s_Keyboard;
            return s_Keyboard;
        }

        std::atomic<Keyboard*> s_Installed{nullptr};
    }

    Keyboard& GetKeyboard()
    {
        Keyboard* keyboard = s_Installed.load(std::memory_order_acquire);
        return keyboard != nullptr ? *keyboard : Headless();
    }

    Keyboard* SetKeyboard(Keyboard* keyboard)
    {
        Keyboard* previous = s_Installed.exchange(keyboard, std::memory_order_acq_rel);
        // Never null, so a caller can use the result directly or pass it back later to restore it.
        return previous != nullptr ? previous : &Headless();
    }
}
