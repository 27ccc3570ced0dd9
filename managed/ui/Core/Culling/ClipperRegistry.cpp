/*
 * Holds one shared set of clippers and runs them in turn. Registration and removal go through
 * static methods that fetch the shared instance, which is created on first use, while Cull works
 * on the instance it is called on.
 */
#include "managed/ui/Core/Culling/ClipperRegistry.h"

#include "managed/engine/Debug.h"
#include "managed/engine/Object.h"

namespace VezozEngine::UI
{
    namespace
    {
        mrt::Ref<ClipperRegistry>& Singleton()
        {
            // The holder is allocated once and not deleted, so no static destructor releases the
            // reference at process exit.
            static mrt::Ref<ClipperRegistry>* s_Instance = new mrt::Ref<ClipperRegistry>();
            return *s_Instance;
        }
    }

    mrt::Ref<ClipperRegistry> ClipperRegistry::get_instance()
    {
        mrt::Ref<ClipperRegistry>& instance = Singleton();
        if (instance == nullptr)
            instance = mrt::New<ClipperRegistry>();
        return instance;
    }

    void ClipperRegistry::ResetForTests() { Singleton() = nullptr; }

    void ClipperRegistry::Cull()
    {
        // One failing clipper must not cost the frame its render part.
        for (int32_t i = 0; i < m_Clippers.Count(); ++i)
        {
            try
            {
                // The local reference keeps the clipper alive even if it unregisters itself while
                // clipping. The loop reads Count again on each pass for the same reason.
                const mrt::Ref<IClipper> clipper = m_Clippers[i];
                clipper->PerformClipping();
            }
            catch (const mrt::Exception::Throwable& e)
            {
                Debug::LogException(e.Get(), nullptr);
            }
        }
    }

    void ClipperRegistry::Register(const mrt::Ref<IClipper>& c)
    {
        if (c == nullptr)
            return;
        get_instance()->m_Clippers.AddUnique(c);
    }

    void ClipperRegistry::Unregister(const mrt::Ref<IClipper>& c) { get_instance()->m_Clippers.Remove(c); }

    void ClipperRegistry::Bind(mrt::ClassBuilder<ClipperRegistry>& c)
    {
        c.Method("get_instance", &ClipperRegistry::get_instance);
        c.Method("Cull", &ClipperRegistry::Cull);
    }
}
