/*
 * Sends console text to the installed hook, or to stdout without one. The overloads all end in the
 * UTF-8 Write, which holds the mutex while it outputs, so a hook must not call back into this
 * namespace.
 */
#include "Platform/ManagedRuntime/Console.h"

#include <cstdio>
#include <mutex>

namespace mrt::Console {

namespace {
std::mutex g_Mutex;
ConsoleHook& Hook()
{
    // Never deleted, so static destructors can still write.
    static ConsoleHook* h = new ConsoleHook();
    return *h;
}
} // namespace

ConsoleHook SetHook(ConsoleHook hook)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    ConsoleHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

void Write(std::string_view utf8)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (Hook())
        Hook()(utf8);
    else
    {
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fflush(stdout);
    }
}

void Write(const Ref<String>& text) { Write(ToUtf8(text)); }
void WriteLine(const Ref<String>& text) { Write(ToUtf8(text) + "\n"); }
void WriteLine(std::string_view utf8) { Write(std::string(utf8) + "\n"); }

} // namespace mrt::Console
