// Arbitrary text read as a save record: a small record with every kind of
// member the serializer fills (numbers of each width, texts, an enum, a
// struct, nested lists, dictionaries, a plain-value member and a nested
// record). A read either fills the record or raises the serializer's error;
// what was read is written out, and that text must read back to the same
// text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "testing/ProgramEngine.h"

namespace
{
enum class FuzzKind : int16_t { None = 0, Some = 3 };

struct FuzzPair
{
    float x = 0;
    uint8_t tag = 0;
    char16_t letter = u'a';
    static void Bind(mrt::ClassBuilder<FuzzPair>& c)
    {
        c.Field("x", &FuzzPair::x);
        c.Field("tag", &FuzzPair::tag);
        c.Field("letter", &FuzzPair::letter);
    }
};

class FuzzRecord final : public mrt::Object
{
    MRT_CLASS(FuzzRecord, mrt::Object)
    mrt::Ref<mrt::String> name;
    int32_t count = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    double ratio = 0;
    bool done = false;
    FuzzKind kind = FuzzKind::None;
    FuzzPair pair;
    mrt::Ref<mrt::List<mrt::Ref<mrt::List<double>>>> grid;
    mrt::Ref<mrt::Array<int8_t>> bytes;
    mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<FuzzRecord>>> children;
    mrt::Ref<mrt::Dictionary<int64_t, mrt::Ref<mrt::String>>> names;
    mrt::Ref<mrt::Object> value;
    mrt::Ref<FuzzRecord> next;
    static void Bind(mrt::ClassBuilder<FuzzRecord>& c)
    {
        c.Field("name", &FuzzRecord::name);
        c.Field("count", &FuzzRecord::count);
        c.Field("big", &FuzzRecord::big);
        c.Field("huge", &FuzzRecord::huge);
        c.Field("ratio", &FuzzRecord::ratio);
        c.Field("done", &FuzzRecord::done);
        c.Field("kind", &FuzzRecord::kind);
        c.Field("pair", &FuzzRecord::pair);
        c.Field("grid", &FuzzRecord::grid);
        c.Field("bytes", &FuzzRecord::bytes);
        c.Field("children", &FuzzRecord::children);
        c.Field("names", &FuzzRecord::names);
        c.Field("value", &FuzzRecord::value);
        c.Field("next", &FuzzRecord::next);
    }
};

void RegisterOnce()
{
    RunOncePerProcess([] {
        jsonser::RegisterJsonSerializerClasses();
        mrt::Assembly& a = mrt::Registry::Get().AddAssembly("JsonSerializerFuzz.dll");
        a.Register<FuzzKind>("Fuzz", "FuzzKind").Value("None", FuzzKind::None).Value("Some", FuzzKind::Some);
        a.Register<FuzzPair>("Fuzz", "FuzzPair");
        a.Register<FuzzRecord>("Fuzz", "FuzzRecord");
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, mrt::Ref<FuzzRecord>>();
        jsonser::RegisterDictionary<int64_t, mrt::Ref<mrt::String>>();
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterOnce();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    mrt::ClassInfo* type = mrt::TypeOf<FuzzRecord>::Get();
    std::string written;
    try
    {
        jsonser::JsonSerializer s;
        written = s.Serialize(s.Deserialize(text, type));
    }
    catch (const jsonser::JsonException::Throwable&)
    {
        return 0;
    }
    jsonser::JsonSerializer again;
    if (again.Serialize(again.Deserialize(written, type)) != written)
        __builtin_trap();
    return 0;
}
