#pragma once

// The thread callbacks of the native plug-in profiler interface. A profiler
// fills the slot when it starts; without one every registration answers
// kPluginProfilerUnavailable.

#include <cstdint>

struct PluginProfilerThreadDesc
{
    const void* thread;
    const char* name;
    const char* groupName;
};

typedef void (*PluginProfilerCreateThreadCallback)(const PluginProfilerThreadDesc* desc, void* userData);

inline constexpr uint32_t kPluginProfilerUnavailable = 0xFFFFFFFFu;

class IPluginProfilerThreads
{
public:
    // Appends the pair and calls it once for every thread already known; 0.
    virtual uint32_t RegisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData) = 0;
    // Removes the first equal pair; 0.
    virtual uint32_t UnregisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData) = 0;

protected:
    ~IPluginProfilerThreads() = default;
};

IPluginProfilerThreads* GetPluginProfilerThreads();
void SetPluginProfilerThreads(IPluginProfilerThreads* profiler);

// The plug-in entry points: forward to the profiler, or
// kPluginProfilerUnavailable when there is none.
uint32_t PluginProfilerRegisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData);
uint32_t PluginProfilerUnregisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData);

// What a plug-in's profiler callbacks are handed.
struct PluginProfilerCategoryDesc
{
    uint16_t id;
    uint32_t value;
    const char* name;
};
struct PluginProfilerMarkerDesc
{
    const void* marker;
    const char* name;
    uint16_t categoryId;
};

typedef void (*PluginProfilerCreateCategoryCallback)(const PluginProfilerCategoryDesc* desc, void* userData);
typedef void (*PluginProfilerCreateMarkerCallback)(const PluginProfilerMarkerDesc* desc, void* userData);
typedef void (*PluginProfilerMarkerEventCallback)(const PluginProfilerMarkerDesc* desc, uint16_t eventType,
                                                   uint16_t eventDataCount, const void* eventData, void* userData);
typedef void (*PluginProfilerFrameCallback)(void* userData);

// One marker-event registration; the profiler calls the callback with the
// user data while the record is handed to it. Records are freed one frame
// after they were taken back, so a profiler thread still in a callback never
// reads freed memory.
struct PluginProfilerMarkerEventRecord
{
    PluginProfilerMarkerEventCallback callback;
    void* userData;
    PluginProfilerMarkerEventRecord* link;
};

// The profiler as the plug-in interface reaches it (categories, markers,
// marker events and frames). A profiler fills the slot when it starts.
class IPluginProfiler
{
public:
    // The profiler calls the callback for each category it has and makes.
    virtual void AddCategoryCallback(PluginProfilerCreateCategoryCallback callback, void* userData) = 0;
    virtual void RemoveCategoryCallback(PluginProfilerCreateCategoryCallback callback, void* userData) = 0;
    virtual void AddMarkerCreatedCallback(PluginProfilerCreateMarkerCallback callback, void* userData) = 0;
    virtual void RemoveMarkerCreatedCallback(PluginProfilerCreateMarkerCallback callback, void* userData) = 0;
    virtual void AddMarkerEventRecord(const void* marker, PluginProfilerMarkerEventRecord* record) = 0;
    virtual void RemoveMarkerEventRecord(const void* marker, PluginProfilerMarkerEventRecord* record) = 0;
    // 0 on success.
    virtual uint32_t RegisterFrameCallback(PluginProfilerFrameCallback callback, void* userData) = 0;
    virtual uint32_t UnregisterFrameCallback(PluginProfilerFrameCallback callback, void* userData) = 0;
    // Called once per profiler frame (null withdraws it).
    virtual void SetFrameListener(void (*hook)(void* userData), void* userData) = 0;

protected:
    ~IPluginProfiler() = default;
};

IPluginProfiler* GetPluginProfiler();
void SetPluginProfiler(IPluginProfiler* profiler);
