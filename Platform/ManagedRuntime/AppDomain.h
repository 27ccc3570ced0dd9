// System.AppDomain's unhandled-exception event: raised with the object that
// escaped all managed code on a thread.
#pragma once

#include <mutex>

#include "Platform/ManagedRuntime/Delegate.h"

namespace mrt {

class UnhandledExceptionEventArgs final : public Object
{
    MRT_CLASS(UnhandledExceptionEventArgs, Object)
public:
    UnhandledExceptionEventArgs(Ref<Object> exception, bool isTerminating)
        : m_Exception(std::move(exception)), m_IsTerminating(isTerminating) {}
    Ref<Object> get_ExceptionObject() const { return m_Exception; }
    bool get_IsTerminating() const { return m_IsTerminating; }

private:
    Ref<Object> m_Exception;
    bool m_IsTerminating;
};

using UnhandledExceptionEventHandler = Delegate<void(Ref<Object>, Ref<UnhandledExceptionEventArgs>)>;

class AppDomain final : public Object
{
    MRT_CLASS(AppDomain, Object)
public:
    static Ref<AppDomain> get_CurrentDomain();
    void add_UnhandledException(const Ref<UnhandledExceptionEventHandler>& handler);
    void remove_UnhandledException(const Ref<UnhandledExceptionEventHandler>& handler);
    // Calls the subscribers with the domain as sender; exceptions of a
    // subscriber propagate to the caller.
    void RaiseUnhandledException(const Ref<Object>& exception, bool isTerminating);

private:
    std::mutex m_Mutex;
    Ref<UnhandledExceptionEventHandler> m_UnhandledException;
};

} // namespace mrt
