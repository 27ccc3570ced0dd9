/*
 * Describes the engine's attribute classes to reflection and registers them with the core module.
 * The Bind functions name the fields and accessors, and RegisterEngineAttributeClasses enters each
 * class under its managed namespace and name. The one piece of logic besides binding is the
 * comparison and hash of DefaultValueAttribute, which work on the stored value.
 */
#include "managed/engine/Scripting/EngineAttributes.h"

namespace VezozEngine
{
    // The strings are the names by which reflection finds the members, so they have to stay the
    // same when a C++ member is renamed.
    void RangeAttribute::Bind(mrt::ClassBuilder<RangeAttribute>& c)
    {
        c.Field("min", &RangeAttribute::min);
        c.Field("max", &RangeAttribute::max);
    }

    void HeaderAttribute::Bind(mrt::ClassBuilder<HeaderAttribute>& c) { c.Field("header", &HeaderAttribute::header); }

    void CreateAssetMenuAttribute::Bind(mrt::ClassBuilder<CreateAssetMenuAttribute>& c)
    {
        c.Field("menuName", &CreateAssetMenuAttribute::menuName);
        c.Field("fileName", &CreateAssetMenuAttribute::fileName);
    }

    bool DefaultValueAttribute::Equals(const mrt::Object* other) const
    {
        // The cast also answers null for a null argument, so comparing with nothing or with
        // another kind of attribute ends in false.
        const DefaultValueAttribute* attribute = dynamic_cast<const DefaultValueAttribute*>(other);
        if (attribute == nullptr)
            return false;
        // With no value stored here there is no object to ask, so the two are equal only if the
        // other attribute holds none either.
        if (!DefaultValue)
            return !attribute->DefaultValue;
        // The stored value's own Equals decides, so two attributes holding distinct but equal
        // strings can match. The other value may still be null here and is then passed on as null.
        return DefaultValue->Equals(attribute->DefaultValue.Get());
    }

    // When a value is stored, its own hash is used, in line with Equals, which compares the values
    // and not the attribute objects.
    int32_t DefaultValueAttribute::GetHashCode() const
    {
        return DefaultValue ? DefaultValue->GetHashCode() : mrt::Attribute::GetHashCode();
    }

    void DefaultValueAttribute::Bind(mrt::ClassBuilder<DefaultValueAttribute>& c)
    {
        c.Field("DefaultValue", &DefaultValueAttribute::DefaultValue).Private();
        c.Method("get_Value", &DefaultValueAttribute::get_Value);
    }

    // The fields are marked private and paired with their getters. The class's two setters are not
    // bound.
    void MovedFromNamespaceAttribute::Bind(mrt::ClassBuilder<MovedFromNamespaceAttribute>& c)
    {
        c.Field("m_SourceNamespace", &MovedFromNamespaceAttribute::m_SourceNamespace).Private();
        c.Field("m_IsInDifferentAssembly", &MovedFromNamespaceAttribute::m_IsInDifferentAssembly).Private();
        c.Method("get_SourceNamespace", &MovedFromNamespaceAttribute::get_SourceNamespace);
        c.Method("get_IsInDifferentAssembly", &MovedFromNamespaceAttribute::get_IsInDifferentAssembly);
    }

    void SpacingAttribute::Bind(mrt::ClassBuilder<SpacingAttribute>& c) { c.Field("height", &SpacingAttribute::height); }

    void LoadTypeAttribute::Bind(mrt::ClassBuilder<LoadTypeAttribute>& c)
    {
        c.Field("m_LoadType", &LoadTypeAttribute::m_LoadType).Private();
        c.Method("get_loadType", &LoadTypeAttribute::get_loadType);
    }

    // Both methods have empty bodies but are bound all the same, so a lookup by name still finds
    // them.
    void DrivenRectTransformTracker::Bind(mrt::ClassBuilder<DrivenRectTransformTracker>& c)
    {
        c.Method("Add", &DrivenRectTransformTracker::Add);
        c.Method("Clear", &DrivenRectTransformTracker::Clear);
    }

    // PropertyAttribute is entered before RangeAttribute and HeaderAttribute, which derive from
    // it. A class added to the header needs a line here as well, or this function will not make it
    // known to the core module.
    void RegisterEngineAttributeClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<PropertyAttribute>("VezozEngine", "PropertyAttribute");
        coreModule.Register<RangeAttribute>("VezozEngine", "RangeAttribute");
        coreModule.Register<HeaderAttribute>("VezozEngine", "HeaderAttribute");
        coreModule.Register<CreateAssetMenuAttribute>("VezozEngine", "CreateAssetMenuAttribute");
        coreModule.Register<AddComponentMenu>("VezozEngine", "AddComponentMenu");
        coreModule.Register<ExcludeFromObjectFactoryAttribute>("VezozEngine", "ExcludeFromObjectFactoryAttribute");
        coreModule.Register<ExcludeFromPresetAttribute>("VezozEngine", "ExcludeFromPresetAttribute");
        coreModule.Register<ExecuteAlways>("VezozEngine", "ExecuteAlways");
        coreModule.Register<ExecuteInEditMode>("VezozEngine", "ExecuteInEditMode");
        coreModule.Register<ExtensionOfNativeClassAttribute>("VezozEngine", "ExtensionOfNativeClassAttribute");
        coreModule.Register<HideInInspector>("VezozEngine", "HideInInspector");
        coreModule.Register<ExcludeFromDocsAttribute>("VezozEngine", "ExcludeFromDocsAttribute");
        coreModule.Register<SerializeField>("VezozEngine", "SerializeField");
        coreModule.Register<SelectionRootAttribute>("VezozEngine", "SelectionRootAttribute");
        coreModule.Register<MarkerAttribute>("VezozEngine", "MarkerAttribute");
        coreModule.Register<CanvasFrameOnlyAttribute>("VezozEngine", "CanvasFrameOnlyAttribute");
        coreModule.Register<DefaultValueAttribute>("VezozEngine", "DefaultValueAttribute");
        coreModule.Register<MovedFromNamespaceAttribute>("VezozEngine", "MovedFromNamespaceAttribute");
        coreModule.Register<SpacingAttribute>("VezozEngine", "SpacingAttribute");
        coreModule.Register<LoadTypeAttribute>("VezozEngine", "LoadTypeAttribute");
        coreModule.Register<DrivenRectTransformTracker>("VezozEngine", "DrivenRectTransformTracker");
        // The managed namespace is written with a dot, whereas the C++ one uses colons. This class
        // alone is registered outside the plain engine namespace.
        coreModule.Register<Serialization::FormerlySerializedAsAttribute>("VezozEngine.Serialization", "FormerlySerializedAsAttribute");
    }
}

namespace VezozEngine::Serialization
{
    void FormerlySerializedAsAttribute::Bind(mrt::ClassBuilder<FormerlySerializedAsAttribute>& c)
    {
        c.Field("m_oldName", &FormerlySerializedAsAttribute::m_oldName).Private();
        c.Method("get_oldName", &FormerlySerializedAsAttribute::get_oldName);
    }
}
