// Serialises and parses one object holding 10,000 elements through
// JsonUtility (the JSON write and read visitors) and, in the same run,
// through rapidjson used by hand: a DOM built and read field by field, and
// for writing rapidjson's SAX writer into one reused buffer, the fastest form
// a user would write by hand. Prints the time ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "bench/BenchMain.h"
#include "testing/ProgramEngine.h"

namespace
{
constexpr int kElementCount = 10000;

// The Transfer template names the four fields for whichever visitor is passed in, so one body
// serves both writing and reading. RawWrite, SaxWrite and RawRead spell the same fields out by
// hand: a field added here has to be added in those three as well, or the two sides of a ratio no
// longer do the same work.
struct BenchElement
{
    int32_t id = 0;
    float weight = 0.0f;
    Vector3f position;
    core::string name;

    static const char* GetTypeString() { return "BenchElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(id);
        TRANSFER(weight);
        TRANSFER(position);
        TRANSFER(name);
    }
};

struct BenchHolder
{
    std::vector<BenchElement> elements;

    static const char* GetTypeString() { return "BenchHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(elements); }
};

// Fills the holder on the first call and returns that same object afterwards, so every write
// benchmark serialises identical data. Element 3, for example, has id 3, weight 0.75 and position
// (3, 0.5, -2).
const BenchHolder& Source()
{
    static BenchHolder holder;
    if (holder.elements.empty())
    {
        holder.elements.resize(kElementCount);
        for (int i = 0; i < kElementCount; ++i)
        {
            BenchElement& e = holder.elements[i];
            e.id = i;
            // Multiples of a quarter up to 2499.75 are exact in a float, so widening to double and
            // narrowing again in the hand-written paths loses nothing.
            e.weight = (float)i * 0.25f;
            e.position = Vector3f((float)i, 0.5f, -2.0f);
            e.name = "element";
        }
    }
    return holder;
}

// Builds the whole DOM first and serialises it in a second pass, so its time covers the tree, the
// text and the copy into the returned string.
std::string RawWrite(const BenchHolder& holder)
{
    rapidjson::Document document(rapidjson::kObjectType);
    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    rapidjson::Value elements(rapidjson::kArrayType);
    for (const BenchElement& e : holder.elements)
    {
        rapidjson::Value element(rapidjson::kObjectType);
        element.AddMember("id", e.id, allocator);
        element.AddMember("weight", (double)e.weight, allocator);
        rapidjson::Value position(rapidjson::kObjectType);
        position.AddMember("x", (double)e.position.x, allocator);
        position.AddMember("y", (double)e.position.y, allocator);
        position.AddMember("z", (double)e.position.z, allocator);
        // AddMember moves the value and leaves position null, so x, y and z have to be in place
        // before this call. The same holds for element at PushBack and elements at the last
        // AddMember.
        element.AddMember("position", position, allocator);
        // Passing the allocator makes the value copy the characters into the document's pool; the
        // keys are literals and are only referenced.
        element.AddMember("name", rapidjson::Value(e.name.c_str(), (rapidjson::SizeType)e.name.size(), allocator), allocator);
        elements.PushBack(element, allocator);
    }
    document.AddMember("elements", elements, allocator);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Expects the layout RawWrite produces: each key is looked up by name and has to be present with
// the matching type. Resizing a holder that already has the right count keeps its elements and
// their storage, so repeated reads mostly overwrite.
void RawRead(const std::string& text, BenchHolder& holder)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    const rapidjson::Value& elements = document["elements"];
    holder.elements.resize(elements.Size());
    for (rapidjson::SizeType i = 0; i < elements.Size(); ++i)
    {
        const rapidjson::Value& element = elements[i];
        BenchElement& e = holder.elements[i];
        e.id = element["id"].GetInt();
        e.weight = (float)element["weight"].GetDouble();
        const rapidjson::Value& position = element["position"];
        e.position = Vector3f((float)position["x"].GetDouble(), (float)position["y"].GetDouble(),
                              (float)position["z"].GetDouble());
        e.name.assign(element["name"].GetString(), element["name"].GetStringLength());
    }
}

// The text is made on the first call, which the read benchmark makes ahead of its timed loop, so
// writing it is not counted as reading.
const core::string& SourceText()
{
    static core::string text;
    if (text.empty())
        JsonUtility::ToJsonNative(const_cast<BenchHolder&>(Source()), text, 0);
    return text;
}

void BM_JsonUtilityToJson(benchmark::State& state)
{
    BenchHolder& holder = const_cast<BenchHolder&>(Source());
    for (auto _ : state)
    {
        // A new string per iteration keeps its growth inside the measured time, unlike the SAX
        // case with its reused buffer.
        core::string text;
        JsonUtility::ToJsonNative(holder, text, 0);
        benchmark::DoNotOptimize(text.c_str());
    }
}

void BM_RawRapidjsonWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string text = RawWrite(Source());
        benchmark::DoNotOptimize(text.data());
    }
}

// The same text written event by event, the buffer kept between runs.
void SaxWrite(const BenchHolder& holder, rapidjson::StringBuffer& buffer)
{
    // Clear drops the contents but keeps the capacity, so once the first pass has grown the
    // buffer, later passes of the same length need no reallocation.
    buffer.Clear();
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("elements");
    writer.StartArray();
    for (const BenchElement& e : holder.elements)
    {
        writer.StartObject();
        writer.Key("id");
        writer.Int(e.id);
        writer.Key("weight");
        writer.Double((double)e.weight);
        writer.Key("position");
        writer.StartObject();
        writer.Key("x");
        writer.Double((double)e.position.x);
        writer.Key("y");
        writer.Double((double)e.position.y);
        writer.Key("z");
        writer.Double((double)e.position.z);
        writer.EndObject();
        writer.Key("name");
        writer.String(e.name.c_str(), (rapidjson::SizeType)e.name.size());
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
}

void BM_RapidjsonSaxWrite(benchmark::State& state)
{
    rapidjson::StringBuffer buffer;
    for (auto _ : state)
    {
        SaxWrite(Source(), buffer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
}

void BM_JsonUtilityFromJson(benchmark::State& state)
{
    const core::string& text = SourceText();
    BenchHolder holder;
    for (auto _ : state)
    {
        core::string error;
        JsonUtility::FromJsonNative(text, holder, error);
        benchmark::DoNotOptimize(holder.elements.data());
    }
}

void BM_RawRapidjsonRead(benchmark::State& state)
{
    // Made once outside the loop, so only parsing and field reads are timed.
    const std::string text = RawWrite(Source());
    BenchHolder holder;
    for (auto _ : state)
    {
        RawRead(text, holder);
        benchmark::DoNotOptimize(holder.elements.data());
    }
}

// The reporter in main finds results by these function names as strings, so a rename has to be
// made in both places.
BENCHMARK(BM_JsonUtilityToJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRapidjsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidjsonSaxWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonUtilityFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRapidjsonRead)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    // Runs ahead of the benchmarks, and so ahead of the function-local statics in Source and
    // SourceText, which are constructed on first use.
    InitializeMemory();
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const std::string note = "(" + std::to_string(kElementCount) + " elements)";
        // The first name is divided by the second: 2.0 would mean JsonUtility takes twice as long.
        // Writing is compared with both the SAX and the DOM form, reading with the DOM form alone.
        reporter.PrintRatio("BM_JsonUtilityToJson", "BM_RapidjsonSaxWrite", note.c_str());
        reporter.PrintRatio("BM_JsonUtilityToJson", "BM_RawRapidjsonWrite", note.c_str());
        reporter.PrintRatio("BM_JsonUtilityFromJson", "BM_RawRapidjsonRead", note.c_str());
    });
}
