/*
 * Answers the engine's questions about a script class by reading the attributes on it and its
 * bases. Three of the queries share a walk that starts at the class and stops before
 * MonoBehaviour, each gathering its answer in variables captured by the visitor; the execution
 * order uses the header's template search, which goes on to the root. The queries keep no state
 * between calls, and a null type gets a null or 0 answer.
 */
#include "managed/engine/Scripting/AttributeHelperEngine.h"

#include <vector>

#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    namespace
    {
        // The class itself, then its bases, up to (not including) MonoBehaviour.
        template<class Visit>
        void WalkToMonoBehaviour(mrt::ClassInfo* klass, Visit visit)
        {
            // The stop class is matched by identity. A class that does not derive from
            // MonoBehaviour never meets it and is walked up to its root.
            const mrt::ClassInfo* stop = mrt::TypeOf<MonoBehaviour>::Get();
            for (mrt::ClassInfo* c = klass; c != nullptr && c != stop; c = c->Parent())
                visit(c);
        }

        bool CarriesDisallowMultiple(const mrt::ClassInfo* klass)
        {
            // Goes through all bases, so a mark on a base also counts for its subclasses.
            for (const mrt::ClassInfo* c = klass; c != nullptr; c = c->Parent())
                if (c->HasAttribute<DisallowMultipleComponent>())
                    return true;
            return false;
        }
    }

    void RequiredComponentsAttribute::Bind(mrt::ClassBuilder<RequiredComponentsAttribute>& c)
    {
        c.Field("m_Type0", &RequiredComponentsAttribute::m_Type0);
        c.Field("m_Type1", &RequiredComponentsAttribute::m_Type1);
        c.Field("m_Type2", &RequiredComponentsAttribute::m_Type2);
    }

    mrt::Ref<mrt::Type> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(mrt::Ref<mrt::Type> type)
    {
        mrt::ClassInfo* result = nullptr;
        if (type)
            WalkToMonoBehaviour(type->GetClassInfo(), [&](mrt::ClassInfo* c) {
                // Each match replaces the one before, so the last, nearest MonoBehaviour, wins.
                // With B derived from A, A from MonoBehaviour and the mark on A, both B and A
                // match and A is returned.
                if (CarriesDisallowMultiple(c))
                    result = c;
            });
        return result != nullptr ? result->GetTypeObject() : nullptr;
    }

    mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> AttributeHelperEngine::GetRequiredComponents(mrt::Ref<mrt::Type> type)
    {
        if (!type)
            return nullptr;
        const mrt::ClassInfo* monoBehaviour = mrt::TypeOf<MonoBehaviour>::Get();
        bool haveList = false;
        std::vector<mrt::Ref<mrt::Type>> list;
        mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> direct;
        WalkToMonoBehaviour(type->GetClassInfo(), [&](mrt::ClassInfo* c) {
            // The visitor cannot stop the walk, so once the direct answer exists the remaining
            // visits do nothing.
            if (direct)
                return;
            // Collected first because the shortcut below depends on how many such attributes the
            // class itself carries.
            std::vector<mrt::Ref<RequiredComponentsAttribute>> own;
            for (const mrt::Ref<mrt::Object>& a : c->Attributes())
                if (mrt::Ref<RequiredComponentsAttribute> r = mrt::As<RequiredComponentsAttribute>(a))
                    own.push_back(r);
            for (const mrt::Ref<RequiredComponentsAttribute>& a : own)
            {
                // The shortcut holds only if no more derived class has added anything. It keeps
                // empty slots: one attribute naming only X gives X, null, null, while two
                // attributes naming X and Y give a list of just X and Y.
                if (!haveList && own.size() == 1 && c->Parent() == monoBehaviour)
                {
                    direct = mrt::Array<mrt::Ref<mrt::Type>>::New(3);
                    direct->SetReference(0, a->m_Type0);
                    direct->SetReference(1, a->m_Type1);
                    direct->SetReference(2, a->m_Type2);
                    return;
                }
                // Set even when all three types are null, in which case the result is an empty
                // array and not null.
                haveList = true;
                // Goes over the fields by address, so a reference is copied only when it is added
                // to the list.
                for (const mrt::Ref<mrt::Type>* t : {&a->m_Type0, &a->m_Type1, &a->m_Type2})
                    if (*t)
                        list.push_back(*t);
            }
        });
        if (direct)
            return direct;
        if (!haveList)
            return nullptr;
        mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> result = mrt::Array<mrt::Ref<mrt::Type>>::New((int32_t)list.size());
        for (size_t i = 0; i < list.size(); ++i)
            result->SetReference((int32_t)i, list[i]);
        return result;
    }

    void DefaultExecutionOrder::Bind(mrt::ClassBuilder<DefaultExecutionOrder>& c)
    {
        c.Field("m_Order", &DefaultExecutionOrder::m_Order);
        c.Method("get_order", &DefaultExecutionOrder::get_order);
    }

    int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(mrt::Ref<mrt::Type> type)
    {
        // Needed because GetCustomAttributeOfType uses the type without a null test.
        if (!type)
            return 0;
        mrt::Ref<DefaultExecutionOrder> attribute = GetCustomAttributeOfType<DefaultExecutionOrder>(type);
        return attribute ? attribute->get_order() : 0;
    }

    int32_t AttributeHelperEngine::CheckIsEditorScript(mrt::Ref<mrt::Type> type)
    {
        int32_t mode = 0;
        if (type)
            WalkToMonoBehaviour(type->GetClassInfo(), [&](mrt::ClassInfo* c) {
                // The nearest class that sets a mode decides; its bases are then ignored, even if
                // one declares ExecuteAlways.
                if (mode > 0)
                    return;
                // Declared on the class itself, not inherited: the walk visits the bases.
                bool always = false;
                bool editMode = false;
                for (const mrt::Ref<mrt::Object>& a : c->Attributes())
                {
                    always = always || mrt::As<ExecuteAlways>(a);
                    editMode = editMode || mrt::As<ExecuteInEditMode>(a);
                }
                // With both attributes on one class, ExecuteAlways wins and the mode is 2.
                mode = always ? 2 : editMode ? 1 : 0;
            });
        return mode;
    }

    void AttributeHelperEngine::Bind(mrt::ClassBuilder<AttributeHelperEngine>& c)
    {
        c.Method("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
        c.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
        c.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
        c.Method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript);
    }

    void RegisterAttributeClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<DisallowMultipleComponent>("VezozEngine", "DisallowMultipleComponent");
        coreModule.Register<RequiredComponentsAttribute>("VezozEngine", "RequiredComponentsAttribute");
        coreModule.Register<DefaultExecutionOrder>("VezozEngine", "DefaultExecutionOrder");
        coreModule.Register<AttributeHelperEngine>("VezozEngine", "AttributeHelperEngine");
    }
}
