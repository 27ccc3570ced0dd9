// Reads damaged bytes into a game object and its transform: counts that do
// not fit the bytes left are refused, references to other kinds of objects
// come back null, and nothing is left half-linked.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    // A game object as files up to version 4 stored it: its stored tree
    // guides the read of the bytes.
    struct OldGameObject
    {
        dynamic_array<ComponentPairOldLayout> m_Component;
        uint32_t m_Layer = 0;
        core::string m_Name;
        uint16_t m_Tag = 0;
        bool m_IsActive = false;
        static const char* GetTypeString() { return "GameObject"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(4);
            transfer.Transfer(m_Component, "m_Component", 65);
            transfer.Transfer(m_Layer, "m_Layer");
            transfer.Transfer(m_Name, "m_Name");
            transfer.Transfer(m_Tag, "m_Tag");
            transfer.Transfer(m_IsActive, "m_IsActive");
        }
    };

    const TypeTree& OldLayoutTree()
    {
        static TypeTree tree;
        static bool built = false;
        if (!built)
        {
            OldGameObject stored;
            BuildTypeTreeForValue(stored, "GameObject", tree);
            built = true;
        }
        return tree;
    }

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starts the engine on the first input; it stays up while the fuzzer runs.
    StartProgramEngine();
    if (size == 0)
        return 0;
    // The first byte picks the object, the rest is its stored form.
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    if (data[0] & 4)
    {
        GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
        ReadValueWithTypeTree(*go, "GameObject", OldLayoutTree(), buffer);
        go->GetComponentContainerInternal().clear();
        DestroySingleObject(go);
    }
    else if (data[0] & 1)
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
