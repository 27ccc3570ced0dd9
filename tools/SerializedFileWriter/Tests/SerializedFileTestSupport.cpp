/*
 * Supplies what the serialized file tests share: object types with simple fields, a log recorder,
 * a way to open a file from bytes in memory, and a sample file with known contents. The types are
 * registered through a start option of the test environment, so they exist once the engine has
 * started. A typical test builds bytes with MakeSampleWriter, opens them with OpenFromBytes while
 * an SFLogCapture is alive, and releases the file it got.
 */
#include "tools/SerializedFileWriter/Tests/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <new>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(SFTestAsset, &EditorExtension::s_TypeRecord, "SFTestAsset", "", kSFTestAssetClassID, 0, 0);
RUNTIME_TYPE_RECORD(SFTestManager, &EditorExtension::s_TypeRecord, "SFTestManager", "", kSFTestManagerClassID, 0, 0);

RUNTIME_TYPE_RECORD(SFTestScriptEarly, &EditorExtension::s_TypeRecord, "SFTestScriptEarly", "", 31003, 0, 0);
RUNTIME_TYPE_RECORD(SFTestScriptLate, &EditorExtension::s_TypeRecord, "SFTestScriptLate", "", 31004, 0, 0);
void SFTestScriptEarly::AwakeAfterLoad(int) { AwakeOrder().push_back(GetInstanceID()); }
void SFTestScriptLate::AwakeAfterLoad(int) { AwakeOrder().push_back(GetInstanceID()); }

bool SFTestAsset::s_DereferenceWhileReading = false;
bool SFTestAsset::s_ProduceReferenceWhileReading = false;

// The write, read and type-tree visitors all go through Transfer, so the stored bytes and the
// generated tree follow one description of the fields.
void SFTestAsset::TransferBinaryWrite(BinaryWriteVisitor& transfer) { Transfer(transfer); }
void SFTestAsset::TransferBinaryRead(BinaryReadVisitor& transfer) { Transfer(transfer); }
void SFTestAsset::TransferRemapPPtrs(PPtrRemapVisitor&) {}
void SFTestAsset::TransferTypeTreeBuild(TypeTreeBuildVisitor& transfer) { Transfer(transfer); }
void SFTestAsset::TransferTypeTreeRead(TypeTreeReadVisitor& transfer) { Transfer(transfer); }
void SFTestAsset::AwakeAfterLoad(int)
{
    // A snapshot of the counter, which lets a test tell calls made before the awake from later
    // ones.
    postLoadCallsAtAwake = postLoadCalls;
    AwakeOrder().push_back(GetInstanceID());
}

void SFTestManager::TransferBinaryWrite(BinaryWriteVisitor& transfer) { Transfer(transfer); }
void SFTestManager::TransferBinaryRead(BinaryReadVisitor& transfer) { Transfer(transfer); }
void SFTestManager::TransferRemapPPtrs(PPtrRemapVisitor&) {}
void SFTestManager::TransferTypeTreeBuild(TypeTreeBuildVisitor& transfer) { Transfer(transfer); }
void SFTestManager::TransferTypeTreeRead(TypeTreeReadVisitor& transfer) { Transfer(transfer); }
void SFTestManager::AwakeAfterLoad(int) { AwakeOrder().push_back(GetInstanceID()); }

std::vector<InstanceID>& AwakeOrder()
{
    // One list for the whole process, created on first use. Nothing here empties it; a test that
    // compares the order has to clear it first.
    static std::vector<InstanceID> order;
    return order;
}

namespace
{
void RegisterSerializedFileTestTypes()
{
    // Static, so the attribute arrays stay valid after this function returns.
    static const RuntimeTypeAttribute kAssetAttributes[] = {{FormerClassIDAttributeKind(), &kSFFormerAssetClassID}};
    static const RuntimeTypeAttribute kManagerAttributes[] = {{FormerClassIDsAttributeKind(), kSFFormerManagerClassIDs}};
    RegisterTypeWithModule(SFTestAsset::s_TypeRecord, "Core", ProduceHelper<SFTestAsset>, nullptr, nullptr, nullptr,
                           kAssetAttributes, 1);
    RegisterTypeWithModule(SFTestManager::s_TypeRecord, "Core", ProduceHelper<SFTestManager>, nullptr, nullptr, nullptr,
                           kManagerAttributes, 1);
    RegisterTypeWithModule(SFTestScriptEarly::s_TypeRecord, "Core", ProduceHelper<SFTestScriptEarly>);
    RegisterTypeWithModule(SFTestScriptLate::s_TypeRecord, "Core", ProduceHelper<SFTestScriptLate>);
}

void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterSerializedFileTestTypes); }
// Constructed during static initialization, so the types get registered without a call from any
// test.
const EngineTestSetup s_Setup(&FillOptions);

void Capture(void* userData, const LogEntry& entry, LogType, bool)
{
    // userData is the SFLogCapture that registered itself. A null message is stored as an empty
    // string, because std::string cannot be built from a null pointer.
    static_cast<SFLogCapture*>(userData)->entries.push_back({entry.message ? entry.message : "", entry.mode});
}

// Owns a copy of the bytes it serves, so the file may outlive the caller's.
class OwnedMemoryReader : public MemoryCacheReader
{
public:
    // Takes ownership of the array, which must come from new: the destructor deletes it.
    explicit OwnedMemoryReader(dynamic_array<uint8_t>* bytes) : MemoryCacheReader(*bytes), m_Bytes(bytes) {}
    ~OwnedMemoryReader() override { delete m_Bytes; }

private:
    dynamic_array<uint8_t>* m_Bytes;
};
} // namespace

// Recording lasts as long as the object lives, so create it before the call whose messages matter.
// Its address is registered, so it has to stay where it was constructed.
SFLogCapture::SFLogCapture() { RegisterLogCallback(Capture, this); }
SFLogCapture::~SFLogCapture() { UnregisterLogCallback(Capture, this); }

bool SFLogCapture::Has(const std::string& message) const
{
    // Compares the whole text; part of a message does not match.
    for (const Entry& e : entries)
        if (e.message == message)
            return true;
    return false;
}

int SFLogCapture::Errors() const
{
    int count = 0;
    for (const Entry& e : entries)
        count += (e.mode & kLogModeError) ? 1 : 0;
    return count;
}

SerializedFile* OpenFromBytes(const std::vector<uint8_t>& bytes, int* result, uint32_t fileOptions)
{
    SerializedFile* file = CreateSerializedFile(kMemSerialization);
    dynamic_array<uint8_t>* copy = new dynamic_array<uint8_t>(kMemTempAlloc);
    copy->assign(bytes.data(), bytes.data() + bytes.size());
    void* memory = AllocateWithLabel(sizeof(OwnedMemoryReader), kMemSerialization, alignof(OwnedMemoryReader));
    // The reader is handed to the file and is not freed here, on failure either.
    OwnedMemoryReader* reader = new (memory) OwnedMemoryReader(copy);
    *result = file->InitializeReadFromSource(reader, nullptr, fileOptions, 0, -1);
    // On failure the file is released and null returned, so a caller releases only a non-null
    // result. The code in *result tells the reason.
    if (*result != 0)
    {
        file->Release();
        return nullptr;
    }
    return file;
}

SerializedFileWriter MakeSampleWriter(const SerializedFileWriterOptions& options)
{
    SerializedFileWriter writer(options);
    SFTestAsset* first = CreateObjectOfType<SFTestAsset>();
    // Four different bytes make a wrong byte order visible: reversed, the value would read
    // 0x04030201. The negative numbers check the sign, and 70000 does not fit in 16 bits.
    first->value = 0x01020304;
    first->small = -2;
    first->text = "hello";
    first->numbers = {5, -1, 70000};
    first->ratio = 0.25;
    SFTestAsset* second = CreateObjectOfType<SFTestAsset>();
    second->value = 7;
    second->text = "";
    SFTestManager* manager = CreateObjectOfType<SFTestManager>();
    manager->level = 3;
    // Path ids have to ascend, hence the manager first. The gap between 2 and 10 gives tests an id
    // that is not in the file, such as 5.
    writer.AddObject(1, *manager);
    writer.AddObject(2, *first);
    writer.AddObject(10, *second);
    DestroySingleObject(first);
    DestroySingleObject(second);
    DestroySingleObject(manager);
    writer.AddExternal("library/other.assets", {1, 2, 3, 4}, 3);
    // File index 1 is the external added just above, since index 0 means the file itself.
    writer.AddScriptReference(1, 11500);
    return writer;
}
