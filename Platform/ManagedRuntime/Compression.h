// System.IO.Compression.GZipStream over zlib: the GZip format (RFC 1952) of
// deflate data. Decompressing reads from GZip bytes held in memory;
// compressing collects the GZip bytes of everything written until Close.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/Stream.h"

namespace mrt::IO {

// Damaged or truncated compressed data.
class InvalidDataException : public SystemException { MRT_EXCEPTION(InvalidDataException, SystemException) };

} // namespace mrt::IO

namespace mrt::IO::Compression {

enum class CompressionMode : int32_t { Decompress = 0, Compress = 1 };

class GZipStream final : public Stream
{
    MRT_CLASS(GZipStream, Stream)
public:
    // Decompresses the count bytes of data from offset (the array is kept,
    // not copied). ArgumentNullException / ArgumentOutOfRangeException for a
    // bad source.
    static Ref<GZipStream> OpenRead(const Ref<Array<uint8_t>>& data, int32_t offset, int32_t count);
    static Ref<GZipStream> OpenRead(const Ref<Array<uint8_t>>& data);
    // Compresses what is written; the GZip bytes are complete after Close.
    static Ref<GZipStream> OpenWrite();

    ~GZipStream() override;

    bool get_CanRead() override;
    bool get_CanWrite() override;
    bool get_CanSeek() override { return false; }
    // Up to count unpacked bytes; 0 at the end of the data. A damaged or
    // truncated stream raises InvalidDataException; several GZip members in
    // a row read as one stream.
    int32_t Read(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count) override;
    void Write(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count) override;
    // NotSupportedException, as for any compression stream.
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t get_Length() override;
    // Finishes the GZip data of a compressing stream; reading or writing
    // afterwards raises ObjectDisposedException.
    void Close() override;
    // The GZip bytes written so far (all of them once closed).
    Ref<Array<uint8_t>> ToArray() const;

    struct State;
    explicit GZipStream(CompressionMode mode);

private:
    void CheckOpen() const;
    CompressionMode m_Mode;
    std::unique_ptr<State> m_State;
};

void RegisterCompressionClasses(Assembly& core);

} // namespace mrt::IO::Compression
