#pragma once

// What the recording-pool tests share: the process-wide pool for the test's
// length (the one already made, if any), and a recording device that keeps
// the recorded objects it was asked about and released, and answers
// "still running" for the ones a test names.

#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuRecordingPool.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

class ScopedGpuRecordingPool
{
public:
    ScopedGpuRecordingPool() : m_Owned(GetGpuRecordingPool() == nullptr)
    {
        if (m_Owned)
            CreateGpuRecordingPool();
    }
    ~ScopedGpuRecordingPool()
    {
        if (m_Owned)
            DestroyGpuRecordingPool();
    }
    GpuRecordingPool& operator*() const { return *GetGpuRecordingPool(); }
    GpuRecordingPool* operator->() const { return GetGpuRecordingPool(); }

private:
    bool m_Owned;
};

// Recorded objects are told apart by the test's own markers.
inline GpuRecordedObject* RecordedObject(char& marker) { return reinterpret_cast<GpuRecordedObject*>(&marker); }

template<typename Device = RecordingGfxDevice>
class GpuRecordingTestDevice : public Device
{
public:
    using Device::Device;
    std::set<GpuRecordedObject*> running;
    std::vector<GpuRecordedObject*> asked;
    std::vector<GpuRecordedObject*> released;

    bool IsGpuRecordingComplete(GpuRecordedObject* object) override
    {
        Device::IsGpuRecordingComplete(object);
        asked.push_back(object);
        return running.count(object) == 0;
    }
    void ReleaseGpuRecording(GpuRecordedObject* object) override
    {
        Device::ReleaseGpuRecording(object);
        released.push_back(object);
    }
};
