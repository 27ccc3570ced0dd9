// Arbitrary bytes as an animation clip's stored data, read into a fresh clip
// by the stream's order and by the clip's type tree. Counts beyond the bytes
// left fail the read before anything is allocated for them; quantised
// rotation curves whose vectors disagree expand to nothing; a compiled form
// with an index outside its arrays is marked corrupt. A clip that read is
// used as players use it: its range, its events across loops both ways, its
// compiled form sampled, and written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/kernels/ClipSampling.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
volatile uint64_t s_Sink = 0;

void TouchFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    s_Sink = s_Sink + bits;
}

bool CountEvent(AnimationEvent& event, Object*, const AnimationEventRequest&)
{
    TouchFloat(event.time);
    return true;
}

void Use(AnimationClip& clip)
{
    const AnimationClip::TimeRange range = clip.GetTimeRange();
    TouchFloat(range.start + range.stop);
    const float inf = std::numeric_limits<float>::infinity();
    const float times[][2] = {{0, 0.5f}, {0.9f, 2.5f}, {2.5f, 0.1f}, {1e6f, 1e6f + 3}, {-inf, inf}, {0, 1e30f}};
    for (const auto& t : times)
    {
        AnimationEventRequest request;
        request.previousTime = t[0];
        request.currentTime = t[1];
        request.fireEventsAtWrap = true;
        // A walk visits each crossed cycle once, never more than the bound.
        if (clip.DispatchEventsInRange(request, nullptr) > 1024)
            std::abort();
    }
    if (ClipMuscleConstant* constant = clip.GetMuscleClip())
    {
        if (!constant->m_Corrupt && !ValidateClipMuscleConstant(*constant))
            std::abort();
        TouchFloat(clip.GetDuration() + clip.GetSpeedEstimate());
        if (!constant->m_Corrupt && constant->m_Clip.Get() != nullptr)
        {
            rivorid::memory::HeapAllocator heap(kMemTempAlloc);
            const Clip& stores = *constant->m_Clip;
            StreamedClipCache* cache = CreateStreamedClipCache(stores, heap);
            float* values = CreateClipOutput(stores, heap);
            if (cache != nullptr && values != nullptr)
                for (float t : {constant->m_StartTime, constant->m_StopTime, 0.5f, -1.0f})
                    SampleClip(stores, t, *cache, values);
            DestroyClipOutput(values, heap);
            DestroyStreamedClipCache(cache, heap);
        }
    }
    // Written back (compressing its rotations when asked) and read again.
    dynamic_array<uint8_t> again;
    WriteObjectToBuffer(clip, again);
    AnimationClip* copy = CreateObjectOfType<AnimationClip>(kMemAnimation);
    MemoryCacheReader source(again);
    BinaryReadVisitor reader;
    reader.Begin(&source, 0, again.size());
    copy->TransferBinaryRead(reader);
    const bool failed = reader.HasError() || reader.ReadPastEnd();
    reader.End();
    if (failed)
        std::abort();
    DestroySingleObject(copy);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetAnimationEventDispatcher(&CountEvent);
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    {
        AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
        MemoryCacheReader source(bytes);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        clip->TransferBinaryRead(reader);
        const bool failed = reader.HasError() || reader.ReadPastEnd();
        reader.End();
        if (!failed)
            Use(*clip);
        DestroySingleObject(clip);
    }
    {
        AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
        TypeTree tree;
        GenerateTypeTree(*clip, tree);
        MemoryCacheReader source(bytes);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        struct Root
        {
            AnimationClip& clip;
            static const char* GetTypeString() { return "AnimationClip"; }
            void Transfer(TypeTreeReadVisitor& transfer) { clip.TransferTypeTreeRead(transfer); }
        } root{*clip};
        reader.TransferRoot(root, "AnimationClip");
        const bool failed = reader.HasError();
        reader.End();
        if (!failed)
            Use(*clip);
        DestroySingleObject(clip);
    }
    SetAnimationEventDispatcher(nullptr);
    return 0;
}
