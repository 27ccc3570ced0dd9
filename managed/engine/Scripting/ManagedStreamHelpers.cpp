/*
 * Lets native code read, seek and measure a managed stream through static functions. Each one
 * validates the address and the stream, performs one stream operation and copies the outcome to
 * the given address with a fixed width. Errors leave as exceptions, and then nothing has been
 * stored.
 */
#include "managed/engine/Scripting/ManagedStreamHelpers.h"

#include <cstring>

namespace VezozEngine
{
    namespace
    {
        void ValidateLoadFromStream(const mrt::Ref<mrt::Stream>& stream, void* returnValueAddress)
        {
            // The address comes first and the stream's null test precedes the capability queries,
            // which are calls on the stream itself.
            if (returnValueAddress == nullptr)
                mrt::Throw<mrt::ArgumentException>(mrt::Str("Return value address cannot be 0."), mrt::Str("returnValueAddress"));
            if (!stream)
                mrt::Throw<mrt::ArgumentNullException>(std::string_view("stream"));
            // Both capabilities are demanded for all three operations, so a stream that can be
            // read but not sought is refused even for a plain read.
            if (!stream->get_CanRead())
                mrt::Throw<mrt::ArgumentException>(mrt::Str("Stream does not support reading."), mrt::Str("stream"));
            if (!stream->get_CanSeek())
                mrt::Throw<mrt::ArgumentException>(mrt::Str("Stream does not support seeking."), mrt::Str("stream"));
        }

        template<class T>
        void Store(void* address, T value)
        {
            // Copying bytes needs no alignment of the address. The template argument sets the
            // width: Store<int32_t> writes 4 bytes, Store<int64_t> writes 8.
            std::memcpy(address, &value, sizeof value);
        }
    }

    void ManagedStreamHelpers::ManagedStreamRead(mrt::Ref<mrt::Array<uint8_t>> buffer, int32_t offset, int32_t count,
                                                 mrt::Ref<mrt::Stream> stream, void* returnValueAddress)
    {
        ValidateLoadFromStream(stream, returnValueAddress);
        // Read finishes before Store starts. The stored count may be smaller than the requested
        // one.
        Store<int32_t>(returnValueAddress, stream->Read(buffer, offset, count));
    }

    void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, int32_t origin, mrt::Ref<mrt::Stream> stream, void* returnValueAddress)
    {
        ValidateLoadFromStream(stream, returnValueAddress);
        Store<int64_t>(returnValueAddress, stream->Seek(offset, static_cast<mrt::SeekOrigin>(origin)));
    }

    void ManagedStreamHelpers::ManagedStreamLength(mrt::Ref<mrt::Stream> stream, void* returnValueAddress)
    {
        ValidateLoadFromStream(stream, returnValueAddress);
        Store<int64_t>(returnValueAddress, stream->get_Length());
    }

    void ManagedStreamHelpers::Bind(mrt::ClassBuilder<ManagedStreamHelpers>& c)
    {
        c.Method("ManagedStreamLength", &ManagedStreamHelpers::ManagedStreamLength);
        c.Method("ManagedStreamRead", &ManagedStreamHelpers::ManagedStreamRead);
        c.Method("ManagedStreamSeek", &ManagedStreamHelpers::ManagedStreamSeek);
    }

    void RegisterManagedStreamHelpersClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<ManagedStreamHelpers>("VezozEngine", "ManagedStreamHelpers");
    }
}
