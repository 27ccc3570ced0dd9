#pragma once

// Two contexts talking over memory: each direction is a bounded byte queue
// whose read raises would-block when it is empty and whose write raises it
// when it is full.

#include <cstring>
#include <deque>
#include <vector>

#include "Modules/VezozWebRequest/Tls/TlsInterface.h"

struct TlsMemoryPipe
{
    std::vector<uint8_t> bytes;
    size_t start = 0;
    size_t capacity = 8192;

    size_t Size() const { return bytes.size() - start; }

    static size_t Read(void* user, uint8_t* buffer, size_t length, TlsErrorState* state)
    {
        TlsMemoryPipe& pipe = *static_cast<TlsMemoryPipe*>(user);
        if (pipe.Size() == 0)
        {
            TlsErrorStateRaise(state, kTlsErrorWouldBlock);
            return 0;
        }
        const size_t n = length < pipe.Size() ? length : pipe.Size();
        memcpy(buffer, pipe.bytes.data() + pipe.start, n);
        pipe.start += n;
        if (pipe.start == pipe.bytes.size())
        {
            pipe.bytes.clear();
            pipe.start = 0;
        }
        return n;
    }

    static size_t Write(void* user, const uint8_t* data, size_t length, TlsErrorState* state)
    {
        TlsMemoryPipe& pipe = *static_cast<TlsMemoryPipe*>(user);
        const size_t room = pipe.capacity > pipe.Size() ? pipe.capacity - pipe.Size() : 0;
        if (room == 0)
        {
            TlsErrorStateRaise(state, kTlsErrorWouldBlock);
            return 0;
        }
        const size_t n = length < room ? length : room;
        pipe.bytes.insert(pipe.bytes.end(), data, data + n);
        return n;
    }
};

// One side reads what the other writes.
struct TlsMemoryLink
{
    TlsMemoryPipe toServer;
    TlsMemoryPipe toClient;
    struct End
    {
        TlsMemoryPipe* in;
        TlsMemoryPipe* out;
    };
    End clientEnd{&toClient, &toServer};
    End serverEnd{&toServer, &toClient};

    static size_t ReadEnd(void* user, uint8_t* buffer, size_t length, TlsErrorState* state)
    {
        return TlsMemoryPipe::Read(static_cast<End*>(user)->in, buffer, length, state);
    }
    static size_t WriteEnd(void* user, const uint8_t* data, size_t length, TlsErrorState* state)
    {
        return TlsMemoryPipe::Write(static_cast<End*>(user)->out, data, length, state);
    }
    TlsIoCallbacks ClientCallbacks() { return {&ReadEnd, &WriteEnd, &clientEnd}; }
    TlsIoCallbacks ServerCallbacks() { return {&ReadEnd, &WriteEnd, &serverEnd}; }
};
