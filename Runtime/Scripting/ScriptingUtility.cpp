#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstring>

#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/UTFConversion.h"

void ScriptingObjectSetCachedPtr(mrt::Object* object, void* cachedPtr)
{
    if (object != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + sizeof(mrt::Object), &cachedPtr, sizeof(cachedPtr));
}

// The runtime makes objects only through their C++ constructor, which is the
// managed parameterless constructor; a managed ".ctor" method, when a class
// binds one, is its further construction step.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    if (klass == nullptr || !klass->CanCreateInstance())
        return nullptr;
    return mrt::Invoke([klass] { return klass->CreateInstance(); }, nullptr);
}

static bool RunConstructorMethod(mrt::Object* object, ScriptingExceptionPtr* exception)
{
    mrt::MethodInfo* ctor = object->GetClass()->FindMethod(".ctor", 0, mrt::MethodFilter::NoStatic);
    if (ctor == nullptr)
        return true;
    mrt::Invoke(ctor, object, nullptr, 0, exception);
    return exception == nullptr || !*exception;
}

ScriptingObjectPtr ScriptingObjectNewAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local;
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    *slot = nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr object = mrt::Invoke([klass] { return klass->CreateInstance(); }, slot);
    if (object && !RunConstructorMethod(object.Get(), slot))
        return nullptr;
    return object;
}

void RunScriptingConstructor(mrt::Object* object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception;
    if (!RunConstructorMethod(object, &exception))
        LogScriptingException(exception, 0, nullptr);
}

ScriptingObjectPtr CreateScriptingObjectLogged(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr object = ScriptingObjectNewAndConstruct(klass, &exception);
    if (exception)
        LogScriptingException(exception, 0, nullptr);
    return object;
}

ScriptingClassPtr ScriptingObjectGetClass(mrt::Object* object)
{
    return object ? object->GetClass() : nullptr;
}

void* ScriptingObjectUnbox(mrt::Object* object)
{
    return mrt::UnboxAddress(object);
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(mrt::Object* object, ScriptingMethodPtr method)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    return object->GetClass()->FindOverride(method);
}

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    return utf8 ? mrt::String::FromUtf8(utf8) : nullptr;
}

ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr)
        return byteCount == 0 ? mrt::String::Empty() : nullptr;
    return mrt::String::FromUtf8(std::string_view(utf8, byteCount));
}

const char16_t* ScriptingStringGetChars(mrt::String* string)
{
    return string ? string->Chars() : nullptr;
}

int32_t ScriptingStringGetLength(mrt::String* string)
{
    return string ? string->Length() : 0;
}

core::string ScriptingStringToUTF8(mrt::String* string)
{
    if (string == nullptr)
        return core::string(kMemString);
    const size_t count = static_cast<size_t>(string->Length());
    constexpr size_t kStackUnits = 499;
    char stackBuffer[kStackUnits * 4];
    char* buffer = count <= kStackUnits ? stackBuffer : static_cast<char*>(AllocateWithLabel(count * 4, kMemTempAlloc));
    size_t bytes = 0;
    // Lenient: unpaired surrogates are encoded alone, so this never fails.
    ConvertUTF16ToUTF8(reinterpret_cast<const UTF16*>(string->Chars()), count, buffer, &bytes);
    core::string result(buffer, bytes, kMemString);
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return result;
}

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t /*elementSize*/, int32_t length)
{
    if (elementClass == nullptr || length < 0)
        return nullptr;
    return mrt::Invoke([&] { return mrt::ArrayBase::New(elementClass, length); }, nullptr);
}

int32_t ScriptingArrayLength(mrt::ArrayBase* array)
{
    return array ? array->Length() : 0;
}

void* ScriptingArrayElementPtr(mrt::ArrayBase* array, int32_t index, int32_t elementSize)
{
    return reinterpret_cast<char*>(array) + mrt::ArrayBase::kDataOffset + static_cast<ptrdiff_t>(index) * elementSize;
}

void* ScriptingArrayElementPtrRef(mrt::ArrayBase* array, int32_t index)
{
    return ScriptingArrayElementPtr(array, index, 8);
}

void ScriptingArraySetReference(mrt::ArrayBase* array, int32_t index, mrt::Object* object)
{
    // The array counts its references: store through it, not by writing bytes.
    array->SetReference(index, ScriptingObjectPtr(object));
}

static thread_local bool t_Attached = false;

void ScriptingThreadAttach()
{
    if (!CurrentThread::IsMainThread())
        t_Attached = true;
}

bool ScriptingThreadIsAttached()
{
    return t_Attached || CurrentThread::IsMainThread();
}
