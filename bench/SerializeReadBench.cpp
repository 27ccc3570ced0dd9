// Reads 100,000 serialized objects from memory with the binary read visitor
// and, in the same run, with a hand-written cursor reader that fills the same
// engine types from the same bytes (the reference), and copies the bytes with
// memcpy; prints the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "bench/BenchMain.h"
#include "testing/ProgramEngine.h"

namespace
{
constexpr int kObjectCount = 100000;

// One Transfer serves both writing and reading, and the order of its lines is the byte layout.
// CursorReader::ReadRecord repeats that layout by hand, so a field added or moved here has to be
// changed there as well.
struct BenchRecord
{
    int32_t id = 0;
    bool enabled = false;
    float weight = 0.0f;
    Vector3f position;
    Quaternionf rotation;
    ColorRGBAf color;
    core::string name;
    dynamic_array<int32_t> links;

    static const char* GetTypeString() { return "BenchRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(id);
        TRANSFER(enabled);
        // The bool takes one byte; this pads it to the next multiple of four, so weight starts at
        // offset 8 of the record.
        transfer.Align();
        TRANSFER(weight);
        TRANSFER(position);
        TRANSFER(rotation);
        TRANSFER(color);
        TRANSFER(name);
        TRANSFER(links);
    }
};

const dynamic_array<uint8_t>& SerializedObjects()
{
    static dynamic_array<uint8_t> data;
    // The bytes are built once and shared, so all three benchmarks read the same input. A record
    // takes 72 bytes plus 4 per link; with two links on average that makes 8,000,000 bytes.
    if (data.empty())
    {
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        for (int i = 0; i < kObjectCount; ++i)
        {
            BenchRecord r;
            r.id = i;
            r.enabled = (i & 1) != 0;
            r.weight = (float)i * 0.5f;
            r.position = Vector3f((float)i, 1.0f, 2.0f);
            r.name = "object";
            // Gives records 0 to 4 links in turn, so the array length varies from one record to
            // the next: i = 7 gets the links 7 and 8.
            for (int k = 0; k < i % 5; ++k)
                r.links.push_back(i + k);
            r.Transfer(writer);
        }
        // The writer works through a cache, so the data is complete only after End.
        writer.GetCachedWriter().End();
    }
    return data;
}

void BM_ReadObjects(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = SerializedObjects();
    // Kept across iterations, so later passes read into objects that already hold a name and
    // links. BM_HandReader does the same, which keeps the two comparable.
    std::vector<BenchRecord> objects(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        for (BenchRecord& r : objects)
            r.Transfer(reader);
        benchmark::DoNotOptimize(reader.End());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}

// What a user would write by hand for this one layout: a cursor with a
// bounds test per fixed-size part, per string and per array.
class CursorReader
{
public:
    // The reader only points into the bytes and does not own them, so the buffer must outlive it.
    CursorReader(const uint8_t* begin, size_t size) : m_Begin(begin), m_At(begin), m_End(begin + size) {}

    // Compares with the bytes that remain instead of adding n to the pointer, so a large n cannot
    // run past the address range. It needs m_At at or before m_End, since a negative difference
    // would turn into a huge size.
    bool Fits(size_t n) const { return (size_t)(m_End - m_At) >= n; }
    // Does no bounds test of its own; the caller must have asked Fits first. The memcpy allows any
    // type to be read from an address that is not aligned for it.
    template<class T>
    T Take()
    {
        T v;
        std::memcpy(&v, m_At, sizeof(T));
        m_At += sizeof(T);
        return v;
    }
    void TakeBytes(void* out, size_t n)
    {
        std::memcpy(out, m_At, n);
        m_At += n;
    }
    // Rounds the offset from the start of the data up to a multiple of four, whatever the address
    // of the buffer is: 5 becomes 8, and 8 stays 8.
    void Align() { m_At = m_Begin + ((size_t)(m_At - m_Begin + 3) & ~size_t(3)); }
    bool Failed() const { return m_At > m_End; }
    size_t Offset() const { return (size_t)(m_At - m_Begin); }

    // Returns false as soon as a length is negative or a part does not fit. The record may then be
    // partly filled, and the cursor stays where it stopped.
    bool ReadRecord(BenchRecord& r)
    {
        // id, enabled, padding, weight, position, rotation, color, name length
        if (!Fits(4 + 4 + 4 + 12 + 16 + 16 + 4))
            return false;
        r.id = Take<int32_t>();
        // Read as a byte and compared, because copying a byte other than 0 or 1 straight into a
        // bool would be undefined.
        r.enabled = Take<uint8_t>() != 0;
        Align();
        r.weight = Take<float>();
        TakeBytes(&r.position, sizeof(r.position));
        TakeBytes(&r.rotation, sizeof(r.rotation));
        TakeBytes(&r.color, sizeof(r.color));
        const int32_t length = Take<int32_t>();
        // The sign is tested before the cast, which would turn a negative length into a huge one.
        // The 4 extra bytes cover the padding of at most 3, so the Align below cannot move the
        // cursor past the end. For "object" the 6 bytes are followed by 2 of padding.
        if (length < 0 || !Fits((size_t)length + 4))
            return false;
        r.name.assign(reinterpret_cast<const char*>(m_At), (size_t)length);
        m_At += length;
        Align();
        if (!Fits(4))
            return false;
        const int32_t count = Take<int32_t>();
        if (count < 0 || !Fits((size_t)count * 4))
            return false;
        // The elements need no initial value, because the next line overwrites all of them.
        r.links.resize_uninitialized((size_t)count);
        TakeBytes(r.links.data(), (size_t)count * 4);
        return true;
    }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_At;
    const uint8_t* m_End;
};

void BM_HandReader(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = SerializedObjects();
    std::vector<BenchRecord> objects(kObjectCount);
    for (auto _ : state)
    {
        CursorReader reader(data.data(), data.size());
        for (BenchRecord& r : objects)
            if (!reader.ReadRecord(r))
            {
                state.SkipWithError("the hand reader does not match the layout");
                return;
            }
        benchmark::DoNotOptimize(reader.Offset());
        // Ending exactly at the last byte shows that the hand-written layout has the same total
        // length as the written one.
        if (reader.Offset() != data.size())
        {
            state.SkipWithError("the hand reader does not match the layout");
            return;
        }
    }
    // The reference must fill what the visitor fills.
    std::vector<BenchRecord> check(kObjectCount);
    // Reads the data once more with the visitor, after the timed loop, so the comparison does not
    // count towards the result.
    MemoryCacheReader source(data);
    BinaryReadVisitor visitor;
    visitor.Begin(&source, 0, data.size());
    for (BenchRecord& r : check)
        r.Transfer(visitor);
    // Samples 101 records, from 0 to 99,700. As 997 is not a multiple of 5, the samples include
    // every link count from 0 to 4.
    for (int i = 0; i < kObjectCount; i += 997)
        if (check[i].id != objects[i].id || check[i].name != objects[i].name ||
            check[i].links.size() != objects[i].links.size() || check[i].weight != objects[i].weight)
            state.SkipWithError("the hand reader reads other values than the visitor");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}

void BM_Memcpy(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = SerializedObjects();
    std::vector<uint8_t> copy(data.size());
    for (auto _ : state)
    {
        // Moves the same bytes without interpreting them, as the lower bound for any reader.
        std::memcpy(copy.data(), data.data(), data.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}

BENCHMARK(BM_ReadObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    // Comes before the benchmarks, whose strings and arrays take their memory from the engine.
    InitializeMemory();
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // Asks for the size through SerializedObjects, which builds the data here if no benchmark
        // has done so yet. The string is held in a variable so that c_str stays valid for both
        // calls below.
        const std::string note =
            "(" + std::to_string(kObjectCount) + " objects, " + std::to_string(SerializedObjects().size()) + " bytes)";
        reporter.PrintRatio("BM_ReadObjects", "BM_HandReader", note.c_str());
        reporter.PrintRatio("BM_ReadObjects", "BM_Memcpy", note.c_str());
    });
}
