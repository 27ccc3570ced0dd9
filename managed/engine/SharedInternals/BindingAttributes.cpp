/*
 * Checks the texts handed to the binding attributes, builds the attributes whose constructors do
 * more than store, and registers the classes with the core module. Name and header constructors
 * run their check before they move the argument into the field, so a refused text raises out of
 * the constructor. Both public checks share CheckText and differ in the message alone. The managed
 * formatting entry is implemented here too, and its registration stands with that of the
 * attributes.
 */
#include "managed/engine/SharedInternals/BindingAttributes.h"

#include "managed/engine/SharedInternals/VezozString.h"

namespace VezozEngine
{
    namespace
    {
        // The null test has to come first, because the length is read through the reference. The
        // parameter name travels into the exception, so a caller sees which argument was refused.
        void CheckText(const mrt::Ref<mrt::String>& text, const char* parameterName, const char* emptyMessage)
        {
            if (!text)
                mrt::Throw<mrt::ArgumentNullException>(parameterName);
            if (text->Length() == 0)
                mrt::Throw<mrt::ArgumentException>(emptyMessage, parameterName);
        }
    }

    void CheckBindingName(const mrt::Ref<mrt::String>& name, const char* parameterName)
    {
        CheckText(name, parameterName, "name cannot be empty");
    }

    void CheckBindingHeader(const mrt::Ref<mrt::String>& header, const char* parameterName)
    {
        CheckText(header, parameterName, "header cannot be empty");
    }

    BindingMethodAttribute::BindingMethodAttribute(mrt::Ref<mrt::String> name)
    {
        // The check reads name, so it must stand before the move that hands the reference to the
        // field.
        CheckBindingName(name, "name");
        m_Name = std::move(name);
    }

    // The longer constructors delegate to the shorter ones, so the name is checked once, in the
    // one-argument constructor, before a flag is set. For ("M", true, false) the name is stored
    // first, then the free-function flag becomes true, then the thread-safe flag false.
    BindingMethodAttribute::BindingMethodAttribute(mrt::Ref<mrt::String> name, bool isFreeFunction)
        : BindingMethodAttribute(std::move(name))
    {
        m_IsFreeFunction = isFreeFunction;
    }

    BindingMethodAttribute::BindingMethodAttribute(mrt::Ref<mrt::String> name, bool isFreeFunction, bool isThreadSafe)
        : BindingMethodAttribute(std::move(name), isFreeFunction)
    {
        m_IsThreadSafe = isThreadSafe;
    }

    BindingHeaderAttribute::BindingHeaderAttribute(mrt::Ref<mrt::String> header)
    {
        CheckBindingHeader(header, "header");
        m_Header = std::move(header);
    }

    BindingNameAttribute::BindingNameAttribute(mrt::Ref<mrt::String> name)
    {
        CheckBindingName(name, "name");
        m_Name = std::move(name);
    }

    BindingTypeAttribute::BindingTypeAttribute(mrt::Ref<mrt::String> header)
    {
        CheckBindingHeader(header, "header");
        m_Header = std::move(header);
    }

    // Both initialisers read qualifiedName, so it is copied into the first field and not moved; a
    // move there would leave the concatenation with a moved-from reference. "Engine::Thing" gives
    // "class Engine::Thing".
    BindingClassAttribute::BindingClassAttribute(mrt::Ref<mrt::String> qualifiedName)
        : m_QualifiedName(qualifiedName), m_Declaration(mrt::String::Concat(mrt::Str(u"class "), qualifiedName))
    {
    }

    mrt::Ref<mrt::String> VezozString::Format(mrt::Ref<mrt::String> fmt, mrt::Ref<mrt::Array<mrt::Ref<mrt::Object>>> args)
    {
        // The exception names the parameter "format", although it is called fmt here. With both
        // arguments null, the format is the one reported.
        if (!fmt)
            mrt::Throw<mrt::ArgumentNullException>("format");
        if (!args)
            mrt::Throw<mrt::ArgumentNullException>("args");
        return mrt::FormatArray(fmt, args);
    }

    void VezozString::Bind(mrt::ClassBuilder<VezozString>& c)
    {
        // Format has two overloads, so the cast is needed to choose the array one. The overload
        // taking a string view is not bound.
        c.Method("Format",
                 static_cast<mrt::Ref<mrt::String> (*)(mrt::Ref<mrt::String>, mrt::Ref<mrt::Array<mrt::Ref<mrt::Object>>>)>(
                     &VezozString::Format));
    }

    // The strings are the managed namespace and class names and do not follow a C++ rename by
    // themselves. VezozString goes to VezozEngine, the attributes to VezozEngine.Bindings.
    void RegisterSharedInternalsClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<VezozString>("VezozEngine", "VezozString");
        coreModule.Register<BindingExtensionListAttribute>("VezozEngine.Bindings", "BindingExtensionListAttribute");
        coreModule.Register<BindingMethodAttribute>("VezozEngine.Bindings", "BindingMethodAttribute");
        coreModule.Register<BindingFreeFunctionAttribute>("VezozEngine.Bindings", "BindingFreeFunctionAttribute");
        coreModule.Register<BindingPropertyAttribute>("VezozEngine.Bindings", "BindingPropertyAttribute");
        coreModule.Register<BindingThreadSafeAttribute>("VezozEngine.Bindings", "BindingThreadSafeAttribute");
        coreModule.Register<BindingFlagAttribute>("VezozEngine.Bindings", "BindingFlagAttribute");
        coreModule.Register<BindingConditionAttribute>("VezozEngine.Bindings", "BindingConditionAttribute");
        coreModule.Register<BindingHeaderAttribute>("VezozEngine.Bindings", "BindingHeaderAttribute");
        coreModule.Register<BindingNameAttribute>("VezozEngine.Bindings", "BindingNameAttribute");
        coreModule.Register<BindingNotNullAttribute>("VezozEngine.Bindings", "BindingNotNullAttribute");
        coreModule.Register<BindingWritableAttribute>("VezozEngine.Bindings", "BindingWritableAttribute");
        coreModule.Register<BindingTypeAttribute>("VezozEngine.Bindings", "BindingTypeAttribute");
        coreModule.Register<BindingStaticAccessorAttribute>("VezozEngine.Bindings", "BindingStaticAccessorAttribute");
        coreModule.Register<BindingClassAttribute>("VezozEngine.Bindings", "BindingClassAttribute");
        coreModule.Register<BindingNativeCodeAttribute>("VezozEngine.Bindings", "BindingNativeCodeAttribute");
        coreModule.Register<BindingMarkerAttribute>("VezozEngine.Bindings", "BindingMarkerAttribute");
        coreModule.Register<VisibleToOtherModulesAttribute>("VezozEngine.Bindings", "VisibleToOtherModulesAttribute");
    }
}
