/*
 * Formats log lines on the calling thread and queues their writing on the main-thread dispatcher.
 * Log, Warn and Error first check their switch, then build the text with FormatLine and pass it to
 * Hand. The two switches are atomics, so they can be read and changed from different threads.
 */
#include "game/foundation/core/DeferredLog.h"

#include <atomic>

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/TimeSpan.h"
#include "game/foundation/core/MainThreadDispatcher.h"
#include "game/foundation/core/ValueRecords.h"
#include "managed/engine/Debug.h"

namespace Game
{
    namespace
    {
        std::atomic<bool> s_Verbose{false};
        std::atomic<bool> s_WarningsEnabled{true};

        constexpr const char16_t* kTimeFormat = u"HH:mm:ss.fff";

        // The same work object is queued at every failure, so repeated failures allocate no new
        // one.
        const mrt::Ref<MainThreadDispatcher::Work>& TimeFormatWarning()
        {
            static const mrt::Ref<MainThreadDispatcher::Work>* s_Warning = new mrt::Ref<MainThreadDispatcher::Work>(
                MainThreadDispatcher::Work::FromCallable([]() {
                    VezozEngine::Debug::LogWarning(mrt::Str("DeferredLog: the time of a log line could not be formatted."));
                }));
            return *s_Warning;
        }

        void Hand(const mrt::Ref<mrt::String>& line, bool asWarning)
        {
            // Captures by value: the work runs after the caller has returned, and its own
            // reference keeps the line alive until then.
            MainThreadDispatcher::Enqueue(MainThreadDispatcher::Work::FromCallable([line, asWarning]() {
                if (asWarning)
                    VezozEngine::Debug::LogWarning(line);
                else
                    VezozEngine::Debug::Log(line);
            }));
        }
    }

    bool DeferredLog::get_verbose() { return s_Verbose.load(std::memory_order_acquire); }
    void DeferredLog::set_verbose(bool value) { s_Verbose.store(value, std::memory_order_release); }
    bool DeferredLog::get_warningsEnabled() { return s_WarningsEnabled.load(std::memory_order_acquire); }
    void DeferredLog::set_warningsEnabled(bool value) { s_WarningsEnabled.store(value, std::memory_order_release); }

    void DeferredLog::Log(const mrt::Ref<mrt::String>& message)
    {
        // Checked at the call, not at the writing: a line already queued is still written if
        // verbose is switched off afterwards. While it is off, no text is formatted.
        if (get_verbose())
            Hand(FormatLine(mrt::String::Empty(), mrt::Str(kInfoLevel), message), false);
    }

    void DeferredLog::Warn(const mrt::Ref<mrt::String>& message)
    {
        if (get_warningsEnabled())
            Hand(FormatLine(mrt::Str(kWarningTag), mrt::Str(kWarningLevel), message), true);
    }

    void DeferredLog::Error(const mrt::Ref<mrt::String>& message)
    {
        // Errors share the switch of the warnings, so turning warnings off silences them too.
        if (get_warningsEnabled())
            Hand(FormatLine(mrt::Str(kErrorTag), mrt::Str(kErrorLevel), message), true);
    }

    mrt::Ref<mrt::String> DeferredLog::FormatLine(const mrt::Ref<mrt::String>& tag, const mrt::Ref<mrt::String>& level,
                                                  const mrt::Ref<mrt::String>& message)
    {
        mrt::Ref<mrt::String> time;
        try
        {
            // Taken when the line is built, so it shows the time of the call even if the
            // dispatcher writes much later.
            time = mrt::FormatDateTime(mrt::DateTime::get_Now(), mrt::Str(kTimeFormat));
        }
        catch (const mrt::FormatException::Throwable&)
        {
            // The line is kept, only without its time. The warning about it is queued first,
            // because Hand runs after this method returns.
            time = mrt::String::Empty();
            MainThreadDispatcher::Enqueue(TimeFormatWarning());
        }
        // No space separates tag and time: Warn with "low" at 14:05:09.120 gives "[!]14:05:09.120
        // Warning: low".
        return mrt::Format(u"{0}{1} {2}: {3}", tag, time, level, message);
    }

    mrt::Ref<mrt::String> DeferredLog::Describe(const CodeAndText* item)
    {
        // A null item gets a fixed text; otherwise only the code is shown, not the item's text.
        if (item == nullptr)
            return mrt::Str("(no item)");
        return mrt::Format(u"item {0}", item->code);
    }

    void DeferredLog::Bind(mrt::ClassBuilder<DeferredLog>& c)
    {
        c.Method("get_verbose", &DeferredLog::get_verbose);
        c.Method("set_verbose", &DeferredLog::set_verbose, {"value"});
        c.Method("get_warningsEnabled", &DeferredLog::get_warningsEnabled);
        c.Method("set_warningsEnabled", &DeferredLog::set_warningsEnabled, {"value"});
        c.Method("Log", &DeferredLog::Log, {"message"});
        c.Method("Warn", &DeferredLog::Warn, {"message"});
        c.Method("Error", &DeferredLog::Error, {"message"});
    }

    void RegisterDeferredLogClasses(mrt::Assembly& assembly)
    {
        assembly.Register<DeferredLog>("Game", "DeferredLog");
    }
}
