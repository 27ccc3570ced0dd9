#include "managed/engine/EngineTypes.h"

namespace VezozEngine
{
    bool TrackedReference::op_Equality(const mrt::Ref<TrackedReference>& x, const mrt::Ref<TrackedReference>& y)
    {
        if (!x && !y)
            return true;
        if (!y)
            return x->m_Ptr == nullptr;
        if (!x)
            return y->m_Ptr == nullptr;
        return x->m_Ptr == y->m_Ptr;
    }

    bool TrackedReference::Equals(const mrt::Object* other) const
    {
        mrt::Ref<TrackedReference> o = mrt::As<TrackedReference>(mrt::Ref<mrt::Object>(const_cast<mrt::Object*>(other)));
        return op_Equality(o, mrt::Ref<TrackedReference>(const_cast<TrackedReference*>(this)));
    }

    int32_t TrackedReference::GetHashCode() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Ptr)));
    }

    void TrackedReference::Bind(mrt::ClassBuilder<TrackedReference>& c)
    {
        c.Field("m_Ptr", &TrackedReference::m_Ptr);
        c.Method("op_Equality", &TrackedReference::op_Equality);
        c.Method("op_Inequality", &TrackedReference::op_Inequality);
    }

    TypeInferenceAttribute::TypeInferenceAttribute(TypeInferenceRules rule)
    {
        switch (rule)
        {
            case TypeInferenceRules::FirstArgumentType: m_Rule = mrt::Str(u"FirstArgumentType"); break;
            case TypeInferenceRules::SecondArgumentType: m_Rule = mrt::Str(u"SecondArgumentType"); break;
            case TypeInferenceRules::ArrayOfFirstArgumentType: m_Rule = mrt::Str(u"ArrayOfFirstArgumentType"); break;
            case TypeInferenceRules::FirstArgumentValueType: m_Rule = mrt::Str(u"FirstArgumentValueType"); break;
            default: m_Rule = mrt::ToString(static_cast<int32_t>(rule)); break;
        }
    }

    void RegisterEngineTypeClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<TrackedReference>("VezozEngine", "TrackedReference");
        coreModule.Register<Touch>("VezozEngine", "Touch");
        coreModule.Register<TooltipAttribute>("VezozEngine", "TooltipAttribute");
        coreModule.Register<TextAreaAttribute>("VezozEngine", "TextAreaAttribute");
        coreModule.Register<EngineApiVersionAttribute>("VezozEngine", "EngineApiVersionAttribute");
        coreModule.Register<TypeInferenceRules>("VezozEngineInternal", "TypeInferenceRules");
        coreModule.Register<TypeInferenceAttribute>("VezozEngineInternal", "TypeInferenceAttribute");
        coreModule.Register<PlainStack>("VezozEngine", "PlainStack");
        coreModule.Register<DelegateExtensions>("VezozEngine", "DelegateExtensions").Abstract().Sealed();
    }
}
