#pragma once

// The class attributes that change how script components are added, and the
// static helper through which the engine asks a script class about them.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // Components of the marked class (and of its subclasses) occur at most
    // once per game object.
    class DisallowMultipleComponent final : public mrt::Attribute
    {
        MRT_CLASS(DisallowMultipleComponent, mrt::Attribute)
    };

    // Up to three component types that must be on the game object first.
    class RequiredComponentsAttribute final : public mrt::Attribute
    {
        MRT_CLASS(RequiredComponentsAttribute, mrt::Attribute)
    public:
        explicit RequiredComponentsAttribute(mrt::Ref<mrt::Type> first = nullptr, mrt::Ref<mrt::Type> second = nullptr,
                                             mrt::Ref<mrt::Type> third = nullptr)
            : m_Type0(std::move(first)), m_Type1(std::move(second)), m_Type2(std::move(third))
        {
        }
        mrt::Ref<mrt::Type> m_Type0;
        mrt::Ref<mrt::Type> m_Type1;
        mrt::Ref<mrt::Type> m_Type2;
        static void Bind(mrt::ClassBuilder<RequiredComponentsAttribute>& c);
    };

    // The order a script class runs at when its script asset gives none.
    class DefaultExecutionOrder final : public mrt::Attribute
    {
        MRT_CLASS(DefaultExecutionOrder, mrt::Attribute)
    public:
        explicit DefaultExecutionOrder(int32_t order = 0) : m_Order(order) {}
        int32_t get_order() const { return m_Order; }
        static void Bind(mrt::ClassBuilder<DefaultExecutionOrder>& c);

    private:
        int32_t m_Order;
    };

    // What the engine asks of a script class by reflection. The walks visit
    // the class and its bases and stop before MonoBehaviour.
    class AttributeHelperEngine final : public mrt::Object
    {
        MRT_CLASS(AttributeHelperEngine, mrt::Object)
    public:
        // The class nearest MonoBehaviour that carries DisallowMultipleComponent
        // (also through a base), or null.
        static mrt::Ref<mrt::Type> GetParentTypeDisallowingMultipleInclusion(mrt::Ref<mrt::Type> type);
        // The required types: the three fields of a direct MonoBehaviour
        // subclass's only attribute as they are, else the non-null types of
        // every attribute, derived classes first; null when there are none.
        static mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> GetRequiredComponents(mrt::Ref<mrt::Type> type);
        // The order of the first DefaultExecutionOrder of the class or a base; 0 without.
        static int32_t GetDefaultExecutionOrderFor(mrt::Ref<mrt::Type> type);
        // The first attribute of class T (or derived) that the class or one
        // of its bases carries, the class's own first; null when none.
        template<class T>
        static mrt::Ref<T> GetCustomAttributeOfType(mrt::Ref<mrt::Type> klass)
        {
            const mrt::ClassInfo* attributeClass = mrt::TypeOf<T>::Get();
            for (const mrt::ClassInfo* c = klass->GetClassInfo(); c != nullptr; c = c->Parent())
                for (const mrt::Ref<mrt::Object>& attribute : c->Attributes())
                    if (attributeClass->IsInstance(attribute.Get()))
                        return mrt::Cast<T>(attribute);
            return nullptr;
        }
        // 2 when the class or a base (nearest first) declares ExecuteAlways,
        // 1 for ExecuteInEditMode, else 0: play mode only.
        static int32_t CheckIsEditorScript(mrt::Ref<mrt::Type> type);
        static void Bind(mrt::ClassBuilder<AttributeHelperEngine>& c);
    };

    void RegisterAttributeClasses(mrt::Assembly& coreModule);
}
