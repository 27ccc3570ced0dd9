/*
 * Reads an object's properties through reflection: it collects the class chain, filters each
 * class's methods down to public getters, invokes them and stores the results as text.
 */
#include "managed/ui/Utility/ObjectExtensions.h"

#include <string_view>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"

namespace VezozEngine::UI
{
    mrt::Ref<ObjectExtensions::TextDictionary> ObjectExtensions::ToPropertyDictionary(const mrt::Ref<mrt::Object>& obj)
    {
        if (!obj)
            return nullptr;
        std::vector<mrt::ClassInfo*> chain;
        // The walk goes from the object's class up to the root; inserting at the front turns it
        // into base-first order.
        for (mrt::ClassInfo* c = obj->GetClass(); c != nullptr; c = c->Parent())
            chain.insert(chain.begin(), c);
        auto result = mrt::New<TextDictionary>();
        constexpr std::string_view kGetter = "get_";
        for (mrt::ClassInfo* c : chain)
            for (const mrt::MethodInfo* m : c->Methods())
            {
                if (m->IsStatic() || m->ParameterCount() != 0 || (m->Flags() & mrt::MethodAttributes::AccessMask) != mrt::MethodAttributes::Public)
                    continue;
                // The size test also drops a method named just "get_", which would give an empty
                // property name.
                if (m->Name().size() <= kGetter.size() || m->Name().compare(0, kGetter.size(), kGetter) != 0)
                    continue;
                const mrt::Ref<mrt::String> name = mrt::Str(std::string_view(m->Name()).substr(kGetter.size()));
                // When a base class already supplied the name, the derived class's getter is not
                // invoked and the first entry stays.
                if (result->ContainsKey(name))
                    continue;
                mrt::Ref<mrt::Exception> exception;
                const mrt::Ref<mrt::Object> value = m->Invoke(obj.Get(), nullptr, &exception);
                // Invoke hands a getter's exception back through the pointer; rethrowing it
                // abandons the partly filled dictionary.
                if (exception)
                    mrt::Throw(exception);
                result->Set(name, value ? value->ToString() : nullptr);
            }
        return result;
    }
}
