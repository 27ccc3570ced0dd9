#include "game/foundation/core/GenericHelpers.h"

#include <set>
#include <string>

namespace Game
{
    mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> GenericHelpers::PropertiesToDictionary(const mrt::Ref<mrt::Object>& obj)
    {
        auto values = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>();
        if (!obj)
            return values;
        // A property is its getter: a public instance method "get_<Name>"
        // without parameters. The class's own come first; an override is
        // listed once.
        std::set<std::string> seen;
        for (const mrt::ClassInfo* klass = obj->GetClass(); klass != nullptr; klass = klass->Parent())
            for (const mrt::MethodInfo* method : klass->Methods())
            {
                const std::string& name = method->Name();
                if (name.size() <= 4 || name.compare(0, 4, "get_") != 0 || method->IsStatic() || method->ParameterCount() != 0 ||
                    (method->Flags() & mrt::MethodAttributes::AccessMask) != mrt::MethodAttributes::Public || method->ReturnType() == nullptr)
                    continue;
                if (!seen.insert(name).second)
                    continue;
                mrt::Ref<mrt::Exception> exception;
                void* arguments[] = {nullptr};
                const mrt::Ref<mrt::Object> value = method->Invoke(obj.Get(), arguments, &exception);
                if (exception)
                    mrt::Throw(exception);
                values->Set(mrt::Str(std::string_view(name).substr(4)), value ? value->ToString() : nullptr);
            }
        return values;
    }
}
