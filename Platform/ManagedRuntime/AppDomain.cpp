/*
 * Holds one process-wide domain object and its combined unhandled-exception delegate. Adding and
 * removing replace the delegate under the mutex, while raising copies the reference under that
 * mutex and invokes it after unlocking.
 */
#include "Platform/ManagedRuntime/AppDomain.h"

namespace mrt {

Ref<AppDomain> AppDomain::get_CurrentDomain()
{
    static Ref<AppDomain> s_Domain = New<AppDomain>();
    return s_Domain;
}

void AppDomain::add_UnhandledException(const Ref<UnhandledExceptionEventHandler>& handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_UnhandledException = UnhandledExceptionEventHandler::Combine(m_UnhandledException, handler);
}

void AppDomain::remove_UnhandledException(const Ref<UnhandledExceptionEventHandler>& handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_UnhandledException = UnhandledExceptionEventHandler::Remove(m_UnhandledException, handler);
}

void AppDomain::RaiseUnhandledException(const Ref<Object>& exception, bool isTerminating)
{
    // With the lock released before the call, a subscriber can add or remove handlers without
    // locking the non-recursive mutex twice.
    Ref<UnhandledExceptionEventHandler> handlers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        handlers = m_UnhandledException;
    }
    if (handlers)
        handlers->Invoke(Ref<Object>(this), New<UnhandledExceptionEventArgs>(exception, isTerminating));
}

} // namespace mrt
