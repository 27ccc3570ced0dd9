#pragma once

// PNG and JPEG decoders over an in-memory byte stream. Open reads the header
// (width and height, both 0 after a failure); Decode writes the pixels in
// the asked texture format. The libraries report errors by long jumps back
// into these classes, which mark themselves failed and release the library
// state; no object with a destructor lives in the frames they jump across.

#include <cstddef>
#include <cstdint>

enum
{
    // Headers beyond the texture's limits are refused before anything is
    // sized from them.
    kMaxDecodedImageSide = 16384,
};
// RGBA32 bytes an image may take.
constexpr uint64_t kMaxDecodedImageBytes = 1ull << 30;

typedef size_t (*ImageReadFunction)(void* context, uint8_t* destination, size_t count);

// {pointer, remaining byte count}: a read copies what is left of the request.
struct MemoryReader
{
    const uint8_t* data = nullptr;
    size_t remaining = 0;
    static size_t Read(void* context, uint8_t* destination, size_t count);
};

class ImageDecoder
{
public:
    virtual ~ImageDecoder() {}
    // inputBytes is the stream's length where it is known: a header that
    // declares more pixels than that many compressed bytes could hold is
    // refused before anything is sized from it.
    void Open(void* context, ImageReadFunction read, size_t inputBytes = SIZE_MAX)
    {
        m_ReadContext = context;
        m_Read = read;
        m_InputBytes = inputBytes;
        ReadHeader();
    }
    virtual void ReadHeader() = 0;
    virtual void Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat) = 0;

    bool IsFailed() const { return m_Failed; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

protected:
    void Fail()
    {
        m_Failed = true;
        m_Width = m_Height = 0;
    }
    // A header the texture could never hold.
    bool HeaderTooLarge() const;

    bool m_Failed = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    void* m_ReadContext = nullptr;
    ImageReadFunction m_Read = nullptr;
    size_t m_InputBytes = SIZE_MAX;
};

class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat) override;
    void SetStrictChecksums(bool strict) { m_StrictChecksums = strict; }
    // The library's row-reading state.
    void* PngState() const { return m_Png; }

private:
    void Release();
    void* m_Png = nullptr;
    void* m_Info = nullptr;
    bool m_StrictChecksums = false;
};

class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat) override;

private:
    void Release();
    struct State;
    State* m_State = nullptr;
};
