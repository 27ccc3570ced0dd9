#pragma once

// The audio kit the engine's sound drives: a system object, channel groups,
// effect units, sounds, channels and a 64-bit DSP clock, over a pull mixer of
// our own. Output goes to an SDL2 device, to a real-time thread without a
// device (no sound) or, for tests, to a manual output mixed on demand.
//
// Every call answers a result code (0 for success, the table of
// ResultText). Calls are safe from any thread; effect-unit read callbacks run
// on the mixer thread, channel end callbacks and the system callback only on
// the thread that calls stop() or update().

#include <cstdint>

namespace audiokit
{
    // The mixer's rate until the output says otherwise, and every new
    // sound's and channel's frequency.
    constexpr int kDefaultRateHz = 48000;

    using Result = int;

    enum : Result
    {
        kOk = 0,
        kErrChannelAlloc = 10,
        kErrFileBad = 19,
        kErrFileCouldNotSeek = 20,
        kErrFileEof = 22,
        kErrFileNotFound = 23,
        kErrFormat = 25,
        kErrInternal = 33,
        kErrUninitialized = 34,
        kErrInitialized = 35,
        kErrInvalidHandle = 36,
        kErrInvalidParam = 37,
        kErrPlaying = 42,
        kErrMemory = 43,
        kErrNotReady = 54,
        kErrOutputInit = 60,
        kErrUnsupported = 80,
    };

    // The text of a result code; "Unknown error." past the table (above 95).
    const char* ResultText(Result result);

    class System;
    class ChannelGroup;
    class DSP;
    class DSPConnection;
    class Sound;
    class Channel;

    struct Vector
    {
        float x, y, z;
    };

    struct Guid
    {
        uint8_t bytes[16];
    };

    // Memory types of the memory hooks.
    enum : unsigned
    {
        kMemoryStreamFile = 0x1,   // file data of streams
        kMemoryStreamDecode = 0x2, // decoded data of streams and read callbacks
        kMemorySample = 0x4,       // decoded samples
        kMemoryDSP = 0x8,          // effect and mixing buffers
        kMemoryObject = 0x10,      // the kit's own objects
        kMemoryAll = 0xFFFFFFFF,
    };
    using AllocCallback = void* (*)(unsigned size, unsigned type);
    using ReallocCallback = void* (*)(void* pointer, unsigned size, unsigned type);
    using FreeCallback = void (*)(void* pointer, unsigned type);
    // Process-wide; set before the first System_Create and kept while a
    // system lives. Everything the kit allocates comes from here.
    Result Memory_Initialize(AllocCallback alloc, ReallocCallback realloc, FreeCallback free, unsigned typeMask);

    using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
    using FileCloseCallback = Result (*)(void* handle, void* userData);
    using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
    using FileSeekCallback = Result (*)(void* handle, unsigned position, void* userData);

    // Output types.
    enum : int
    {
        kOutputAutoDetect = 0,
        kOutputSDL = 1,
        kOutputNoSound = 2,
        kOutputManual = 3,
    };

    // Time units.
    enum : unsigned
    {
        kTimeUnitMs = 1,
        kTimeUnitPcm = 2,
        kTimeUnitPcmBytes = 4,
        kTimeUnitRawBytes = 8,
    };

    // Sound formats of the extended info.
    enum : int
    {
        kFormatNone = 0,
        kFormatPcm8 = 1,
        kFormatPcm16 = 2,
        kFormatPcm24 = 3,
        kFormatPcm32 = 4,
        kFormatPcmFloat = 5,
    };

    // Mode bits.
    enum : unsigned
    {
        kModeLoopOff = 0x1,
        kModeLoopNormal = 0x2,
        kMode2D = 0x8,
        kMode3D = 0x10,
        kModeCreateStream = 0x80,
        kModeCreateSample = 0x100,
        kModeCreateCompressedSample = 0x200,
        kModeOpenUser = 0x400,
        kModeNonBlocking = 0x10000,
    };

    enum OpenState : int
    {
        kOpenStateReady = 0,
        kOpenStateLoading = 1,
        kOpenStateError = 2,
    };

    // Channel delay types.
    enum : int
    {
        kDelayEndMs = 0,
        kDelayDspClockStart = 1,
        kDelayDspClockEnd = 2,
        kDelayDspClockPause = 3,
    };

    // The channel index that asks for any free channel.
    constexpr int kChannelFree = -1;
    constexpr int kDSPTypeMixer = 1;

    // Driver capability bits; the record side names the sample formats a
    // capture driver delivers.
    enum : unsigned
    {
        kCapsHardware = 0x1,
        kCapsRecordPcm8 = 0x08,
        kCapsRecordPcm16 = 0x10,
        kCapsRecordPcm24 = 0x20,
        kCapsRecordPcm32 = 0x40,
        kCapsRecordFloat = 0x80,
    };

    using PcmReadCallback = Result (*)(Sound* sound, void* data, unsigned dataLength);
    using PcmSetPosCallback = Result (*)(Sound* sound, int subSound, unsigned position, unsigned timeUnit);

    // The record of createSound (216 bytes).
    struct CreateSoundExInfo
    {
        int size;                  // 216
        unsigned length;           // bytes to read of the file (0: to its end); user sounds: bytes of PCM
        unsigned fileOffset;       // where the sound's bytes start in the file
        int channels;              // user sounds
        int defaultFrequency;      // user sounds
        int format;                // user sounds, 1..5
        unsigned decodeBufferSize; // frames a PCM read callback is asked for at most
        int suggestedSoundType;    // a hint, never required
        PcmReadCallback pcmReadCallback;
        PcmSetPosCallback pcmSetPosCallback;
        FileOpenCallback userOpen;
        FileCloseCallback userClose;
        FileReadCallback userRead;
        FileSeekCallback userSeek;
        void* userData;
        uint8_t reserved[128];
    };
    static_assert(sizeof(CreateSoundExInfo) == 216, "the extended info record has 216 bytes");

    // Accepted and stored; its values change nothing here (128 bytes).
    struct AdvancedSettings
    {
        int size; // 128
        uint8_t reserved[112];
        unsigned streamThreadStack; // byte 116
        unsigned reserved2;
        unsigned mixerThreadStack; // byte 124
    };
    static_assert(sizeof(AdvancedSettings) == 128, "the advanced settings record has 128 bytes");

    // A channel's reverb send record, stored (24 bytes).
    struct ReverbChannelProperties
    {
        int direct;
        int room;
        unsigned flags;
        int reserved[3];
    };
    static_assert(sizeof(ReverbChannelProperties) == 24, "the channel reverb record has 24 bytes");

    // The state handed to an effect unit's callbacks.
    struct DSPState
    {
        DSP* instance;
        void* pluginData;
    };

    using DSPCreateCallback = Result (*)(DSPState* state);
    using DSPReleaseCallback = Result (*)(DSPState* state);
    using DSPResetCallback = Result (*)(DSPState* state);
    // Runs on the mixer thread. The output already holds a copy of the
    // input (when the channel counts agree; silence otherwise), so a
    // callback that writes nothing passes the audio through.
    using DSPReadCallback = Result (*)(DSPState* state, float* in, float* out, unsigned frames, int inChannels, int outChannels);
    using DSPSetPositionCallback = Result (*)(DSPState* state, unsigned position);
    using DSPSetParamCallback = Result (*)(DSPState* state, int index, float value);
    using DSPGetParamCallback = Result (*)(DSPState* state, int index, float* value, char* valueText);

    struct DSPParameterDesc // 56 bytes
    {
        float min;
        float max;
        float defaultValue;
        char name[16];
        char label[16];
        const char* description;
    };
    static_assert(sizeof(DSPParameterDesc) == 56, "the parameter description has 56 bytes");

    struct DSPDescription // 136 bytes
    {
        char name[32];
        int channels; // 0: as many as its input
        DSPCreateCallback create;
        DSPReleaseCallback release;
        DSPResetCallback reset;
        DSPReadCallback read;
        DSPSetPositionCallback setPosition;
        int numParameters;
        DSPParameterDesc* parameters;
        DSPSetParamCallback setParameter;
        DSPGetParamCallback getParameter;
        void* userData;
        void* reserved[2];
    };
    static_assert(sizeof(DSPDescription) == 136, "the effect description has 136 bytes");

    using ChannelCallback = Result (*)(Channel* channel, int type, void* data1, void* data2);
    enum : int
    {
        kChannelCallbackEnd = 0,
    };
    using SystemCallback = Result (*)(System* system, int type, void* data1, void* data2);
    enum : int
    {
        kSystemCallbackDeviceListChanged = 0,
    };
    using RolloffCallback = float (*)(Channel* channel, float distance);

    // An output that only registers: its instance is created and does
    // nothing but answer its initialisation.
    struct OutputDescription
    {
        const char* name;
        int numDrivers;
        // Told the kit's rate and channel count; answers the sample format.
        Result (*init)(void* state, int rate, int channels, int* format);
        void* userData;
    };

    // The interfaces. Objects are made only by the kit; the pointers it hands
    // out stay callable until released (a channel until the kit is released),
    // and a call on one that has gone answers kErrInvalidHandle.

    class DSPConnection
    {
    public:
        Result setMix(float volume);
        Result getMix(float* volume);
        Result getInput(DSP** input);
        Result getOutput(DSP** output);

    protected:
        DSPConnection() = default;
        ~DSPConnection() = default;
    };

    class DSP
    {
    public:
        Result release();
        Result getSystemObject(System** system);
        Result addInput(DSP* target, DSPConnection** connection);
        Result disconnectFrom(DSP* target);
        Result disconnectAll(bool inputs, bool outputs);
        // Takes the unit out of its chain; what fed it feeds its outputs.
        Result remove();
        Result getNumInputs(int* count);
        Result getNumOutputs(int* count);
        Result getInput(int index, DSP** input, DSPConnection** connection);
        Result getOutput(int index, DSP** output, DSPConnection** connection);
        Result setActive(bool active);
        Result getActive(bool* active);
        Result setBypass(bool bypass);
        Result getBypass(bool* bypass);
        Result reset();
        Result setParameter(int index, float value);
        Result getParameter(int index, float* value, char* valueText, int valueTextLength);
        Result getNumParameters(int* count);
        Result getParameterInfo(int index, char* name, char* label, char* description, int descriptionLength, float* min, float* max);
        Result getInfo(char* name, unsigned* version, int* channels, int* configWidth, int* configHeight);
        Result setUserData(void* userData);
        Result getUserData(void** userData);

    protected:
        DSP() = default;
        ~DSP() = default;
    };

    class ChannelGroup
    {
    public:
        Result release();
        Result getSystemObject(System** system);
        Result setVolume(float volume);
        Result getVolume(float* volume);
        Result setPitch(float pitch);
        Result getPitch(float* pitch);
        Result setMute(bool mute);
        Result getMute(bool* mute);
        Result setAudibilityFactor(float factor);
        Result getAudibilityFactor(float* factor);
        // Moves the group under this one (away from its old parent).
        Result addGroup(ChannelGroup* group);
        Result getParentGroup(ChannelGroup** group);
        Result getNumGroups(int* count);
        // Puts the unit at the head of the group's chain.
        Result addDSP(DSP* dsp, DSPConnection** connection);
        Result getDSPHead(DSP** dsp);
        Result getName(char* name, int nameLength);
        Result getNumChannels(int* count);
        // True when a channel plays in this group or any group below it.
        Result isPlaying(bool* playing);
        Result stop();
        Result setUserData(void* userData);
        Result getUserData(void** userData);

    protected:
        ChannelGroup() = default;
        ~ChannelGroup() = default;
    };

    class Sound
    {
    public:
        Result release();
        Result getSystemObject(System** system);
        Result getLength(unsigned* length, unsigned timeUnit);
        Result getFormat(int* type, int* format, int* channels, int* bits);
        Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
        Result setDefaults(float frequency, float volume, float pan, int priority);
        Result getOpenState(OpenState* state, unsigned* percentBuffered, bool* starving);
        Result getNumSubSounds(int* count);
        Result getSubSound(int index, Sound** subSound);
        Result setMode(unsigned mode);
        Result getMode(unsigned* mode);
        Result setLoopPoints(unsigned start, unsigned startUnit, unsigned end, unsigned endUnit);
        Result getLoopPoints(unsigned* start, unsigned startUnit, unsigned* end, unsigned endUnit);
        // The sound's samples as PCM bytes in its own format (user sounds
        // and records read their data this way).
        Result readData(unsigned offsetBytes, void* buffer, unsigned length, unsigned* read);
        Result setUserData(void* userData);
        Result getUserData(void** userData);

    protected:
        Sound() = default;
        ~Sound() = default;
    };

    class Channel
    {
    public:
        Result stop();
        Result getSystemObject(System** system);
        Result setPaused(bool paused);
        Result getPaused(bool* paused);
        Result setVolume(float volume);
        Result getVolume(float* volume);
        Result setFrequency(float frequency);
        Result getFrequency(float* frequency);
        Result setPan(float pan);
        Result getPan(float* pan);
        Result setMute(bool mute);
        Result getMute(bool* mute);
        Result setMode(unsigned mode);
        Result getMode(unsigned* mode);
        Result setPosition(unsigned position, unsigned timeUnit);
        Result getPosition(unsigned* position, unsigned timeUnit);
        Result setDelay(int type, unsigned high, unsigned low);
        Result getDelay(int type, unsigned* high, unsigned* low);
        Result setChannelGroup(ChannelGroup* group);
        Result getChannelGroup(ChannelGroup** group);
        Result setPriority(int priority);
        Result getPriority(int* priority);
        Result set3DAttributes(const Vector* position, const Vector* velocity);
        Result get3DAttributes(Vector* position, Vector* velocity);
        Result set3DMinMaxDistance(float minDistance, float maxDistance);
        Result get3DMinMaxDistance(float* minDistance, float* maxDistance);
        Result set3DPanLevel(float level);
        Result get3DPanLevel(float* level);
        Result set3DSpread(float angle);
        Result get3DSpread(float* angle);
        Result setReverbProperties(const ReverbChannelProperties* properties);
        Result getReverbProperties(ReverbChannelProperties* properties);
        Result isPlaying(bool* playing);
        Result isVirtual(bool* isVirtual);
        Result getCurrentSound(Sound** sound);
        Result addDSP(DSP* dsp, DSPConnection** connection);
        Result getDSPHead(DSP** dsp);
        Result setCallback(ChannelCallback callback);
        Result setUserData(void* userData);
        Result getUserData(void** userData);

    protected:
        Channel() = default;
        ~Channel() = default;
    };

    class System
    {
    public:
        Result release();
        Result getVersion(unsigned* version);

        // Before init.
        Result setOutput(int output);
        Result getOutput(int* output);
        Result getNumDrivers(int* count);
        Result getDriver(int* driver);
        Result setDriver(int driver);
        Result getDriverInfo(int driver, char* name, int nameLength, Guid* guid);
        Result getDriverCaps(int driver, unsigned* caps, int* outputRate, int* speakerMode);
        Result setSpeakerMode(int mode);
        Result getSpeakerMode(int* mode);
        Result setDSPBufferSize(unsigned length, int count);
        Result getDSPBufferSize(unsigned* length, int* count);
        Result setSoftwareFormat(int rate, int format, int outputChannels, int maxInputChannels, int resampler);
        Result getSoftwareFormat(int* rate, int* format, int* outputChannels, int* maxInputChannels, int* resampler, int* bits);
        Result setSoftwareChannels(int count);
        Result getSoftwareChannels(int* count);
        Result setAdvancedSettings(AdvancedSettings* settings);
        Result setStreamBufferSize(unsigned size, unsigned unit);
        Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek, int blockAlign);
        Result setCallback(SystemCallback callback);
        Result registerOutput(const OutputDescription* description, unsigned* handle);
        Result createOutputInstance(unsigned handle);
        Result releaseOutputInstance(unsigned handle);

        // extraDriverData (platform start data) is accepted and ignored.
        Result init(int maxChannels, unsigned flags, void* extraDriverData);
        Result close();
        // Runs the end callbacks of channels that ended in the mixer, the
        // system callback, and completes non-blocking opens.
        Result update();

        Result getMasterChannelGroup(ChannelGroup** group);
        Result createChannelGroup(const char* name, ChannelGroup** group);
        Result createDSP(const DSPDescription* description, DSP** dsp);
        // Built-in units by type: only the plain mixer unit (type 1, which
        // passes its input on); any other type is unsupported.
        Result createDSPByType(int type, DSP** dsp);
        Result createDSPByPlugin(unsigned handle, DSP** dsp);
        Result createSound(const char* nameOrData, unsigned mode, CreateSoundExInfo* exInfo, Sound** sound);
        Result playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
        Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel);
        Result getChannelsPlaying(int* count);

        Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
        Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
        Result set3DRolloffCallback(RolloffCallback callback);
        Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward, const Vector* up);
        Result get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up);
        Result getDSPClock(unsigned* high, unsigned* low);

        Result getRecordNumDrivers(int* count);
        Result getRecordDriverInfo(int driver, char* name, int nameLength, Guid* guid);
        Result getRecordDriverCaps(int driver, unsigned* caps, int* minFrequency, int* maxFrequency);
        Result recordStart(int driver, Sound* sound, bool loop);
        Result recordStop(int driver);
        Result isRecording(int driver, bool* recording);
        Result getRecordPosition(int driver, unsigned* position);

        Result setUserData(void* userData);
        Result getUserData(void** userData);

    protected:
        System() = default;
        ~System() = default;
    };

    Result System_Create(System** system);

    // For a run nobody listens to: the no-sound output's blocks go by without
    // being mixed. The clock, the channels' positions, their delays and their
    // ends move on as a mix would move them; no sample is read or summed and
    // no unit's read callback runs. Takes effect from the next block; any
    // other output mixes as before. kErrInvalidParam without a system.
    Result SetNoSoundUnmixed(System* system, bool unmixed);

    // Hooks of the manual output and the synthetic drivers, for tests.
    namespace testing
    {
        // Mixes `frames` frames (interleaved, the kit's output channel
        // count) into `out` on the calling thread; kitErrInvalidParam unless
        // the system runs on the manual output.
        Result MixManual(System* system, float* out, unsigned frames);
        // Lets `frames` frames of the manual output go by unmixed, as an
        // unmixed no-sound output's blocks go by; kErrInvalidParam unless
        // the system runs on the manual output.
        Result AdvanceManual(System* system, unsigned frames);
        // Whether the no-sound output leaves its blocks unmixed.
        bool NoSoundUnmixed(System* system);
        // Every frame the manual output mixes also goes to this WAV file
        // (32-bit float), completed on close. Before init.
        Result SetManualWavSink(System* system, const char* path);
        // The manual output's driver list; a change raises the system
        // callback (type 0) at the next update.
        Result SetManualDrivers(System* system, const char* const* names, int count);
        // Makes the named System call answer `result` (0 lifts it) when its
        // first argument equals `argument`, or whatever it is given with
        // kAnyArgument: the start-up calls (getVersion, setOutput,
        // getNumDrivers, getDriver, setDriver, getDriverInfo, getDriverCaps,
        // setSpeakerMode, get/setDSPBufferSize, get/setSoftwareFormat (the
        // rate), setSoftwareChannels, setAdvancedSettings,
        // setStreamBufferSize, setCallback, registerOutput,
        // createOutputInstance, init, getMasterChannelGroup,
        // createChannelGroup, createDSP, set3DSettings,
        // set3DRolloffCallback, getRecordNumDrivers, recordStart), sound
        // creation by its suggested type ("createSound"), "playSound" and
        // "playDSP" by channel index, a channel's "setPosition" by position and
        // "setDelay" by delay type, and a sound's "getOpenState" (any
        // argument).
        constexpr long long kAnyArgument = -0x7FFFFFFFFFFFFFFFLL - 1;
        Result RefuseCall(System* system, const char* call, Result result, long long argument = kAnyArgument);
        // Told the name of every Channel call as it is made, under the
        // system's lock, with the value a float setter was given (NaN for
        // the others), and of the release of a group or a unit made from a
        // description ("ChannelGroup::release <name>", "DSP::release
        // <name>"); null stops it.
        using ChannelCallHook = void (*)(void* userData, const char* call, float value);
        Result SetChannelCallHook(System* system, ChannelCallHook hook, void* userData);
        // The synthetic capture drivers in place of the one the kit starts
        // with ("Synthetic Capture", 16-bit and float); a recording stops.
        struct CaptureDriverInfo
        {
            const char* name;
            unsigned caps;
        };
        Result SetCaptureDrivers(System* system, const CaptureDriverInfo* drivers, int count);
        // The synthetic capture drivers' tone.
        Result SetCaptureTone(System* system, float frequency, float amplitude);
    }
}
