/*
 * Makes the engine objects that a build writes and keeps hold of them until it ends. Make resets
 * each new object and records it in m_Made; the destructor destroys that list newest first, so
 * callers must not destroy what they are given. Script finds or makes one MonoScript for each set
 * of assembly, namespace and class name.
 */
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Mono/MonoScript.h"

namespace PlayerDataBuild
{
    Build::~Build()
    {
        // Made for writing only; none of them was ever awoken.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
    }

    Object* Build::Make(const RuntimeTypeRecord* type)
    {
        if (type == nullptr)
            return nullptr;
        Object* object = ProduceObjectOfType(type, type, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        object->Reset();
        m_Made.push_back(object);
        return object;
    }

    Object* Build::Make(const char* className)
    {
        // A null type from the lookup passes through the other Make and comes back as null.
        return Make(GetTypeRegistry().FindTypeByName(className, false));
    }

    MonoScript* Build::Script(const ScriptName& name)
    {
        for (MonoScript* script : scripts)
            if (script->GetAssemblyName() == name.assembly.c_str() && script->GetNameSpace() == name.nameSpace.c_str() &&
                script->GetScriptClassName() == name.className.c_str())
                return script;
        MonoScript* script = Make<MonoScript>();
        script->Init("", name.className.c_str(), name.nameSpace.c_str(), name.assembly.c_str());
        script->SetName(name.className.c_str());
        scripts.push_back(script);
        return script;
    }
}
