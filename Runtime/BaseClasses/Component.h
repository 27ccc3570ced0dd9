#pragma once

// The base of everything attached to a game object.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/DependencyCollector.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferFlags.h"

class GameObject;

namespace Vezoz
{
class Component : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(Component, EditorExtension)
public:
    DECLARE_OBJECT_SERIALIZE()
    explicit Component(MemLabelId label) : EditorExtension(label), m_GameObject(nullptr) {}

    void AwakeAfterLoad(int) override {}
    void CheckConsistency() override;
    // Leaves its game object's list; the back-link stays for the destructors.
    void CleanupBeforeDestroy() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    virtual uint32_t GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(int) {}
    virtual bool HasEnabledState() const { return false; }
    virtual bool GetEnabled() const { return true; }
    virtual void SetEnabled(bool enabled);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Stores the back-link only.
    void SetGameObject(GameObject* gameObject) { m_GameObject = gameObject; }

    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    // Reports the owning game object (nothing when unattached).
    void ReportDependencies(DependencyCollector& collector) const;
    // The owning game object's id, 0 when unattached.
    InstanceID GetReportedDependency() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.GetFlags() & kIgnoreObjectLinks)
            return;
        PPtr<GameObject> reference(GameObjectIDOf(m_GameObject));
        transfer.Transfer(reference, "m_GameObject", kOwnedReferenceMetaFlags);
        if (transfer.IsReading() || TransferFunction::IsRemapPPtrTransfer())
            m_GameObject = ResolveGameObject(reference.GetInstanceID(), transfer.IsReading() ? transfer.GetFlags() : 0);
    }

protected:
    static InstanceID ObjectIDOf(const Object* object) { return object ? object->GetInstanceID() : 0; }
    static InstanceID GameObjectIDOf(const GameObject* gameObject);
    // Null unless the id names a GameObject.
    static GameObject* ResolveGameObject(InstanceID id, uint32_t transferFlags = 0);

    GameObject* m_GameObject;
};
}

// Registers GameObject and Component (with the class registration).
void RegisterGameObjectTypes();
