#pragma once

// PPtr: a reference to an engine object by instance id. Dereferencing finds
// the live object in the registry and, for an object of a serialized file
// that is not in memory, loads it through the persistent manager.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Utilities/CoreString.h"

// Null for ids <= 0; else the persistent manager's load of that id.
Object* LoadPersistentObject(InstanceID id);
// With the flag, the persistent manager's load by id; without, PPtrResolve.
Object* LoadObjectOrResolve(InstanceID id, bool load);
// The main-thread dereference: registry, then the file.
Object* PPtrResolve(InstanceID id);
// The dereference that also checks the class: null unless the object is a T.
Object* PPtrResolveChecked(InstanceID id, const RuntimeTypeRecord* type);
// The checked dereference of a reference just read: under kReadingForLoad the
// target is produced for the running load (LoadObjectOrResolve with load).
Object* ResolveReadReference(InstanceID id, const RuntimeTypeRecord* type, uint32_t transferFlags);

LocalSerializedObjectIdentifier MapInstanceIDToFileAndPathID(InstanceID id);
InstanceID MapFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID);

// "PPtr<" + class name + ">", kept for the life of the process.
const char* MakePPtrTypeString(const char* className);

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(InstanceID id) : m_InstanceID(id) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }
    bool IsNull() const { return m_InstanceID == 0; }

    // Unchecked: the stored id is trusted to name a T.
    T* Resolve() const { return static_cast<T*>(PPtrResolve(m_InstanceID)); }
    T* ResolveChecked() const { return static_cast<T*>(PPtrResolveChecked(m_InstanceID, T::GetTypeStatic())); }
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const char* typeString = MakePPtrTypeString(T::GetClassStringStatic());
        return typeString;
    }

    // Serialized form: int32 "m_FileID", int64 "m_PathID". Visitors with the
    // serialized-file flag map ids to file references and back; in-memory
    // copies carry the instance id itself in "m_FileID".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.RemapInstanceID(m_InstanceID, kPPtrFieldMetaFlags);
        }
        else
        {
            const bool mapsIDs = (transfer.GetFlags() & kReadWriteFromSerializedFile) != 0;
            int32_t fileID = 0;
            int64_t pathID = 0;
            if (transfer.IsWriting())
            {
                if (mapsIDs)
                {
                    LocalSerializedObjectIdentifier local = MapInstanceIDToFileAndPathID(m_InstanceID);
                    fileID = local.localSerializedFileIndex;
                    pathID = local.localIdentifierInFile;
                }
                else
                    fileID = m_InstanceID;
            }
            const bool hasFileID = transfer.Transfer(fileID, "m_FileID", kPPtrFieldMetaFlags);
            const bool hasPathID = transfer.Transfer(pathID, "m_PathID", kPPtrFieldMetaFlags);
            if (transfer.IsReading() && (hasFileID || hasPathID))
                m_InstanceID = mapsIDs ? MapFileAndPathIDToInstanceID(fileID, pathID) : fileID;
        }
    }

private:
    InstanceID m_InstanceID;
};
