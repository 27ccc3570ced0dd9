/*
 * Looks up six physics queries by name and signature and keeps each as a delegate. The constructor
 * resolves the parameter classes first, then the classes that own the queries, then the methods
 * themselves; a miss at any of these stages ends in a null field, not in an error. get_Singleton
 * runs this once and hands out the same object until ResetForTests deletes it.
 */
#include "managed/ui/Utility/ReflectionMethodsCache.h"

#include <initializer_list>

namespace VezozEngine::UI
{
    namespace
    {
        // Never destroyed at exit: the delegates may outlive the registry.
        ReflectionMethodsCache* s_ReflectionMethodsCache = nullptr;

        // Asks the registered assemblies in turn, and the first one that has the class wins; null
        // when none has it.
        mrt::ClassInfo* FindEngineClass(std::string_view name)
        {
            for (const mrt::Assembly* assembly : mrt::Registry::Get().Assemblies())
                if (mrt::ClassInfo* found = assembly->FindClass("VezozEngine", name))
                    return found;
            return nullptr;
        }

        // One expected parameter. The class is compared by pointer and the by-reference flag must
        // agree too, so RaycastHit and RaycastHit& are different parameters here.
        struct Parameter
        {
            mrt::ClassInfo* type;
            bool byRef;
        };

        // A public method, static or not, of that name and exactly these
        // parameters, here or in a parent class.
        const mrt::MethodInfo* FindPublicMethod(const mrt::ClassInfo* klass, std::string_view name, std::initializer_list<Parameter> parameters)
        {
            // A null type means its class was not found, so no signature can be matched and the
            // search ends before any method is looked at.
            for (const Parameter& p : parameters)
                if (p.type == nullptr)
                    return nullptr;
            // The nearest class is searched first, so a match there hides one with the same
            // signature in a parent.
            for (; klass != nullptr; klass = klass->Parent())
                for (const mrt::MethodInfo* method : klass->Methods())
                {
                    if (method->Name() != name || (method->Flags() & mrt::MethodAttributes::AccessMask) != mrt::MethodAttributes::Public ||
                        method->ParameterCount() != static_cast<int32_t>(parameters.size()))
                        continue;
                    int32_t i = 0;
                    bool same = true;
                    for (const Parameter& p : parameters)
                    {
                        // The parameter counts were found equal above, so the index stays in range
                        // even though the loop runs on after a mismatch.
                        const mrt::ParameterInfo& actual = method->Parameter(i++);
                        same = same && actual.GetType() == p.type && actual.isByRef == p.byRef;
                    }
                    if (same)
                        return method;
                }
            return nullptr;
        }

        template <class D> void Bind(mrt::Ref<D>& field, const mrt::ClassInfo* klass, std::string_view name, std::initializer_list<Parameter> parameters)
        {
            // A field that is not bound keeps its null, which is how callers learn that the query
            // is unavailable.
            if (klass == nullptr)
                return;
            if (const mrt::MethodInfo* method = FindPublicMethod(klass, name, parameters))
                field = mrt::CreateDelegate<D>(method, nullptr);
        }
    }

    ReflectionMethodsCache::ReflectionMethodsCache()
    {
        // The hit records come with the physics modules: without them no query fits.
        mrt::ClassInfo* ray = mrt::TypeOf<Ray>::Find();
        mrt::ClassInfo* vector2 = mrt::TypeOf<Vector2>::Find();
        mrt::ClassInfo* single = mrt::TypeOf<float>::Get();
        mrt::ClassInfo* integer = mrt::TypeOf<int32_t>::Get();
        mrt::ClassInfo* hit = mrt::TypeOf<RaycastHit>::Find();
        mrt::ClassInfo* hit2D = mrt::TypeOf<RaycastHit2D>::Find();
        // The array classes can only be made from a known element class. If that is missing, the
        // null passes on to the signature and the non-allocating query is not found either.
        mrt::ClassInfo* hits = hit != nullptr ? mrt::Registry::Get().ArrayClass(hit) : nullptr;
        mrt::ClassInfo* hits2D = hit2D != nullptr ? mrt::Registry::Get().ArrayClass(hit2D) : nullptr;
        const mrt::ClassInfo* physics = hit != nullptr ? FindEngineClass("Physics") : nullptr;
        const mrt::ClassInfo* physics2D = hit2D != nullptr ? FindEngineClass("Physics2D") : nullptr;

        // The runtime's delegate binding takes no by-reference parameter: this
        // one calls the method it found itself.
        if (physics != nullptr)
            if (const mrt::MethodInfo* method = FindPublicMethod(physics, "Raycast", {{ray, false}, {hit, true}, {single, false}, {integer, false}}))
                if (method->IsStatic() && method->ReturnType() == mrt::TypeOf<bool>::Get())
                    raycast3D = Raycast3DCallback::FromCallable([method](Ray r, RaycastHit& hitInfo, float maxDistance, int32_t layerMask) {
                        // Invoke takes the addresses of the arguments. The one for hitInfo is the
                        // address of the caller's own record, so what the query writes there
                        // reaches the caller without a copy back.
                        void* arguments[] = {&r, &hitInfo, &maxDistance, &layerMask, nullptr};
                        mrt::Ref<mrt::Exception> exception;
                        const mrt::Ref<mrt::Object> result = method->Invoke(nullptr, arguments, &exception);
                        if (exception)
                            mrt::Throw(exception);
                        return mrt::Unbox<bool>(result);
                    });
        Bind(raycast2D, physics2D, "Raycast", {{vector2, false}, {vector2, false}, {single, false}, {integer, false}});
        Bind(raycast3DAll, physics, "RaycastAll", {{ray, false}, {single, false}, {integer, false}});
        Bind(getRayIntersectionAll, physics2D, "GetRayIntersectionAll", {{ray, false}, {single, false}, {integer, false}});
        Bind(getRayIntersectionAllNonAlloc, physics2D, "GetRayIntersectionNonAlloc", {{ray, false}, {hits2D, false}, {single, false}, {integer, false}});
        Bind(getRaycastNonAlloc, physics, "RaycastNonAlloc", {{ray, false}, {hits, false}, {single, false}, {integer, false}});
    }

    ReflectionMethodsCache& ReflectionMethodsCache::get_Singleton()
    {
        // A query missing at this first lookup is not searched for again; its null is kept with
        // the rest.
        if (s_ReflectionMethodsCache == nullptr)
            s_ReflectionMethodsCache = new ReflectionMethodsCache();
        return *s_ReflectionMethodsCache;
    }

    void ReflectionMethodsCache::ResetForTests()
    {
        // References obtained from get_Singleton earlier dangle after this and must be fetched
        // again.
        delete s_ReflectionMethodsCache;
        s_ReflectionMethodsCache = nullptr;
    }
}
