/*
 * Turns a text into an integer id through an engine call, then compares and prints by that id
 * alone. The text itself is not kept, so ToString gives the number: id 42 prints as "42".
 */
#include "managed/engine/Scripting/PropertyName.h"

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/SharedInternals/VezozString.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/PropertyNameUtils.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    PropertyName::PropertyName(const mrt::Ref<mrt::String>& name) : id(PropertyNameUtils::PropertyNameFromString(name).id) {}

    bool PropertyName::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        // AsBoxed gives null for anything but a boxed property name, so the null test has to come
        // before the id is read.
        const PropertyName* name = AsBoxed<PropertyName>(other);
        return name != nullptr && name->id == id;
    }

    mrt::Ref<mrt::String> PropertyName::ToString() const { return VezozString::Format(u"{0}", {id}); }

    void PropertyName::Bind(mrt::ClassBuilder<PropertyName>& c) { c.Field("id", &PropertyName::id).Private(); }

    PropertyName PropertyNameUtils::PropertyNameFromString(const mrt::Ref<mrt::String>& name)
    {
        PropertyName result;
        icall::PropertyNameUtils::PropertyNameFromString_Injected(name.Get(), &result);
        return result;
    }

    void RegisterPropertyNameClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<PropertyName>("VezozEngine", "PropertyName");
        coreModule.Register<PropertyNameUtils>("VezozEngine", "PropertyNameUtils");
    }
}
