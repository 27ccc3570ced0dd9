// Arbitrary bytes as an audio effect plug-in's definition, made into a kit
// unit by the bridge and mixed. A plug-in hands the bridge a definition of
// its own making: names and units that fill their fields without a
// terminator, any flags, channel count and parameter ranges, descriptions of
// any length, callbacks that fail. The bridge must keep its own copies (the
// plug-in's texts are overwritten after the call), cut every text to its
// field, and forward every kit call to the definition with the unit's state.
//
// Layout: a flags byte (its low five bits the definition's flags; bit 5 a
// process callback, bit 6 parameter callbacks that fail, bit 7 a side-chain
// buffer), a channel byte, a parameter count byte, 32 name bytes, then for
// each parameter 16 name bytes, 16 unit bytes, three floats (min, max,
// default) and a description: a length byte and that many bytes. The rest
// are parameter calls: an index byte and a float each.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/Audio/AudioEffectPlugin.h"
#include "testing/ProgramEngine.h"

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Take(void* out, size_t n)
    {
        if (size - at < n)
            return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
    uint8_t Byte()
    {
        uint8_t b = 0;
        Take(&b, 1);
        return b;
    }
};

struct Fixture
{
    audiokit::System* system = nullptr;
    audiokit::ChannelGroup* group = nullptr;
    Fixture()
    {
        if (audiokit::System_Create(&system) != audiokit::kOk || system->setOutput(audiokit::kOutputManual) != audiokit::kOk ||
            system->setDSPBufferSize(256, 4) != audiokit::kOk || system->init(8, 0, nullptr) != audiokit::kOk)
            std::abort();
        audiokit::CreateSoundExInfo ex{};
        ex.size = sizeof(ex);
        ex.channels = 1;
        ex.defaultFrequency = 48000;
        ex.format = audiokit::kFormatPcmFloat;
        ex.pcmReadCallback = &Constant;
        ex.length = 0xFFFFFFFFu;
        audiokit::Sound* sound = nullptr;
        audiokit::Channel* channel = nullptr;
        if (system->createSound(nullptr, audiokit::kModeOpenUser, &ex, &sound) != audiokit::kOk ||
            system->createChannelGroup("effects", &group) != audiokit::kOk ||
            system->playSound(audiokit::kChannelFree, sound, false, &channel) != audiokit::kOk ||
            channel->setChannelGroup(group) != audiokit::kOk)
            std::abort();
        GetAudioState() = AudioState{0, kAudioEffectStatePlaying, 48000, 256};
    }
    static audiokit::Result Constant(audiokit::Sound*, void* data, unsigned length)
    {
        float* f = static_cast<float*>(data);
        for (unsigned i = 0; i < length / 4; ++i)
            f[i] = 0.25f;
        return audiokit::kOk;
    }
};

int Process(AudioEffectState* s, float* in, float* out, unsigned frames, int inChannels, int outChannels)
{
    const int channels = inChannels < outChannels ? inChannels : outChannels;
    for (unsigned f = 0; f < frames; ++f)
        for (int c = 0; c < outChannels; ++c)
            out[f * unsigned(outChannels) + unsigned(c)] = c < channels ? in[f * unsigned(inChannels) + unsigned(c)] * 0.5f : 0.0f;
    if (s->sideChainBuffer != nullptr)
        s->sideChainBuffer[0] += 1.0f;
    return 0;
}
int FailCreate(AudioEffectState*) { return 3; }
int FailSet(AudioEffectState*, int, float) { return 1; }
int FailGet(AudioEffectState*, int, float* value, char* text)
{
    if (value)
        *value = 0.0f;
    if (text)
        std::memcpy(text, "bad", 4);
    return 1;
}
int Set(AudioEffectState* s, int index, float value)
{
    if (s->effectData == nullptr || index < 0 || index >= 256)
        return 1;
    static_cast<float*>(s->effectData)[index] = value;
    return 0;
}
int Get(AudioEffectState* s, int index, float* value, char* text)
{
    if (s->effectData == nullptr || index < 0 || index >= 256)
        return 1;
    if (value)
        *value = static_cast<float*>(s->effectData)[index];
    if (text)
        text[0] = 0;
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    static Fixture fixture;
    Reader in{data, size};
    const uint8_t mode = in.Byte();
    AudioEffectDefinition d{};
    d.structSize = sizeof(d);
    d.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    d.flags = mode & 0x1Fu;
    d.channels = in.Byte() % 9u;
    const uint32_t wanted = in.Byte();
    in.Take(d.name, sizeof(d.name));
    std::vector<AudioEffectParameterDefinition> parameters;
    std::vector<std::string> descriptions;
    parameters.reserve(wanted);
    descriptions.reserve(wanted);
    for (uint32_t i = 0; i < wanted; ++i)
    {
        AudioEffectParameterDefinition p{};
        if (!in.Take(p.name, sizeof(p.name)) || !in.Take(p.unit, sizeof(p.unit)) || !in.Take(&p.min, 4) || !in.Take(&p.max, 4) ||
            !in.Take(&p.defaultValue, 4))
            break;
        std::string text(in.Byte(), '\0');
        in.Take(text.data(), text.size());
        descriptions.push_back(text);
        parameters.push_back(p);
    }
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i].description = (mode & 0x80) != 0 && i % 2 == 1 ? nullptr : descriptions[i].c_str();
    d.numParameters = uint32_t(parameters.size());
    d.parameters = parameters.empty() ? nullptr : parameters.data();
    if (mode & 0x20)
        d.process = &Process;
    if (mode & 0x40)
    {
        d.create = &FailCreate;
        d.setFloatParameter = &FailSet;
        d.getFloatParameter = &FailGet;
    }
    else
    {
        d.setFloatParameter = &Set;
        d.getFloatParameter = &Get;
    }

    EffectPluginHandle* handle = EffectPluginHandle::Create(d);
    // The plug-in's own texts change after the call: the bridge holds copies.
    std::memset(d.name, 'X', sizeof(d.name));
    for (AudioEffectParameterDefinition& p : parameters)
    {
        std::memset(p.name, 'Y', sizeof(p.name));
        std::memset(p.unit, 'Z', sizeof(p.unit));
    }
    std::vector<std::string> expected;
    for (size_t i = 0; i < parameters.size(); ++i)
        expected.push_back(parameters[i].description != nullptr ? std::string(parameters[i].description) : std::string());
    for (std::string& text : descriptions)
        std::fill(text.begin(), text.end(), 'W');
    const EffectPluginDescription& description = handle->GetDescription();
    if (description.definition.numParameters != parameters.size() || description.kitParameters.size() != parameters.size() ||
        std::memchr(description.kitDescription.name, 0, sizeof(description.kitDescription.name)) == nullptr ||
        std::memchr(description.definition.name, 0, sizeof(description.definition.name)) == nullptr)
        std::abort();
    for (size_t i = 0; i < description.kitParameters.size(); ++i)
    {
        const audiokit::DSPParameterDesc& k = description.kitParameters[i];
        if (std::memchr(k.name, 0, sizeof(k.name)) == nullptr || std::memchr(k.label, 0, sizeof(k.label)) == nullptr ||
            k.description == nullptr || expected[i] != k.description)
            std::abort();
    }

    float values[256] = {};
    std::vector<float> sideChain(size_t(256) * 8, 0.0f);
    AudioSpatializerData* spatializer = nullptr;
    audiokit::DSP* dsp = handle->CreateDSP(fixture.system, values, (mode & 0x80) != 0 ? sideChain.data() : nullptr, nullptr, &spatializer);
    if (dsp != nullptr)
    {
        fixture.group->addDSP(dsp, nullptr);
        float out[256 * 2];
        audiokit::testing::MixManual(fixture.system, out, 256);
        while (in.at + 5 <= in.size)
        {
            const int index = int(int8_t(in.Byte()));
            float value = 0.0f;
            in.Take(&value, 4);
            dsp->setParameter(index, value);
            char text[32] = {};
            dsp->getParameter(index, &value, text, sizeof(text));
        }
        audiokit::testing::MixManual(fixture.system, out, 256);
        dsp->reset();
        dsp->release();
    }
    handle->Release();
    return 0;
}
