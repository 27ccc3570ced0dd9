// Reads arbitrary bytes as a stored audio clip (the first byte picks: bit 0
// the type tree, bit 1 the other byte order), then asks what the clip's users
// ask before any sound is made: its load type, frequency, length, channels and
// resource, and writes it again. Damaged counts and texts are refused by the
// reader; nothing is opened (the stored resource names a file of the data).

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Modules/Audio/Public/AudioClip.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
volatile uint64_t s_Sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    AudioClip* clip = CreateObjectOfType<AudioClip>();
    ReadStoredObject(*clip, data, size);
    clip->CheckConsistency();
    const float length = clip->GetLength();
    s_Sink = s_Sink + clip->GetFrequency() + (std::isfinite(length) ? 1u : 0u) + clip->m_Resource.m_Source.size();
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(*clip, again);
    DestroySingleObject(clip);
    return 0;
}
