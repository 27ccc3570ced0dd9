/*
 * Declares small data holders whose constructors store their arguments and whose fields or getters
 * give them back. Most derive straight from mrt::Attribute, while the range and header attributes
 * go through PropertyAttribute. Those without data are stamped out by a macro. Two declarations
 * stand apart: DefaultValueAttribute compares by its stored value, and DrivenRectTransformTracker
 * is no attribute but a stateless struct with empty methods.
 */
#pragma once

// Attributes with which classes, fields and parameters are marked for the
// engine, the serializer and the inspector. None has behaviour beyond
// storing its arguments; reflection creates them when it reads them.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // Has no data of its own; it gives RangeAttribute and HeaderAttribute a common base, so both
    // can be recognised through one type.
    class PropertyAttribute : public mrt::Attribute
    {
        MRT_CLASS(PropertyAttribute, mrt::Attribute)
    };

    class RangeAttribute final : public PropertyAttribute
    {
        MRT_CLASS(RangeAttribute, PropertyAttribute)
    public:
        // In the initialisers the outer name is the field and the inner one the parameter. The
        // bounds are stored as given: nothing checks that min is below max, and leaving both out
        // gives 0 to 0.
        RangeAttribute(float min = 0.0f, float max = 0.0f) : min(min), max(max) {}
        float min;
        float max;
        static void Bind(mrt::ClassBuilder<RangeAttribute>& c);
    };

    class HeaderAttribute final : public PropertyAttribute
    {
        MRT_CLASS(HeaderAttribute, PropertyAttribute)
    public:
        // The text is taken by value and moved into the field, which saves taking a second
        // reference. Without an argument the header stays null, so readers must allow for that.
        explicit HeaderAttribute(mrt::Ref<mrt::String> header = nullptr) : header(std::move(header)) {}
        mrt::Ref<mrt::String> header;
        static void Bind(mrt::ClassBuilder<HeaderAttribute>& c);
    };

    class CreateAssetMenuAttribute final : public mrt::Attribute
    {
        MRT_CLASS(CreateAssetMenuAttribute, mrt::Attribute)
    public:
        // Leaves both names empty; they are public, so they can also be filled in after
        // construction.
        CreateAssetMenuAttribute() = default;
        CreateAssetMenuAttribute(mrt::Ref<mrt::String> menuName, mrt::Ref<mrt::String> fileName)
            : menuName(std::move(menuName)), fileName(std::move(fileName))
        {
        }
        mrt::Ref<mrt::String> menuName;
        mrt::Ref<mrt::String> fileName;
        static void Bind(mrt::ClassBuilder<CreateAssetMenuAttribute>& c);
    };

    // Where a component appears in the add-component menu, and its place there.
    class AddComponentMenu final : public mrt::Attribute
    {
        MRT_CLASS(AddComponentMenu, mrt::Attribute)
    public:
        // Both arguments are optional: without them the menu name is null and the order 0.
        explicit AddComponentMenu(mrt::Ref<mrt::String> menuName = nullptr, int32_t order = 0)
            : m_AddComponentMenu(std::move(menuName)), m_Ordering(order)
        {
        }
        // For C++ callers with plain text: it makes the managed string and hands over to the
        // constructor above. The order has no default here, so a call with one argument cannot
        // select this overload.
        AddComponentMenu(std::string_view menuName, int32_t order) : AddComponentMenu(mrt::Str(menuName), order) {}
        mrt::Ref<mrt::String> get_componentMenu() const { return m_AddComponentMenu; }
        int32_t get_componentOrder() const { return m_Ordering; }

    private:
        mrt::Ref<mrt::String> m_AddComponentMenu;
        int32_t m_Ordering;
    };

// Defines a final attribute class with no data, whose presence is the whole message. The closing
// semicolon is left to each use. The macro is undefined after the last one so that it does not
// leak into files that include this header. An attribute that needs arguments has to be written
// out as a class.
#define VZ_MARKER_ATTRIBUTE(Name)                \
    class Name final : public mrt::Attribute     \
    {                                            \
        MRT_CLASS(Name, mrt::Attribute)          \
    }
    VZ_MARKER_ATTRIBUTE(ExcludeFromObjectFactoryAttribute);
    VZ_MARKER_ATTRIBUTE(ExcludeFromPresetAttribute);
    VZ_MARKER_ATTRIBUTE(ExecuteAlways);
    VZ_MARKER_ATTRIBUTE(ExecuteInEditMode);
    VZ_MARKER_ATTRIBUTE(ExtensionOfNativeClassAttribute);
    VZ_MARKER_ATTRIBUTE(HideInInspector);
    VZ_MARKER_ATTRIBUTE(ExcludeFromDocsAttribute);
    VZ_MARKER_ATTRIBUTE(SerializeField);
    VZ_MARKER_ATTRIBUTE(SelectionRootAttribute);
    VZ_MARKER_ATTRIBUTE(MarkerAttribute);
    // On a frame message (Update, LateUpdate, FixedUpdate) that only keeps a
    // canvas's picture or input up to date: a run that skips the canvases'
    // updates does not send it at all.
    VZ_MARKER_ATTRIBUTE(CanvasFrameOnlyAttribute);
#undef VZ_MARKER_ATTRIBUTE

    // The default of an optional argument, recorded as text.
    class DefaultValueAttribute final : public mrt::Attribute
    {
        MRT_CLASS(DefaultValueAttribute, mrt::Attribute)
    public:
        // Takes any managed object, not only a string, and accepts null, which Equals and
        // GetHashCode handle as a case of their own.
        explicit DefaultValueAttribute(mrt::Ref<mrt::Object> value = nullptr) : DefaultValue(std::move(value)) {}
        mrt::Ref<mrt::Object> get_Value() const { return DefaultValue; }
        bool Equals(const mrt::Object* other) const override;
        int32_t GetHashCode() const override;
        static void Bind(mrt::ClassBuilder<DefaultValueAttribute>& c);

    private:
        mrt::Ref<mrt::Object> DefaultValue;
    };

    // Records a namespace name and whether the assembly differs too. Both are plain data; nothing
    // here looks up the namespace or checks that it exists.
    class MovedFromNamespaceAttribute final : public mrt::Attribute
    {
        MRT_CLASS(MovedFromNamespaceAttribute, mrt::Attribute)
    public:
        // With no arguments the namespace is null and the flag false.
        explicit MovedFromNamespaceAttribute(mrt::Ref<mrt::String> sourceNamespace = nullptr, bool isInDifferentAssembly = false)
            : m_SourceNamespace(std::move(sourceNamespace)), m_IsInDifferentAssembly(isInDifferentAssembly)
        {
        }
        mrt::Ref<mrt::String> get_SourceNamespace() const { return m_SourceNamespace; }
        bool get_IsInDifferentAssembly() const { return m_IsInDifferentAssembly; }
        static void Bind(mrt::ClassBuilder<MovedFromNamespaceAttribute>& c);

    private:
        // The setters are private, so C++ code outside the class can only read the two values once
        // the constructor has run.
        void set_SourceNamespace(mrt::Ref<mrt::String> value) { m_SourceNamespace = std::move(value); }
        void set_IsInDifferentAssembly(bool value) { m_IsInDifferentAssembly = value; }
        mrt::Ref<mrt::String> m_SourceNamespace;
        bool m_IsInDifferentAssembly;
    };

    class SpacingAttribute final : public mrt::Attribute
    {
        MRT_CLASS(SpacingAttribute, mrt::Attribute)
    public:
        // Without an argument the height is 8, not 0; SpacingAttribute(20.0f) stores 20 instead.
        SpacingAttribute() : height(8.0f) {}
        explicit SpacingAttribute(float height) : height(height) {}
        float height;
        static void Bind(mrt::ClassBuilder<SpacingAttribute>& c);
    };

    // Keeps the load type as a bare integer with 0 as the default. No range is checked, so whoever
    // reads it has to cope with unknown values.
    class LoadTypeAttribute final : public mrt::Attribute
    {
        MRT_CLASS(LoadTypeAttribute, mrt::Attribute)
    public:
        explicit LoadTypeAttribute(int32_t loadType = 0) : m_LoadType(loadType) {}
        int32_t get_loadType() const { return m_LoadType; }
        static void Bind(mrt::ClassBuilder<LoadTypeAttribute>& c);

    private:
        void set_loadType(int32_t value) { m_LoadType = value; }
        int32_t m_LoadType;
    };

    // The layout components call these; the player keeps no record.
    struct DrivenRectTransformTracker
    {
        // The parameters are kept so that callers compile unchanged; the void casts only quiet
        // warnings about unused parameters. As nothing is stored, Clear has nothing to undo.
        void Add(const mrt::Ref<mrt::Object>& driver, const mrt::Ref<mrt::Object>& rectTransform, int32_t drivenProperties)
        {
            (void)driver;
            (void)rectTransform;
            (void)drivenProperties;
        }
        void Clear() {}
        static void Bind(mrt::ClassBuilder<DrivenRectTransformTracker>& c);
    };

    using UpdateFunction = mrt::Delegate<void()>;

    // Covers the classes of both namespaces in this header, including the one declared further
    // down.
    void RegisterEngineAttributeClasses(mrt::Assembly& coreModule);
}

namespace VezozEngine::Serialization
{
    // Holds one earlier name as text. The getter returns null if none was given, and matching the
    // name against data is left to the reader of the attribute.
    class FormerlySerializedAsAttribute final : public mrt::Attribute
    {
        MRT_CLASS(FormerlySerializedAsAttribute, mrt::Attribute)
    public:
        explicit FormerlySerializedAsAttribute(mrt::Ref<mrt::String> oldName = nullptr) : m_oldName(std::move(oldName)) {}
        mrt::Ref<mrt::String> get_oldName() const { return m_oldName; }
        static void Bind(mrt::ClassBuilder<FormerlySerializedAsAttribute>& c);

    private:
        mrt::Ref<mrt::String> m_oldName;
    };
}
