/*
 * Checks the arguments of the JSON calls and then leaves the conversion to the engine. Both
 * reading methods end in FromJsonInternal: a null target asks for a new object, and a given target
 * is filled in place. They test the text first, then the type or target for null, and last the
 * kind of class.
 */
#include "managed/engine/JSONSerialize/JsonUtility.h"

#include <string>

#include "managed/engine/Scripting/MonoBehaviour.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/JsonUtility.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        const char* const kEngineObjectMessage = "JsonUtility only supports engine objects of classes derived from "
                                                 "MonoBehaviour or ScriptableObject.";

        // Engine objects carry their state in the native object; only script
        // classes have managed fields to write or fill.
        void CheckSerializableEngineObject(const mrt::Object* obj)
        {
            // Looks at the object's runtime class, so a GameObject held in a plain Object
            // reference is still refused.
            const mrt::ClassInfo* klass = obj->GetClass();
            if (klass->IsSubclassOf(mrt::TypeOf<VezozEngine::Object>::Get(), false) && !klass->IsSubclassOf(mrt::TypeOf<MonoBehaviour>::Get(), false) &&
                !klass->IsSubclassOf(mrt::TypeOf<ScriptableObject>::Get(), false))
                mrt::Throw<mrt::ArgumentException>(mrt::Str(kEngineObjectMessage));
        }

        bool IsNullOrEmpty(const mrt::Ref<mrt::String>& text) { return !text || text->Length() == 0; }
    }

    mrt::Ref<mrt::String> JsonUtility::ToJson(mrt::Ref<mrt::Object> obj, bool prettyPrint)
    {
        // Must come before the class check, which dereferences the object.
        if (!obj)
            return mrt::Str("");
        CheckSerializableEngineObject(obj.Get());
        return icall::JsonUtility::ToJsonInternal(obj.Get(), prettyPrint);
    }

    mrt::Ref<mrt::Object> JsonUtility::FromJson(mrt::Ref<mrt::String> json, mrt::Ref<mrt::Type> type)
    {
        if (IsNullOrEmpty(json))
            return nullptr;
        if (!type)
            mrt::Throw<mrt::ArgumentNullException>("type");
        const mrt::ClassInfo* klass = type->GetClassInfo();
        // Stricter than the check for existing objects: script classes are refused here too,
        // because this path would have to create the instance.
        if (klass->IsAbstract() || klass->IsInterface() || klass->IsSubclassOf(mrt::TypeOf<VezozEngine::Object>::Get(), false))
        {
            const std::string message = "Cannot deserialize JSON to new instances of type '" + klass->Name() + "'.";
            mrt::Throw<mrt::ArgumentException>(mrt::Str(message));
        }
        return icall::JsonUtility::FromJsonInternal(json.Get(), nullptr, type.Get());
    }

    void JsonUtility::FromJsonOverwrite(mrt::Ref<mrt::String> json, mrt::Ref<mrt::Object> objectToOverwrite)
    {
        if (IsNullOrEmpty(json))
            return;
        if (!objectToOverwrite)
            mrt::Throw<mrt::ArgumentNullException>("objectToOverwrite");
        CheckSerializableEngineObject(objectToOverwrite.Get());
        // Passes the target's own runtime class, so fields of a derived class are filled even
        // through a base reference.
        icall::JsonUtility::FromJsonInternal(json.Get(), objectToOverwrite.Get(),
                                             objectToOverwrite->GetClass()->GetTypeObject().Get());
    }
}
