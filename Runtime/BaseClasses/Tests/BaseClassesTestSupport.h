#pragma once

// Classes, a fake persistent manager and log capture shared by the tests of
// this folder. The registry is set up once per test program, before any test
// runs (a global test environment).

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/PreloadManager/PreloadData.h"

class TestObject : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(TestObject, EditorExtension)
public:
    explicit TestObject(MemLabelId label) : EditorExtension(label) {}
    ~TestObject() override;
    void CleanupBeforeDestroy() override;

    PPtr<TestObject> reference;
    int32_t value = 0;
    // Set by the destructor and by CleanupBeforeDestroy when non-null.
    int* destructed = nullptr;
    int* cleanedUp = nullptr;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(reference, "m_Reference");
    }
};

class TestDerivedObject : public TestObject
{
    DECLARE_RUNTIME_TYPE(TestDerivedObject, TestObject)
public:
    explicit TestDerivedObject(MemLabelId label) : TestObject(label) {}
};

// Not a TestObject.
class TestOtherObject : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(TestOtherObject, EditorExtension)
public:
    explicit TestOtherObject(MemLabelId label) : EditorExtension(label) {}
};

class TestNamedAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(TestNamedAsset, NamedObject)
public:
    explicit TestNamedAsset(MemLabelId label) : NamedObject(label) {}
};

// The engine's preload data, for the manager-loading tests.
typedef PreloadData TestPreloadData;

// Managers named like the engine's, for the manager table (the input, time,
// player settings, build settings and initialise-on-load managers are the
// engine's own).
#define TEST_MANAGER_CLASS(ClassName)                                   \
    class ClassName : public GlobalGameManager                          \
    {                                                                   \
        DECLARE_RUNTIME_TYPE(ClassName, GlobalGameManager)              \
    public:                                                             \
        explicit ClassName(MemLabelId label) : GlobalGameManager(label) {} \
    };
#undef TEST_MANAGER_CLASS

// Other test files of this program register their classes through a static
// registrar; the environment calls every registered function after the base
// classes and before the type indices are assigned (once per program).
struct TestTypeRegistrar
{
    explicit TestTypeRegistrar(void (*registerTypes)());
};

// The first run-time id handed out in this program (taken before any test).
InstanceID GetFirstRuntimeInstanceIDOfProgram();

// A persistent manager over an in-memory table of files: each (path, local
// id) pair gets a positive id; objects are "read" by a creator function.
class FakePersistentManager : public IPersistentManager
{
public:
    struct FileObject
    {
        const RuntimeTypeRecord* type;
        int32_t value;
    };

    FakePersistentManager();
    ~FakePersistentManager() override;

    void AddObject(const std::string& path, int64_t localID, const RuntimeTypeRecord* type, int32_t value = 0);
    void SetFileMissing(const std::string& path) { missingFiles[path] = true; }
    // The file of id mapping: file index 0 is the file being read or written.
    void SetCurrentFile(const std::string& path) { currentFile = path; }
    void AddExternalFile(const std::string& path) { externals.push_back(path); }

    int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override;
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID) override;
    int32_t InstanceIDForPathAndLocalID(const core::string& path, int64_t localID) override;
    Object* FindLoadingObject(int32_t) override { return nullptr; }
    bool IsObjectLoadable(int32_t instanceID) override;
    Object* LoadObjectByInstanceID(int32_t instanceID, int) override { return LoadObjectForPPtr(instanceID); }
    Object* LoadObjectForPPtr(int32_t instanceID) override;
    int LoadFileCompletely(const core::string& path) override;
    void LoadObjectList(const int32_t* ids, size_t count) override;
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;

    int loadCalls = 0;
    std::vector<int32_t> unpersisted;
    std::vector<int32_t> listedLoads;
    std::string currentFile;
    std::vector<std::string> externals;
    std::map<std::string, bool> missingFiles;

private:
    struct Key
    {
        std::string path;
        int64_t localID;
        bool operator<(const Key& o) const { return path != o.path ? path < o.path : localID < o.localID; }
    };
    std::map<Key, int32_t> m_IDs;
    std::map<int32_t, Key> m_Keys;
    std::map<Key, FileObject> m_Objects;
    std::vector<int32_t> m_Loaded;
    int32_t m_HighestID = 0;
    IPersistentManager* m_Previous;
};

// Collects log entries while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    struct Entry
    {
        std::string message;
        uint32_t mode;
        int32_t instanceID;
    };
    std::vector<Entry> entries;
    int Count(const std::string& message) const;
    bool Contains(const std::string& fragment) const;
};
