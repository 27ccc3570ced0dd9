/*
 * Declares plain value holders: a constructor fills the fields, and accessors or public fields
 * give them back. Free-function, property and thread-safe attributes build on
 * BindingMethodAttribute and differ from it in the flags they preset; the others derive from the
 * runtime's attribute class directly. Text checks belong to particular constructors, not to the
 * fields, so code that reads an attribute must expect null texts. RegisterSharedInternalsClasses
 * makes the classes known to an assembly.
 */
#pragma once

// The attributes with which the managed engine API is annotated for its
// binding generator. At run time they only hold values: instances exist when
// a custom-attribute query makes them.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    using StringArray = mrt::Array<mrt::Ref<mrt::String>>;

    // A null name raises ArgumentNullException, the empty name ArgumentException;
    // any other text, blanks included, passes. Nothing is stored on failure.
    void CheckBindingName(const mrt::Ref<mrt::String>& name, const char* parameterName);
    // The same checks for header texts, with their own message.
    void CheckBindingHeader(const mrt::Ref<mrt::String>& header, const char* parameterName);

    // Both arguments are stored as given, without a check, and the default constructor leaves both
    // null.
    class BindingExtensionListAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingExtensionListAttribute, mrt::Attribute)
    public:
        BindingExtensionListAttribute() = default;
        BindingExtensionListAttribute(mrt::Ref<mrt::String> name, mrt::Ref<StringArray> extensions)
            : m_Name(std::move(name)), m_Extensions(std::move(extensions))
        {
        }
        mrt::Ref<mrt::String> m_Name;
        mrt::Ref<StringArray> m_Extensions;
    };

    // Base of the free-function, property and thread-safe attributes, hence not final. The flags
    // start false, and the fields are private, so the derived classes change them through the
    // setters.
    class BindingMethodAttribute : public mrt::Attribute
    {
        MRT_CLASS(BindingMethodAttribute, mrt::Attribute)
    public:
        BindingMethodAttribute() = default;
        explicit BindingMethodAttribute(mrt::Ref<mrt::String> name);
        // The bool is the free-function flag here; the two-argument constructor of
        // BindingFreeFunctionAttribute gives that place another meaning.
        BindingMethodAttribute(mrt::Ref<mrt::String> name, bool isFreeFunction);
        BindingMethodAttribute(mrt::Ref<mrt::String> name, bool isFreeFunction, bool isThreadSafe);

        mrt::Ref<mrt::String> get_Name() const { return m_Name; }
        // The setter does not run CheckBindingName; that rule covers the constructors that take a
        // name.
        void set_Name(mrt::Ref<mrt::String> value) { m_Name = std::move(value); }
        bool get_IsThreadSafe() const { return m_IsThreadSafe; }
        void set_IsThreadSafe(bool value) { m_IsThreadSafe = value; }
        bool get_IsFreeFunction() const { return m_IsFreeFunction; }
        void set_IsFreeFunction(bool value) { m_IsFreeFunction = value; }
        bool get_ThrowsException() const { return m_ThrowsException; }
        void set_ThrowsException(bool value) { m_ThrowsException = value; }
        bool get_HasExplicitThis() const { return m_HasExplicitThis; }
        void set_HasExplicitThis(bool value) { m_HasExplicitThis = value; }

    private:
        // Null after default construction, so a reader has to test it before using the text.
        mrt::Ref<mrt::String> m_Name;
        bool m_IsThreadSafe = false;
        bool m_IsFreeFunction = false;
        bool m_ThrowsException = false;
        bool m_HasExplicitThis = false;
    };

    // Each constructor turns the free-function flag on. The inherited setter stays public, so the
    // flag is a starting value and not a fixed property of the class.
    class BindingFreeFunctionAttribute final : public BindingMethodAttribute
    {
        MRT_CLASS(BindingFreeFunctionAttribute, BindingMethodAttribute)
    public:
        BindingFreeFunctionAttribute() { set_IsFreeFunction(true); }
        explicit BindingFreeFunctionAttribute(mrt::Ref<mrt::String> name) : BindingMethodAttribute(std::move(name))
        {
            // The base constructor has finished by now with the flag false, and its field is
            // private, so it is set through the setter.
            set_IsFreeFunction(true);
        }
        // The bool is the thread-safe flag here, not the free-function flag as in the base class:
        // ("Fn", true) gives both flags true, and ("Fn", false) still gives a free function.
        BindingFreeFunctionAttribute(mrt::Ref<mrt::String> name, bool isThreadSafe) : BindingMethodAttribute(std::move(name))
        {
            set_IsFreeFunction(true);
            set_IsThreadSafe(isThreadSafe);
        }
    };

    // Adds a target type to the method attribute. Unlike BindingFreeFunctionAttribute it does not
    // preset the free-function flag.
    class BindingPropertyAttribute final : public BindingMethodAttribute
    {
        MRT_CLASS(BindingPropertyAttribute, BindingMethodAttribute)
    public:
        BindingPropertyAttribute() = default;
        explicit BindingPropertyAttribute(mrt::Ref<mrt::String> name) : BindingMethodAttribute(std::move(name)) {}
        // The name is checked in the base constructor before the other two values are stored.
        // ("P", true, 2) gives a free function with target type 2, while the thread-safe flag
        // stays false.
        BindingPropertyAttribute(mrt::Ref<mrt::String> name, bool isFreeFunction, int32_t targetType)
            : BindingMethodAttribute(std::move(name))
        {
            set_IsFreeFunction(isFreeFunction);
            m_TargetType = targetType;
        }
        int32_t get_TargetType() const { return m_TargetType; }
        void set_TargetType(int32_t value) { m_TargetType = value; }

    private:
        // Stays 0 unless the three-argument constructor or the setter changes it.
        int32_t m_TargetType = 0;
    };

    // Has no constructor for a name, so the name is null until set_Name is called.
    class BindingThreadSafeAttribute final : public BindingMethodAttribute
    {
        MRT_CLASS(BindingThreadSafeAttribute, BindingMethodAttribute)
    public:
        BindingThreadSafeAttribute() { set_IsThreadSafe(true); }
    };

    // The flag starts false and no constructor takes it; it is set through the public field.
    class BindingFlagAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingFlagAttribute, mrt::Attribute)
    public:
        bool m_Flag = false;
    };

    class BindingConditionAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingConditionAttribute, mrt::Attribute)
    public:
        BindingConditionAttribute() = default;
        // m_Enabled becomes true because a condition was passed, whatever its text, null included.
        // Default construction leaves it false.
        explicit BindingConditionAttribute(mrt::Ref<mrt::String> condition) : m_Condition(std::move(condition)), m_Enabled(true) {}
        mrt::Ref<mrt::String> m_Condition;
        bool m_Enabled = false;
    };

    // The constructor with a text refuses null and empty; default construction and set_Header can
    // both leave the header null.
    class BindingHeaderAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingHeaderAttribute, mrt::Attribute)
    public:
        BindingHeaderAttribute() = default;
        explicit BindingHeaderAttribute(mrt::Ref<mrt::String> header);
        mrt::Ref<mrt::String> get_Header() const { return m_Header; }
        void set_Header(mrt::Ref<mrt::String> value) { m_Header = std::move(value); }

    private:
        mrt::Ref<mrt::String> m_Header;
    };

    // Follows the same pattern as BindingHeaderAttribute: the check is in the constructor, and the
    // setter stores what it gets.
    class BindingNameAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingNameAttribute, mrt::Attribute)
    public:
        BindingNameAttribute() = default;
        explicit BindingNameAttribute(mrt::Ref<mrt::String> name);
        mrt::Ref<mrt::String> get_Name() const { return m_Name; }
        void set_Name(mrt::Ref<mrt::String> value) { m_Name = std::move(value); }

    private:
        mrt::Ref<mrt::String> m_Name;
    };

    // Two attributes whose only flag starts true.
    class BindingNotNullAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingNotNullAttribute, mrt::Attribute)
    public:
        bool m_Flag = true;
    };
    class BindingWritableAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingWritableAttribute, mrt::Attribute)
    public:
        bool m_Flag = true;
    };

    // The type of a single argument selects the constructor: a number fills the code generation
    // options, a text the header. No constructor fills both, so the other keeps its default of 0
    // or null.
    class BindingTypeAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingTypeAttribute, mrt::Attribute)
    public:
        BindingTypeAttribute() = default;
        explicit BindingTypeAttribute(int32_t codegenOptions) : m_CodegenOptions(codegenOptions) {}
        explicit BindingTypeAttribute(mrt::Ref<mrt::String> header);
        // The structure name is stored unchecked, unlike a header. The initialisers follow the
        // order in which the fields are declared.
        BindingTypeAttribute(int32_t codegenOptions, mrt::Ref<mrt::String> intermediateStructureName)
            : m_IntermediateStructureName(std::move(intermediateStructureName)), m_CodegenOptions(codegenOptions)
        {
        }
        mrt::Ref<mrt::String> m_Header;
        mrt::Ref<mrt::String> m_IntermediateStructureName;
        int32_t m_CodegenOptions = 0;
    };

    class BindingStaticAccessorAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingStaticAccessorAttribute, mrt::Attribute)
    public:
        BindingStaticAccessorAttribute() = default;
        // A name alone gives kind 0, the same kind as default construction. The name is not
        // checked.
        explicit BindingStaticAccessorAttribute(mrt::Ref<mrt::String> name, int32_t kind = 0) : m_Name(std::move(name)), m_Kind(kind) {}
        mrt::Ref<mrt::String> m_Name;
        int32_t m_Kind = 0;
    };

    class BindingClassAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingClassAttribute, mrt::Attribute)
    public:
        BindingClassAttribute() = default;
        // The declaration is "class " followed by the name.
        explicit BindingClassAttribute(mrt::Ref<mrt::String> qualifiedName);
        // The declaration is taken word for word; no "class " is put in front, so the caller
        // passes the whole text.
        BindingClassAttribute(mrt::Ref<mrt::String> qualifiedName, mrt::Ref<mrt::String> declaration)
            : m_QualifiedName(std::move(qualifiedName)), m_Declaration(std::move(declaration))
        {
        }
        mrt::Ref<mrt::String> m_QualifiedName;
        mrt::Ref<mrt::String> m_Declaration;
    };

    // No constructor takes the two flags. Both start false and are changed through the public
    // fields after construction.
    class BindingNativeCodeAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingNativeCodeAttribute, mrt::Attribute)
    public:
        BindingNativeCodeAttribute() = default;
        explicit BindingNativeCodeAttribute(mrt::Ref<mrt::String> name) : m_Name(std::move(name)) {}
        mrt::Ref<mrt::String> m_Name;
        bool m_Optional = false;
        bool m_GenerateProxy = false;
    };

    // Holds no data, so its presence is all that it can tell.
    class BindingMarkerAttribute final : public mrt::Attribute
    {
        MRT_CLASS(BindingMarkerAttribute, mrt::Attribute)
    };
    class VisibleToOtherModulesAttribute final : public mrt::Attribute
    {
        MRT_CLASS(VisibleToOtherModulesAttribute, mrt::Attribute)
    public:
        VisibleToOtherModulesAttribute() = default;
        // The module names are not kept.
        explicit VisibleToOtherModulesAttribute(const mrt::Ref<StringArray>&) {}
    };

    // Also registers VezozString, which is declared in its own header.
    void RegisterSharedInternalsClasses(mrt::Assembly& coreModule);
}
