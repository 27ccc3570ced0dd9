#include "tools/PlayerDataBuilder/SceneFields.h"

#include <cstdio>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"

namespace PlayerDataBuild
{
    namespace
    {
        // The managed side of a scene object: a script host's instance, any
        // other object's wrapper.
        mrt::Ref<mrt::Object> ManagedOf(Object* object)
        {
            if (object == nullptr)
                return nullptr;
            if (object->Is<MonoBehaviour>())
                return static_cast<MonoBehaviour*>(object)->GetInstance();
            return ScriptingWrapperForObject(object);
        }

        // Stores a reference in a field slot of a reference class.
        bool Store(mrt::FieldInfo& field, mrt::Object* target, const mrt::Ref<mrt::Object>& value)
        {
            mrt::ClassInfo* type = field.GetType();
            if (type == nullptr || type->IsValueType() || (value && !type->IsInstance(value.Get())))
                return false;
            *static_cast<mrt::Ref<mrt::Object>*>(field.AddressIn(target)) = value;
            return true;
        }
    }

    void SceneFields::Fail(MonoBehaviour* host, const char* field, const char* why)
    {
        if (m_Error.empty())
            m_Error = std::string(host->GetScriptClassName().c_str()) + "." + field + ": " + why;
    }

    mrt::FieldInfo* SceneFields::Field(MonoBehaviour* host, const char* field)
    {
        if (host == nullptr || !host->GetInstance())
            return nullptr;
        mrt::FieldInfo* info = host->GetInstance()->GetClass()->FindField(field);
        if (info == nullptr || info->IsStatic())
        {
            // The classes of the first scene grow with the game; a field not
            // there yet is noted and passed over.
            std::fprintf(stderr, "PlayerDataBuilder: %s has no field %s yet\n", host->GetScriptClassName().c_str(), field);
            return nullptr;
        }
        return info;
    }

    void SceneFields::SetObject(MonoBehaviour* host, const char* field, Object* value)
    {
        if (mrt::FieldInfo* info = Field(host, field))
            if (!Store(*info, host->GetInstance().Get(), ManagedOf(value)))
                Fail(host, field, "the value is not of the field's type");
    }

    void SceneFields::SetObject(MonoBehaviour* host, const char* field, const std::map<std::string, TextAsset*>& texts,
                                const char* key)
    {
        const auto found = texts.find(key);
        SetObject(host, field, found == texts.end() ? nullptr : found->second);
    }

    void SceneFields::SetText(MonoBehaviour* host, const char* field, const char* text)
    {
        if (mrt::FieldInfo* info = Field(host, field))
            if (!Store(*info, host->GetInstance().Get(), mrt::String::FromUtf8(text)))
                Fail(host, field, "not a text field");
    }

    void SceneFields::SetList(MonoBehaviour* host, const char* field, std::initializer_list<MonoBehaviour*> values)
    {
        mrt::FieldInfo* info = Field(host, field);
        if (info == nullptr)
            return;
        std::vector<mrt::Ref<mrt::Object>> items;
        for (MonoBehaviour* value : values)
            if (mrt::Ref<mrt::Object> item = ManagedOf(value))
                items.push_back(item);
        mrt::ClassInfo* type = info->GetType();
        if (type != nullptr && type->IsArray())
        {
            SetArray(host, field, *info, items);
            return;
        }
        mrt::MethodInfo* add = type != nullptr && type->CanCreateInstance() ? type->FindMethod("Add", 1) : nullptr;
        if (add == nullptr)
        {
            // The runtime's own generic list has no reflected methods: its
            // backing array and count are filled instead.
            mrt::FieldInfo* itemsField = type != nullptr && type->CanCreateInstance() ? type->FindField("_items") : nullptr;
            mrt::FieldInfo* sizeField = type != nullptr ? type->FindField("_size") : nullptr;
            mrt::ClassInfo* arrayType = itemsField != nullptr ? itemsField->GetType() : nullptr;
            if (arrayType == nullptr || !arrayType->IsArray() || sizeField == nullptr || arrayType->ElementClass()->IsValueType())
            {
                Fail(host, field, "not a list");
                return;
            }
            mrt::Ref<mrt::Object> list = type->CreateInstance();
            mrt::Ref<mrt::ArrayBase> array = mrt::ArrayBase::New(arrayType->ElementClass(), (int64_t)items.size());
            for (size_t i = 0; i < items.size(); ++i)
            {
                if (!arrayType->ElementClass()->IsInstance(items[i].Get()))
                {
                    Fail(host, field, "an element is not of the list's type");
                    return;
                }
                array->SetReference((int32_t)i, items[i]);
            }
            *static_cast<mrt::Ref<mrt::ArrayBase>*>(itemsField->AddressIn(list.Get())) = array;
            *static_cast<int32_t*>(sizeField->AddressIn(list.Get())) = (int32_t)items.size();
            if (!Store(*info, host->GetInstance().Get(), list))
                Fail(host, field, "the list is not of the field's type");
            return;
        }
        mrt::Ref<mrt::Object> list = type->CreateInstance();
        mrt::ClassInfo* element = add->Parameter(0).GetType();
        for (const mrt::Ref<mrt::Object>& item : items)
        {
            if (element == nullptr || !element->IsInstance(item.Get()))
            {
                Fail(host, field, "an element is not of the list's type");
                return;
            }
            void* stored = element->ObjectToReference(item.Get());
            void* arguments[] = {&stored};
            mrt::Ref<mrt::Exception> exception;
            add->Invoke(list.Get(), arguments, &exception);
            if (exception)
            {
                Fail(host, field, "the list refused an element");
                return;
            }
        }
        if (!Store(*info, host->GetInstance().Get(), list))
            Fail(host, field, "the list is not of the field's type");
    }

    void SceneFields::SetArray(MonoBehaviour* host, const char* field, mrt::FieldInfo& info,
                               const std::vector<mrt::Ref<mrt::Object>>& items)
    {
        mrt::ClassInfo* element = info.GetType()->ElementClass();
        if (element->IsValueType())
        {
            Fail(host, field, "not an array of references");
            return;
        }
        mrt::Ref<mrt::ArrayBase> array = mrt::ArrayBase::New(element, (int64_t)items.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (!element->IsInstance(items[i].Get()))
            {
                Fail(host, field, "an element is not of the array's type");
                return;
            }
            array->SetReference((int32_t)i, items[i]);
        }
        if (!Store(info, host->GetInstance().Get(), array))
            Fail(host, field, "the array is not of the field's type");
    }
}
