#include "Platform/ManagedRuntime/Enumerator.h"

namespace mrt {

Enumerator Enumerator::promise_type::get_return_object()
{
    // Should this throw, the coroutine frame is freed by the language.
    return Enumerator(Ref<IEnumerator>(New<CoroutineIterator>(std::coroutine_handle<promise_type>::from_promise(*this))));
}

bool CoroutineIterator::MoveNext()
{
    if (!m_Handle || m_Handle.done())
        return false;
    Enumerator::promise_type& p = m_Handle.promise();
    Ref<Object> keepAlive;
    if (p.hasOwner)
    {
        keepAlive = p.owner.Lock();
        if (!keepAlive)
        {
            // The object is gone: end here rather than run on a dead object.
            m_Handle.destroy();
            m_Handle = nullptr;
            return false;
        }
    }
    m_Handle.resume();
    if (p.error)
    {
        std::exception_ptr e = std::exchange(p.error, nullptr);
        std::rethrow_exception(e);
    }
    return !m_Handle.done();
}

void CoroutineIterator::Reset() { Throw<NotSupportedException>(); }

} // namespace mrt
