// Feeds arbitrary text to JsonUtility's reads: the managed entry, which
// creates a script object and fills every kind of managed field through the
// JSON handler tables (then overwrites one that already holds containers), and
// the native entry into a record holding every field kind the JSON read
// visitor converts. What was read is written back out.

#include <cstddef>
#include <cstdint>

#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Utilities/PropertyName.h"
#include "Runtime/serialize/BitField.h"
#include "fuzz/ManagedFuzzScript.h"
#include "testing/ProgramEngine.h"

namespace
{
struct FuzzJsonRecord
{
    int32_t i = 0;
    int16_t s16 = 0;
    int8_t s8 = 0;
    uint32_t u = 0;
    uint16_t u16 = 0;
    uint8_t flag = 0;
    bool b = false;
    int64_t hex = 0;
    uint64_t u64 = 0;
    float f = 0.0f;
    double d = 0.0;
    core::string name;
    dynamic_array<int32_t> numbers;
    std::vector<core::string> words;
    dynamic_array<uint8_t> flags;
    Vector3f position;
    Quaternionf rotation;
    ColorRGBAf color;
    ColorRGBA32 packed;
    Rectf rect;
    BoundsInt bounds;
    int2_storage cell;
    Matrix4x4f matrix;
    BitField mask;
    PropertyName property;
    AnimationCurve curve;
    Gradient gradient;
    dynamic_array<Gradient> gradients;
    dynamic_array<BitField> masks;
    PPtr<Object> reference;

    static const char* GetTypeString() { return "FuzzJsonRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(i);
        TRANSFER(s16);
        TRANSFER(s8);
        TRANSFER(u);
        TRANSFER(u16);
        TRANSFER_WITH_FLAGS(flag, kFieldMetaTruthValue);
        TRANSFER(b);
        TRANSFER_WITH_FLAGS(hex, kFieldMetaHexInteger);
        TRANSFER(u64);
        TRANSFER(f);
        TRANSFER(d);
        TRANSFER(name);
        TRANSFER(numbers);
        TRANSFER(words);
        TRANSFER_WITH_FLAGS(flags, kFieldMetaTruthValue);
        TRANSFER(position);
        TRANSFER(rotation);
        TRANSFER(color);
        TRANSFER(packed);
        TRANSFER(rect);
        TRANSFER(bounds);
        TRANSFER(cell);
        TRANSFER(matrix);
        TRANSFER(mask);
        TRANSFER(property);
        TRANSFER(curve);
        TRANSFER(gradient);
        TRANSFER(gradients);
        TRANSFER(masks);
        TRANSFER(reference);
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunOncePerProcess([] {
        FuzzManaged::Initialize();
        RegisterJsonManagedHandlers();
    });
    const core::string text(reinterpret_cast<const char*>(data), size, kMemTempAlloc);
    ScriptingClassPtr scriptClass = mrt::TypeOf<FuzzManaged::Script>::Get();
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr created = JsonUtility::FromJson(text, nullptr, scriptClass, &exception);
    if (created)
        JsonUtility::ToJsonString(created.Get(), 0);

    // Existing containers, so that reuse and replacement both happen.
    mrt::Ref<FuzzManaged::Script> script = mrt::New<FuzzManaged::Script>();
    script->numbers = mrt::Array<int32_t>::New(2);
    script->ratios = mrt::List<float>::From({1, 2});
    script->pairArray = mrt::Array<FuzzManaged::Pair>::New(1);
    exception = nullptr;
    if (JsonUtility::FromJson(text, script.Get(), nullptr, &exception))
        JsonUtility::ToJsonString(script.Get(), 1);

    FuzzJsonRecord record;
    core::string error;
    if (JsonUtility::FromJsonNative(text, record, error))
    {
        // What was read writes back out.
        core::string output;
        JsonUtility::ToJsonNative(record, output, 1);
    }
    return 0;
}
