#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(TestObject, &EditorExtension::s_TypeRecord, "TestObject", "", 900001, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(TestDerivedObject, &TestObject::s_TypeRecord, "TestDerivedObject", "", 900002, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(TestOtherObject, &EditorExtension::s_TypeRecord, "TestOtherObject", "", 900003, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(TestNamedAsset, &NamedObject::s_TypeRecord, "TestNamedAsset", "", 900004, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

TestObject::~TestObject()
{
    // The counter is optional; a test that wants to count destructions points it at its own
    // integer.
    if (destructed)
        ++*destructed;
}

void TestObject::CleanupBeforeDestroy()
{
    if (cleanedUp)
        ++*cleanedUp;
    Super::CleanupBeforeDestroy();
}

namespace
{
    InstanceID s_FirstRuntimeID = 0;

    std::vector<void (*)()>& TestTypeRegistrations()
    {
        // A function-local static is built on first use, so a TestTypeRegistrar in another source
        // unit can add to it during static initialisation, whatever order the units run in.
        static std::vector<void (*)()> functions;
        return functions;
    }

    void RegisterBaseClassesTestTypes()
    {
        // Before any object of the program exists: the tests read it back.
        s_FirstRuntimeID = GenerateRuntimeInstanceID();
        RegisterTypeWithModule(TestObject::s_TypeRecord, "Core", ProduceHelper<TestObject>);
        RegisterTypeWithModule(TestDerivedObject::s_TypeRecord, "Core", ProduceHelper<TestDerivedObject>);
        RegisterTypeWithModule(TestOtherObject::s_TypeRecord, "Core", ProduceHelper<TestOtherObject>);
        RegisterTypeWithModule(TestNamedAsset::s_TypeRecord, "Core", ProduceHelper<TestNamedAsset>);
        // Types added through TestTypeRegistrar come after the four above, so they may derive from
        // them.
        for (void (*registerTypes)() : TestTypeRegistrations())
            registerTypes();
    }

    void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterBaseClassesTestTypes); }
    const EngineTestSetup s_Setup(&FillOptions);

    void CaptureLog(void* userData, const LogEntry& entry, LogType, bool)
    {
        // A null message is stored as an empty text, since std::string can't be built from null.
        static_cast<LogCapture*>(userData)->entries.push_back(
            LogCapture::Entry{entry.message ? entry.message : "", entry.mode, entry.instanceID});
    }
}

TestTypeRegistrar::TestTypeRegistrar(void (*registerTypes)())
{
    TestTypeRegistrations().push_back(registerTypes);
}

InstanceID GetFirstRuntimeInstanceIDOfProgram()
{
    return s_FirstRuntimeID;
}

LogCapture::LogCapture()
{
    // The object's own address is the callback's user data, so it must stay in place until the
    // destructor unregisters the same pair.
    RegisterLogCallback(CaptureLog, this);
}

LogCapture::~LogCapture()
{
    UnregisterLogCallback(CaptureLog, this);
}

int LogCapture::Count(const std::string& message) const
{
    int count = 0;
    // Counts whole-message matches, whereas Contains accepts a fragment.
    for (const Entry& e : entries)
        count += e.message == message ? 1 : 0;
    return count;
}

bool LogCapture::Contains(const std::string& fragment) const
{
    for (const Entry& e : entries)
        if (e.message.find(fragment) != std::string::npos)
            return true;
    return false;
}

// The previous manager is saved before the body replaces it, so fakes can be nested as long as
// they are destroyed in reverse order.
FakePersistentManager::FakePersistentManager() : m_Previous(GetPersistentManagerPtr())
{
    SetPersistentManager(this);
}

FakePersistentManager::~FakePersistentManager()
{
    // The previous manager is put back first, so this half-destroyed fake is no longer the current
    // one while its objects are destroyed.
    SetPersistentManager(m_Previous);
    for (int32_t id : m_Loaded)
        DestroyObjectNoPersistentCheck(FindObjectInRegistry(id));
}

void FakePersistentManager::AddObject(const std::string& path, int64_t localID, const RuntimeTypeRecord* type, int32_t value)
{
    m_Objects[Key{path, localID}] = FileObject{type, value};
}

int32_t FakePersistentManager::InstanceIDForPathAndLocalID(const core::string& path, int64_t localID)
{
    Key key{std::string(path.c_str()), localID};
    auto it = m_IDs.find(key);
    if (it != m_IDs.end())
        return it->second;
    // The same path and local id give the same instance id on each call; a new pair takes the next
    // id, two higher. Both maps are filled together so that either direction can be looked up.
    m_HighestID += 2;
    m_IDs[key] = m_HighestID;
    m_Keys[m_HighestID] = key;
    return m_HighestID;
}

int32_t FakePersistentManager::FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
    if (pathID == 0)
        return 0;
    std::string path;
    if (fileID == 0)
        path = currentFile;
    else if (fileID > 0 && (size_t)fileID <= externals.size())
        path = externals[fileID - 1];
    else
        return 0;
    return InstanceIDForPathAndLocalID(core::string(path.c_str()), pathID);
}

LocalSerializedObjectIdentifier FakePersistentManager::InstanceIDToFileAndPathID(int32_t instanceID)
{
    LocalSerializedObjectIdentifier result;
    auto it = m_Keys.find(instanceID);
    if (instanceID == 0 || it == m_Keys.end())
        return result;
    if (it->second.path != currentFile)
    {
        size_t i = 0;
        while (i < externals.size() && externals[i] != it->second.path)
            ++i;
        // A file not referred to before is appended, so asking can grow the list: with one
        // external already listed, an object in a second file gets index 2.
        if (i == externals.size())
            externals.push_back(it->second.path);
        result.localSerializedFileIndex = (int32_t)i + 1;
    }
    result.localIdentifierInFile = it->second.localID;
    return result;
}

bool FakePersistentManager::IsObjectLoadable(int32_t instanceID)
{
    auto it = m_Keys.find(instanceID);
    // Looks only at the added objects; missingFiles is consulted when loading.
    return it != m_Keys.end() && m_Objects.count(it->second) != 0;
}

Object* FakePersistentManager::LoadObjectForPPtr(int32_t instanceID)
{
    // Counts every request, including those answered by a live object or ending in null.
    ++loadCalls;
    if (Object* live = FindObjectInRegistry(instanceID))
        return live;
    auto key = m_Keys.find(instanceID);
    if (key == m_Keys.end())
        return nullptr;
    auto file = m_Objects.find(key->second);
    if (file == m_Objects.end() || missingFiles.count(key->second.path))
        return nullptr;
    Object* object = ProduceObjectOfType(Object::GetTypeStatic(), file->second.type, instanceID, kMemBaseObject,
                                         kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->SetIsPersistent(true);
    // Is also accepts TestDerivedObject; objects of other types are loaded without the value.
    if (object->Is<TestObject>())
        static_cast<TestObject*>(object)->value = file->second.value;
    // Remembered so that the destructor can destroy what this fake created; objects that were
    // already live are not listed.
    m_Loaded.push_back(instanceID);
    return object;
}

int FakePersistentManager::LoadFileCompletely(const core::string& path)
{
    std::string p(path.c_str());
    if (missingFiles.count(p))
        return 1;
    // Loading may add ids but leaves m_Objects alone, so the loop stays valid. A path with no
    // objects still returns 0, and only a missing file returns 1.
    for (auto& entry : m_Objects)
    {
        if (entry.first.path == p)
            LoadObjectForPPtr(InstanceIDForPathAndLocalID(path, entry.first.localID));
    }
    return 0;
}

void FakePersistentManager::LoadObjectList(const int32_t* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Recorded before the load, so ids that fail to load are listed too, in request order.
        listedLoads.push_back(ids[i]);
        LoadObjectForPPtr(ids[i]);
    }
}

void FakePersistentManager::MakeObjectUnpersistent(int32_t instanceID, int)
{
    // The request is recorded even when no such object is live. The object itself survives and
    // merely loses its persistent mark.
    unpersisted.push_back(instanceID);
    if (Object* object = FindObjectInRegistry(instanceID))
        object->SetIsPersistent(false);
}
