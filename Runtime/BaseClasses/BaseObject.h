#pragma once

// Object: the root of every engine object, its instance id and the registry
// that maps ids to live objects.
//
// Serializable classes describe their fields once, in a member template
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
// that calls transfer.Transfer(field, "m_Name", metaFlags) for each field
// (it answers whether a reading visitor found the field), transfer.Align(),
// transfer.SetVersion(n), transfer.IsVersionAtMost(n), transfer.IsReading(),
// transfer.IsWriting(), transfer.GetFlags() (TransferFlags.h) and, for object
// references, the PPtr's own Transfer. The serialization visitors drive these
// templates from the five virtual passes below.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"

class BinaryWriteVisitor;
class BinaryReadVisitor;
class PPtrRemapVisitor;
class TypeTreeBuildVisitor;
class TypeTreeReadVisitor;
class Object;

typedef int32_t InstanceID;

typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventCode);

enum ObjectEventCode
{
    kObjectEventRendererWillRender = 0,
    kObjectEventRendererBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimatorChanged = 3,
};

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> referenceCount;
};

// Owner of every EventEntry node.
class EventManager
{
public:
    static void AddEvent(EventEntry*& head, ObjectEventCallback callback, void* userData);
    static void RemoveEvent(EventEntry*& head, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const EventEntry* head, ObjectEventCallback callback, void* userData);
    static void InvokeEvent(EventEntry* head, Object* object, int eventCode);
    static void FreeList(EventEntry*& head);
};

class Object
{
public:
    // Bits of the flag word.
    static constexpr uint32_t kMemLabelBits = 12;
    static constexpr uint32_t kMemLabelMask = (1u << kMemLabelBits) - 1;
    static constexpr uint32_t kHideFlagsShift = 13;
    static constexpr uint32_t kHideFlagsMask = 0x7Fu << kHideFlagsShift;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kTypeIndexShift = 21;
    static constexpr uint32_t kTypeIndexMask = 0x7FFu;

    explicit Object(MemLabelId label);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual void CleanupBeforeDestroy() {}
    virtual void AwakeAfterLoad(int /*mode*/) {}
    virtual void PostLoadAssetWork() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ResetFromContext() {}
    virtual bool HasScriptOwnedManagedPeer() const { return false; }
    virtual const RuntimeTypeRecord* GetTypeRecord() const { return &s_TypeRecord; }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* /*name*/) {}
    virtual bool HasClassFlag() const { return false; }
    virtual void SetHideFlags(uint32_t flags);
    virtual size_t GetExtraMemorySize() const { return 0; }
    // A managed object: a strong cached handle to it. Null: the peer sees its
    // native object as destroyed and the handle is freed.
    virtual void SetCachedScriptingObject(mrt::Object* managedObject);
    virtual bool HasVariableSerializedLayout() const { return false; }
    virtual void TransferBinaryWrite(BinaryWriteVisitor&) {}
    virtual void TransferBinaryRead(BinaryReadVisitor&) {}
    virtual void TransferRemapPPtrs(PPtrRemapVisitor&) {}
    virtual void TransferTypeTreeBuild(TypeTreeBuildVisitor&) {}
    virtual void TransferTypeTreeRead(TypeTreeReadVisitor&) {}

    // Object has no serialized fields.
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}

    static RuntimeTypeRecord s_TypeRecord;
    static const RuntimeTypeRecord* GetTypeStatic() { return &s_TypeRecord; }
    static const char* GetClassStringStatic() { return "Object"; }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }
    uint32_t GetFlagWord() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return MemLabelId((int32_t)(m_Flags & kMemLabelMask)); }
    uint32_t GetRuntimeTypeIndex() const { return m_Flags >> kTypeIndexShift; }
    uint32_t GetHideFlags() const { return (m_Flags & kHideFlagsMask) >> kHideFlagsShift; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent) { m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit); }
    // Writes the index of the object's class record into the flag word.
    void SetRuntimeTypeIndexFromRecord();
    const EventEntry* GetEventList() const { return m_EventIndex; }
    const ScriptingGCHandle& GetScriptingHandle() const { return m_MonoReference; }

    // The type test against a class record.
    bool Is(const RuntimeTypeRecord* type) const { return IsRuntimeTypeIndexDerivedFrom(GetRuntimeTypeIndex(), *type); }
    template<class T>
    bool Is() const { return Is(T::GetTypeStatic()); }

    static void AssignNewInstanceID(Object* object);
    static void AssignNewInstanceIDNoLock(Object* object);

    static void FindObjectsOfType(const RuntimeTypeRecord* type, dynamic_array<Object*>& out, bool sorted);
    static void FindAllObjectIDsOfType(const RuntimeTypeRecord* type, dynamic_array<InstanceID>& out, bool sorted);

    static void AddEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static void RemoveEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData);
    static void InvokeEventCallbacks(Object* object, int eventCode);

    static bool TestHideFlagBit2(const Object* object) { return (object->m_Flags & (1u << 15)) != 0; }

private:
    friend void UnregisterObjectInstance(Object* object);

    InstanceID m_InstanceID;
    uint32_t m_Flags;
    EventEntry* m_EventIndex;
    ScriptingGCHandle m_MonoReference;
};

// The five transfer passes of a serializable class, each driving the class's
// Transfer template. DECLARE goes into the class; IMPLEMENT into a unit that
// includes the five visitors' headers.
#define DECLARE_OBJECT_SERIALIZE()                                          \
    void TransferBinaryWrite(BinaryWriteVisitor& transfer) override;        \
    void TransferBinaryRead(BinaryReadVisitor& transfer) override;          \
    void TransferRemapPPtrs(PPtrRemapVisitor& transfer) override;           \
    void TransferTypeTreeBuild(TypeTreeBuildVisitor& transfer) override;    \
    void TransferTypeTreeRead(TypeTreeReadVisitor& transfer) override;

#define IMPLEMENT_OBJECT_SERIALIZE(ClassName)                                                    \
    void ClassName::TransferBinaryWrite(BinaryWriteVisitor& transfer) { Transfer(transfer); }      \
    void ClassName::TransferBinaryRead(BinaryReadVisitor& transfer) { Transfer(transfer); }        \
    void ClassName::TransferRemapPPtrs(PPtrRemapVisitor& transfer) { Transfer(transfer); }         \
    void ClassName::TransferTypeTreeBuild(TypeTreeBuildVisitor& transfer) { Transfer(transfer); }  \
    void ClassName::TransferTypeTreeRead(TypeTreeReadVisitor& transfer) { Transfer(transfer); }

// Managed code reads a native object's instance id at this offset.
size_t GetOffsetOfInstanceIDInCPlusPlusObject();

// Factory of a concrete class: allocates with the label and constructs.
template<class T>
Object* ProduceHelper(MemLabelId label, ObjectCreationMode)
{
    void* memory = AllocateWithLabel(sizeof(T), label, alignof(T) < 8 ? 8 : alignof(T));
    return new (memory) T(label);
}

// The one way to create an object of a registered class. Null when the class
// has no factory, the factory fails or the object is not a baseType (that
// object is reset and destroyed). Mode 0 registers under the registry lock, 2
// without it, 1 leaves an object with a given id unregistered.
Object* ProduceObjectOfType(const RuntimeTypeRecord* baseType, const RuntimeTypeRecord* concreteType, InstanceID id,
                            MemLabelId label, ObjectCreationMode mode);
template<class T>
T* CreateObjectOfType(MemLabelId label = kMemBaseObject)
{
    return static_cast<T*>(ProduceObjectOfType(T::GetTypeStatic(), T::GetTypeStatic(), 0, label, kCreateObjectDefault));
}

InstanceID GenerateRuntimeInstanceID();

void RegisterObjectInstance(Object* object);
void RegisterObjectInstanceLocked(Object* object);
void RegisterLoadedObjectInstance(Object* object);
void UnregisterObjectInstance(Object* object);

void DestroySingleObject(Object* object);
void DestroyObjectNoPersistentCheck(Object* object);
void DestroyObjectUnlocked(Object* object);
void DeleteUnregisteredObject(Object* object);

// Look-ups. The unlocked one is for the main thread; it takes the id map's
// reader lock so that a loading thread may register meanwhile.
Object* FindObjectInRegistry(InstanceID id);
Object* InstanceIDToObjectThreadSafe(InstanceID id, bool locked);
bool IsInstanceIDAvailable(InstanceID id);
void FilterLiveInstanceIDs(InstanceID* ids, size_t count);
size_t GetRegisteredObjectCount();
// Whether the pointer is a registered object of that exact runtime type. The
// pointer is only compared, never read, so it may be one already freed.
bool IsRegisteredObjectPointer(const Object* object, uint32_t runtimeTypeIndex);

Mutex& GetObjectRegistryMutex();
MemLabelId GetBaseObjectLabel();

bool IsPlayMode();
uint32_t GetDisallowedCallFlags();
uint32_t SetDisallowedCallFlags(uint32_t flags);

enum DisallowedCallFlags : uint32_t
{
    kDisallowImmediateDestroy = 1u << 0,
    kDisallowSendMessage = 1u << 2,
};

// Object registry start-up and shut-down (run by the init/clean-up list; also
// callable directly).
void InitializeObjectRegistry();
void CleanupObjectRegistry();
bool IsObjectRegistryInitialized();

// EditorExtension: the base of named objects, game objects and components.
class EditorExtension : public Object
{
    DECLARE_RUNTIME_TYPE(EditorExtension, Object)
public:
    explicit EditorExtension(MemLabelId label) : Object(label) {}
};

// Registers the classes of this area (run with the class registration, after
// the object registry registered Object).
void RegisterBaseClassesTypes();
