/*
 * Writes values into the fields of a script host's managed instance, finding them by name through
 * reflection. The setters get a slot from Field, which pairs the field's description with its
 * address in memory, then check the value against the declared type and store it. A null host or
 * an unknown field name is passed over, while a value that does not fit goes to Fail. Lists and
 * arrays are built in full before they are stored, so a refused element leaves the field's old
 * content in place.
 */
#include "tools/PlayerDataBuilder/SceneFields.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"

namespace PlayerDataBuild
{
    namespace
    {
        // Stores a reference in a field slot of a reference class.
        bool Store(const SceneFields::Slot& slot, const mrt::Ref<mrt::Object>& value)
        {
            // A null value passes for a reference class and clears the field. Value types are
            // refused because their slot holds the value's own bytes, not a reference that could
            // be replaced.
            mrt::ClassInfo* type = slot.info->GetType();
            if (type == nullptr || type->IsValueType() || (value && !type->IsInstance(value.Get())))
                return false;
            *static_cast<mrt::Ref<mrt::Object>*>(slot.address) = value;
            return true;
        }
    }

    // A script host answers with its own instance, the same object whose fields the setters fill,
    // so a field declared with the script's class can hold it. Other objects answer with their
    // scripting wrapper, and null becomes a null reference.
    mrt::Ref<mrt::Object> SceneFields::Managed(Object* object)
    {
        if (object == nullptr)
            return nullptr;
        if (object->Is<MonoBehaviour>())
            return static_cast<MonoBehaviour*>(object)->GetInstance();
        return ScriptingWrapperForObject(object);
    }

    // Only the first message is kept, and nothing is thrown, so authoring carries on and the
    // caller learns of the failure from ok(). The host must not be null; the setters get here only
    // after Field has accepted it.
    void SceneFields::Fail(MonoBehaviour* host, const char* field, const char* why)
    {
        if (m_Error.empty())
            m_Error = std::string(host->GetScriptClassName().c_str()) + "." + field + ": " + why;
    }

    // Answers an empty slot, with a null info, whenever there is nothing to write to, so callers
    // test info before they use the address. The address points into the live object itself and is
    // valid only while that object exists.
    SceneFields::Slot SceneFields::Field(MonoBehaviour* host, const char* field)
    {
        if (host == nullptr || !host->GetInstance())
            return {};
        // A dotted path walks into the field's object or value: "m_FontData.m_FontSize".
        mrt::ClassInfo* klass = host->GetInstance()->GetClass();
        // Field offsets count from the start of the object, header included, so the walk begins at
        // the instance's own address.
        char* base = reinterpret_cast<char*>(host->GetInstance().Get());
        const std::string path(field);
        size_t start = 0;
        for (;;)
        {
            const size_t dot = path.find('.', start);
            // For "m_FontData.m_FontSize" the first pass finds the dot at 10 and takes
            // "m_FontData"; start then becomes 11, and the second pass finds no dot and takes the
            // rest.
            const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            mrt::FieldInfo* info = klass != nullptr ? klass->FindField(name.c_str()) : nullptr;
            // A static field counts as missing because it has no place inside the instance.
            if (info == nullptr || info->IsStatic())
            {
                // The classes of the scenes grow with the game; a field not
                // there yet is noted and passed over.
                std::fprintf(stderr, "PlayerDataBuilder: %s has no field %s yet\n", host->GetScriptClassName().c_str(), field);
                return {};
            }
            // A value's fields count from the header its box would have.
            void* address = base + info->Offset() - (klass->IsValueType() ? 16 : 0);
            // A field whose type has no managed class cannot be set: an error, not a thrown build.
            try
            {
                (void)info->GetType();
            }
            catch (const mrt::Exception::Throwable&)
            {
                Fail(host, field, "the field's type has no managed class in this build");
                return {};
            }
            // The last part of the path ends the walk. Its type is not judged here; that is left
            // to the setter.
            if (dot == std::string::npos)
                return Slot{info, address};
            klass = info->GetType();
            if (klass == nullptr)
                return {};
            // An embedded value begins right at the field's address and carries no header. That is
            // why the next pass takes 16 off: a field with offset 20 lies 4 bytes into the value.
            if (klass->IsValueType())
                base = static_cast<char*>(address);
            else
            {
                // A reference is followed to the object it holds. The walk goes on with that
                // object's actual class, so fields a derived class adds are found too.
                mrt::Object* inner = static_cast<mrt::Ref<mrt::Object>*>(address)->Get();
                if (inner == nullptr)
                {
                    // The path creates no objects on its way. The outer reference has to be filled
                    // first, for instance with SetManaged.
                    Fail(host, field, "the path runs through an empty reference");
                    return {};
                }
                klass = inner->GetClass();
                base = reinterpret_cast<char*>(inner);
            }
            start = dot + 1;
        }
    }

    void SceneFields::SetObject(MonoBehaviour* host, const char* field, Object* value)
    {
        if (const Slot slot = Field(host, field); slot.info != nullptr)
            if (!Store(slot, Managed(value)))
                Fail(host, field, "the value is not of the field's type");
    }

    // A key that is not in the map sets the field to null, with no message.
    void SceneFields::SetObject(MonoBehaviour* host, const char* field, const std::map<std::string, TextAsset*>& texts,
                                const char* key)
    {
        const auto found = texts.find(key);
        SetObject(host, field, found == texts.end() ? nullptr : found->second);
    }

    // Takes a reference that is already managed, so nothing is wrapped. It suits objects that have
    // no native counterpart.
    void SceneFields::SetManaged(MonoBehaviour* host, const char* field, const mrt::Ref<mrt::Object>& value)
    {
        if (const Slot slot = Field(host, field); slot.info != nullptr)
            if (!Store(slot, value))
                Fail(host, field, "the value is not of the field's type");
    }

    // The test is whether a string fits the field, so one declared with a base class of string is
    // accepted too.
    void SceneFields::SetText(MonoBehaviour* host, const char* field, const char* text)
    {
        if (const Slot slot = Field(host, field); slot.info != nullptr)
            if (!Store(slot, mrt::String::FromUtf8(text)))
                Fail(host, field, "not a text field");
    }

    namespace
    {
        // Both tests run before the cast, because casting a double beyond the target's range is
        // undefined. For uint8_t, 300 is refused as above 255, and 2.5 because its floor is 2. NaN
        // fails the first test, being unequal even to itself. A refused value leaves the slot as
        // it was.
        template <class T> bool StoreWhole(void* slot, double value)
        {
            if (value != std::floor(value) || value < (double)std::numeric_limits<T>::lowest() ||
                value > (double)std::numeric_limits<T>::max())
                return false;
            *static_cast<T*>(slot) = (T)value;
            return true;
        }

        // A number into a slot of the primitive type code; false for another
        // type or a value the type cannot hold.
        bool StoreNumber(int32_t code, void* slot, double value)
        {
            // The code decides how many bytes are written, so it must describe the slot's real
            // type. Only the two floating types take fractions, and a float slot stores the value
            // rounded to single precision.
            switch (code)
            {
                case mrt::TypeCode::I1: return StoreWhole<int8_t>(slot, value);
                case mrt::TypeCode::U1: return StoreWhole<uint8_t>(slot, value);
                case mrt::TypeCode::I2: return StoreWhole<int16_t>(slot, value);
                case mrt::TypeCode::U2: return StoreWhole<uint16_t>(slot, value);
                case mrt::TypeCode::I4: return StoreWhole<int32_t>(slot, value);
                case mrt::TypeCode::U4: return StoreWhole<uint32_t>(slot, value);
                case mrt::TypeCode::I8: return StoreWhole<int64_t>(slot, value);
                case mrt::TypeCode::U8: return StoreWhole<uint64_t>(slot, value);
                case mrt::TypeCode::R4: *static_cast<float*>(slot) = (float)value; return true;
                case mrt::TypeCode::R8: *static_cast<double*>(slot) = value; return true;
                default: return false;
            }
        }

        // Clamping first keeps the result within a byte: 1.2 gives 255 and -0.1 gives 0. Halves
        // round up, so 0.5 becomes 127.5 and then 128.
        uint8_t Channel(float value)
        {
            const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
            return (uint8_t)std::lround(clamped * 255.0f);
        }
    }

    // The field's class must be exactly T; nothing is converted, so a Vector3 does not go into a
    // Vector2 field. The whole T is then copied over the slot.
    template <class T> void SceneFields::SetValue(MonoBehaviour* host, const char* field, const T& value)
    {
        const Slot slot = Field(host, field);
        if (slot.info == nullptr)
            return;
        if (slot.info->GetType() != mrt::TypeOf<T>::Get())
        {
            Fail(host, field, "the value is not of the field's type");
            return;
        }
        *static_cast<T*>(slot.address) = value;
    }

    // Enumerations are turned away although they are stored as integers; SetEnum handles them. On
    // an int32 field 24 is stored, while 0.5 fails because it is not whole.
    void SceneFields::SetNumber(MonoBehaviour* host, const char* field, double value)
    {
        const Slot slot = Field(host, field);
        if (slot.info == nullptr)
            return;
        mrt::ClassInfo* type = slot.info->GetType();
        if (type == nullptr || type->IsEnum() || !StoreNumber(type->TypeCode(), slot.address, value))
            Fail(host, field, "not a number field that holds the value");
    }

    void SceneFields::SetBool(MonoBehaviour* host, const char* field, bool value) { SetValue(host, field, value); }

    // The underlying type sets the width and range, so 300 fails for an enumeration stored in one
    // byte. Whether the enumeration names the value is not checked.
    void SceneFields::SetEnum(MonoBehaviour* host, const char* field, int64_t value)
    {
        const Slot slot = Field(host, field);
        if (slot.info == nullptr)
            return;
        mrt::ClassInfo* type = slot.info->GetType();
        if (type == nullptr || !type->IsEnum() || type->UnderlyingType() == nullptr ||
            !StoreNumber(type->UnderlyingType()->TypeCode(), slot.address, (double)value))
            Fail(host, field, "not an enumeration field that holds the value");
    }

    // The slot is looked up here only to choose the form; SetValue finds it again and does the
    // storing. In a Color32 field (0.2, 0.6, 1, 1) becomes 51, 153, 255, 255. Any type other than
    // the two colour classes fails in SetValue.
    void SceneFields::SetColor(MonoBehaviour* host, const char* field, VezozEngine::Color value)
    {
        const Slot slot = Field(host, field);
        if (slot.info == nullptr)
            return;
        if (slot.info->GetType() == mrt::TypeOf<VezozEngine::Color32>::Get())
            SetValue(host, field, VezozEngine::Color32(Channel(value.r), Channel(value.g), Channel(value.b), Channel(value.a)));
        else
            SetValue(host, field, value);
    }

    void SceneFields::SetVector(MonoBehaviour* host, const char* field, VezozEngine::Vector2 value) { SetValue(host, field, value); }
    void SceneFields::SetVector(MonoBehaviour* host, const char* field, VezozEngine::Vector3 value) { SetValue(host, field, value); }
    void SceneFields::SetVector(MonoBehaviour* host, const char* field, VezozEngine::Vector4 value) { SetValue(host, field, value); }

    // Null hosts, as Script gives for a missing class, are dropped, so such a class costs one
    // element and not the whole list. With no values left the field gets an empty list, not null.
    void SceneFields::SetList(MonoBehaviour* host, const char* field, std::initializer_list<MonoBehaviour*> values)
    {
        std::vector<mrt::Ref<mrt::Object>> items;
        for (MonoBehaviour* value : values)
            if (mrt::Ref<mrt::Object> item = Managed(value))
                items.push_back(item);
        SetManagedList(host, field, items);
    }

    // Nulls are dropped here as well, so later elements move up: of {a, null, b} the last lands at
    // index 1. Callers that pair lists by index must allow for this.
    void SceneFields::SetObjects(MonoBehaviour* host, const char* field, const std::vector<Object*>& values)
    {
        std::vector<mrt::Ref<mrt::Object>> items;
        for (Object* value : values)
            if (mrt::Ref<mrt::Object> item = Managed(value))
                items.push_back(item);
        SetManagedList(host, field, items);
    }

    // The values are copied as raw bytes, so `values` must point at count elements of `size` bytes
    // laid out like the managed class. `expected` is the message for a field of another kind.
    void SceneFields::SetValueList(MonoBehaviour* host, const char* field, mrt::ClassInfo* valueClass, const void* values, size_t count,
                                   size_t size, const char* expected)
    {
        const Slot slot = Field(host, field);
        if (slot.info == nullptr)
            return;
        // The generic list keeps its values in a backing array of the value type.
        mrt::ClassInfo* type = slot.info->GetType();
        // A type that cannot be created gives no items field and so no element class. The test
        // below then fails, and CreateInstance is reached only for a type that allows it.
        mrt::FieldInfo* itemsField = type != nullptr && type->CanCreateInstance() ? type->FindField("_items") : nullptr;
        mrt::FieldInfo* sizeField = type != nullptr ? type->FindField("_size") : nullptr;
        mrt::ClassInfo* arrayType = itemsField != nullptr ? itemsField->GetType() : nullptr;
        mrt::ClassInfo* element = arrayType != nullptr && arrayType->IsArray() ? arrayType->ElementClass() : nullptr;
        if (element == nullptr || sizeField == nullptr || element != valueClass)
        {
            Fail(host, field, expected);
            return;
        }
        // The backing array has exactly count elements, so the list starts with its capacity equal
        // to its size.
        mrt::Ref<mrt::Object> list = type->CreateInstance();
        mrt::Ref<mrt::ArrayBase> array = mrt::ArrayBase::New(element, (int64_t)count);
        // The copy length comes from the native size, so it has to agree with the managed
        // element's before any bytes move. Three values of 8 bytes copy 24.
        if (array->ElementSize() != (int32_t)size)
        {
            Fail(host, field, expected);
            return;
        }
        // An empty vector may have a null data pointer, and the array then has no element 0 to
        // address.
        if (count > 0)
            std::memcpy(array->ElementAddress(0), values, count * size);
        *static_cast<mrt::Ref<mrt::ArrayBase>*>(itemsField->AddressIn(list.Get())) = array;
        *static_cast<int32_t*>(sizeField->AddressIn(list.Get())) = (int32_t)count;
        if (!Store(slot, list))
            Fail(host, field, "the list is not of the field's type");
    }

    void SceneFields::SetVectors(MonoBehaviour* host, const char* field, const std::vector<VezozEngine::Vector2>& values)
    {
        SetValueList(host, field, mrt::TypeOf<VezozEngine::Vector2>::Get(), values.data(), values.size(), sizeof(VezozEngine::Vector2),
                     "not a list of Vector2");
    }

    void SceneFields::SetColors(MonoBehaviour* host, const char* field, const std::vector<VezozEngine::Color>& values)
    {
        SetValueList(host, field, mrt::TypeOf<VezozEngine::Color>::Get(), values.data(), values.size(), sizeof(VezozEngine::Color),
                     "not a list of Color");
    }

    // Empty strings stay as elements, so positions match the input. Each text ends at its first
    // zero byte, because it is passed as a C string.
    void SceneFields::SetTexts(MonoBehaviour* host, const char* field, const std::vector<std::string>& values)
    {
        std::vector<mrt::Ref<mrt::Object>> items;
        for (const std::string& value : values)
            items.push_back(mrt::String::FromUtf8(value.c_str()));
        SetManagedList(host, field, items);
    }

    // Takes one of three routes by the field's type: an array goes to SetArray, a class with a
    // one-parameter Add is filled by calling it, and a list without that method gets its backing
    // array and count directly. The field receives a new container in each case, so earlier
    // elements are replaced, not added to.
    void SceneFields::SetManagedList(MonoBehaviour* host, const char* field, const std::vector<mrt::Ref<mrt::Object>>& items)
    {
        const Slot slot = Field(host, field);
        if (slot.info == nullptr)
            return;
        mrt::ClassInfo* type = slot.info->GetType();
        if (type != nullptr && type->IsArray())
        {
            SetArray(host, field, slot, items);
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
            // Elements are stored as references below, so a list of values is refused here;
            // SetValueList fills those. IsArray is tested before ElementClass is used.
            if (arrayType == nullptr || !arrayType->IsArray() || sizeField == nullptr || arrayType->ElementClass()->IsValueType())
            {
                Fail(host, field, "not a list");
                return;
            }
            mrt::Ref<mrt::Object> list = type->CreateInstance();
            mrt::Ref<mrt::ArrayBase> array = mrt::ArrayBase::New(arrayType->ElementClass(), (int64_t)items.size());
            for (size_t i = 0; i < items.size(); ++i)
            {
                // Each element is checked before it goes into the array. One mismatch drops the
                // new list, and the field keeps what it had.
                if (!arrayType->ElementClass()->IsInstance(items[i].Get()))
                {
                    Fail(host, field, "an element is not of the list's type");
                    return;
                }
                array->SetReference((int32_t)i, items[i]);
            }
            *static_cast<mrt::Ref<mrt::ArrayBase>*>(itemsField->AddressIn(list.Get())) = array;
            *static_cast<int32_t*>(sizeField->AddressIn(list.Get())) = (int32_t)items.size();
            if (!Store(slot, list))
                Fail(host, field, "the list is not of the field's type");
            return;
        }
        // A method was found, so the type is known to be non-null and creatable.
        mrt::Ref<mrt::Object> list = type->CreateInstance();
        mrt::ClassInfo* element = add->Parameter(0).GetType();
        for (const mrt::Ref<mrt::Object>& item : items)
        {
            if (element == nullptr || !element->IsInstance(item.Get()))
            {
                Fail(host, field, "an element is not of the list's type");
                return;
            }
            // Invoke takes the address of each argument, so the reference goes into a local whose
            // address is passed. That local has to live until the call returns.
            void* stored = element->ObjectToReference(item.Get());
            void* arguments[] = {&stored};
            mrt::Ref<mrt::Exception> exception;
            add->Invoke(list.Get(), arguments, &exception);
            // An exception thrown inside Add comes back through this reference. The partly filled
            // list is then discarded without being stored.
            if (exception)
            {
                Fail(host, field, "the list refused an element");
                return;
            }
        }
        if (!Store(slot, list))
            Fail(host, field, "the list is not of the field's type");
    }

    // SetManagedList has already established that the field's type is an array, so its element
    // class is used without a null test. The new array has one place per item, and no items give
    // an array of length zero, not null.
    void SceneFields::SetArray(MonoBehaviour* host, const char* field, const Slot& slot,
                               const std::vector<mrt::Ref<mrt::Object>>& items)
    {
        mrt::ClassInfo* element = slot.info->GetType()->ElementClass();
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
        if (!Store(slot, array))
            Fail(host, field, "the array is not of the field's type");
    }
}
