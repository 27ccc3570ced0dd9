// The system object: its settings, outputs, recording and the test hooks.
// Sounds, channels and the mixer have files of their own. In this order:
//   file-local helpers: plain file hooks, reading a sound's region, filling
//     a sound from its bytes, names and ids, the output, channel slots
//   a sound's samples decoded on first use, a live channel, a channel's end
//     and the refused-call hook of the tests
//   the system's calls: release and version; output, drivers and formats;
//     buffers and settings; the file system and callbacks; output plug-ins;
//     init, close and update
//   groups, effects (created by description, type or plug-in), sounds and
//     playing them
//   the 3D settings and listeners, the DSP clock
//   recording from the synthetic capture drivers, the user data
//   the silent output's unmixed mode and the test hooks (namespace testing)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Platform/AudioKit/KitInternal.h"
#include "Platform/AudioKit/SoundData.h"

namespace audiokit
{
    namespace
    {
        using Guard = std::lock_guard<std::recursive_mutex>;
        constexpr unsigned kVersion = 0x00040000;
        // How many released channel handles wait before the oldest is used again; see TakeSlot.
        constexpr size_t kRetiredHandlesKept = 1024;
        // The cap on values in a caller-filled sound: 2^28 floats take 1 GiB.
        constexpr size_t kMaxUserSamples = size_t(1) << 28;

        // Plain files when no hooks are given.
        Result StdOpen(const char* name, int, unsigned* size, void** handle, void**)
        {
            // Binary mode matters: a text-mode stream may translate bytes on some platforms, and
            // the offsets in sound headers count raw bytes.
            FILE* f = std::fopen(name, "rb");
            if (!f)
                return kErrFileNotFound;
            std::fseek(f, 0, SEEK_END);
            const long length = std::ftell(f);
            std::fseek(f, 0, SEEK_SET);
            if (length < 0 || length > long(0xFFFFFFFFu))
            {
                std::fclose(f);
                return kErrFileBad;
            }
            *size = unsigned(length);
            *handle = f;
            return kOk;
        }
        Result StdClose(void* handle, void*) { return std::fclose(static_cast<FILE*>(handle)) == 0 ? kOk : kErrFileBad; }
        Result StdRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
        {
            *read = unsigned(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
            return *read < size ? kErrFileEof : kOk;
        }
        Result StdSeek(void* handle, unsigned position, void*) { return std::fseek(static_cast<FILE*>(handle), long(position), SEEK_SET) == 0 ? kOk : kErrFileCouldNotSeek; }

        struct FileHooks
        {
            FileOpenCallback open;
            FileCloseCallback close;
            FileReadCallback read;
            FileSeekCallback seek;
        };

        // Chooses the callbacks for one sound: its own when all four are given, then the system's,
        // then plain files. Testing `fileOpen` alone is enough for the second case, because
        // setFileSystem refuses an open callback without the other three.
        FileHooks HooksFor(const SystemImpl& s, const CreateSoundExInfo* ex)
        {
            if (ex && ex->userOpen && ex->userClose && ex->userRead && ex->userSeek)
                return {ex->userOpen, ex->userClose, ex->userRead, ex->userSeek};
            if (s.fileOpen)
                return {s.fileOpen, s.fileClose, s.fileRead, s.fileSeek};
            return {StdOpen, StdClose, StdRead, StdSeek};
        }

        // The sound's bytes: `length` bytes at `offset` of the file (to its
        // end when 0), never more than the file holds; with a `limit`, no
        // more than its first `limit` bytes, and `regionSize` tells the
        // region's whole length.
        // Read into the buffer that keeps them: a sound's samples are copied
        // neither out of a zero-filled scratch block nor into one.
        Result ReadRegion(const FileHooks& hooks, const char* name, unsigned offset, unsigned length, ByteBuffer& bytes, unsigned limit = 0,
                          unsigned* regionSize = nullptr)
        {
            unsigned size = 0;
            void* handle = nullptr;
            void* userData = nullptr;
            if (const Result r = hooks.open(name, 0, &size, &handle, &userData); r != kOk)
                return r;
            Result result = kOk;
            // An offset equal to the size is allowed and gives an empty region; one past it would
            // make the subtraction below wrap.
            if (offset > size)
                result = kErrFileBad;
            else
            {
                const unsigned available = size - offset;
                // For a file of 100 bytes and offset 40, 60 are available: a length of 80 or 0
                // gives a region of 60, a length of 20 gives 20. A limit then cuts what is read,
                // but not the size reported through `regionSize`.
                const unsigned whole = length == 0 || length > available ? available : length;
                const unsigned want = limit != 0 && limit < whole ? limit : whole;
                if (regionSize != nullptr)
                    *regionSize = whole;
                if (!bytes.Allocate(want))
                    result = kErrMemory;
                else
                    result = hooks.seek(handle, offset, userData);
                size_t done = 0;
                while (result == kOk && done < want)
                {
                    // Reads go in pieces of at most 64 KiB: 150000 bytes take two full pieces and
                    // one of 18928.
                    const unsigned chunk = unsigned(std::min<size_t>(want - done, 65536));
                    unsigned got = 0;
                    const Result r = hooks.read(handle, bytes.MutableData() + done, chunk, &got, userData);
                    // A callback that reports more than it was asked for must not push `done` past
                    // the buffer, so the count is capped at the piece.
                    done += std::min(got, chunk);
                    if (r == kErrFileEof || got < chunk)
                        break; // shorter than it said: the parser sees the cut
                    result = r;
                }
                // After a short read the buffer's size tells callers how much really arrived;
                // LoadNamed and DecodeSamples both compare or parse by it.
                bytes.Truncate(done);
            }
            // Once open has succeeded the handle is closed whatever happened in between. An
            // earlier error wins over the result of closing.
            const Result closed = hooks.close(handle, userData);
            return result != kOk ? result : closed;
        }

        // Where the region's bytes lie when the sound leaves them unread:
        // `fileOffset` is the region's start in the file.
        struct UnreadSource
        {
            const FileHooks* hooks = nullptr;
            const std::string* name = nullptr;
            unsigned fileOffset = 0;
        };

        // The sound's shape and loop from its layout; its samples come from
        // `bytes` (copied) or, without them, from the region read (kept in
        // place), or are left in the file for the first decode (`source`).
        Result FillSound(SoundImpl& sound, const uint8_t* bytes, const SoundLayout& layout, ByteBuffer* region = nullptr,
                         const UnreadSource& source = {})
        {
            sound.format = layout.format;
            sound.channels = layout.channels;
            sound.frequency = float(layout.rate);
            sound.frames = layout.frames;
            const size_t count = size_t(layout.frames) * size_t(layout.channels);
            // The limit counts values, not frames: a stereo sound reaches it at 536,870,912
            // frames.
            if (count > (size_t(1) << 30))
                return kErrMemory;
            const size_t size = count * size_t(BytesPerSample(layout.format));
            // An empty sound leaves no region behind: DecodeSamples would pass its length 0 to
            // ReadRegion, where 0 means to the end of the file.
            if (source.hooks != nullptr && size > 0)
            {
                // The callbacks and the name are copied because `source` points at the caller's
                // variables, while the decode that uses them may come long after those are gone.
                auto unread = std::make_unique<SoundImpl::FileRegion>();
                unread->open = source.hooks->open;
                unread->close = source.hooks->close;
                unread->read = source.hooks->read;
                unread->seek = source.hooks->seek;
                unread->name = *source.name;
                // The layout counts from the start of the sound, the region from the start of the
                // file: a sound at 1000 whose samples begin at 44 is read from 1044.
                unread->offset = source.fileOffset + unsigned(layout.dataOffset);
                unread->bytes = size;
                sound.unread = std::move(unread);
            }
            else if (region != nullptr)
            {
                // The buffer is cut down to the samples, so the header bytes do not stay with the
                // sound.
                region->KeepRange(layout.dataOffset, size);
                sound.encoded.TakeFrom(*region);
            }
            else if (!sound.encoded.Assign(bytes + layout.dataOffset, size))
                return kErrMemory;
            sound.loopStart = 0;
            // The loop end is the last frame itself, as in setLoopPoints: 100 frames loop over 0
            // to 99. Without frames it stays 0 instead of wrapping.
            sound.loopEnd = layout.frames > 0 ? layout.frames - 1 : 0;
            return kOk;
        }

        // The parsed sound, or its bank's sub-sounds, from the bytes read.
        Result FillParsed(SoundImpl& sound, const ParsedSound& parsed, ByteBuffer& bytes, const UnreadSource& source)
        {
            if (!parsed.bank)
                return FillSound(sound, nullptr, parsed.sounds.front(), &bytes, source);
            sound.bank = true;
            for (const SoundLayout& layout : parsed.sounds)
            {
                auto* sub = new SoundImpl();
                sub->system = sound.system;
                sub->parent = &sound;
                sub->mode = sound.mode;
                // The sub-sound joins the bank before it is filled, so that when filling fails
                // DeleteSound on the bank frees it with the others.
                sound.subSounds.push_back(sub);
                if (const Result r = FillSound(*sub, bytes.Data(), layout, nullptr, source); r != kOk)
                    return r;
            }
            return kOk;
        }

        // What is read of a sound for its headers alone: a WAV file's format
        // and data chunk headers, or a container's table of a bank of
        // sounds, lie well within it.
        constexpr unsigned kHeaderReadLimit = 4096;

        // Reads and decodes a named sound (the loader thread of a
        // non-blocking open runs this too).
        Result LoadNamed(const FileHooks& hooks, SoundImpl& sound, const std::string& name, unsigned offset, unsigned length)
        {
            // The buffer is made with the type of the sound's own, into which FillSound may move
            // it.
            ByteBuffer bytes(sound.encoded.Type());
            if (sound.system != nullptr && sound.system->outputType == kOutputNoSound)
            {
                // Nothing is heard: the samples stay in the file until a
                // decode asks for them, so the headers are all there is to
                // read now. Headers that reach past the first bytes, or an
                // error, take the whole read below, which gives the answer.
                unsigned regionSize = 0;
                // This first try fills the sound only after its headers have parsed, so falling
                // through to the whole read starts from an untouched one.
                ParsedSound parsed;
                // A read shorter than the file said is the whole read's to judge.
                if (ReadRegion(hooks, name.c_str(), offset, length, bytes, kHeaderReadLimit, &regionSize) == kOk &&
                    bytes.Size() == std::min(regionSize, kHeaderReadLimit) &&
                    ParseSoundHeaders(bytes.Data(), bytes.Size(), regionSize, parsed) == kOk)
                    return FillParsed(sound, parsed, bytes, UnreadSource{&hooks, &name, offset});
                // The header bytes are dropped before the same buffer serves for the whole region.
                bytes.Release();
            }
            if (const Result r = ReadRegion(hooks, name.c_str(), offset, length, bytes); r != kOk)
                return r;
            ParsedSound parsed;
            if (const Result r = ParseSoundBytes(bytes.Data(), bytes.Size(), parsed); r != kOk)
                return r;
            // Even when the headers needed the whole read, a silent system does not keep the
            // samples: with a source given, FillSound notes the place in the file and the buffer
            // goes at the end of this call.
            UnreadSource source;
            if (sound.system != nullptr && sound.system->outputType == kOutputNoSound)
                source = UnreadSource{&hooks, &name, offset};
            return FillParsed(sound, parsed, bytes, source);
        }

        // Mixes in one byte at a time, xor before multiply, so the order of the bytes counts. The
        // product wraps at 64 bits, which unsigned arithmetic defines. The loop takes unsigned
        // char, so bytes above 127 are not sign-extended.
        uint64_t Hash(const std::string& text, uint64_t seed)
        {
            uint64_t h = seed;
            for (unsigned char c : text)
                h = (h ^ c) * 0x100000001b3ull;
            return h;
        }

        // Builds an identity from the name alone, so a driver keeps it from run to run and
        // wherever it stands in the list. The second half is hashed from a seed made of the first,
        // which keeps the two from being copies of each other. Shifts fix the byte order on any
        // machine.
        Guid GuidOf(const std::string& name)
        {
            Guid g;
            const uint64_t a = Hash(name, 0xcbf29ce484222325ull);
            const uint64_t b = Hash(name, a ^ 0x9e3779b97f4a7c15ull);
            for (int i = 0; i < 8; ++i)
            {
                g.bytes[i] = uint8_t(a >> (8 * i));
                g.bytes[8 + i] = uint8_t(b >> (8 * i));
            }
            return g;
        }

        // Cuts a long name to fit and ends it: "Speakers" into 5 bytes gives "Spea". The last byte
        // is set by hand because strncpy writes no terminator when it fills its count.
        void CopyName(const std::string& name, char* out, int length)
        {
            if (!out || length <= 0)
                return;
            std::strncpy(out, name.c_str(), size_t(length) - 1);
            out[length - 1] = 0;
        }

        // Makes the output on first need, so drivers can be listed before init. It then stays
        // until setOutput picks another type or close() drops it. The caller holds the lock.
        Output& EnsureOutput(SystemImpl& s)
        {
            if (!s.output)
            {
                switch (s.outputType)
                {
                    case kOutputNoSound: s.output = MakeNoSoundOutput(); break;
                    case kOutputManual: s.output = MakeManualOutput(s); break;
                    default: s.output = MakeSdlOutput(); break;
                }
                // An output that watches for driver changes needs update() to do its full work,
                // which it skips while this flag is clear.
                if (s.output->PollsDrivers())
                    s.updateWork.store(true, std::memory_order_release);
            }
            return *s.output;
        }

        // Lets go of a slot: its chain leaves the group, its handle goes stale.
        void FreeSlot(SystemImpl& s, ChannelSlot* c)
        {
            // The head may be a unit the caller put after the source. Its way into the group is
            // cut first; the links next to the source follow below.
            DisconnectOutputs(s, c->head);
            if (c->head != c->source)
                c->head->headOfChannel = nullptr;
            // Units the caller added stay the caller's, cut from the source.
            DisconnectOutputs(s, c->source);
            DisconnectInputs(s, c->source);
            // The slot goes back to the bare source, ready for its next use, and the source's back
            // pointer is restored with it.
            c->head = c->source;
            c->source->headOfChannel = c;
            // Balances the increment in playSound. The pointer is null for a channel that plays a
            // unit, or whose sound was released in the end callback.
            if (c->sound)
                c->sound->playing--;
            c->sound = nullptr;
            c->generator = nullptr;
            c->group = nullptr;
            c->used = c->ended = c->ending = false;
            // The new generation lets EndChannel see that the slot was freed, and perhaps taken
            // again, while its callback ran unlocked.
            ++c->generation;
            if (c->handle)
            {
                // The handle object is kept, not freed: callers may still hold the pointer, and
                // Live must be able to read its null slot.
                c->handle->slot = nullptr;
                s.retiredHandles.push_back(c->handle);
                c->handle = nullptr;
            }
        }

        // Finds a slot, gives it a fresh handle and resets its settings. A finished channel still
        // counts as used until update() ends it, so its slot cannot be taken before then. The
        // caller sets mode and paused, and the sound or generator, afterwards.
        Result TakeSlot(SystemImpl& s, int index, ChannelSlot** out)
        {
            ChannelSlot* slot = nullptr;
            if (index == kChannelFree)
            {
                for (auto& c : s.slots)
                    if (!c->used)
                    {
                        slot = c.get();
                        break;
                    }
                if (!slot)
                    return kErrChannelAlloc;
            }
            else if (index < 0 || index >= int(s.slots.size()))
                return kErrInvalidParam;
            else
            {
                slot = s.slots[size_t(index)].get();
                // A slot asked for by index is not taken from the channel that holds it.
                if (slot->used)
                    return kErrChannelAlloc;
            }
            ChannelHandle* h = nullptr;
            // The oldest handle is used again once more than 1024 are waiting. A stale pointer
            // therefore stays stale for at least 1024 later retirements; after that it may name a
            // new channel.
            if (s.retiredHandles.size() > kRetiredHandlesKept)
            {
                h = s.retiredHandles.front();
                s.retiredHandles.erase(s.retiredHandles.begin());
            }
            else
            {
                s.handles.push_back(std::make_unique<ChannelHandle>());
                h = s.handles.back().get();
            }
            // Slot and handle point at each other, and the handle keeps the slot's present
            // generation; Live checks both before it trusts the pair.
            h->system = &s;
            h->slot = slot;
            h->generation = slot->generation;
            slot->handle = h;
            slot->used = true;
            slot->ended = slot->ending = false;
            slot->position = 0;
            slot->volume = 1;
            slot->pan = 0;
            slot->mute = false;
            slot->frequency = float(s.rate);
            slot->priority = 128;
            std::fill(std::begin(slot->delay), std::end(slot->delay), 0);
            std::fill(std::begin(slot->delaySet), std::end(slot->delaySet), false);
            slot->position3D = slot->velocity3D = Vector{0, 0, 0};
            slot->minDistance = 1;
            slot->maxDistance = 10000;
            slot->panLevel = 1;
            slot->spread = 0;
            slot->reverb = ReverbChannelProperties{};
            slot->callback = nullptr;
            slot->userData = nullptr;
            *out = slot;
            return kOk;
        }

    }

    // The loader thread writes into the sound, so it must be finished before anything is freed.
    // Sub-sounds have no loader and no sub-sounds of their own, so a plain delete does for them.
    void DeleteSound(SoundImpl* sound)
    {
        if (sound->loader.joinable())
            sound->loader.join();
        for (SoundImpl* sub : sound->subSounds)
            delete sub;
        delete sound;
    }

    // kOk means the sound can be used. After a failed load each caller gets the loader's own
    // error, such as a file not found. The acquire makes the fields the loader filled visible
    // along with the ready state.
    Result NotReady(const SoundImpl* s)
    {
        const int state = s->openState.load(std::memory_order_acquire);
        return state == kOpenStateLoading ? kErrNotReady : state == kOpenStateError ? s->loaderResult : kOk;
    }

    // Brings a sound from file to encoded bytes to floats, as far as it is not there yet. A second
    // call finds no region and no encoded bytes and returns at once, as does a sound that was
    // filled by the caller. Both callers hold the system lock, which keeps two threads from
    // decoding the same sound.
    Result DecodeSamples(SoundImpl& sound)
    {
        if (sound.unread)
        {
            const SoundImpl::FileRegion& region = *sound.unread;
            if (const Result r = ReadRegion(FileHooks{region.open, region.close, region.read, region.seek}, region.name.c_str(), region.offset,
                                            unsigned(region.bytes), sound.encoded);
                r != kOk)
            {
                // The region note stays in place when the read fails, so the next call tries the
                // file again.
                sound.encoded.Release();
                return r;
            }
            // The file may have become shorter since its headers were parsed. ReadRegion reports
            // that as a smaller buffer and not as an error, and the conversion below would read
            // past it.
            if (sound.encoded.Size() < region.bytes)
            {
                sound.encoded.Release();
                return kErrFileBad;
            }
            // The note is dropped after a complete read; `region` refers into it and must not be
            // used from here on.
            sound.unread.reset();
        }
        if (sound.encoded.Size() == 0)
            return kOk;
        const size_t count = size_t(sound.frames) * size_t(sound.channels);
        // When memory runs out the encoded bytes are kept, so a later call can try again.
        if (!sound.samples.Resize(count))
            return kErrMemory;
        ConvertToFloat(sound.encoded.Data(), sound.format, count, sound.samples.Data());
        sound.encoded.Release();
        return kOk;
    }

    // Turns a caller's channel pointer into its slot, or null once the channel has ended. Null is
    // accepted. The caller should hold the lock, since another thread could free the slot right
    // after the check.
    ChannelSlot* Live(Channel* channel)
    {
        auto* h = static_cast<ChannelHandle*>(channel);
        if (!h || !h->slot || !h->slot->used || h->slot->generation != h->generation)
            return nullptr;
        return h->slot;
    }

    // Runs the end callback of a channel on the calling thread, then
    // frees it.
    void EndChannel(SystemImpl& s, std::unique_lock<std::recursive_mutex>& lock, ChannelSlot* c)
    {
        // Set before the lock opens, so that update() and close() pass this channel by, and
        // Sound::release only clears its sound.
        c->ending = true;
        const ChannelCallback callback = c->callback;
        ChannelHandle* handle = c->handle;
        // Taken before unlocking and compared afterwards: if the callback led to the slot being
        // freed, or even taken by a new sound, the generation has moved on and the slot is left
        // alone.
        const uint32_t generation = c->generation;
        if (callback)
        {
            lock.unlock();
            callback(handle, kChannelCallbackEnd, nullptr, nullptr);
            lock.lock();
        }
        if (c->used && c->generation == generation)
            FreeSlot(s, c);
    }

    namespace
    {
        // A setting taken only before init, when valid.
        template<class Apply>
        Result SetBeforeInit(System* self, bool valid, Apply apply)
        {
            SystemImpl* s = Impl(self);
            Guard g(s->lock);
            if (s->initialised)
                return kErrInitialized;
            if (!valid)
                return kErrInvalidParam;
            apply(*s);
            return kOk;
        }
    }

    // Looks up an answer planted by testing::RefuseCall. With a refusal of "setDriver" for
    // argument 2, setDriver(2) returns the planted result and setDriver(1) goes on. The first
    // match in the list wins. The atomic flag spares ordinary calls the lock.
    Result Refused(SystemImpl& s, const char* call, long long argument)
    {
        if (!s.anyRefusal.load(std::memory_order_acquire))
            return kOk;
        Guard g(s.lock);
        for (const SystemImpl::Refusal& r : s.refusals)
            if (r.call == call && (r.argument == testing::kAnyArgument || r.argument == argument))
                return r.result;
        return kOk;
    }

// Placed ahead of the work of a call, so a refused call leaves the system unchanged. It expands to
// an if statement with a return and needs a System as `this`.
#define VZ_REFUSABLE(name, argument)                                                                                   \
    if (const Result refused = Refused(*Impl(this), name, (long long)(argument)); refused != kOk)                      \
        return refused;

    // System -----------------------------------------------------------------

    Result System_Create(System** system)
    {
        if (!system)
            return kErrInvalidParam;
        *system = new SystemImpl();
        return kOk;
    }

    // The order matters: close() stops the output and ends the channels, then the sounds go, then
    // the system that sounds, channels and units point to. Sounds still on the list are deleted
    // here, so their pointers end with the system.
    Result System::release()
    {
        SystemImpl* s = Impl(this);
        close();
        {
            // DeleteSound joins any loader still running, which can be done under the lock because
            // LoadNamed does not take it.
            Guard g(s->lock);
            for (SoundImpl* sound : s->sounds)
                DeleteSound(sound);
            s->sounds.clear();
            s->loadingSounds = 0;
        }
        delete s;
        return kOk;
    }

    Result System::getVersion(unsigned* version)
    {
        VZ_REFUSABLE("getVersion", testing::kAnyArgument)
        return Get(version, kVersion);
    }

    Result System::setOutput(int output)
    {
        VZ_REFUSABLE("setOutput", output)
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (s->initialised)
            return kErrInitialized;
        if (output < kOutputAutoDetect || output > kOutputManual)
            return kErrInvalidParam;
        // The old output object and the driver index belong to the old type's list. Setting the
        // same type again keeps both.
        if (output != s->outputType)
        {
            s->output.reset();
            s->driver = 0;
        }
        s->outputType = output;
        return kOk;
    }

    Result System::getOutput(int* output)
    {
        return Get(output, Impl(this)->outputType);
    }

    Result System::getNumDrivers(int* count)
    {
        VZ_REFUSABLE("getNumDrivers", testing::kAnyArgument)
        if (!count)
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        *count = int(EnsureOutput(*s).Drivers().size());
        return kOk;
    }

    Result System::getDriver(int* driver)
    {
        VZ_REFUSABLE("getDriver", testing::kAnyArgument)
        return Get(driver, Impl(this)->driver);
    }

    Result System::setDriver(int driver)
    {
        VZ_REFUSABLE("setDriver", driver)
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        Output& out = EnsureOutput(*s);
        if (driver < 0 || driver >= int(out.Drivers().size()))
            return kErrInvalidParam;
        // Before init the choice is just stored, and init passes it to the output. Afterwards the
        // output must accept the new driver before the index changes, so a failure keeps the old
        // one.
        if (s->initialised)
            if (const Result r = out.SelectDriver(driver); r != kOk)
                return r;
        s->driver = driver;
        return kOk;
    }

    Result System::getDriverInfo(int driver, char* name, int nameLength, Guid* guid)
    {
        VZ_REFUSABLE("getDriverInfo", driver)
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        const std::vector<std::string> drivers = EnsureOutput(*s).Drivers();
        if (driver < 0 || driver >= int(drivers.size()))
            return kErrInvalidParam;
        CopyName(drivers[size_t(driver)], name, nameLength);
        Put(guid, GuidOf(drivers[size_t(driver)]));
        return kOk;
    }

    Result System::getDriverCaps(int driver, unsigned* caps, int* outputRate, int* speakerMode)
    {
        VZ_REFUSABLE("getDriverCaps", driver)
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (driver < 0 || driver >= int(EnsureOutput(*s).Drivers().size()))
            return kErrInvalidParam;
        // These answers are the same for every driver; the index is checked all the same.
        Put(caps, 0);
        Put(outputRate, kDefaultRateHz);
        Put(speakerMode, 2);
        return kOk;
    }

    Result System::setSpeakerMode(int mode)
    {
        VZ_REFUSABLE("setSpeakerMode", mode)
        return SetBeforeInit(this, mode >= 1 && mode <= 7, [&](SystemImpl& s) { s.speakerMode = mode; });
    }

    Result System::getSpeakerMode(int* mode)
    {
        return Get(mode, Impl(this)->speakerMode);
    }

    Result System::setDSPBufferSize(unsigned length, int count)
    {
        // The length need not be a power of two; any value from 16 to 16384 with 2 to 16 blocks is
        // taken.
        VZ_REFUSABLE("setDSPBufferSize", length)
        return SetBeforeInit(this, length >= 16 && length <= 16384 && count >= 2 && count <= 16, [&](SystemImpl& s) {
            s.blockLength = length;
            s.blockCount = count;
        });
    }

    Result System::getDSPBufferSize(unsigned* length, int* count)
    {
        VZ_REFUSABLE("getDSPBufferSize", testing::kAnyArgument)
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        Put(length, s->blockLength);
        Put(count, s->blockCount);
        return kOk;
    }

    Result System::setSoftwareFormat(int rate, int format, int, int maxInputChannels, int)
    {
        VZ_REFUSABLE("setSoftwareFormat", rate)
        const bool valid = rate >= 8000 && rate <= 192000 && format >= kFormatPcm8 && format <= kFormatPcmFloat && maxInputChannels >= 0 && maxInputChannels <= 16;
        return SetBeforeInit(this, valid, [&](SystemImpl& s) { s.rate = rate; });
    }

    Result System::getSoftwareFormat(int* rate, int* format, int* outputChannels, int* maxInputChannels, int* resampler, int* bits)
    {
        VZ_REFUSABLE("getSoftwareFormat", testing::kAnyArgument)
        // Without the lock, as the speaker mode: the rate and the mode are
        // written only before init, by the thread that owns the system (the
        // mixer only reads them), and the audio manager asks every frame.
        SystemImpl* s = Impl(this);
        Put(rate, s->rate);
        Put(format, kFormatPcmFloat);
        Put(outputChannels, s->OutputChannels());
        Put(maxInputChannels, kMaxSoundChannels);
        if (resampler)
            *resampler = 1; // linear
        Put(bits, 32);
        return kOk;
    }

    Result System::setSoftwareChannels(int count)
    {
        VZ_REFUSABLE("setSoftwareChannels", count)
        return SetBeforeInit(this, count >= 0 && count <= 4096, [&](SystemImpl& s) { s.softwareChannels = count; });
    }

    Result System::getSoftwareChannels(int* count)
    {
        return Get(count, Impl(this)->softwareChannels);
    }

    Result System::setAdvancedSettings(AdvancedSettings* settings)
    {
        // The size field must equal that of this build's struct, so a caller compiled against
        // another layout is turned away before the copy.
        VZ_REFUSABLE("setAdvancedSettings", testing::kAnyArgument)
        if (!settings || settings->size != int(sizeof(AdvancedSettings)))
            return kErrInvalidParam;
        Guard g(Impl(this)->lock);
        Impl(this)->advanced = *settings;
        return kOk;
    }

    Result System::setStreamBufferSize(unsigned size, unsigned unit)
    {
        VZ_REFUSABLE("setStreamBufferSize", size)
        if (size == 0 || (unit != kTimeUnitMs && unit != kTimeUnitPcm && unit != kTimeUnitPcmBytes && unit != kTimeUnitRawBytes))
            return kErrInvalidParam;
        Guard g(Impl(this)->lock);
        Impl(this)->streamBufferSize = size;
        return kOk;
    }

    Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek, int)
    {
        // A null `open` is allowed and brings plain files back. The check keeps the rule HooksFor
        // relies on: where there is an open callback, the other three are there too. Sounds
        // already made keep the callbacks they were loaded with.
        if (open && !(close && read && seek))
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        s->fileOpen = open;
        s->fileClose = close;
        s->fileRead = read;
        s->fileSeek = seek;
        return kOk;
    }

    Result System::setCallback(SystemCallback callback)
    {
        VZ_REFUSABLE("setCallback", testing::kAnyArgument)
        Guard g(Impl(this)->lock);
        Impl(this)->callback = callback;
        return kOk;
    }

    // The handle is the place in the list plus one, so 0 stays free to mean none. The description
    // is kept by pointer and must outlive its use here.
    Result System::registerOutput(const OutputDescription* description, unsigned* handle)
    {
        VZ_REFUSABLE("registerOutput", testing::kAnyArgument)
        if (!description || !description->name || !handle)
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        s->registeredOutputs.push_back(description);
        *handle = unsigned(s->registeredOutputs.size());
        return kOk;
    }

    Result System::createOutputInstance(unsigned handle)
    {
        VZ_REFUSABLE("createOutputInstance", handle)
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (handle == 0 || handle > s->registeredOutputs.size())
            return kErrInvalidParam;
        const OutputDescription* d = s->registeredOutputs[handle - 1];
        int format = 0;
        // The plug-in's init runs under the system lock, and the instance is recorded after it
        // succeeds. The format it reports is not kept. The same handle may be instantiated more
        // than once.
        if (d->init)
            if (const Result r = d->init(d->userData, s->rate, s->OutputChannels(), &format); r != kOk)
                return r;
        s->outputInstances.push_back(handle);
        return kOk;
    }

    Result System::releaseOutputInstance(unsigned handle)
    {
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        // Takes away one instance; if the handle was instantiated twice, the other remains.
        auto it = std::find(s->outputInstances.begin(), s->outputInstances.end(), handle);
        if (it == s->outputInstances.end())
            return kErrInvalidParam;
        s->outputInstances.erase(it);
        return kOk;
    }

    // Builds the fixed part of the graph and the channel slots under the lock, then starts the
    // output without it. It may be called again after close().
    Result System::init(int maxChannels, unsigned, void*)
    {
        VZ_REFUSABLE("init", maxChannels)
        SystemImpl* s = Impl(this);
        {
            Guard g(s->lock);
            if (s->initialised)
                return kErrInitialized;
            if (maxChannels <= 0 || maxChannels > 4096)
                return kErrInvalidParam;
            Output& out = EnsureOutput(*s);
            if (out.Drivers().empty())
                return kErrOutputInit;
            // The driver may have been chosen from a longer list, so an index past the present end
            // falls back to the first driver.
            if (s->driver >= int(out.Drivers().size()))
                s->driver = 0;
            s->master = MakeGroup(*s, "master");
            s->root = MakeUnit(*s, NodeKind::Root, "Output");
            s->reverb = MakeUnit(*s, NodeKind::Reverb, "SFX Reverb");
            // The first unit takes its input from the second: the output sums the master group and
            // the reverb.
            Connect(*s, s->root, s->master->head);
            Connect(*s, s->root, s->reverb);
            s->slots.clear();
            for (int i = 0; i < maxChannels; ++i)
            {
                // Slots are held by pointer, so the addresses that sources and handles keep stay
                // good while the vector grows. Every slot owns a permanent source unit, which is
                // also the head of its chain until the caller adds units.
                auto c = std::make_unique<ChannelSlot>();
                c->index = i;
                c->source = MakeUnit(*s, NodeKind::ChannelSource, "Channel");
                c->source->channel = c.get();
                c->head = c->source;
                c->source->headOfChannel = c.get();
                s->slots.push_back(std::move(c));
            }
            s->maxChannels = maxChannels;
            s->clock = 0;
            s->publishedClock = 0;
            s->initialised = true;
            if (const Result r = out.SelectDriver(s->driver); r != kOk)
            {
                s->initialised = false;
                return r;
            }
        }
        // The output's mixer calls take the lock, so it starts without it.
        if (const Result r = s->output->Start(*s); r != kOk)
        {
            close();
            return r;
        }
        return kOk;
    }

    // Ends the running state but not the system: sounds, settings, and the caller's groups and
    // units remain, and init can follow. Without a successful init it does nothing.
    Result System::close()
    {
        SystemImpl* s = Impl(this);
        {
            Guard g(s->lock);
            if (!s->initialised)
                return kOk;
        }
        // The output is stopped before the lock is taken: its mixer calls take the same lock, and
        // waiting here for a mixer that waits for us would hang. With the mixer gone, the graph
        // can be taken apart.
        if (s->output)
            s->output->Stop();
        std::unique_lock<std::recursive_mutex> lock(s->lock);
        // Channels still in use get their end callback like any other ending. One whose callback
        // is already running is passed by.
        for (auto& c : s->slots)
            if (c->used && !c->ending)
                EndChannel(*s, lock, c.get());
        s->record = RecordState();
        // The sources go before the slots that point to them are cleared.
        for (auto& c : s->slots)
            ReleaseUnit(*s, c->source);
        s->slots.clear();
        // Groups and units the caller still holds stay valid, cut off.
        AttachGroup(*s, s->master, nullptr);
        for (auto& grp : s->groups)
            if (grp->parent == s->master)
                AttachGroup(*s, grp.get(), nullptr);
        // The master's own unit is released before the group that holds it is erased, and the
        // pointer is cleared last because both steps still read it.
        ReleaseUnit(*s, s->master->fader);
        s->groups.erase(std::remove_if(s->groups.begin(), s->groups.end(), [s](const auto& p) { return p.get() == s->master; }), s->groups.end());
        ReleaseUnit(*s, s->root);
        ReleaseUnit(*s, s->reverb);
        s->master = nullptr;
        s->root = s->reverb = nullptr;
        // The next init or driver query makes a new output. The type and the driver index are
        // kept.
        s->output.reset();
        s->initialised = false;
        return kOk;
    }

    // To be called regularly: finished loads become ready, ended channels get their callbacks and
    // are freed, and driver changes are reported here, all on the calling thread. Without it a
    // non-blocking sound stays not ready and finished channels keep their slots.
    Result System::update()
    {
        SystemImpl* s = Impl(this);
        if (!s->updateWork.load(std::memory_order_acquire))
            return kOk;
        std::unique_lock<std::recursive_mutex> lock(s->lock);
        // Cleared before the work is looked at: what the mixer or a loader
        // adds from here on sets it again.
        s->updateWork.store(false, std::memory_order_relaxed);
        // The count spares a walk over every sound on updates with nothing loading. This step
        // comes before the init check, so sounds opened before init become ready too.
        if (s->loadingSounds > 0)
            for (SoundImpl* sound : s->sounds)
                if (sound->openState.load() == kOpenStateLoading && sound->loaderDone.load(std::memory_order_acquire))
                {
                    // The loader sets its done flag as its last act, so the join hardly waits.
                    sound->loader.join();
                    // The state is published after the join with release order, so a thread that
                    // reads ready through NotReady also sees the filled sound.
                    sound->openState.store(sound->loaderResult == kOk ? kOpenStateReady : kOpenStateError, std::memory_order_release);
                    --s->loadingSounds;
                }
        // Loads still under way must bring the next update() back here, since the flag was cleared
        // above.
        if (s->loadingSounds > 0)
            s->updateWork.store(true, std::memory_order_relaxed);
        if (!s->initialised)
            return kOk;
        // Cleared before the walk: a channel the mixer ends while an end's
        // callback runs unlocked is found by the next update.
        if (std::exchange(s->channelsEnded, false))
            for (auto& c : s->slots)
                if (c->used && c->ended && !c->ending)
                    EndChannel(*s, lock, c.get());
        bool changed = s->output && s->output->PollDriversChanged();
        if (s->outputType == kOutputManual && s->manualDriversChanged)
        {
            s->manualDriversChanged = false;
            changed = true;
        }
        // Polling has no event to set the flag, so it is armed again every time for such an
        // output.
        if (s->output && s->output->PollsDrivers())
            s->updateWork.store(true, std::memory_order_relaxed);
        // The callback is copied and then called without the lock, so it may call back into the
        // system, for instance to list the drivers.
        const SystemCallback callback = s->callback;
        lock.unlock();
        if (changed && callback)
            callback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
        return kOk;
    }

    // The group exists from init to close(), which erases it; the pointer must not be kept beyond
    // that.
    Result System::getMasterChannelGroup(ChannelGroup** group)
    {
        VZ_REFUSABLE("getMasterChannelGroup", testing::kAnyArgument)
        if (!group)
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!s->initialised)
            return kErrUninitialized;
        *group = s->master;
        return kOk;
    }

    Result System::createChannelGroup(const char* name, ChannelGroup** group)
    {
        VZ_REFUSABLE("createChannelGroup", testing::kAnyArgument)
        if (!group)
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!s->initialised)
            return kErrUninitialized;
        GroupImpl* grp = MakeGroup(*s, name);
        // A new group plays into the master at once. close() cuts it off from there.
        AttachGroup(*s, grp, s->master);
        *group = grp;
        return kOk;
    }

    // Makes a unit from a copy of the description, so the caller's struct may go afterwards. The
    // parameters start at their defaults before the create callback runs. That callback runs under
    // the system lock.
    Result System::createDSP(const DSPDescription* description, DSP** dsp)
    {
        VZ_REFUSABLE("createDSP", testing::kAnyArgument)
        if (!description || !dsp || description->numParameters < 0 || (description->numParameters > 0 && !description->parameters))
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!s->initialised)
            return kErrUninitialized;
        DSPImpl* d = MakeUnit(*s, NodeKind::User, "");
        d->description = *description;
        // The caller may have filled the whole name field without a terminator, so the copy is
        // given one.
        d->description.name[sizeof(d->description.name) - 1] = 0;
        d->userData = description->userData;
        for (int i = 0; i < description->numParameters; ++i)
            d->parameters.push_back(description->parameters[i].defaultValue);
        if (description->create)
            if (const Result r = description->create(&d->state); r != kOk)
            {
                // The release callback is removed before the unit goes, so it is not called for a
                // state that create did not finish setting up.
                d->description.release = nullptr;
                ReleaseUnit(*s, d);
                return r;
            }
        *dsp = d;
        return kOk;
    }

    Result System::createDSPByType(int type, DSP** dsp)
    {
        if (!dsp)
            return kErrInvalidParam;
        *dsp = nullptr;
        if (type != kDSPTypeMixer)
            return kErrUnsupported; // the kit carries no built-in effects
        // A mixer unit is a described unit without callbacks or parameters. As it goes through
        // createDSP, a refusal planted for that call applies here too.
        DSPDescription description{};
        std::strncpy(description.name, "Mixer unit", sizeof(description.name) - 1);
        return createDSP(&description, dsp);
    }

    Result System::createDSPByPlugin(unsigned, DSP** dsp)
    {
        Put(dsp, nullptr);
        return kErrUnsupported; // no plugin loader
    }

    // Two kinds of sound are made here: with kModeOpenUser, one the caller fills or feeds through
    // a callback, and otherwise one read from a named file, at once or on a thread. The system
    // need not be initialised. The output pointer is cleared early, so it is null on failures
    // after that.
    Result System::createSound(const char* nameOrData, unsigned mode, CreateSoundExInfo* exInfo, Sound** sound)
    {
        if (!sound)
            return kErrInvalidParam;
        *sound = nullptr;
        VZ_REFUSABLE("createSound", exInfo ? exInfo->suggestedSoundType : 0)
        if (exInfo && exInfo->size != int(sizeof(CreateSoundExInfo)))
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        auto* made = new SoundImpl();
        made->system = s;
        made->mode = mode;
        made->userData = exInfo ? exInfo->userData : nullptr;
        // In this branch `length` counts bytes of samples and nothing is read from a file.
        if (mode & kModeOpenUser)
        {
            if (!exInfo || exInfo->channels < 1 || exInfo->channels > kMaxSoundChannels || exInfo->defaultFrequency <= 0 || BytesPerSample(exInfo->format) == 0)
            {
                // A plain delete is enough here, as there is neither a loader nor a sub-sound yet.
                delete made;
                return kErrInvalidParam;
            }
            made->format = exInfo->format;
            made->channels = exInfo->channels;
            made->frequency = float(exInfo->defaultFrequency);
            const size_t frameBytes = size_t(made->channels) * size_t(BytesPerSample(made->format));
            made->pcmRead = exInfo->pcmReadCallback;
            if (made->pcmRead)
            {
                made->endless = exInfo->length == 0xFFFFFFFFu;
                // Bytes become whole frames and a remainder is dropped: 176400 bytes of 16-bit
                // stereo, 4 bytes a frame, are 44100 frames. A length of 0xFFFFFFFF marks a sound
                // without an end.
                made->frames = made->endless ? 0xFFFFFFFFu : uint32_t(exInfo->length / frameBytes);
                // Zero asks for the default of 4096 frames; other values are held to 64..65536, so
                // 10 becomes 64.
                made->decodeFrames = std::clamp<unsigned>(exInfo->decodeBufferSize ? exInfo->decodeBufferSize : 4096, 64, 65536);
                // The window holds one frame more than a decoded block: 4096 stereo frames give
                // 8194 floats here and, in 16-bit, 16384 bytes for the callback's output below.
                if (!made->window.Resize(size_t(made->decodeFrames + 1) * size_t(made->channels)))
                {
                    delete made;
                    return kErrMemory;
                }
                made->windowBytes.resize(size_t(made->decodeFrames) * frameBytes);
            }
            else
            {
                made->frames = uint32_t(exInfo->length / frameBytes);
                const size_t count = size_t(made->frames) * size_t(made->channels);
                if (count > kMaxUserSamples || !made->samples.Resize(count))
                {
                    delete made;
                    return kErrMemory;
                }
                // The sound begins as silence, which is what plays until samples are put in, by a
                // recording for example.
                std::fill(made->samples.Data(), made->samples.Data() + count, 0.0f);
            }
            made->loopEnd = made->frames > 0 ? made->frames - 1 : 0;
        }
        else
        {
            if (!nameOrData)
            {
                delete made;
                return kErrInvalidParam;
            }
            // Hooks and name are copied and the thread below captures the copies, so the caller's
            // exInfo and string need not outlive this call.
            const FileHooks hooks = HooksFor(*s, exInfo);
            const std::string name = nameOrData;
            const unsigned offset = exInfo ? exInfo->fileOffset : 0;
            const unsigned length = exInfo ? exInfo->length : 0;
            if (mode & kModeNonBlocking)
            {
                // Read on a thread of its own; ready at the first update()
                // after the data was read.
                made->openState.store(kOpenStateLoading);
                // The result is written before the done flag is released; update() reads them in
                // the opposite order and so sees the finished result.
                made->loader = std::thread([made, hooks, name, offset, length] {
                    made->loaderResult = LoadNamed(hooks, *made, name, offset, length);
                    made->loaderDone.store(true, std::memory_order_release);
                });
            }
            else if (const Result r = LoadNamed(hooks, *made, name, offset, length); r != kOk)
            {
                // A bank may have failed halfway, so DeleteSound is used, which frees the
                // sub-sounds already made.
                DeleteSound(made);
                return r;
            }
        }
        // The lock is taken this late so that a blocking read does not hold up the mixer.
        Guard g(s->lock);
        s->sounds.push_back(made);
        if (made->openState.load() == kOpenStateLoading)
        {
            // The count and the flag together make update() look for this loader's end.
            ++s->loadingSounds;
            s->updateWork.store(true, std::memory_order_release);
        }
        *sound = made;
        return kOk;
    }

    // Checks what may refuse, then takes a slot, and fills it with the sound's defaults. The
    // channel starts in the master group. `channel` may be null for a caller that wants no handle.
    Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
    {
        SoundImpl* snd = Snd(sound);
        if (!snd)
            return kErrInvalidParam;
        VZ_REFUSABLE("playSound", channelIndex)
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!s->initialised)
            return kErrUninitialized;
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        if (snd->bank)
            return kErrInvalidParam; // a bank plays through its sub-sounds
        if ((snd->mode & kModeCreateStream) && snd->playing > 0)
            return kErrPlaying; // one playback of a stream at a time
        // Decoding comes before the slot is taken, so a failure leaves no half-made channel. The
        // first play of a sound pays for it, under the lock; later ones find the floats ready.
        if (const Result r = DecodeSamples(*snd); r != kOk)
            return r;
        ChannelSlot* c = nullptr;
        if (const Result r = TakeSlot(*s, channelIndex, &c); r != kOk)
            return r;
        c->sound = snd;
        snd->playing++;
        // These are copies: setDefaults on the sound later does not alter this channel.
        c->frequency = snd->frequency;
        c->volume = snd->volume;
        c->pan = snd->pan;
        c->priority = snd->priority;
        c->mode = snd->mode;
        c->paused = paused;
        AttachChannel(*s, c, s->master);
        Put(channel, c->handle);
        return kOk;
    }

    // Plays a caller's unit in place of a sound. Only units made by createDSP qualify, not the
    // internal ones of groups and channels. The priority, volume and rate stay at what TakeSlot
    // set.
    Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel)
    {
        auto* d = static_cast<DSPImpl*>(dsp);
        if (!d || d->kind != NodeKind::User)
            return kErrInvalidParam;
        VZ_REFUSABLE("playDSP", channelIndex)
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!s->initialised)
            return kErrUninitialized;
        ChannelSlot* c = nullptr;
        if (const Result r = TakeSlot(*s, channelIndex, &c); r != kOk)
            return r;
        // The unit leaves whatever it was feeding, so that it sounds through this channel alone.
        DisconnectOutputs(*s, d);
        c->generator = d;
        Connect(*s, c->source, d);
        c->mode = kModeLoopOff;
        c->paused = paused;
        AttachChannel(*s, c, s->master);
        Put(channel, c->handle);
        return kOk;
    }

    Result System::getChannelsPlaying(int* count)
    {
        if (!count)
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        *count = 0;
        // Paused channels count as playing. Those that have finished but wait for update() do not,
        // although their slots are still taken.
        for (auto& c : s->slots)
            if (c->used && !c->ended)
                ++*count;
        return kOk;
    }

    Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
    {
        VZ_REFUSABLE("set3DSettings", testing::kAnyArgument)
        if (dopplerScale < 0 || distanceFactor <= 0 || rolloffScale < 0)
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        s->doppler = dopplerScale;
        s->distanceFactor = distanceFactor;
        s->rolloffScale = rolloffScale;
        return kOk;
    }

    Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
    {
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        Put(dopplerScale, s->doppler);
        Put(distanceFactor, s->distanceFactor);
        Put(rolloffScale, s->rolloffScale);
        return kOk;
    }

    Result System::set3DRolloffCallback(RolloffCallback callback)
    {
        VZ_REFUSABLE("set3DRolloffCallback", testing::kAnyArgument)
        Guard g(Impl(this)->lock);
        Impl(this)->rolloff = callback;
        return kOk;
    }

    // There is one listener, number 0. Null pointers leave their vector as it was, so a caller can
    // move the listener without turning it.
    Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward, const Vector* up)
    {
        if (listener != 0)
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (position)
            s->listenerPosition = *position;
        if (velocity)
            s->listenerVelocity = *velocity;
        if (forward)
            s->listenerForward = *forward;
        if (up)
            s->listenerUp = *up;
        return kOk;
    }

    Result System::get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up)
    {
        if (listener != 0)
            return kErrInvalidParam;
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        Put(position, s->listenerPosition);
        Put(velocity, s->listenerVelocity);
        Put(forward, s->listenerForward);
        Put(up, s->listenerUp);
        return kOk;
    }

    Result System::getDSPClock(unsigned* high, unsigned* low)
    {
        // The clock is read once as a whole, so the two halves belong together: 0x100000005 gives
        // high 1 and low 5. No lock is taken.
        const uint64_t clock = Impl(this)->publishedClock.load(std::memory_order_acquire);
        Put(high, unsigned(clock >> 32));
        Put(low, unsigned(clock));
        return kOk;
    }

    // The synthetic capture drivers: one unless a test lists others. One
    // recording runs at a time.
    namespace
    {
        bool IsCaptureDriver(const SystemImpl& s, int driver) { return driver >= 0 && size_t(driver) < s.captureDrivers.size(); }

        // The first driver of a name has the name's identity; a later one
        // of the same name its own.
        Guid CaptureGuid(const SystemImpl& s, int driver)
        {
            const std::string& name = s.captureDrivers[size_t(driver)].name;
            // With the drivers "Mic", "Line" and "Mic", number 0 gets the identity of "Mic" and
            // number 2 that of "Mic#2". The later one's identity thus depends on its place in the
            // list.
            for (int i = 0; i < driver; ++i)
                if (s.captureDrivers[size_t(i)].name == name)
                    return GuidOf(name + "#" + std::to_string(driver));
            return GuidOf(name);
        }
    }

    Result System::getRecordNumDrivers(int* count)
    {
        VZ_REFUSABLE("getRecordNumDrivers", testing::kAnyArgument)
        Guard g(Impl(this)->lock);
        return Get(count, int(Impl(this)->captureDrivers.size()));
    }

    Result System::getRecordDriverInfo(int driver, char* name, int nameLength, Guid* guid)
    {
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!IsCaptureDriver(*s, driver))
            return kErrInvalidParam;
        CopyName(s->captureDrivers[size_t(driver)].name.c_str(), name, nameLength);
        Put(guid, CaptureGuid(*s, driver));
        return kOk;
    }

    Result System::getRecordDriverCaps(int driver, unsigned* caps, int* minFrequency, int* maxFrequency)
    {
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!IsCaptureDriver(*s, driver))
            return kErrInvalidParam;
        Put(caps, s->captureDrivers[size_t(driver)].caps);
        Put(minFrequency, 8000);
        Put(maxFrequency, 96000);
        return kOk;
    }

    // The target must be a caller-made sound with its own sample storage and at least one frame,
    // which rules out sounds from files and those fed by a callback. A start while another
    // recording runs replaces it and begins at position 0.
    Result System::recordStart(int driver, Sound* sound, bool loop)
    {
        VZ_REFUSABLE("recordStart", driver)
        SoundImpl* snd = Snd(sound);
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!IsCaptureDriver(*s, driver) || !snd || !(snd->mode & kModeOpenUser) || snd->pcmRead || snd->frames == 0)
            return kErrInvalidParam;
        if (!s->initialised)
            return kErrUninitialized;
        s->record = RecordState{snd, driver, loop, true, 0.0, 0.0, 0};
        return kOk;
    }

    Result System::recordStop(int driver)
    {
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!IsCaptureDriver(*s, driver))
            return kErrInvalidParam;
        // Only the active flag is cleared, so getRecordPosition can still tell where the recording
        // stopped. Stopping a driver that is not the one recording succeeds and changes nothing.
        if (s->record.driver == driver)
            s->record.active = false;
        return kOk;
    }

    Result System::isRecording(int driver, bool* recording)
    {
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!IsCaptureDriver(*s, driver) || !recording)
            return kErrInvalidParam;
        *recording = s->record.active && s->record.driver == driver;
        return kOk;
    }

    Result System::getRecordPosition(int driver, unsigned* position)
    {
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
        if (!IsCaptureDriver(*s, driver) || !position)
            return kErrInvalidParam;
        *position = s->record.driver == driver ? unsigned(s->record.position) : 0u;
        return kOk;
    }

    Result System::setUserData(void* userData)
    {
        Impl(this)->userData = userData;
        return kOk;
    }

    Result System::getUserData(void** userData)
    {
        return Get(userData, Impl(this)->userData);
    }

    // Just stores the flag and may be called before or after init.
    Result SetNoSoundUnmixed(System* system, bool unmixed)
    {
        if (!system)
            return kErrInvalidParam;
        SystemImpl* s = Impl(system);
        Guard g(s->lock);
        s->noSoundUnmixed = unmixed;
        return kOk;
    }

    namespace testing
    {
        Result MixManual(System* system, float* out, unsigned frames)
        {
            if (!system || !out)
                return kErrInvalidParam;
            return MixManualOutput(*Impl(system), out, frames);
        }

        // Moves the system on by `frames` without handing out a mix, which MixManual does. It
        // needs the manual output and a system that is initialised.
        Result AdvanceManual(System* system, unsigned frames)
        {
            if (!system)
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            if (s->outputType != kOutputManual || !s->initialised)
                return kErrInvalidParam;
            s->Advance(frames);
            return kOk;
        }

        bool NoSoundUnmixed(System* system)
        {
            if (!system)
                return false;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            return s->noSoundUnmixed;
        }

        Result SetManualDrivers(System* system, const char* const* names, int count)
        {
            if (!system || count < 0 || (count > 0 && !names))
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            s->manualDrivers.assign(names, names + count);
            // The change is noted here and reported by the next update() on an initialised system
            // with the manual output, through the device list callback.
            s->manualDriversChanged = true;
            s->updateWork.store(true, std::memory_order_release);
            return kOk;
        }

        Result SetManualWavSink(System* system, const char* path)
        {
            if (!system)
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            // The path is fixed before init, like the settings that go through SetBeforeInit.
            if (s->initialised)
                return kErrInitialized;
            s->wavSinkPath = path ? path : "";
            return kOk;
        }

        // Plants or lifts a refusal. An entry for the same call and argument is removed first, so
        // planting twice replaces the result, and a result of kOk just removes it. Entries for
        // other arguments of the call stay.
        Result RefuseCall(System* system, const char* call, Result result, long long argument)
        {
            if (!system || !call)
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            auto& list = s->refusals;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const SystemImpl::Refusal& r) { return r.call == call && r.argument == argument; }), list.end());
            if (result != kOk)
                list.push_back({call, argument, result});
            // Kept in step with the list, since Refused skips the list altogether while this is
            // false.
            s->anyRefusal.store(!list.empty(), std::memory_order_release);
            return kOk;
        }

        Result SetChannelCallHook(System* system, ChannelCallHook hook, void* userData)
        {
            if (!system)
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            s->channelCallHook = hook;
            s->channelCallHookData = userData;
            return kOk;
        }

        Result SetCaptureDrivers(System* system, const CaptureDriverInfo* drivers, int count)
        {
            if (!system || count < 0 || (count > 0 && !drivers))
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            // The recording is dropped because its driver index refers to the old list.
            s->record = RecordState();
            s->captureDrivers.clear();
            for (int i = 0; i < count; ++i)
                s->captureDrivers.push_back({drivers[i].name ? drivers[i].name : "", drivers[i].caps});
            return kOk;
        }

        Result SetCaptureTone(System* system, float frequency, float amplitude)
        {
            // NaN and zero fail this test along with negative frequencies; the amplitude is taken
            // as given.
            if (!system || !(frequency > 0))
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            s->toneFrequency = frequency;
            s->toneAmplitude = amplitude;
            return kOk;
        }
    }
}
