// Reads damaged bytes into a game object and its transform: counts that do
// not fit the bytes left are refused, references to other kinds of objects
// come back null, and nothing is left half-linked.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/serialize/ObjectSerialize.h"

namespace
{
    void Initialize()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        RunInitCallbacks();
        InitializeObjectRegistry();
        RegisterBaseClassesTypes();
        RegisterGameObjectTypes();
        RegisterTransformTypes();
        GetTypeRegistry().InitializeAllTypes();
        GetTypeRegistry().CallStaticInitializers();
        GetMessageHandler().Initialize(Object::GetTypeStatic());
        GetTypeRegistry().CallStaticPostInitializers();
        GetMessageHandler().BuildMessageMatrix();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size == 0)
        return 0;
    // The first byte picks the object, the rest is its stored form.
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    if (data[0] & 1)
    {
        GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
        ReadObjectFromBuffer(*go, buffer, (data[0] & 2) ? (uint32_t)kIgnoreObjectLinks : 0u);
        go->GetComponentContainerInternal().clear();
        DestroySingleObject(go);
    }
    else
    {
        Transform* t = CreateObjectOfType<Transform>(kMemBaseObject);
        t->Reset();
        ReadObjectFromBuffer(*t, buffer, (data[0] & 2) ? (uint32_t)kIgnoreObjectLinks : 0u);
        t->CheckConsistency();
        t->GetChildrenInternal().clear();
        t->SetParentInternal(nullptr);
        t->SetGameObject(nullptr);
        DestroySingleObject(t);
    }
    return 0;
}
