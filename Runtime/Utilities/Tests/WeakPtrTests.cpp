#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Utilities/WeakPtr.h"

namespace
{
    struct Clip;
    int s_Destroyed = 0;
    MemLabelId s_DestroyedLabel;

    class ClipData : public WeakPtr<Clip>::SharedData
    {
    public:
        ClipData(MemLabelId label, Clip* target) : WeakPtr<Clip>::SharedData(label, target) {}
        ~ClipData() override
        {
            ++s_Destroyed;
            s_DestroyedLabel = GetMemoryLabel();
        }
    };

    // Tracked object: keeps the block and clears it when it goes away.
    struct Clip
    {
        explicit Clip(MemLabelId label) : data(WeakPtrSharedData::Create<ClipData>(label, this)) {}
        ~Clip()
        {
            data->ClearTarget();
            data->Release();
        }
        ClipData* data;
    };
}

TEST(WeakPtr, TargetDestructionIsSeenAndLastReleaseFreesTheBlock)
{
    s_Destroyed = 0;
    WeakPtr<Clip> weak;
    {
        Clip clip(kMemAudio);
        EXPECT_EQ(clip.data->GetRefCount(), 1);
        weak = WeakPtr<Clip>(clip.data);
        WeakPtr<Clip> copy(weak);
        EXPECT_EQ(clip.data->GetRefCount(), 3);
        EXPECT_EQ(copy.Get(), &clip);
    }
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak);
    EXPECT_EQ(s_Destroyed, 0) << "the weak pointer still holds the block";
    EXPECT_EQ(weak.GetSharedData()->GetRefCount(), 1);
    weak.Reset();
    EXPECT_EQ(s_Destroyed, 1);
    EXPECT_EQ(s_DestroyedLabel, kMemAudio);
}

TEST(WeakPtr, ReleasesOnManyThreadsDestroyTheBlockOnce)
{
    s_Destroyed = 0;
    Clip* clip = new Clip(kMemDefault);
    std::vector<WeakPtr<Clip>> pointers;
    for (int i = 0; i < 4000; ++i)
        pointers.emplace_back(clip->data);
    delete clip;

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pointers, t] {
            for (size_t i = (size_t)t; i < pointers.size(); i += 4)
                pointers[i].Reset();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(s_Destroyed, 1);
}
