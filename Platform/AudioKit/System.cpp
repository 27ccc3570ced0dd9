// The system object, sounds, channels and the mixer.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Platform/AudioKit/KitInternal.h"
#include "Platform/AudioKit/SoundData.h"

namespace audiokit
{
    ConnectionImpl* Connect(SystemImpl& s, DSPImpl* output, DSPImpl* input);
    void Disconnect(SystemImpl& s, ConnectionImpl* c);
    void DisconnectOutputs(SystemImpl& s, DSPImpl* d);
    void DisconnectInputs(SystemImpl& s, DSPImpl* d);
    DSPImpl* MakeUnit(SystemImpl& s, NodeKind kind, const char* name);
    GroupImpl* MakeGroup(SystemImpl& s, const char* name);
    void AttachGroup(SystemImpl& s, GroupImpl* g, GroupImpl* parent);
    void AttachChannel(SystemImpl& s, ChannelSlot* c, GroupImpl* g);
    Result InsertHead(SystemImpl& s, DSPImpl* head, DSPImpl* d, DSPImpl** newHead, DSPConnection** connection);
    void ReleaseUnit(SystemImpl& s, DSPImpl* d);

    namespace
    {
        using Guard = std::lock_guard<std::recursive_mutex>;
        constexpr unsigned kVersion = 0x00040000;
        constexpr size_t kRetiredHandlesKept = 1024;
        constexpr size_t kMaxUserSamples = size_t(1) << 28;

        SoundImpl* Snd(Sound* s) { return static_cast<SoundImpl*>(s); }

        // Plain files when no hooks are given.
        Result StdOpen(const char* name, int, unsigned* size, void** handle, void**)
        {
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

        FileHooks HooksFor(const SystemImpl& s, const CreateSoundExInfo* ex)
        {
            if (ex && ex->userOpen && ex->userClose && ex->userRead && ex->userSeek)
                return {ex->userOpen, ex->userClose, ex->userRead, ex->userSeek};
            if (s.fileOpen)
                return {s.fileOpen, s.fileClose, s.fileRead, s.fileSeek};
            return {StdOpen, StdClose, StdRead, StdSeek};
        }

        // The sound's bytes: `length` bytes at `offset` of the file (to its
        // end when 0), never more than the file holds.
        Result ReadRegion(const FileHooks& hooks, const char* name, unsigned offset, unsigned length, std::vector<uint8_t>& bytes)
        {
            unsigned size = 0;
            void* handle = nullptr;
            void* userData = nullptr;
            if (const Result r = hooks.open(name, 0, &size, &handle, &userData); r != kOk)
                return r;
            Result result = kOk;
            if (offset > size)
                result = kErrFileBad;
            else
            {
                const unsigned available = size - offset;
                const unsigned want = length == 0 || length > available ? available : length;
                bytes.resize(want);
                result = hooks.seek(handle, offset, userData);
                size_t done = 0;
                while (result == kOk && done < want)
                {
                    const unsigned chunk = unsigned(std::min<size_t>(want - done, 65536));
                    unsigned got = 0;
                    const Result r = hooks.read(handle, bytes.data() + done, chunk, &got, userData);
                    done += std::min(got, chunk);
                    if (r == kErrFileEof || got < chunk)
                        break; // shorter than it said: the parser sees the cut
                    result = r;
                }
                bytes.resize(done);
            }
            const Result closed = hooks.close(handle, userData);
            return result != kOk ? result : closed;
        }

        Result FillSound(SoundImpl& sound, const uint8_t* bytes, const SoundLayout& layout)
        {
            sound.format = layout.format;
            sound.channels = layout.channels;
            sound.frequency = float(layout.rate);
            sound.frames = layout.frames;
            const size_t count = size_t(layout.frames) * size_t(layout.channels);
            if (!sound.samples.Resize(count))
                return kErrMemory;
            ConvertToFloat(bytes + layout.dataOffset, layout.format, count, sound.samples.Data());
            sound.loopStart = 0;
            sound.loopEnd = layout.frames > 0 ? layout.frames - 1 : 0;
            return kOk;
        }

        // Reads and decodes a named sound (the loader thread of a
        // non-blocking open runs this too).
        Result LoadNamed(const FileHooks& hooks, SoundImpl& sound, const std::string& name, unsigned offset, unsigned length)
        {
            std::vector<uint8_t> bytes;
            if (const Result r = ReadRegion(hooks, name.c_str(), offset, length, bytes); r != kOk)
                return r;
            ParsedSound parsed;
            if (const Result r = ParseSoundBytes(bytes.data(), bytes.size(), parsed); r != kOk)
                return r;
            if (!parsed.bank)
                return FillSound(sound, bytes.data(), parsed.sounds.front());
            sound.bank = true;
            for (const SoundLayout& layout : parsed.sounds)
            {
                auto* sub = new SoundImpl();
                sub->system = sound.system;
                sub->parent = &sound;
                sub->mode = sound.mode;
                sound.subSounds.push_back(sub);
                if (const Result r = FillSound(*sub, bytes.data(), layout); r != kOk)
                    return r;
            }
            return kOk;
        }

        void DeleteSound(SoundImpl* sound)
        {
            if (sound->loader.joinable())
                sound->loader.join();
            for (SoundImpl* sub : sound->subSounds)
                delete sub;
            delete sound;
        }

        Result NotReady(const SoundImpl* s)
        {
            const int state = s->openState.load(std::memory_order_acquire);
            return state == kOpenStateLoading ? kErrNotReady : state == kOpenStateError ? s->loaderResult : kOk;
        }

        uint64_t Hash(const std::string& text, uint64_t seed)
        {
            uint64_t h = seed;
            for (unsigned char c : text)
                h = (h ^ c) * 0x100000001b3ull;
            return h;
        }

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

        void CopyName(const std::string& name, char* out, int length)
        {
            if (!out || length <= 0)
                return;
            std::strncpy(out, name.c_str(), size_t(length) - 1);
            out[length - 1] = 0;
        }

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
            }
            return *s.output;
        }

        ChannelSlot* Live(Channel* channel)
        {
            auto* h = static_cast<ChannelHandle*>(channel);
            if (!h || !h->slot || !h->slot->used || h->slot->generation != h->generation)
                return nullptr;
            return h->slot;
        }

        // Lets go of a slot: its chain leaves the group, its handle goes stale.
        void FreeSlot(SystemImpl& s, ChannelSlot* c)
        {
            DisconnectOutputs(s, c->head);
            if (c->head != c->source)
                c->head->headOfChannel = nullptr;
            // Units the caller added stay the caller's, cut from the source.
            DisconnectOutputs(s, c->source);
            DisconnectInputs(s, c->source);
            c->head = c->source;
            c->source->headOfChannel = c;
            if (c->sound)
                c->sound->playing--;
            c->sound = nullptr;
            c->generator = nullptr;
            c->group = nullptr;
            c->used = c->ended = c->ending = false;
            ++c->generation;
            if (c->handle)
            {
                c->handle->slot = nullptr;
                s.retiredHandles.push_back(c->handle);
                c->handle = nullptr;
            }
        }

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
                if (slot->used)
                    return kErrChannelAlloc;
            }
            ChannelHandle* h = nullptr;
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

        // Runs the end callback of a channel on the calling thread, then
        // frees it.
        void EndChannel(SystemImpl& s, std::unique_lock<std::recursive_mutex>& lock, ChannelSlot* c)
        {
            c->ending = true;
            const ChannelCallback callback = c->callback;
            ChannelHandle* handle = c->handle;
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

        void ToFormat(float v, int format, uint8_t* out)
        {
            v = std::clamp(v, -1.0f, 1.0f);
            switch (format)
            {
                case kFormatPcm8: out[0] = uint8_t(std::lround(v * 127.0f) + 128); break;
                case kFormatPcm16:
                {
                    const int16_t x = int16_t(std::lround(v * 32767.0f));
                    out[0] = uint8_t(x);
                    out[1] = uint8_t(uint16_t(x) >> 8);
                    break;
                }
                case kFormatPcm24:
                {
                    const int32_t x = int32_t(std::lround(double(v) * 8388607.0));
                    for (int i = 0; i < 3; ++i)
                        out[i] = uint8_t(uint32_t(x) >> (8 * i));
                    break;
                }
                case kFormatPcm32:
                {
                    const int32_t x = int32_t(std::llround(double(v) * 2147483647.0));
                    for (int i = 0; i < 4; ++i)
                        out[i] = uint8_t(uint32_t(x) >> (8 * i));
                    break;
                }
                default: std::memcpy(out, &v, 4);
            }
        }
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

    Result Refused(SystemImpl& s, const char* call, long long argument)
    {
        Guard g(s.lock);
        for (const SystemImpl::Refusal& r : s.refusals)
            if (r.call == call && (r.argument == testing::kAnyArgument || r.argument == argument))
                return r.result;
        return kOk;
    }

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

    Result System::release()
    {
        SystemImpl* s = Impl(this);
        close();
        {
            Guard g(s->lock);
            for (SoundImpl* sound : s->sounds)
                DeleteSound(sound);
            s->sounds.clear();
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
        Put(caps, 0);
        Put(outputRate, 48000);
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
        SystemImpl* s = Impl(this);
        Guard g(s->lock);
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
        auto it = std::find(s->outputInstances.begin(), s->outputInstances.end(), handle);
        if (it == s->outputInstances.end())
            return kErrInvalidParam;
        s->outputInstances.erase(it);
        return kOk;
    }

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
            if (s->driver >= int(out.Drivers().size()))
                s->driver = 0;
            s->master = MakeGroup(*s, "master");
            s->root = MakeUnit(*s, NodeKind::Root, "Output");
            s->reverb = MakeUnit(*s, NodeKind::Reverb, "SFX Reverb");
            Connect(*s, s->root, s->master->head);
            Connect(*s, s->root, s->reverb);
            s->slots.clear();
            for (int i = 0; i < maxChannels; ++i)
            {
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

    Result System::close()
    {
        SystemImpl* s = Impl(this);
        {
            Guard g(s->lock);
            if (!s->initialised)
                return kOk;
        }
        if (s->output)
            s->output->Stop();
        std::unique_lock<std::recursive_mutex> lock(s->lock);
        for (auto& c : s->slots)
            if (c->used && !c->ending)
                EndChannel(*s, lock, c.get());
        s->record = RecordState();
        for (auto& c : s->slots)
            ReleaseUnit(*s, c->source);
        s->slots.clear();
        // Groups and units the caller still holds stay valid, cut off.
        AttachGroup(*s, s->master, nullptr);
        for (auto& grp : s->groups)
            if (grp->parent == s->master)
                AttachGroup(*s, grp.get(), nullptr);
        ReleaseUnit(*s, s->master->fader);
        s->groups.erase(std::remove_if(s->groups.begin(), s->groups.end(), [s](const auto& p) { return p.get() == s->master; }), s->groups.end());
        ReleaseUnit(*s, s->root);
        ReleaseUnit(*s, s->reverb);
        s->master = nullptr;
        s->root = s->reverb = nullptr;
        s->output.reset();
        s->initialised = false;
        return kOk;
    }

    Result System::update()
    {
        SystemImpl* s = Impl(this);
        std::unique_lock<std::recursive_mutex> lock(s->lock);
        for (SoundImpl* sound : s->sounds)
            if (sound->openState.load() == kOpenStateLoading && sound->loaderDone.load(std::memory_order_acquire))
            {
                sound->loader.join();
                sound->openState.store(sound->loaderResult == kOk ? kOpenStateReady : kOpenStateError, std::memory_order_release);
            }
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
        const SystemCallback callback = s->callback;
        lock.unlock();
        if (changed && callback)
            callback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
        return kOk;
    }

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
        AttachGroup(*s, grp, s->master);
        *group = grp;
        return kOk;
    }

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
        d->description.name[sizeof(d->description.name) - 1] = 0;
        d->userData = description->userData;
        for (int i = 0; i < description->numParameters; ++i)
            d->parameters.push_back(description->parameters[i].defaultValue);
        if (description->create)
            if (const Result r = description->create(&d->state); r != kOk)
            {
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
        DSPDescription description{};
        std::strncpy(description.name, "Mixer unit", sizeof(description.name) - 1);
        return createDSP(&description, dsp);
    }

    Result System::createDSPByPlugin(unsigned, DSP** dsp)
    {
        Put(dsp, nullptr);
        return kErrUnsupported; // no plugin loader
    }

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
        if (mode & kModeOpenUser)
        {
            if (!exInfo || exInfo->channels < 1 || exInfo->channels > kMaxSoundChannels || exInfo->defaultFrequency <= 0 || BytesPerSample(exInfo->format) == 0)
            {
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
                made->frames = made->endless ? 0xFFFFFFFFu : uint32_t(exInfo->length / frameBytes);
                made->decodeFrames = std::clamp<unsigned>(exInfo->decodeBufferSize ? exInfo->decodeBufferSize : 4096, 64, 65536);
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
            const FileHooks hooks = HooksFor(*s, exInfo);
            const std::string name = nameOrData;
            const unsigned offset = exInfo ? exInfo->fileOffset : 0;
            const unsigned length = exInfo ? exInfo->length : 0;
            if (mode & kModeNonBlocking)
            {
                // Read on a thread of its own; ready at the first update()
                // after the data was read.
                made->openState.store(kOpenStateLoading);
                made->loader = std::thread([made, hooks, name, offset, length] {
                    made->loaderResult = LoadNamed(hooks, *made, name, offset, length);
                    made->loaderDone.store(true, std::memory_order_release);
                });
            }
            else if (const Result r = LoadNamed(hooks, *made, name, offset, length); r != kOk)
            {
                DeleteSound(made);
                return r;
            }
        }
        Guard g(s->lock);
        s->sounds.push_back(made);
        *sound = made;
        return kOk;
    }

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
        ChannelSlot* c = nullptr;
        if (const Result r = TakeSlot(*s, channelIndex, &c); r != kOk)
            return r;
        c->sound = snd;
        snd->playing++;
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

    // Sounds -----------------------------------------------------------------

    Result Sound::release()
    {
        SoundImpl* snd = Snd(this);
        if (snd->parent)
            return kErrInvalidParam; // belongs to its bank
        SystemImpl& s = *snd->system;
        std::unique_lock<std::recursive_mutex> lock(s.lock);
        for (auto& c : s.slots)
            if (c->used && c->sound && (c->sound == snd || c->sound->parent == snd))
            {
                if (c->ending)
                    c->sound = nullptr; // released from its own end callback
                else
                    EndChannel(s, lock, c.get());
            }
        if (s.record.sound == snd)
            s.record = RecordState();
        s.sounds.erase(std::remove(s.sounds.begin(), s.sounds.end(), snd), s.sounds.end());
        lock.unlock();
        DeleteSound(snd);
        return kOk;
    }

    Result Sound::getSystemObject(System** system)
    {
        return Get(system, Snd(this)->system);
    }

    Result Sound::getLength(unsigned* length, unsigned timeUnit)
    {
        SoundImpl* snd = Snd(this);
        if (!length)
            return kErrInvalidParam;
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        switch (timeUnit)
        {
            case kTimeUnitMs: *length = snd->endless ? 0xFFFFFFFFu : unsigned(uint64_t(snd->frames) * 1000 / uint64_t(snd->frequency)); break;
            case kTimeUnitPcm: *length = snd->frames; break;
            case kTimeUnitPcmBytes: *length = unsigned(uint64_t(snd->frames) * uint64_t(snd->channels) * uint64_t(BytesPerSample(snd->format))); break;
            default: return kErrInvalidParam;
        }
        return kOk;
    }

    Result Sound::getFormat(int* type, int* format, int* channels, int* bits)
    {
        SoundImpl* snd = Snd(this);
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        Put(type, 0);
        Put(format, snd->format);
        Put(channels, snd->channels);
        Put(bits, BytesPerSample(snd->format) * 8);
        return kOk;
    }

    Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
    {
        SoundImpl* snd = Snd(this);
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        Put(frequency, snd->frequency);
        Put(volume, snd->volume);
        Put(pan, snd->pan);
        Put(priority, snd->priority);
        return kOk;
    }

    Result Sound::setDefaults(float frequency, float volume, float pan, int priority)
    {
        SoundImpl* snd = Snd(this);
        if (!(frequency > 0) || priority < 0 || priority > 256)
            return kErrInvalidParam;
        Guard g(snd->system->lock);
        snd->frequency = frequency;
        snd->volume = volume;
        snd->pan = std::clamp(pan, -1.0f, 1.0f);
        snd->priority = priority;
        return kOk;
    }

    Result Sound::getOpenState(OpenState* state, unsigned* percentBuffered, bool* starving)
    {
        SoundImpl* snd = Snd(this);
        if (const Result refused = Refused(*snd->system, "getOpenState", testing::kAnyArgument); refused != kOk)
            return refused;
        const int st = (snd->parent ? snd->parent : snd)->openState.load(std::memory_order_acquire);
        Put(state, OpenState(st));
        Put(percentBuffered, st == kOpenStateReady ? 100 : 0);
        Put(starving, false);
        return kOk;
    }

    Result Sound::getNumSubSounds(int* count)
    {
        SoundImpl* snd = Snd(this);
        if (!count)
            return kErrInvalidParam;
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        *count = int(snd->subSounds.size());
        return kOk;
    }

    Result Sound::getSubSound(int index, Sound** subSound)
    {
        SoundImpl* snd = Snd(this);
        if (!subSound)
            return kErrInvalidParam;
        *subSound = nullptr;
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        if (index < 0 || index >= int(snd->subSounds.size()))
            return kErrInvalidParam;
        *subSound = snd->subSounds[size_t(index)];
        return kOk;
    }

    Result Sound::setMode(unsigned mode)
    {
        Guard g(Snd(this)->system->lock);
        Snd(this)->mode = mode;
        return kOk;
    }

    Result Sound::getMode(unsigned* mode)
    {
        return Get(mode, Snd(this)->mode);
    }

    namespace
    {
        Result ToFrames(const SoundImpl& snd, unsigned value, unsigned unit, uint64_t* frames)
        {
            switch (unit)
            {
                case kTimeUnitMs: *frames = uint64_t(double(value) * snd.frequency / 1000.0); return kOk;
                case kTimeUnitPcm: *frames = value; return kOk;
                case kTimeUnitPcmBytes: *frames = value / (uint64_t(snd.channels) * uint64_t(BytesPerSample(snd.format))); return kOk;
                default: return kErrInvalidParam;
            }
        }

        Result FromFrames(const SoundImpl& snd, double frames, unsigned unit, unsigned* value)
        {
            switch (unit)
            {
                case kTimeUnitMs: *value = unsigned(frames * 1000.0 / snd.frequency); return kOk;
                case kTimeUnitPcm: *value = unsigned(frames); return kOk;
                case kTimeUnitPcmBytes: *value = unsigned(uint64_t(frames) * uint64_t(snd.channels) * uint64_t(BytesPerSample(snd.format))); return kOk;
                default: return kErrInvalidParam;
            }
        }
    }

    Result Sound::setLoopPoints(unsigned start, unsigned startUnit, unsigned end, unsigned endUnit)
    {
        SoundImpl* snd = Snd(this);
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        uint64_t a = 0, b = 0;
        if (ToFrames(*snd, start, startUnit, &a) != kOk || ToFrames(*snd, end, endUnit, &b) != kOk || a > b || b >= snd->frames)
            return kErrInvalidParam;
        Guard g(snd->system->lock);
        snd->loopStart = unsigned(a);
        snd->loopEnd = unsigned(b);
        return kOk;
    }

    Result Sound::getLoopPoints(unsigned* start, unsigned startUnit, unsigned* end, unsigned endUnit)
    {
        SoundImpl* snd = Snd(this);
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        if (start)
            if (const Result r = FromFrames(*snd, snd->loopStart, startUnit, start); r != kOk)
                return r;
        if (end)
            if (const Result r = FromFrames(*snd, snd->loopEnd, endUnit, end); r != kOk)
                return r;
        return kOk;
    }

    Result Sound::readData(unsigned offsetBytes, void* buffer, unsigned length, unsigned* read)
    {
        SoundImpl* snd = Snd(this);
        if (!buffer)
            return kErrInvalidParam;
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        if (snd->pcmRead)
            return kErrUnsupported;
        Guard g(snd->system->lock);
        const unsigned bytes = unsigned(BytesPerSample(snd->format));
        const uint64_t total = uint64_t(snd->samples.Size()) * bytes;
        if (offsetBytes > total)
            return kErrInvalidParam;
        const uint64_t n = std::min<uint64_t>(length, total - offsetBytes) / bytes;
        uint8_t* out = static_cast<uint8_t*>(buffer);
        const uint64_t first = offsetBytes / bytes;
        for (uint64_t i = 0; i < n; ++i)
            ToFormat(snd->samples.Data()[first + i], snd->format, out + i * bytes);
        Put(read, unsigned(n * bytes));
        return n * bytes < length ? kErrFileEof : kOk;
    }

    Result Sound::setUserData(void* userData)
    {
        Guard g(Snd(this)->system->lock);
        Snd(this)->userData = userData;
        return kOk;
    }

    Result Sound::getUserData(void** userData)
    {
        Guard g(Snd(this)->system->lock);
        return Get(userData, Snd(this)->userData);
    }

    // Channels ---------------------------------------------------------------

#define VZ_CHANNEL_BEGIN                                                                                               \
    auto* handle = static_cast<ChannelHandle*>(this);                                                                  \
    Guard g(handle->system->lock);                                                                                     \
    if (handle->system->channelCallHook)                                                                               \
        handle->system->channelCallHook(handle->system->channelCallHookData, __func__, std::nanf(""));                \
    ChannelSlot* c = Live(this);                                                                                       \
    if (!c)                                                                                                            \
        return kErrInvalidHandle;

    Result Channel::stop()
    {
        auto* handle = static_cast<ChannelHandle*>(this);
        std::unique_lock<std::recursive_mutex> lock(handle->system->lock);
        ChannelSlot* c = Live(this);
        if (!c)
            return kErrInvalidHandle;
        if (!c->ending)
            EndChannel(*handle->system, lock, c);
        return kOk;
    }

    Result Channel::getSystemObject(System** system)
    {
        VZ_CHANNEL_BEGIN
        return Get(system, handle->system);
    }

#define VZ_CHANNEL_FIELD(Name, Type, field)                                                                            \
    Result Channel::get##Name(Type* value)                                                                             \
    {                                                                                                                  \
        VZ_CHANNEL_BEGIN                                                                                               \
        if (!value)                                                                                                    \
            return kErrInvalidParam;                                                                                   \
        *value = c->field;                                                                                             \
        return kOk;                                                                                                    \
    }
    VZ_CHANNEL_FIELD(Paused, bool, paused)
    VZ_CHANNEL_FIELD(Volume, float, volume)
    VZ_CHANNEL_FIELD(Frequency, float, frequency)
    VZ_CHANNEL_FIELD(Pan, float, pan)
    VZ_CHANNEL_FIELD(Mute, bool, mute)
    VZ_CHANNEL_FIELD(Mode, unsigned, mode)
    VZ_CHANNEL_FIELD(Priority, int, priority)
    VZ_CHANNEL_FIELD(3DPanLevel, float, panLevel)
    VZ_CHANNEL_FIELD(3DSpread, float, spread)
    VZ_CHANNEL_FIELD(ReverbProperties, ReverbChannelProperties, reverb)
#undef VZ_CHANNEL_FIELD

    namespace
    {
        // A float of a live channel: finite, kept inside its range.
        Result SetChannelFloat(Channel* self, const char* call, float value, float ChannelSlot::*field, float low, float high)
        {
            auto* handle = static_cast<ChannelHandle*>(self);
            Guard g(handle->system->lock);
            if (handle->system->channelCallHook)
                handle->system->channelCallHook(handle->system->channelCallHookData, call, value);
            ChannelSlot* c = Live(self);
            if (!c)
                return kErrInvalidHandle;
            if (!std::isfinite(value))
                return kErrInvalidParam;
            c->*field = std::clamp(value, low, high);
            return kOk;
        }
        constexpr float kAny = 3.0e38f;
    }

    Result Channel::setPaused(bool paused)
    {
        VZ_CHANNEL_BEGIN
        c->paused = paused;
        return kOk;
    }

    Result Channel::setVolume(float volume) { return SetChannelFloat(this, "setVolume", volume, &ChannelSlot::volume, -kAny, kAny); }

    Result Channel::setFrequency(float frequency) { return SetChannelFloat(this, "setFrequency", frequency, &ChannelSlot::frequency, -kAny, kAny); }

    Result Channel::setPan(float pan) { return SetChannelFloat(this, "setPan", pan, &ChannelSlot::pan, -1.0f, 1.0f); }

    Result Channel::setMute(bool mute)
    {
        VZ_CHANNEL_BEGIN
        c->mute = mute;
        return kOk;
    }

    Result Channel::setMode(unsigned mode)
    {
        VZ_CHANNEL_BEGIN
        // Only the loop and 3D bits change on a playing channel.
        const unsigned loopBits = kModeLoopOff | kModeLoopNormal;
        if (mode & loopBits)
            c->mode = (c->mode & ~loopBits) | (mode & loopBits);
        if (mode & (kMode2D | kMode3D))
            c->mode = (c->mode & ~(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
        return kOk;
    }

    Result Channel::setPosition(unsigned position, unsigned timeUnit)
    {
        VZ_CHANNEL_BEGIN
        if (const Result refused = Refused(*handle->system, "setPosition", (long long)(position)); refused != kOk)
            return refused;
        if (!c->sound)
            return kOk;
        uint64_t frames = 0;
        if (const Result r = ToFrames(*c->sound, position, timeUnit, &frames); r != kOk)
            return r;
        if (!c->sound->endless && frames >= c->sound->frames)
            return kErrInvalidParam;
        c->position = double(frames);
        if (c->sound->pcmRead)
        {
            // The read callback goes on from where it is; the window restarts.
            c->sound->windowBase = frames;
            c->sound->windowCount = 0;
        }
        return kOk;
    }

    Result Channel::getPosition(unsigned* position, unsigned timeUnit)
    {
        VZ_CHANNEL_BEGIN
        if (!position)
            return kErrInvalidParam;
        if (!c->sound)
        {
            *position = 0;
            return kOk;
        }
        return FromFrames(*c->sound, c->position, timeUnit, position);
    }

    Result Channel::setDelay(int type, unsigned high, unsigned low)
    {
        VZ_CHANNEL_BEGIN
        if (const Result refused = Refused(*handle->system, "setDelay", (long long)(type)); refused != kOk)
            return refused;
        if (type < kDelayEndMs || type > kDelayDspClockPause)
            return kErrInvalidParam;
        const uint64_t value = (uint64_t(high) << 32) | low;
        c->delay[type] = value;
        c->delaySet[type] = value != 0;
        return kOk;
    }

    Result Channel::getDelay(int type, unsigned* high, unsigned* low)
    {
        VZ_CHANNEL_BEGIN
        if (type < kDelayEndMs || type > kDelayDspClockPause)
            return kErrInvalidParam;
        Put(high, unsigned(c->delay[type] >> 32));
        Put(low, unsigned(c->delay[type]));
        return kOk;
    }

    Result Channel::setChannelGroup(ChannelGroup* group)
    {
        VZ_CHANNEL_BEGIN
        GroupImpl* grp = group ? static_cast<GroupImpl*>(group) : handle->system->master;
        AttachChannel(*handle->system, c, grp);
        return kOk;
    }

    Result Channel::getChannelGroup(ChannelGroup** group)
    {
        VZ_CHANNEL_BEGIN
        return Get(group, c->group);
    }

    Result Channel::setPriority(int priority)
    {
        VZ_CHANNEL_BEGIN
        if (priority < 0 || priority > 256)
            return kErrInvalidParam;
        c->priority = priority;
        return kOk;
    }

    Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
    {
        VZ_CHANNEL_BEGIN
        if (position)
            c->position3D = *position;
        if (velocity)
            c->velocity3D = *velocity;
        return kOk;
    }

    Result Channel::get3DAttributes(Vector* position, Vector* velocity)
    {
        VZ_CHANNEL_BEGIN
        Put(position, c->position3D);
        Put(velocity, c->velocity3D);
        return kOk;
    }

    Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
    {
        VZ_CHANNEL_BEGIN
        if (!(minDistance >= 0) || !(maxDistance >= minDistance))
            return kErrInvalidParam;
        c->minDistance = minDistance;
        c->maxDistance = maxDistance;
        return kOk;
    }

    Result Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
    {
        VZ_CHANNEL_BEGIN
        Put(minDistance, c->minDistance);
        Put(maxDistance, c->maxDistance);
        return kOk;
    }

    Result Channel::set3DPanLevel(float level) { return SetChannelFloat(this, "set3DPanLevel", level, &ChannelSlot::panLevel, 0.0f, 1.0f); }

    Result Channel::set3DSpread(float angle) { return SetChannelFloat(this, "set3DSpread", angle, &ChannelSlot::spread, 0.0f, 360.0f); }

    Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
    {
        VZ_CHANNEL_BEGIN
        if (!properties)
            return kErrInvalidParam;
        c->reverb = *properties;
        return kOk;
    }

    Result Channel::isPlaying(bool* playing)
    {
        VZ_CHANNEL_BEGIN
        return Get(playing, !c->ended && !c->ending);
    }

    Result Channel::isVirtual(bool* isVirtual)
    {
        VZ_CHANNEL_BEGIN
        if (!isVirtual)
            return kErrInvalidParam;
        *isVirtual = false; // every kit channel is mixed
        return kOk;
    }

    Result Channel::getCurrentSound(Sound** sound)
    {
        VZ_CHANNEL_BEGIN
        return Get(sound, c->sound);
    }

    Result Channel::addDSP(DSP* dsp, DSPConnection** connection)
    {
        VZ_CHANNEL_BEGIN
        if (!dsp)
            return kErrInvalidParam;
        DSPImpl* old = c->head;
        if (const Result r = InsertHead(*handle->system, old, static_cast<DSPImpl*>(dsp), &c->head, connection); r != kOk)
            return r;
        old->headOfChannel = nullptr;
        c->head->headOfChannel = c;
        return kOk;
    }

    Result Channel::getDSPHead(DSP** dsp)
    {
        VZ_CHANNEL_BEGIN
        return Get(dsp, c->head);
    }

    Result Channel::setCallback(ChannelCallback callback)
    {
        VZ_CHANNEL_BEGIN
        c->callback = callback;
        return kOk;
    }

    Result Channel::setUserData(void* userData)
    {
        VZ_CHANNEL_BEGIN
        c->userData = userData;
        return kOk;
    }

    Result Channel::getUserData(void** userData)
    {
        VZ_CHANNEL_BEGIN
        return Get(userData, c->userData);
    }
#undef VZ_CHANNEL_BEGIN

    // The mixer --------------------------------------------------------------

    int SystemImpl::OutputChannels() const
    {
        static const int kChannels[] = {2, 1, 2, 4, 5, 6, 8, 2};
        return kChannels[speakerMode >= 0 && speakerMode <= 7 ? speakerMode : 2];
    }

    namespace
    {
        // Frame `i` of channel `ch` of a sound fed by its read callback: the
        // window moves forward as the channel plays.
        float Windowed(SoundImpl& s, uint64_t i, int ch)
        {
            while (i >= s.windowBase + s.windowCount)
            {
                const uint64_t next = s.windowBase + s.windowCount;
                const size_t frameBytes = size_t(s.channels) * size_t(BytesPerSample(s.format));
                std::fill(s.windowBytes.begin(), s.windowBytes.end(), uint8_t(s.format == kFormatPcm8 ? 128 : 0));
                s.pcmRead(&s, s.windowBytes.data(), unsigned(s.windowBytes.size()));
                ConvertToFloat(s.windowBytes.data(), s.format, size_t(s.decodeFrames) * size_t(s.channels), s.window.Data());
                (void)frameBytes;
                s.windowBase = next;
                s.windowCount = s.decodeFrames;
                if (i >= s.windowBase + s.windowCount && i - (s.windowBase + s.windowCount) > s.decodeFrames * 64u)
                    s.windowBase = i - i % s.decodeFrames; // far ahead: skip, do not decode what nobody hears
            }
            if (i < s.windowBase)
                return 0.0f;
            return s.window.Data()[size_t(i - s.windowBase) * size_t(s.channels) + size_t(ch)];
        }

        float SampleAt(SoundImpl& s, int64_t i, int ch)
        {
            if (i < 0 || uint64_t(i) >= s.frames)
                return 0.0f;
            if (s.pcmRead)
                return Windowed(s, uint64_t(i), ch);
            return s.samples.Data()[size_t(i) * size_t(s.channels) + size_t(ch)];
        }

        void PanGains(const SystemImpl& s, const ChannelSlot& c, float* left, float* right)
        {
            float l = c.pan <= 0 ? 1.0f : 1.0f - c.pan;
            float r = c.pan >= 0 ? 1.0f : 1.0f + c.pan;
            if (c.mode & kMode3D)
            {
                // Constant power by the source's azimuth around the listener.
                const Vector& f = s.listenerForward;
                const Vector& u = s.listenerUp;
                const Vector right3{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
                const Vector rel{c.position3D.x - s.listenerPosition.x, c.position3D.y - s.listenerPosition.y, c.position3D.z - s.listenerPosition.z};
                const double x = double(rel.x) * right3.x + double(rel.y) * right3.y + double(rel.z) * right3.z;
                const double z = double(rel.x) * f.x + double(rel.y) * f.y + double(rel.z) * f.z;
                const double d = std::sqrt(x * x + z * z);
                const double p = d > 0 ? x / d : 0.0;
                const double angle = (p + 1.0) * 0.78539816339744831;
                const float l3 = float(std::cos(angle));
                const float r3 = float(std::sin(angle));
                const float level = c.panLevel;
                l = (1 - level) * l + level * l3;
                r = (1 - level) * r + level * r3;
            }
            const float v = c.mute ? 0.0f : c.volume;
            *left = l * v;
            *right = r * v;
        }

        // The channel's frames [begin, end) of this block into `out`;
        // false when the sound played to its end.
        bool RenderSound(SystemImpl& s, ChannelSlot& c, float* out, unsigned begin, unsigned end, int oc)
        {
            SoundImpl& snd = *c.sound;
            float pitch = 1.0f;
            for (GroupImpl* g = c.group; g; g = g->parent)
                pitch *= g->pitch;
            const double step = double(c.frequency) * pitch / s.rate;
            float gl, gr;
            PanGains(s, c, &gl, &gr);
            const bool loop = (c.mode & kModeLoopNormal) && !(c.mode & kModeLoopOff) && snd.frames > 0;
            const double loopStart = snd.loopStart;
            const double loopEnd = double(snd.loopEnd) + 1.0;
            const double loopLength = loopEnd - loopStart;
            const int second = snd.channels > 1 ? 1 : 0;
            // Played at its own rate from a whole frame: no interpolation,
            // runs of frames up to the loop's or the sound's end.
            if (step == 1.0 && !snd.pcmRead && c.position >= 0 && c.position == std::floor(c.position))
            {
                const float* data = snd.samples.Data();
                const size_t stride = size_t(snd.channels);
                uint64_t i = uint64_t(c.position);
                unsigned f = begin;
                while (f < end)
                {
                    const uint64_t limit = loop ? uint64_t(loopEnd) : uint64_t(snd.frames);
                    if (i >= limit)
                    {
                        if (!loop)
                        {
                            c.position = double(i);
                            return false;
                        }
                        i = uint64_t(loopStart);
                        continue;
                    }
                    const unsigned n = unsigned(std::min<uint64_t>(end - f, limit - i));
                    const float* src = data + i * stride;
                    if (oc == 1)
                        for (unsigned k = 0; k < n; ++k)
                            out[f + k] += 0.5f * (src[k * stride] * gl + src[k * stride + size_t(second)] * gr);
                    else
                    {
                        float* dst = out + size_t(f) * size_t(oc);
                        for (unsigned k = 0; k < n; ++k)
                        {
                            dst[size_t(k) * size_t(oc)] += src[k * stride] * gl;
                            dst[size_t(k) * size_t(oc) + 1] += src[k * stride + size_t(second)] * gr;
                        }
                    }
                    f += n;
                    i += n;
                }
                c.position = double(i);
                if (loop && c.position >= loopEnd)
                    c.position = loopStart;
                return true;
            }
            for (unsigned f = begin; f < end; ++f)
            {
                double pos = c.position;
                if (!snd.endless && (pos < 0 || pos >= double(snd.frames)))
                    return false;
                const int64_t i = int64_t(std::floor(pos));
                const float frac = float(pos - double(i));
                int64_t next = step >= 0 ? i + 1 : i + 1;
                if (loop && next >= int64_t(loopEnd))
                    next = int64_t(loopStart);
                float a0 = SampleAt(snd, i, 0);
                float a1 = SampleAt(snd, i, second);
                if (frac != 0.0f)
                {
                    a0 += (SampleAt(snd, next, 0) - a0) * frac;
                    a1 += (SampleAt(snd, next, second) - a1) * frac;
                }
                if (oc == 1)
                    out[f] += 0.5f * (a0 * gl + a1 * gr);
                else
                {
                    out[size_t(f) * size_t(oc)] += a0 * gl;
                    out[size_t(f) * size_t(oc) + 1] += a1 * gr;
                }
                pos += step;
                if (loop && loopLength > 0)
                {
                    while (pos >= loopEnd)
                        pos -= loopLength;
                    while (pos < loopStart && step < 0)
                        pos += loopLength;
                }
                c.position = pos;
            }
            return true;
        }

        // A playDSP channel: the generator's output through volume and pan.
        void RenderGenerator(SystemImpl& s, ChannelSlot& c, const float* in, float* out, unsigned begin, unsigned end, int oc)
        {
            float gl, gr;
            PanGains(s, c, &gl, &gr);
            for (unsigned f = begin; f < end; ++f)
            {
                const size_t at = size_t(f) * size_t(oc);
                if (oc == 1)
                    out[at] += in[at] * c.volume * (c.mute ? 0.0f : 1.0f);
                else
                {
                    out[at] += in[at] * gl;
                    out[at + 1] += in[at + 1] * gr;
                }
            }
        }

        void RenderChannel(SystemImpl& s, ChannelSlot& c, const float* in, float* out, unsigned frames, int oc)
        {
            if (!c.used || c.ended || c.ending)
                return;
            const uint64_t t0 = s.clock;
            const uint64_t t1 = t0 + frames;
            unsigned begin = 0;
            unsigned stop = frames;
            bool endAtClock = false, pauseAtClock = false;
            if (c.delaySet[kDelayDspClockStart])
            {
                if (c.delay[kDelayDspClockStart] >= t1)
                    begin = frames;
                else if (c.delay[kDelayDspClockStart] > t0)
                    begin = unsigned(c.delay[kDelayDspClockStart] - t0);
            }
            if (c.delaySet[kDelayDspClockEnd] && c.delay[kDelayDspClockEnd] < t1)
            {
                stop = c.delay[kDelayDspClockEnd] > t0 ? unsigned(c.delay[kDelayDspClockEnd] - t0) : 0;
                endAtClock = true;
            }
            if (c.delaySet[kDelayDspClockPause] && c.delay[kDelayDspClockPause] < t1)
            {
                const unsigned at = c.delay[kDelayDspClockPause] > t0 ? unsigned(c.delay[kDelayDspClockPause] - t0) : 0;
                if (at <= stop)
                {
                    stop = at;
                    pauseAtClock = true;
                    endAtClock = false;
                }
            }
            if (stop < begin)
                stop = begin;
            if (!c.paused && begin < stop)
            {
                if (c.sound)
                {
                    if (!RenderSound(s, c, out, begin, stop, oc))
                        c.ended = s.channelsEnded = true;
                }
                else
                    RenderGenerator(s, c, in, out, begin, stop, oc);
            }
            if (begin < frames)
                c.delaySet[kDelayDspClockStart] = false;
            if (endAtClock)
                c.ended = s.channelsEnded = true;
            if (pauseAtClock)
            {
                c.paused = true;
                c.delaySet[kDelayDspClockPause] = false;
            }
        }

        const float* Pull(SystemImpl& s, DSPImpl* d, unsigned frames, int oc, uint64_t stamp)
        {
            if (d->stamp == stamp)
                return d->out.Data();
            d->stamp = stamp;
            const size_t n = size_t(frames) * size_t(oc);
            d->out.Resize(n);
            d->in.Resize(n);
            float* in = d->in.Data();
            float* out = d->out.Data();
            std::fill(in, in + n, 0.0f);
            for (ConnectionImpl* c : d->inputs)
            {
                const float* src = Pull(s, c->input, frames, oc, stamp);
                const float mix = c->mix;
                for (size_t i = 0; i < n; ++i)
                    in[i] += src[i] * mix;
            }
            switch (d->kind)
            {
                case NodeKind::ChannelSource:
                    std::fill(out, out + n, 0.0f);
                    RenderChannel(s, *d->channel, in, out, frames, oc);
                    break;
                case NodeKind::Fader:
                {
                    const GroupImpl& g = *d->group;
                    const float gain = g.mute ? 0.0f : g.volume * g.audibility;
                    for (size_t i = 0; i < n; ++i)
                        out[i] = in[i] * gain;
                    break;
                }
                case NodeKind::User:
                    // The output starts as the input, so a callback that
                    // skips its output passes the audio on.
                    std::copy(in, in + n, out);
                    if (d->active && !d->bypass && d->description.read)
                        d->description.read(&d->state, in, out, frames, oc, oc);
                    break;
                case NodeKind::Root:
                case NodeKind::Reverb: std::copy(in, in + n, out); break;
            }
            return out;
        }

        void Record(SystemImpl& s, unsigned frames)
        {
            RecordState& r = s.record;
            if (!r.active || !r.sound)
                return;
            SoundImpl& snd = *r.sound;
            r.owed += uint64_t(frames) * uint64_t(snd.frequency);
            const double phaseStep = 2.0 * 3.14159265358979323846 * s.toneFrequency / snd.frequency;
            while (r.owed >= uint64_t(s.rate))
            {
                if (r.position >= double(snd.frames))
                {
                    if (!r.loop)
                    {
                        r.active = false;
                        return;
                    }
                    r.position = 0.0;
                }
                const size_t at = size_t(r.position);
                const float v = float(s.toneAmplitude * std::sin(r.phase));
                for (int ch = 0; ch < snd.channels; ++ch)
                    snd.samples.Data()[at * size_t(snd.channels) + size_t(ch)] = v;
                r.phase += phaseStep;
                r.position += 1.0;
                r.owed -= uint64_t(s.rate);
            }
            if (r.position >= double(snd.frames))
            {
                if (r.loop)
                    r.position = 0.0;
                else
                    r.active = false;
            }
        }
    }

    void SystemImpl::MixBlock(float* out, unsigned frames)
    {
        const int oc = OutputChannels();
        Record(*this, frames);
        const float* mixed = Pull(*this, root, frames, oc, clock);
        std::copy(mixed, mixed + size_t(frames) * size_t(oc), out);
        clock += frames;
        publishedClock.store(clock, std::memory_order_release);
    }

    void SystemImpl::Mix(float* out, unsigned frames)
    {
        const size_t oc = size_t(OutputChannels());
        if (!initialised)
        {
            std::fill(out, out + frames * oc, 0.0f);
            return;
        }
        while (frames > 0)
        {
            const unsigned n = std::min(frames, blockLength);
            MixBlock(out, n);
            out += n * oc;
            frames -= n;
        }
    }

    namespace testing
    {
        Result MixManual(System* system, float* out, unsigned frames)
        {
            if (!system || !out)
                return kErrInvalidParam;
            return MixManualOutput(*Impl(system), out, frames);
        }

        Result SetManualDrivers(System* system, const char* const* names, int count)
        {
            if (!system || count < 0 || (count > 0 && !names))
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            s->manualDrivers.assign(names, names + count);
            s->manualDriversChanged = true;
            return kOk;
        }

        Result SetManualWavSink(System* system, const char* path)
        {
            if (!system)
                return kErrInvalidParam;
            SystemImpl* s = Impl(system);
            Guard g(s->lock);
            if (s->initialised)
                return kErrInitialized;
            s->wavSinkPath = path ? path : "";
            return kOk;
        }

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
            s->record = RecordState();
            s->captureDrivers.clear();
            for (int i = 0; i < count; ++i)
                s->captureDrivers.push_back({drivers[i].name ? drivers[i].name : "", drivers[i].caps});
            return kOk;
        }

        Result SetCaptureTone(System* system, float frequency, float amplitude)
        {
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
