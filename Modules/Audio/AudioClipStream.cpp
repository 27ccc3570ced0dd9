// Clips fed at run time: a web download read through the kit's file
// callbacks, a movie's queued PCM bytes, and samples written by script
// callbacks on the kit's threads.

#include "Modules/Audio/AudioClipStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioScriptingClasses.h"
#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/WWWStream.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
const char* const kStreamClipFile = "./Modules/Audio/Public/AudioClip";
const char* const kWebStreamNamePrefix = "wwwstream:";

// Seconds WWWOpen waits for a download to learn its size. It is loaded again on each pass of that
// wait, so a change applies mid-wait.
std::atomic<double>& SizeTimeout()
{
    static std::atomic<double> s_Seconds{5.0};
    return s_Seconds;
}

bool StreamAudioEnabled()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled();
}

// The one lock of every clip's movie queue.
std::recursive_mutex& QueueLock()
{
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

// Web streams the kit may open, by the number in their kit file name. The
// kit is handed "wwwstream:<n>", never an address, so that a stale or
// forged name finds nothing.
struct WebStreamTable
{
    std::mutex lock;
    uint32_t last = 0;
    // The table does not retain these pointers. Each entry leans on the retain its clip holds, so
    // it must be erased before that clip releases the stream.
    std::map<uint32_t, IWWWStream*> streams;
};

WebStreamTable& WebStreams()
{
    static WebStreamTable s_Table;
    return s_Table;
}

// Returns the name the kit will open the stream by, such as "wwwstream:7". The clip keeps it,
// since UnregisterWebStream finds the entry through it.
core::string RegisterWebStream(IWWWStream* stream)
{
    WebStreamTable& table = WebStreams();
    std::lock_guard<std::mutex> lock(table.lock);
    uint32_t id = ++table.last;
    // The counter wraps to 0 after 4294967295. That number is skipped, so 0 never names a stream.
    if (id == 0)
        id = ++table.last;
    table.streams[id] = stream;
    return FormatString("%s%u", kWebStreamNamePrefix, id);
}

// Everything after the prefix must be decimal digits, at least one. "wwwstream:42" gives 42, while
// "wwwstream:", "wwwstream:4x" and "wwwstream:-1" are refused. id is written only on success.
bool WebStreamId(const char* name, uint32_t& id)
{
    const size_t prefix = std::strlen(kWebStreamNamePrefix);
    if (name == nullptr || std::strncmp(name, kWebStreamNamePrefix, prefix) != 0 || name[prefix] == '\0')
        return false;
    uint64_t value = 0;
    for (const char* digit = name + prefix; *digit != '\0'; ++digit)
    {
        if (*digit < '0' || *digit > '9')
            return false;
        value = value * 10 + uint64_t(*digit - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the name is:
        // it reaches at most 4294967295 * 10 + 9. "wwwstream:4294967296" fails on its last digit.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    id = uint32_t(value);
    return true;
}

void UnregisterWebStream(const core::string& name)
{
    uint32_t id = 0;
    if (!WebStreamId(name.c_str(), id))
        return;
    WebStreamTable& table = WebStreams();
    std::lock_guard<std::mutex> lock(table.lock);
    table.streams.erase(id);
}

// The stream a kit file name stands for, retained for the caller; null
// (with the error) for a name the table does not hold.
IWWWStream* GetWWWStreamFromName(const char* name)
{
    uint32_t id = 0;
    IWWWStream* stream = nullptr;
    if (WebStreamId(name, id))
    {
        WebStreamTable& table = WebStreams();
        std::lock_guard<std::mutex> lock(table.lock);
        if (const auto found = table.streams.find(id); found != table.streams.end())
        {
            stream = found->second;
            // Retained while the table lock is still held. Otherwise the clip could unregister and
            // release the stream between the look-up and this line, leaving a dangling pointer.
            stream->Retain();
        }
    }
    if (stream == nullptr)
        ErrorString(FormatString("Error obtaining IWWWStream from formatted string: %s", name != nullptr ? name : ""));
    return stream;
}

// What the kit's file handle points to: one open of a web stream, made by WWWOpen and deleted by
// WWWClose. It owns one retain on the stream, and its size is fixed at open.
struct WebStreamFile
{
    IWWWStream* stream = nullptr;
    uint32_t position = 0;
    uint32_t size = 0;
};

// Holds the stream's lock for a scope, so that every return path unlocks. It takes no retain, so
// the scope must end before the holder's own Release.
struct StreamLock
{
    explicit StreamLock(IWWWStream* s) : stream(s) { stream->Lock(); }
    ~StreamLock() { stream->Unlock(); }
    IWWWStream* stream;
};

// The clip behind a kit sound's user data (the sound instance's record).
AudioClip* ClipOfSound(audiokit::Sound* sound)
{
    void* data = nullptr;
    if (sound == nullptr || sound->getUserData(&data) != audiokit::kOk)
        return nullptr;
    auto* instance = static_cast<SoundHandle::Instance*>(SoundUserDataObject(data, kSoundInstanceUserDataText));
    if (instance == nullptr)
        return nullptr;
    return dynamic_cast<AudioClip*>(instance->GetClip());
}

void ReportNonLegacy(const char* signature)
{
    ErrorString(FormatString("Trying to call %s on non-legacy AudioClip!", signature));
}

ScriptingObjectPtr ManagedClip(AudioClip& clip) { return clip.GetScriptingHandle().Resolve(); }
}

namespace audio_stream_testing
{
void SetWebStreamSizeTimeout(double seconds) { SizeTimeout().store(seconds); }
}

// Creates the record on first use. Functions that only read, such as GetMovie and
// GetQueuedAudioData, test m_StreamData instead, so that a query does not create one.
AudioClipStreamData& AudioClip::EnsureStreamData()
{
    if (m_StreamData == nullptr)
        m_StreamData = new AudioClipStreamData();
    return *m_StreamData;
}

// Takes the name out of the table before dropping the clip's retain, so the kit cannot look up a
// released stream. A file the kit still has open keeps its own retain from WWWOpen. Calling this
// twice does nothing more.
void AudioClip::ReleaseStreamData()
{
    if (m_StreamData == nullptr)
        return;
    if (m_StreamData->webStream)
    {
        UnregisterWebStream(m_StreamData->webStreamName);
        m_StreamData->webStream->Release();
    }
    delete m_StreamData;
    m_StreamData = nullptr;
}

// The match is exact, in lower case and without a dot: "ogg" gives 14, but "OGG" and ".ogg" give
// 0, the result for an unknown type.
int AudioClip::GetAudioTypeFromExtension(const core::string& extension)
{
    struct Entry
    {
        const char* extension;
        int type;
    };
    static const Entry kTypes[] = {{"ogg", 14}, {"mp2", 13}, {"mp3", 13}, {"wav", 20}, {"it", 10}, {"xm", 21}, {"s3m", 17}, {"mod", 12}};
    for (const Entry& entry : kTypes)
        if (extension == entry.extension)
            return entry.type;
    return 0;
}

namespace
{
// Looks at the last path component only, so dots in folder names do not count:
// "Music.v2/Theme.OGG" is cut to "OGG", lowered to "ogg" and gives 14.
int AudioTypeOfURL(const char* url)
{
    core::string extension = GetPathNameExtension(GetLastPathNameComponent(url != nullptr ? url : ""));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return AudioClip::GetAudioTypeFromExtension(extension);
}

bool IsTrackerType(int type) { return type == 10 || type == 12 || type == 17 || type == 21; }
}

// Type 13, which the table gives to "mp2" and "mp3", is refused here although it is known.
// InitStream does not apply this test itself.
bool AudioClip::IsURLTypeSupported(const char* url)
{
    const int type = AudioTypeOfURL(url);
    return type != 0 && type != 13;
}

// Returns false when the web stream is refused, and an earlier stream is then left as it was. When
// both a stream and a movie are given the movie wins, since SetMovie drops the stream.
bool AudioClip::InitStream(IWWWStream* stream, const char* url, void* movie, bool realtime, bool compressed, int type)
{
    AudioClipStreamData& data = EnsureStreamData();
    if (stream != nullptr)
    {
        if (type == 0)
            type = AudioTypeOfURL(url);
        if (type == 0)
        {
            ErrorStringWithInstanceID(
                FormatString("Unable to determine the audio type from the URL (%s). Please specify the type.", url != nullptr ? url : ""),
                GetInstanceID());
            return false;
        }
        if (realtime && IsTrackerType(type))
        {
            ErrorStringWithInstanceID("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they "
                                      "can play.",
                                      GetInstanceID());
            return false;
        }
        // The new stream is retained before the old one is released. When both are the same
        // object, the other order could drop its last reference.
        stream->Retain();
        if (data.webStream)
        {
            UnregisterWebStream(data.webStreamName);
            data.webStream->Release();
        }
        data.webStream = stream;
        data.webStreamName = RegisterWebStream(stream);
        data.audioType = type;
        data.streaming = true;
        data.realtime = realtime;
        data.compressed = compressed;
        {
            std::lock_guard<std::recursive_mutex> lock(QueueLock());
            data.pcmQueue.reserve(65536);
        }
        LoadSound();
    }
    SetMovie(movie);
    if (movie != nullptr)
        LoadSound();
    return true;
}

// Makes the movie the clip's source and fixes the format to mono 16-bit PCM at kMovieSoundRateHz,
// which the queued bytes must match. Null clears only the pointer; the format and the streaming
// flag stay.
void AudioClip::SetMovie(void* movie)
{
    AudioClipStreamData& data = EnsureStreamData();
    data.movie = movie;
    if (movie == nullptr)
        return;
    data.streaming = true;
    if (data.webStream)
    {
        UnregisterWebStream(data.webStreamName);
        data.webStream->Release();
        data.webStream = nullptr;
        data.webStreamName.clear();
    }
    m_Frequency = kMovieSoundRateHz;
    m_Channels = 1;
    m_BitsPerSample = 16;
    data.sampleFormat = audiokit::kFormatPcm16;
    data.audioType = 16;
    data.state = 3;
}

void* AudioClip::GetMovie() const { return m_StreamData != nullptr ? m_StreamData->movie : nullptr; }

// Picks the source in a fixed order: web stream, movie, script samples, then the clip's resource.
// The record must already exist. The first three set state to 0 only once the kit's sound is made.
SoundHandle AudioClip::CreateStreamSound()
{
    AudioClipStreamData& data = *m_StreamData;
    AudioManager* manager = GetAudioManagerPtr();
    SoundManager* sounds = GetSoundManager();
    if (data.streaming && data.webStream != nullptr)
    {
        if (!data.realtime && !data.webStream->IsDone())
            return SoundHandle(); // opens once the download is complete
        const WebStreamFileCallbacks files{&AudioClip::WWWOpen, &AudioClip::WWWClose, &AudioClip::WWWRead, &AudioClip::WWWSeek};
        SoundHandle::Instance* instance = manager->CreateUserSound(data.webStreamName.c_str(), data.audioType, data.sampleFormat, m_Frequency,
                                                                   m_Channels, data.realtime, data.compressed, this, files);
        if (instance != nullptr)
            data.state = 0;
        return instance != nullptr && sounds != nullptr ? sounds->GetHandleFromFMODSound(instance, 0, this) : SoundHandle();
    }
    if (data.streaming && data.movie != nullptr)
    {
        SoundHandle::Instance* instance = manager->CreateMovieSound(this, &AudioClip::moviepcmread);
        if (instance != nullptr)
            data.state = 0;
        return instance != nullptr && sounds != nullptr ? sounds->GetHandleFromFMODSound(instance, 0, this) : SoundHandle();
    }
    if (data.scriptSamples != 0 && sounds != nullptr)
    {
        audiokit::CreateSoundExInfo exinfo;
        std::memset(&exinfo, 0, sizeof(exinfo));
        exinfo.size = int(sizeof(exinfo));
        exinfo.suggestedSoundType = data.audioType;
        exinfo.format = data.sampleFormat;
        exinfo.defaultFrequency = m_Frequency;
        exinfo.channels = m_Channels;
        // Length in bytes: sampleCount is per channel and each sample is a 4-byte float, the size
        // ScriptPCMReadCallback divides by. Two channels of 44100 samples give 2 * 4 * 44100 =
        // 352800.
        exinfo.length = unsigned(m_Channels) * 4u * unsigned(data.sampleCount);
        exinfo.pcmReadCallback = &AudioClip::ScriptPCMReadCallback;
        exinfo.pcmSetPosCallback = &AudioClip::ScriptPCMSetPositionCallback;
        const unsigned mode = data.stream ? 0x4D2u : 0x552u;
        const audiokit::Result result = sounds->CreateSoundInternal(GetName(), mode, exinfo, m_Sound, 0, this);
        if (result != audiokit::kOk)
            CheckAudioKitCall(result, kStreamClipFile, 912, "GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this)");
        else
            data.state = 0;
        return m_Sound;
    }
    LoadFromResource();
    return m_Sound;
}

// Looks up the script methods that the kit's callbacks invoke. While they are null the callbacks
// return kOk without calling script, so this must run again after OnBeforeDomainUnload has cleared
// them.
void AudioClip::BindScriptCallbacks()
{
    if (!StreamAudioEnabled())
        return;
    AudioClipStreamData& data = EnsureStreamData();
    data.hasDomain = true;
    if (ManagedClip(*this))
    {
        const AudioScriptingClasses& classes = GetAudioScriptingClasses();
        data.pcmReaderMethod = classes.audioClip_InvokePCMReaderCallback_Internal;
        data.pcmPositionMethod = classes.audioClip_InvokePCMSetPositionCallback_Internal;
    }
}

void AudioClip::OnBeforeDomainUnload()
{
    // The managed methods belong to the domain that goes.
    if (m_StreamData == nullptr)
        return;
    m_StreamData->hasDomain = false;
    m_StreamData->pcmReaderMethod = nullptr;
    m_StreamData->pcmPositionMethod = nullptr;
    // Samples read from script cannot outlive the scripts: the clip lets
    // its sound go and is destroyed.
    if (m_StreamData->scriptSamples != 0)
    {
        // The sound goes before the clip, as its user data leads back to this clip. Nothing may
        // follow the destroy call, because this object may no longer exist.
        ReleaseSound();
        DestroySingleObject(this);
    }
}

// Takes exactly count bytes from the front of the queue, or none. With 3000 bytes queued, a
// request for 4096 returns false and leaves all 3000; with 5000 queued it copies 4096 and keeps
// 904.
bool AudioClip::GetQueuedAudioData(void** buffer, unsigned count)
{
    if (m_StreamData == nullptr)
    {
        ReportNonLegacy("bool AudioClip::GetQueuedAudioData(void **, unsigned int)");
        return false;
    }
    if (!StreamAudioEnabled() || buffer == nullptr || *buffer == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(QueueLock());
    std::vector<uint8_t>& queue = m_StreamData->pcmQueue;
    if (queue.size() < count)
        return false;
    std::memcpy(*buffer, queue.data(), count);
    queue.erase(queue.begin(), queue.begin() + count);
    return true;
}

// Appends at the end, so bytes leave in the order they came. They are copied, and the caller may
// reuse its memory on return.
void AudioClip::QueueAudioData(const void* data, unsigned count)
{
    if (data == nullptr || count == 0)
        return;
    AudioClipStreamData& record = EnsureStreamData();
    std::lock_guard<std::recursive_mutex> lock(QueueLock());
    const auto* bytes = static_cast<const uint8_t*>(data);
    record.pcmQueue.insert(record.pcmQueue.end(), bytes, bytes + count);
}

// The kit's file callbacks over a web download ------------------------------

audiokit::Result AudioClip::WWWOpen(const char* name, int, unsigned* fileSize, void** handle, void** userData)
{
    if (name == nullptr)
        return audiokit::kErrInvalidParam;
    // The look-up returns a retained stream. Each early return below releases it; on success the
    // retain passes to the WebStreamFile, and WWWClose gives it back.
    IWWWStream* stream = GetWWWStreamFromName(name);
    if (stream == nullptr)
        return audiokit::kErrFileNotFound;
    if (stream->HasError())
    {
        stream->Release();
        return audiokit::kErrFileEof;
    }
    const double start = GetTimeSinceStartup();
    // Blocks the calling thread, polling about once a millisecond, because the file's length must
    // be reported at open. A download error ends the wait at once instead of after the full
    // timeout.
    while (!stream->IsSizeKnown())
    {
        if (stream->HasError())
        {
            stream->Release();
            return audiokit::kErrFileEof;
        }
        if (GetTimeSinceStartup() - start > SizeTimeout().load())
        {
            uint32_t downloaded = 0;
            double progress = 0.0;
            {
                StreamLock lock(stream);
                downloaded = stream->GetDownloadedSize();
                progress = stream->GetProgress();
            }
            WarningString(FormatString("Playback of audio clip not yet possible; headers are %sdone, %d/? (%.2f%%) bytes downloaded but size is "
                                       "still not known",
                                       stream->AreHeadersDone() ? "" : "not ", int(downloaded), progress * 100.0));
            stream->Release();
            return 30;
        }
        CurrentThread::Sleep(0.001);
    }
    uint32_t size = 0;
    {
        StreamLock lock(stream);
        size = stream->GetSize();
    }
    WebStreamFile* file = new WebStreamFile();
    file->stream = stream; // the retain from the look-up is the file's
    file->size = size;
    if (fileSize)
        *fileSize = size;
    if (handle)
        *handle = file;
    if (userData)
        *userData = stream;
    return audiokit::kOk;
}

audiokit::Result AudioClip::WWWClose(void* handle, void*)
{
    auto* file = static_cast<WebStreamFile*>(handle);
    if (file == nullptr)
        return audiokit::kErrInvalidParam;
    file->stream->Release();
    delete file;
    return audiokit::kOk;
}

// Copies what is downloaded past the position, so a read can be short. With 1000 bytes down and
// the position at 600, a request for 4096 returns 400. The next one gives kErrNotReady until more
// arrives, or kErrFileEof if the download has failed.
audiokit::Result AudioClip::WWWRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    auto* file = static_cast<WebStreamFile*>(handle);
    if (bytesRead)
        *bytesRead = 0;
    if (file == nullptr)
        return audiokit::kErrInvalidParam;
    if (file->position >= file->size)
        return audiokit::kErrFileEof;
    StreamLock lock(file->stream);
    // Nothing past the position is downloaded yet: not ready while the
    // download runs (an empty success would read as the end of the sound).
    const uint32_t downloaded = std::min(file->stream->GetDownloadedSize(), file->size);
    if (downloaded <= file->position)
        return file->stream->HasError() ? audiokit::kErrFileEof : audiokit::kErrNotReady;
    const uint32_t count = std::min<uint32_t>(size, downloaded - file->position);
    if (count > 0 && buffer != nullptr)
        std::memcpy(buffer, file->stream->GetData() + file->position, count);
    file->position += count;
    if (bytesRead)
        *bytesRead = count;
    return audiokit::kOk;
}

// Only moves the position. Any seek, even backwards, is refused until the whole file is there. A
// position equal to the size is accepted, and the next read then reports the end.
audiokit::Result AudioClip::WWWSeek(void* handle, unsigned position, void*)
{
    auto* file = static_cast<WebStreamFile*>(handle);
    if (file == nullptr)
        return audiokit::kErrInvalidParam;
    StreamLock lock(file->stream);
    if (file->stream->GetDownloadedSize() != file->size)
        return audiokit::kErrFileCouldNotSeek;
    if (file->size < position)
        return audiokit::kErrFileEof;
    file->position = position;
    return audiokit::kOk;
}

// The kit's PCM callbacks -----------------------------------------------------

audiokit::Result AudioClip::moviepcmread(audiokit::Sound* sound, void* data, unsigned dataLength)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return audiokit::kErrFileNotFound;
    if (clip->m_StreamData == nullptr)
    {
        ReportNonLegacy("FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned int)");
        return audiokit::kErrNotReady;
    }
    // GetQueuedAudioData copies into the kit's buffer through the address of this local pointer. A
    // short queue gives kErrNotReady, never a partly filled block.
    return clip->GetQueuedAudioData(&data, dataLength) ? audiokit::kOk : audiokit::kErrNotReady;
}

// Fills the kit's buffer by calling the script's reader. With no method, managed clip or manager
// it returns kOk and leaves the buffer as it came.
audiokit::Result AudioClip::ScriptPCMReadCallback(audiokit::Sound* sound, void* data, unsigned dataLength)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return audiokit::kErrFileEof;
    AudioClipStreamData* record = clip->m_StreamData;
    if (record == nullptr)
    {
        ReportNonLegacy("FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
        return audiokit::kOk;
    }
    ScriptingMethodPtr method = record->pcmReaderMethod;
    ScriptingObjectPtr managed = ManagedClip(*clip);
    AudioManager* manager = GetAudioManagerPtr();
    if (method == nullptr || !managed || manager == nullptr || data == nullptr)
        return audiokit::kOk;
    // Attached before a managed array is made or a method invoked. Being declared before the lock,
    // it is undone only after the lock is released.
    ScriptingThreadAttachScope attach;
    AudioScriptBuffers& buffers = manager->GetScriptFilterBuffers();
    // All clips share one array, so the lock is kept from filling it to copying it out. One clip's
    // reader therefore waits for another's.
    std::lock_guard<std::mutex> lock(buffers.pcmLock);
    // A read longer than the array goes to the script in pieces of at most
    // its capacity, each written to the kit's buffer in turn.
    auto* out = static_cast<float*>(data);
    // Bytes to floats: 4096 bytes are 1024 samples, over all channels together. Were the capacity
    // 1000, the script would be called for 1000 and then for 24.
    unsigned remaining = dataLength / 4;
    while (remaining > 0)
    {
        const int count = int(std::min<unsigned>(remaining, AudioScriptBuffers::kPCMCapacity));
        mrt::Array<float>* array = buffers.PCMArray(count);
        if (array == nullptr)
            break;
        void* args[] = {array};
        ScriptingExceptionPtr exception;
        mrt::Invoke(method, managed.Get(), args, 1, &exception);
        // A throwing reader ends the loop: pieces already copied stay, the rest of the buffer is
        // not written, and the kit still gets kOk.
        if (exception)
        {
            LogScriptingException(exception, clip->GetInstanceID(), nullptr);
            break;
        }
        std::memcpy(out, array->begin(), size_t(count) * sizeof(float));
        out += count;
        remaining -= unsigned(count);
    }
    return audiokit::kOk;
}

audiokit::Result AudioClip::ScriptPCMSetPositionCallback(audiokit::Sound* sound, int, unsigned position, unsigned)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return audiokit::kErrFileCouldNotSeek;
    AudioClipStreamData* record = clip->m_StreamData;
    if (record == nullptr)
    {
        ReportNonLegacy("FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)");
        return audiokit::kOk;
    }
    ScriptingMethodPtr method = record->pcmPositionMethod;
    ScriptingObjectPtr managed = ManagedClip(*clip);
    if (method == nullptr || !managed)
        return audiokit::kOk;
    ScriptingThreadAttachScope attach;
    int32_t value = int32_t(position);
    // Invoke takes a value argument by its address, whereas an object such as the reader's array
    // is passed directly.
    void* args[] = {&value};
    ScriptingExceptionPtr exception;
    mrt::Invoke(method, managed.Get(), args, 1, &exception);
    if (exception)
        LogScriptingException(exception, clip->GetInstanceID(), nullptr);
    return audiokit::kOk;
}
