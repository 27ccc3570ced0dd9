#pragma once

// The kit's objects behind its interfaces. One recursive lock per system
// guards everything: the mixer holds it for a block, so effect-unit read
// callbacks may call back into the kit.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

namespace audiokit
{
    // Answers through out-parameters: optional ones, and required ones that
    // refuse a null pointer.
    template<class T, class V>
    void Put(T* out, const V& value)
    {
        if (out)
            *out = value;
    }
    template<class T, class V>
    Result Get(T* out, const V& value)
    {
        if (!out)
            return kErrInvalidParam;
        *out = value;
        return kOk;
    }

    struct SystemImpl;
    struct GroupImpl;
    struct SoundImpl;
    struct ChannelSlot;

    // Memory through the hooks of Memory_Initialize.
    void* KitAlloc(size_t bytes, unsigned type);
    void KitFree(void* pointer, unsigned type);

    // The kit's objects come from the memory hooks too.
    struct KitObject
    {
        static void* operator new(size_t bytes);
        static void operator delete(void* pointer);
    };

    // A float buffer from the memory hooks.
    class FloatBuffer
    {
    public:
        explicit FloatBuffer(unsigned type) : m_Type(type) {}
        ~FloatBuffer() { KitFree(m_Data, m_Type); }
        FloatBuffer(const FloatBuffer&) = delete;
        FloatBuffer& operator=(const FloatBuffer&) = delete;
        bool Resize(size_t count); // contents undefined after a growth
        float* Data() { return m_Data; }
        const float* Data() const { return m_Data; }
        size_t Size() const { return m_Size; }

    private:
        unsigned m_Type;
        float* m_Data = nullptr;
        size_t m_Size = 0;
        size_t m_Capacity = 0;
    };

    // Bytes from the kit's memory hooks, by type.
    class ByteBuffer
    {
    public:
        explicit ByteBuffer(unsigned type) : m_Type(type) {}
        ~ByteBuffer() { Release(); }
        ByteBuffer(const ByteBuffer&) = delete;
        ByteBuffer& operator=(const ByteBuffer&) = delete;
        bool Assign(const uint8_t* bytes, size_t size);
        void Release();
        const uint8_t* Data() const { return m_Data; }
        size_t Size() const { return m_Size; }
        unsigned Type() const { return m_Type; }

        // Room for `size` bytes to be filled in place (their contents
        // undefined until written); false without memory.
        bool Allocate(size_t size);
        uint8_t* MutableData() { return m_Data; }
        // Shortens the bytes to at most `size`; the memory stays.
        void Truncate(size_t size) { m_Size = size < m_Size ? size : m_Size; }
        // Keeps the `size` bytes from `offset` (which lie within the bytes),
        // moved to the front; the memory stays.
        void KeepRange(size_t offset, size_t size);
        // Takes the other buffer's memory (of the same type), which is left empty.
        void TakeFrom(ByteBuffer& other);

    private:
        unsigned m_Type;
        uint8_t* m_Data = nullptr;
        size_t m_Size = 0;
    };

    struct ConnectionImpl : DSPConnection, KitObject
    {
        struct DSPImpl* input = nullptr;
        struct DSPImpl* output = nullptr;
        float mix = 1.0f;
    };

    enum class NodeKind
    {
        User,          // made from a description
        Fader,         // a channel group's own unit: volume, audibility, mute
        ChannelSource, // a channel's sound, resampled and panned
        Root,          // the output
        Reverb,        // the built-in "SFX Reverb": silent
    };

    struct DSPImpl : DSP, KitObject
    {
        SystemImpl* system = nullptr;
        NodeKind kind = NodeKind::User;
        DSPDescription description{};
        DSPState state{};
        void* userData = nullptr;
        std::vector<ConnectionImpl*> inputs;
        std::vector<ConnectionImpl*> outputs;
        bool active = true;
        bool bypass = false;
        std::vector<float> parameters;
        GroupImpl* group = nullptr;       // the fader's group
        ChannelSlot* channel = nullptr;   // the channel source's channel
        GroupImpl* headOfGroup = nullptr; // set while the unit heads a group's chain
        ChannelSlot* headOfChannel = nullptr;
        uint64_t stamp = ~uint64_t(0);
        FloatBuffer out{kMemoryDSP};
        FloatBuffer in{kMemoryDSP};
    };

    struct GroupImpl : ChannelGroup, KitObject
    {
        SystemImpl* system = nullptr;
        std::string name;
        float volume = 1.0f;
        float pitch = 1.0f;
        float audibility = 1.0f;
        bool mute = false;
        GroupImpl* parent = nullptr;
        std::vector<GroupImpl*> children;
        DSPImpl* fader = nullptr;
        DSPImpl* head = nullptr;
        void* userData = nullptr;
    };

    struct SoundImpl : Sound, KitObject
    {
        SystemImpl* system = nullptr;
        SoundImpl* parent = nullptr;
        std::vector<SoundImpl*> subSounds;
        bool bank = false;
        unsigned mode = 0;
        int format = kFormatPcmFloat;
        int channels = 1;
        float frequency = float(kDefaultRateHz);
        float volume = 1.0f;
        float pan = 0.0f;
        int priority = 128;
        uint32_t frames = 0;
        FloatBuffer samples{kMemorySample};
        // A read sound's samples as the file holds them, until the first
        // play or read asks for them as floats (`DecodeSamples`): most sounds
        // a program loads are never played, and their floats would take two
        // to four times the bytes.
        ByteBuffer encoded{kMemorySample};
        // On the silent output not even those bytes are held: the sound
        // keeps where they lie in its file and reads them at the first
        // decode (a program without sound, run headless, plays few of them).
        struct FileRegion
        {
            FileOpenCallback open = nullptr;
            FileCloseCallback close = nullptr;
            FileReadCallback read = nullptr;
            FileSeekCallback seek = nullptr;
            std::string name;
            unsigned offset = 0;
            size_t bytes = 0;
        };
        std::unique_ptr<FileRegion> unread;
        unsigned loopStart = 0;
        unsigned loopEnd = 0; // inclusive; set to frames - 1 on load
        void* userData = nullptr;
        // A user sound fed by a read callback: a window of decoded frames.
        PcmReadCallback pcmRead = nullptr;
        unsigned decodeFrames = 0;
        bool endless = false;
        FloatBuffer window{kMemoryStreamDecode};
        std::vector<uint8_t> windowBytes;
        uint64_t windowBase = 0;
        uint32_t windowCount = 0;
        // Non-blocking opens.
        std::atomic<int> openState{kOpenStateReady};
        std::thread loader;
        std::atomic<bool> loaderDone{false};
        Result loaderResult = kOk;
        int playing = 0; // channels playing it (a stream plays once at a time)
    };

    struct ChannelHandle;

    struct ChannelSlot : KitObject
    {
        int index = 0;
        uint32_t generation = 1;
        bool used = false;
        bool ended = false;  // ended in the mixer, waits for update()
        bool ending = false; // its end callback runs
        ChannelHandle* handle = nullptr;
        SoundImpl* sound = nullptr;
        DSPImpl* source = nullptr;    // the slot's own source unit
        DSPImpl* generator = nullptr; // playDSP's unit
        DSPImpl* head = nullptr;
        GroupImpl* group = nullptr;
        double position = 0.0;
        float volume = 1.0f;
        float frequency = float(kDefaultRateHz);
        float pan = 0.0f;
        bool mute = false;
        bool paused = false;
        unsigned mode = kModeLoopOff;
        int priority = 128;
        uint64_t delay[4] = {0, 0, 0, 0};
        bool delaySet[4] = {false, false, false, false};
        Vector position3D{0, 0, 0};
        Vector velocity3D{0, 0, 0};
        float minDistance = 1.0f;
        float maxDistance = 10000.0f;
        float panLevel = 1.0f;
        float spread = 0.0f;
        ReverbChannelProperties reverb{};
        ChannelCallback callback = nullptr;
        void* userData = nullptr;
    };

    struct ChannelHandle : Channel, KitObject
    {
        SystemImpl* system = nullptr;
        ChannelSlot* slot = nullptr;
        uint32_t generation = 0;
    };

    struct RecordState
    {
        SoundImpl* sound = nullptr;
        int driver = 0;
        bool loop = false;
        bool active = false;
        double position = 0.0;
        double phase = 0.0;
        uint64_t owed = 0; // output frames x sound rate not yet written (kept exact)
    };

    class Output
    {
    public:
        virtual ~Output() = default;
        // Starts delivering; the system's mixer is ready.
        virtual Result Start(SystemImpl& system) = 0;
        // Stops and waits for the mixer calls to end. Called without the lock.
        virtual void Stop() = 0;
        virtual std::vector<std::string> Drivers() = 0;
        virtual Result SelectDriver(int driver) { return driver == 0 ? kOk : kErrInvalidParam; }
        // True when the driver list differs from the last answer.
        virtual bool PollDriversChanged() { return false; }
        // Whether PollDriversChanged can ever answer true: update() then
        // asks at every call.
        virtual bool PollsDrivers() const { return false; }
    };

    std::unique_ptr<Output> MakeSdlOutput();
    std::unique_ptr<Output> MakeNoSoundOutput();
    std::unique_ptr<Output> MakeManualOutput(SystemImpl& system);
    // The manual output's mix on demand, with its WAV sink.
    Result MixManualOutput(SystemImpl& system, float* out, unsigned frames);

    struct SystemImpl : System, KitObject
    {
        std::recursive_mutex lock;
        int outputType = kOutputAutoDetect;
        std::unique_ptr<Output> output;
        int driver = 0;
        bool initialised = false;
        int speakerMode = 2;
        unsigned blockLength = 1024;
        int blockCount = 4;
        int rate = kDefaultRateHz;
        int softwareChannels = 64;
        int maxChannels = 0;
        AdvancedSettings advanced{};
        unsigned streamBufferSize = 16384;
        FileOpenCallback fileOpen = nullptr;
        FileCloseCallback fileClose = nullptr;
        FileReadCallback fileRead = nullptr;
        FileSeekCallback fileSeek = nullptr;
        SystemCallback callback = nullptr;
        RolloffCallback rolloff = nullptr;
        float doppler = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
        Vector listenerPosition{0, 0, 0}, listenerVelocity{0, 0, 0}, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
        uint64_t clock = 0;
        std::atomic<uint64_t> publishedClock{0};
        void* userData = nullptr;

        std::vector<std::unique_ptr<DSPImpl>> units; // every unit, released ones removed
        std::vector<std::unique_ptr<ConnectionImpl>> connections;
        std::vector<std::unique_ptr<GroupImpl>> groups;
        std::vector<SoundImpl*> sounds;
        // How many of them a loader thread is still reading (under the lock):
        // update() walks the sounds only while there are any.
        int loadingSounds = 0;
        GroupImpl* master = nullptr;
        DSPImpl* root = nullptr;
        DSPImpl* reverb = nullptr;
        std::vector<std::unique_ptr<ChannelSlot>> slots;
        std::vector<std::unique_ptr<ChannelHandle>> handles;
        std::vector<ChannelHandle*> retiredHandles;

        std::vector<const OutputDescription*> registeredOutputs;
        std::vector<unsigned> outputInstances;

        // Hooks of the manual output and the synthetic drivers.
        std::vector<std::string> manualDrivers{"Manual Output"};
        bool manualDriversChanged = false;
        // A channel ended in the mixer since update() last looked: only then
        // does update() walk the channel slots to end them.
        bool channelsEnded = false;
        // Set (under the lock) with everything that gives update() work: a
        // sound loading, a channel ended, a changed driver list, or an
        // output whose drivers must be polled. update() takes no lock while
        // it is clear: with no device and nothing playing out, a frame's
        // update has nothing to do.
        std::atomic<bool> updateWork{false};
        // The no-sound output advances its blocks without mixing them.
        bool noSoundUnmixed = false;
        std::string wavSinkPath;
        float toneFrequency = 440.0f;
        float toneAmplitude = 0.5f;
        struct CaptureDriver
        {
            std::string name;
            unsigned caps;
        };
        std::vector<CaptureDriver> captureDrivers{{"Synthetic Capture", kCapsRecordPcm16 | kCapsRecordFloat}};
        RecordState record;
        struct Refusal
        {
            std::string call;
            long long argument;
            Result result;
        };
        std::vector<Refusal> refusals;
        // Whether the list holds any: the calls ask this before taking the lock.
        std::atomic<bool> anyRefusal{false};
        testing::ChannelCallHook channelCallHook = nullptr;
        void* channelCallHookData = nullptr;

        int OutputChannels() const;
        // Mixes `frames` frames into `out` (interleaved). With the lock.
        void Mix(float* out, unsigned frames);
        // A null `out`: the block unmixed (see Advance).
        void MixBlock(float* out, unsigned frames);
        // `frames` frames go by as a mix would pass them (the clock, the
        // channels' positions, delays and ends, the recording), with nothing
        // mixed: no sample is read or summed and no unit's read callback
        // runs. With the lock.
        void Advance(unsigned frames);
    };

    inline SystemImpl* Impl(System* s) { return static_cast<SystemImpl*>(s); }
    inline SoundImpl* Snd(Sound* s) { return static_cast<SoundImpl*>(s); }

    // What the system's, the sounds' and the channels' files share
    // (System.cpp): a sound's end and its readiness, a handle's live slot,
    // a channel's end (its callback runs without the lock), and the calls a
    // test has set to refuse.
    void DeleteSound(SoundImpl* sound);
    Result NotReady(const SoundImpl* s);
    // A read sound's floats, decoded from its encoded bytes the first time
    // (kErrMemory when they cannot be held); call with the system's lock.
    Result DecodeSamples(SoundImpl& sound);
    ChannelSlot* Live(Channel* channel);
    void EndChannel(SystemImpl& s, std::unique_lock<std::recursive_mutex>& lock, ChannelSlot* c);
    Result Refused(SystemImpl& s, const char* call, long long argument);
    // A sound's position from and to its time units (Sounds.cpp).
    Result ToFrames(const SoundImpl& snd, unsigned value, unsigned unit, uint64_t* frames);
    Result FromFrames(const SoundImpl& snd, double frames, unsigned unit, unsigned* value);

    // The unit graph (Graph.cpp).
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
}
