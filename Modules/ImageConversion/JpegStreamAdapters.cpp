/*
 * Connects libjpeg's compressor and decompressor to caller-supplied callbacks through structs
 * whose first member is the library's own manager, so the pointer libjpeg holds can be cast back
 * to the whole struct. On output, the library fills the caller's buffer, which goes to the
 * callback each time it is full. On input, a buffer inside the struct is refilled from the reader,
 * and skipping runs through the same refill. Installing again on one codec object reuses the
 * struct allocated the first time.
 */
#include "Modules/ImageConversion/JpegStreamAdapters.h"

namespace
{
    void InitDestination(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        d->manager.next_output_byte = d->buffer;
        d->manager.free_in_buffer = d->size;
        d->overflowCount = 0;
        d->finalCount = 0;
    }

    boolean EmptyOutputBuffer(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        // libjpeg calls this with the buffer full and does not keep free_in_buffer current, so the
        // whole size is passed on. Without a callback the buffer is simply overwritten and the
        // loss counted.
        if (d->write != nullptr)
            d->write(d->userData, d->buffer, d->size);
        else
            ++d->overflowCount;
        d->manager.next_output_byte = d->buffer;
        d->manager.free_in_buffer = d->size;
        return TRUE;
    }

    void TermDestination(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        // The tail is counted but not written: the caller takes the last finalCount bytes from the
        // buffer itself.
        d->finalCount = d->size - (uint32_t)d->manager.free_in_buffer;
        if (d->runningTotal != nullptr)
            *d->runningTotal += d->finalCount;
    }

    void InitSource(j_decompress_ptr) {}
    void TermSource(j_decompress_ptr) {}

    // Gathers a full buffer from the reader, which may hand out fewer bytes
    // than asked at a time; a short buffer is the end of the data and gets an
    // end-of-image marker, so the decoder stops instead of waiting.
    boolean FillInputBuffer(j_decompress_ptr cinfo)
    {
        JpegSource* s = reinterpret_cast<JpegSource*>(cinfo->src);
        size_t count = 0;
        if (s->reader != nullptr && s->reader->read != nullptr)
            while (count < kJpegSourceBufferSize)
            {
                const size_t got = s->reader->read(s->reader->userData, s->buffer + count, kJpegSourceBufferSize - count);
                if (got == 0)
                    break;
                // Clamped so that a reader reporting more than it was asked for cannot push count
                // past the buffer.
                count += got < kJpegSourceBufferSize - count ? got : kJpegSourceBufferSize - count;
            }
        if (count < kJpegSourceBufferSize)
        {
            s->buffer[count++] = 0xFF;
            s->buffer[count++] = JPEG_EOI;
        }
        s->manager.next_input_byte = s->buffer;
        s->manager.bytes_in_buffer = count;
        return TRUE;
    }

    void SkipInputData(j_decompress_ptr cinfo, long n)
    {
        if (n < 1)
            return;
        JpegSource* s = reinterpret_cast<JpegSource*>(cinfo->src);
        // Skipping 100000 with 30000 buffered leaves 70000, then 4464 after one full refill. Past
        // the end each refill still brings the two marker bytes, so the loop ends.
        while ((size_t)n > s->manager.bytes_in_buffer)
        {
            n -= (long)s->manager.bytes_in_buffer;
            FillInputBuffer(cinfo);
        }
        s->manager.next_input_byte += n;
        s->manager.bytes_in_buffer -= (size_t)n;
    }
}

JpegDestination* InstallJpegDestination(j_compress_ptr cinfo, uint8_t* buffer, uint32_t size, uint64_t* runningTotal,
                                        void* userData, JpegWriteCallback write)
{
    if (cinfo->dest == nullptr)
        cinfo->dest = static_cast<jpeg_destination_mgr*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegDestination)));
    JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
    d->buffer = buffer;
    d->size = size;
    d->overflowCount = 0;
    d->userData = userData;
    d->write = write;
    d->runningTotal = runningTotal;
    d->finalCount = 0;
    d->manager.init_destination = &InitDestination;
    d->manager.empty_output_buffer = &EmptyOutputBuffer;
    d->manager.term_destination = &TermDestination;
    return d;
}

JpegSource* InstallJpegSource(j_decompress_ptr cinfo, const JpegReader* reader)
{
    if (cinfo->src == nullptr)
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
    JpegSource* s = reinterpret_cast<JpegSource*>(cinfo->src);
    s->reader = reader;
    s->manager.init_source = &InitSource;
    s->manager.fill_input_buffer = &FillInputBuffer;
    s->manager.skip_input_data = &SkipInputData;
    s->manager.resync_to_restart = &jpeg_resync_to_restart;
    s->manager.term_source = &TermSource;
    // Reads at once, so the reader must be ready before this call.
    FillInputBuffer(cinfo);
    return s;
}
