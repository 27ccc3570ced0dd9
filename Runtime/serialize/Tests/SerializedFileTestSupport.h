#pragma once

// Engine classes, log capture and helpers shared by the serialized-file tests.
// The registries are set up once per test program (a global environment).

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/SerializedFile.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// Class ids fit the 16 bits that files before version 16 store per object.
// Fields of every stored kind: leaves, a string, an array and a reference.
class SFTestAsset : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(SFTestAsset, EditorExtension)
public:
    explicit SFTestAsset(MemLabelId label) : EditorExtension(label) {}
    DECLARE_OBJECT_SERIALIZE()
    void AwakeAfterLoad(int mode) override;
    void PostLoadAssetWork() override { ++postLoadCalls; }

    int postLoadCalls = 0;
    // The post-load calls seen when the object awoke.
    int postLoadCallsAtAwake = -1;
    int32_t value = 0;
    int16_t small = 0;
    core::string text;
    std::vector<int32_t> numbers;
    double ratio = 0.0;
    PPtr<SFTestAsset> reference;
    SFTestAsset* dereferenced = nullptr;

    // Set by a test: reading dereferences the reference (which must fail).
    static bool s_DereferenceWhileReading;
    // Set by a test: reading asks for the referenced object to be produced,
    // as managed references of loaded scripts do.
    static bool s_ProduceReferenceWhileReading;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(small, "m_Small");
        transfer.Align();
        transfer.Transfer(text, "m_Text");
        transfer.Transfer(numbers, "m_Numbers");
        transfer.Transfer(ratio, "m_Ratio");
        transfer.Transfer(reference, "m_Reference");
        if (transfer.IsReading() && s_DereferenceWhileReading)
            dereferenced = reference.Resolve();
        if (transfer.IsReading() && s_ProduceReferenceWhileReading && GetPersistentManagerPtr())
            GetPersistentManagerPtr()->LoadObjectByInstanceID(reference.GetInstanceID(), 0);
    }
};

// A second class; its reads record the order in which objects awake.
class SFTestManager : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(SFTestManager, EditorExtension)
public:
    explicit SFTestManager(MemLabelId label) : EditorExtension(label) {}
    DECLARE_OBJECT_SERIALIZE()
    void AwakeAfterLoad(int mode) override;

    int32_t level = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(level, "m_Level");
    }
};

// Script-like classes for the awake order; they store nothing.
class SFTestScriptEarly : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(SFTestScriptEarly, EditorExtension)
public:
    explicit SFTestScriptEarly(MemLabelId label) : EditorExtension(label) {}
    void AwakeAfterLoad(int mode) override;
};
class SFTestScriptLate : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(SFTestScriptLate, EditorExtension)
public:
    explicit SFTestScriptLate(MemLabelId label) : EditorExtension(label) {}
    void AwakeAfterLoad(int mode) override;
};

inline constexpr int32_t kSFTestAssetClassID = 31001;
inline constexpr int32_t kSFTestManagerClassID = 31002;
// Former ids: SFTestManager was 31050 and 31051, SFTestAsset was 31052.
inline constexpr int32_t kSFFormerManagerClassIDs[] = {2, 31050, 31051};
inline constexpr int32_t kSFFormerAssetClassID = 31052;
// A class id that no registered class has.
inline constexpr int32_t kSFUnknownClassID = 31099;

// Instance ids in the order their AwakeAfterLoad ran.
std::vector<InstanceID>& AwakeOrder();

struct SFLogCapture
{
    SFLogCapture();
    ~SFLogCapture();
    SFLogCapture(const SFLogCapture&) = delete;
    SFLogCapture& operator=(const SFLogCapture&) = delete;

    struct Entry
    {
        std::string message;
        uint32_t mode;
    };
    std::vector<Entry> entries;
    bool Has(const std::string& message) const;
    int Errors() const;
};

// Opens file bytes from memory; the result code goes to *result.
SerializedFile* OpenFromBytes(const std::vector<uint8_t>& bytes, int* result, uint32_t fileOptions = 0);

// A writer filled with two assets and one manager.
SerializedFileWriter MakeSampleWriter(const SerializedFileWriterOptions& options);
