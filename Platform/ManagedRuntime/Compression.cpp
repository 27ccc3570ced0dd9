/*
 * Runs zlib's streaming inflate and deflate behind a managed stream. A reading stream keeps the
 * source array and feeds it to inflate when Read asks for bytes; a writing stream appends
 * deflate's output to a vector, which ToArray copies out. Both modes share one State around the
 * z_stream, and the mode decides which half of it is used. Close has to run before ToArray for a
 * complete result, because only Close issues the finishing deflate.
 */
#include "Platform/ManagedRuntime/Compression.h"

#include <cstring>

#include <zlib.h>

namespace mrt::IO::Compression {

namespace {

// zlib's window bits plus 16: the GZip wrapper, not the zlib one.
constexpr int kGZipWindowBits = 15 + 16;

void CheckRange(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count)
{
    if (!buffer)
        Throw<ArgumentNullException>("buffer");
    if (offset < 0)
        Throw<ArgumentOutOfRangeException>("offset", "Non-negative number required.");
    if (count < 0)
        Throw<ArgumentOutOfRangeException>("count", "Non-negative number required.");
    // Both values are non-negative by now, so the subtraction cannot overflow where offset + count
    // could. With length 10, offset 8 and count 3, 2 < 3 is rejected.
    if (buffer->Length() - offset < count)
        Throw<ArgumentException>("Offset plus count is larger than the length of target array.");
}

} // namespace

struct GZipStream::State
{
    z_stream z{};
    // Set only after zlib's init call succeeds, so the destructor never ends a z_stream that was
    // not set up.
    bool initialised = false;
    bool closed = false;
    // Decompress: the source and how far it has been handed to zlib.
    Ref<Array<uint8_t>> source;
    int32_t sourceEnd = 0;
    int32_t sourcePos = 0;
    bool finished = false;
    // Compress: the GZip bytes so far.
    std::vector<uint8_t> output;

    ~State()
    {
        if (!initialised)
            return;
        // Only OpenRead stores a source, and its range check has already refused null, so a
        // non-null source means inflate owns the z_stream.
        if (source)
            inflateEnd(&z);
        else
            deflateEnd(&z);
    }
};

GZipStream::GZipStream(CompressionMode mode) : m_Mode(mode), m_State(std::make_unique<State>()) {}
// Defaulted here rather than in the header because deleting the unique_ptr needs State to be a
// complete type.
GZipStream::~GZipStream() = default;

// A null array passes count 0, which avoids the dereference and leaves the ArgumentNullException
// to the range check of the other overload.
Ref<GZipStream> GZipStream::OpenRead(const Ref<Array<uint8_t>>& data) { return OpenRead(data, 0, data ? data->Length() : 0); }

Ref<GZipStream> GZipStream::OpenRead(const Ref<Array<uint8_t>>& data, int32_t offset, int32_t count)
{
    CheckRange(data, offset, count);
    Ref<GZipStream> s = New<GZipStream>(CompressionMode::Decompress);
    State& st = *s->m_State;
    st.source = data;
    st.sourcePos = offset;
    st.sourceEnd = offset + count;
    if (inflateInit2(&st.z, kGZipWindowBits) != Z_OK)
        Throw<OutOfMemoryException>("The decompressor could not be set up.");
    st.initialised = true;
    return s;
}

Ref<GZipStream> GZipStream::OpenWrite()
{
    Ref<GZipStream> s = New<GZipStream>(CompressionMode::Compress);
    State& st = *s->m_State;
    if (deflateInit2(&st.z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGZipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        Throw<OutOfMemoryException>("The compressor could not be set up.");
    st.initialised = true;
    return s;
}

void GZipStream::CheckOpen() const
{
    if (m_State->closed)
        Throw<ObjectDisposedException>("Cannot access a closed Stream.");
}

bool GZipStream::get_CanRead() { return !m_State->closed && m_Mode == CompressionMode::Decompress; }
bool GZipStream::get_CanWrite() { return !m_State->closed && m_Mode == CompressionMode::Compress; }

int32_t GZipStream::Read(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count)
{
    CheckOpen();
    if (m_Mode != CompressionMode::Decompress)
        Throw<InvalidOperationException>("Reading from the compression stream is not supported.");
    CheckRange(buffer, offset, count);
    State& st = *m_State;
    if (count == 0 || st.finished)
        return 0;
    uint8_t* out = buffer->begin() + offset;
    st.z.next_out = out;
    st.z.avail_out = static_cast<uInt>(count);
    // Runs until the buffer is full or the data ends, so a short count means the end: with 30
    // bytes left, a Read of 100 returns 30 and the next returns 0.
    while (st.z.avail_out > 0)
    {
        // The whole remaining range is handed over in one step, after which avail_in tracks what
        // is left. next_in points into the managed array, which the source reference keeps alive
        // between reads.
        if (st.z.avail_in == 0 && st.sourcePos < st.sourceEnd)
        {
            st.z.next_in = st.source->begin() + st.sourcePos;
            st.z.avail_in = static_cast<uInt>(st.sourceEnd - st.sourcePos);
            st.sourcePos = st.sourceEnd;
        }
        // total_in tells an empty source from a truncated one, which also has no input left but
        // must go on to inflate and fail there.
        if (st.z.avail_in == 0 && st.z.total_in == 0)
        {
            // No GZip data at all: an empty source reads as an empty stream.
            st.finished = true;
            break;
        }
        int rc = inflate(&st.z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
        {
            // A further member follows only when bytes remain.
            if (st.z.avail_in == 0)
            {
                st.finished = true;
                break;
            }
            // The reset keeps the window bits and the unread input, so the next turn starts at the
            // following member's header.
            if (inflateReset(&st.z) != Z_OK)
                Throw<InvalidDataException>("The GZip data could not be read further.");
            continue;
        }
        // Output room remains in this loop, so no progress with no input means the data was cut
        // off.
        if (rc == Z_BUF_ERROR && st.z.avail_in == 0)
            Throw<InvalidDataException>("The GZip data ends before its stream does.");
        if (rc != Z_OK)
            Throw<InvalidDataException>("The data is not valid GZip data.");
    }
    return count - static_cast<int32_t>(st.z.avail_out);
}

void GZipStream::Write(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count)
{
    CheckOpen();
    if (m_Mode != CompressionMode::Compress)
        Throw<InvalidOperationException>("Writing to the decompression stream is not supported.");
    CheckRange(buffer, offset, count);
    State& st = *m_State;
    st.z.next_in = buffer->begin() + offset;
    st.z.avail_in = static_cast<uInt>(count);
    uint8_t chunk[16384];
    // Stops once zlib has taken the input. Compressed bytes may still sit inside zlib and come out
    // in a later Write or in Close.
    while (st.z.avail_in > 0)
    {
        st.z.next_out = chunk;
        st.z.avail_out = sizeof chunk;
        deflate(&st.z, Z_NO_FLUSH);
        st.output.insert(st.output.end(), chunk, chunk + (sizeof chunk - st.z.avail_out));
    }
}

int64_t GZipStream::Seek(int64_t, SeekOrigin) { Throw<NotSupportedException>("This operation is not supported."); }
int64_t GZipStream::get_Length() { Throw<NotSupportedException>("This operation is not supported."); }

void GZipStream::Close()
{
    State& st = *m_State;
    // A second Close must not run deflate on a stream that is already finished.
    if (st.closed)
        return;
    if (m_Mode == CompressionMode::Compress)
    {
        uint8_t chunk[16384];
        int rc = Z_OK;
        st.z.next_in = nullptr;
        st.z.avail_in = 0;
        // Z_OK and Z_BUF_ERROR here mean that more output space is needed, so the loop repeats
        // with a fresh chunk until Z_STREAM_END. A stream that was never written to still gets its
        // GZip header and trailer.
        while (rc != Z_STREAM_END)
        {
            st.z.next_out = chunk;
            st.z.avail_out = sizeof chunk;
            rc = deflate(&st.z, Z_FINISH);
            st.output.insert(st.output.end(), chunk, chunk + (sizeof chunk - st.z.avail_out));
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                Throw<InvalidOperationException>("The compressor failed.");
        }
    }
    st.closed = true;
}

// Does not check for a closed stream, since the normal use is after Close. A reading stream never
// fills the output and gives an empty array.
Ref<Array<uint8_t>> GZipStream::ToArray() const
{
    const std::vector<uint8_t>& bytes = m_State->output;
    Ref<Array<uint8_t>> a = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(a->begin(), bytes.data(), bytes.size());
    return a;
}

void RegisterCompressionClasses(Assembly& core)
{
    core.Register<InvalidDataException>("System.IO", "InvalidDataException");
    core.Register<GZipStream>("System.IO.Compression", "GZipStream");
}

} // namespace mrt::IO::Compression
