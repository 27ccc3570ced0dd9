#pragma once

// What the object model needs of the persistent manager. The serialization
// layer installs its manager here; until then the object model works on
// run-time objects only and every load answers null.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class Object;

// A reference as a file stores it: the index into the file's list of external
// files (0 = the file itself) and the local identifier there.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

class IPersistentManager
{
public:
    virtual ~IPersistentManager() {}

    // Relative to the file being read; 0 for path id 0 or an unknown file id.
    virtual int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) = 0;
    // Relative to the file being written; (0, 0) for id 0 or an id of no file.
    virtual LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID) = 0;
    virtual int32_t InstanceIDForPathAndLocalID(const core::string& path, int64_t localIdentifierInFile) = 0;
    virtual Object* FindLoadingObject(int32_t instanceID) = 0;
    virtual bool IsObjectLoadable(int32_t instanceID) = 0;
    virtual Object* LoadObjectByInstanceID(int32_t instanceID, int lockFlags) = 0;
    virtual Object* LoadObjectForPPtr(int32_t instanceID) = 0;
    // 0 on success, non-zero when the file cannot be opened.
    virtual int LoadFileCompletely(const core::string& path) = 0;
    virtual void LoadObjectList(const int32_t* instanceIDs, size_t count) = 0;
    virtual void MakeObjectUnpersistent(int32_t instanceID, int mode) = 0;
};

IPersistentManager* GetPersistentManagerPtr();
void SetPersistentManager(IPersistentManager* manager);
