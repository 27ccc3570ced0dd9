#pragma once

// Continuous events: a value source (a collector) sampled at a fixed
// interval, with running statistics (count, minimum, maximum, mean,
// variance, an optional histogram and the time the source took) turned into
// one analytics event at the end of every report period.
//
// The manager belongs to the analytics core, which drives it once a frame
// and at its lifecycle points and receives the finished statistics through
// `Owner`. Collectors are registered under a collector name; events are
// configured under an event name ("prefix.name.vN") and name the collector
// they sample.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Modules/VezozAnalytics/RemoteSettings/ConfigRecords.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

class JsonWriteVisitor;

namespace VezozEngine::Analytics
{
    class UserCustomEvent;
}

namespace VezozEngine::Analytics::ContinuousEvent
{
    // What the manager needs of the analytics core.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The core's table of registered event limits.
        virtual void SetRegisteredEventLimits(const core::string& eventName, uint32_t maxPerHour, uint32_t maxItems) = 0;
        // The core's event-limit check on a full event name; an unknown name
        // is not registered by it.
        virtual bool PassesEventLimit(const core::string& fullName) = 0;
        // Submits a custom event with the core's default prefix and version,
        // not immediate, the limit check skipped.
        virtual void SubmitCustomEvent(UserCustomEvent& event) = 0;
        // Submits an event with parameters (a JSON object text) under the
        // prefix (empty: the core's default) and version, not immediate, the
        // limit check skipped.
        virtual void SubmitEventWithParameters(const core::string& eventName, const core::string& prefix,
                                               uint32_t version, const core::string& parametersJson) = 0;
    };

    // A reference count of 1 at construction, changed only atomically; the
    // last release destroys the object.
    class RefCount
    {
    public:
        RefCount() = default;
        RefCount(const RefCount&) = delete;
        RefCount& operator=(const RefCount&) = delete;
        virtual ~RefCount() = default;
        void Retain() { m_Count.fetch_add(1); }
        void Release()
        {
            if (m_Count.fetch_add(-1) == 1)
                delete this;
        }
        int32_t GetRefCount() const { return m_Count.load(); }

    private:
        std::atomic<int32_t> m_Count{1};
    };

    class EventData;

    class IEventDataDispatcher
    {
    public:
        virtual ~IEventDataDispatcher() = default;
        virtual void Dispatch(EventData& eventData) = 0;
    };

    class EventData : public RefCount
    {
    public:
        virtual void Update(IEventDataDispatcher& dispatcher, float elapsedSeconds) = 0;
        virtual void Reset(bool full) = 0;
        virtual void Emit(IEventDataDispatcher& dispatcher) = 0;
        virtual void WriteParameters(JsonWriteVisitor& parameters) = 0;
        virtual void Configure(const core::string& eventName, bool enabled, const EventDataConfig& config);

        const core::string& GetName() const { return m_Name; }
        bool IsEnabled() const { return m_Enabled; }
        bool IsCustom() const { return m_Custom; }
        float GetInterval() const { return m_Interval; }
        float GetPeriod() const { return m_Period; }
        float GetIntervalElapsed() const { return m_IntervalElapsed; }
        float GetPeriodElapsed() const { return m_PeriodElapsed; }

    protected:
        core::string m_Name;
        float m_IntervalElapsed = 0.0f;
        float m_PeriodElapsed = 0.0f;
        float m_Interval = 0.0f;
        float m_Period = 0.0f;
        bool m_Enabled = true;
        bool m_Custom = false;
    };

    class Factory : public RefCount
    {
    public:
        virtual EventData* CreateEventData(const EventDataConfig& config) = 0;
    };

    class Collector : public RefCount
    {
    };

    template<class T>
    class CollectorT : public Collector
    {
    public:
        virtual T Collect() = 0;
    };

    // A plain function answering a 64-bit unsigned value.
    template<class T>
    class CollectorFunctorT final : public CollectorT<T>
    {
    public:
        typedef T (*Function)();
        explicit CollectorFunctorT(Function function) : m_Function(function) {}
        T Collect() override { return m_Function(); }

    private:
        Function m_Function;
    };

    // A managed delegate whose parameterless "Invoke" answers a boxed T.
    template<class T>
    class CollectorScriptingObjectT final : public CollectorT<T>
    {
    public:
        explicit CollectorScriptingObjectT(const ScriptingObjectPtr& delegate) { SetDelegate(delegate); }
        void SetDelegate(const ScriptingObjectPtr& delegate);
        // 0 when the delegate has no such method or answers nothing.
        T Collect() override;

    private:
        ScriptingObjectPtr m_Delegate;
        ScriptingMethodPtr m_Invoke = nullptr;
    };

    template<class T>
    class EventDataT final : public EventData
    {
    public:
        explicit EventDataT(CollectorT<T>* collector);
        ~EventDataT() override;

        void Update(IEventDataDispatcher& dispatcher, float elapsedSeconds) override;
        void Reset(bool full) override;
        void Emit(IEventDataDispatcher& dispatcher) override;
        void WriteParameters(JsonWriteVisitor& parameters) override;
        void Configure(const core::string& eventName, bool enabled, const EventDataConfig& config) override;

        void SetHistogramThresholds(int32_t count, const T* values);
        void AddToHistogram(T sample);
        void WriteHistogram(JsonWriteVisitor& parameters);

        int32_t GetCount() const { return m_Count; }
        T GetMinimum() const { return m_Minimum; }
        T GetMaximum() const { return m_Maximum; }
        T GetMean() const { return m_Mean; }
        T GetSecondMoment() const { return m_SecondMoment; }
        uint64_t GetCollectorTime() const { return m_CollectorTime; }
        const std::vector<T>& GetThresholds() const { return m_Thresholds; }
        const std::vector<int32_t>& GetBucketCounts() const { return m_BucketCounts; }

    private:
        void TakeSample();

        int32_t m_Count = 0;
        T m_Minimum{};
        T m_Maximum{};
        T m_Mean{};
        T m_SecondMoment{};
        uint64_t m_CollectorTime = 0;
        CollectorT<T>* m_Collector;
        std::vector<T> m_Thresholds;
        std::vector<int32_t> m_BucketCounts;
    };

    template<class T>
    class FactoryForFunctorT final : public Factory
    {
    public:
        explicit FactoryForFunctorT(typename CollectorFunctorT<T>::Function function) : m_Function(function) {}
        EventData* CreateEventData(const EventDataConfig& config) override;

    private:
        typename CollectorFunctorT<T>::Function m_Function;
    };

    template<class T>
    class FactoryForScriptingObjectT final : public Factory
    {
    public:
        explicit FactoryForScriptingObjectT(const ScriptingObjectPtr& delegate) : m_Delegate(delegate) {}
        ~FactoryForScriptingObjectT() override;
        EventData* CreateEventData(const EventDataConfig& config) override;
        // The factory and its collectors of that name take the new delegate.
        void UpdateDelegate(const core::string& collectorName, const ScriptingObjectPtr& delegate);

    private:
        ScriptingObjectPtr m_Delegate;
        std::map<core::string, CollectorScriptingObjectT<T>*> m_Collectors;
    };

    class ScriptingObjectTypeToFactory : public RefCount
    {
    public:
        virtual Factory* CreateFactory(const ScriptingObjectPtr& delegate) = 0;
        virtual void UpdateDelegate(Factory& factory, const core::string& collectorName,
                                    const ScriptingObjectPtr& delegate) = 0;
        virtual void SetThresholdsFromArray(EventData& eventData, int32_t count, const ScriptingArrayPtr& values) = 0;
    };

    template<class T>
    class ScriptingObjectTypeToFactoryT final : public ScriptingObjectTypeToFactory
    {
    public:
        Factory* CreateFactory(const ScriptingObjectPtr& delegate) override;
        void UpdateDelegate(Factory& factory, const core::string& collectorName,
                            const ScriptingObjectPtr& delegate) override;
        void SetThresholdsFromArray(EventData& eventData, int32_t count, const ScriptingArrayPtr& values) override;
    };

    // A configuration that named a collector nobody had registered.
    struct PendingEventConfig
    {
        core::string eventName;
        bool enabled = true;
        EventDataConfig config;
        bool operator==(const PendingEventConfig& other) const;
    };

    // An event name split as reports send it: "perf.frame_delta_time_ms.v1"
    // is prefix "perf", name "frame_delta_time_ms", version 1.
    struct EventNameParts
    {
        core::string prefix;
        core::string name;
        uint32_t version = 1;
    };
    EventNameParts SplitEventName(const core::string& fullName);

    // A thresholds text ("10,5,20") as the type's parser reads each part.
    template<class T>
    std::vector<T> ParseThresholds(const core::string& text);

    class Manager final : public IEventDataDispatcher
    {
    public:
        explicit Manager(Owner* owner);
        ~Manager() override;
        Manager(const Manager&) = delete;
        Manager& operator=(const Manager&) = delete;

        void Initialize() { m_Initialized = true; }
        void Start();
        void Update(float elapsedSeconds);
        void Pause();
        void Stop();

        // Any thread: the configuration is handed to the main thread, which
        // applies it before its next sample (at once when called there).
        void ApplyEventConfigs(const NamedLimitEventConfig& configs);
        // The first registration of a name wins.
        void RegisterCollector(const core::string& collectorName, Factory* factory);
        EventData* ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config);
        EventData* FindEvent(const core::string& eventName) const;
        void Dispatch(EventData& eventData) override;

        bool IsInitialized() const { return m_Initialized; }
        size_t GetPendingCount() const { return m_Pending.size(); }
        ScriptingObjectTypeToFactory* FindTypeFactory(const core::string& managedTypeName) const;

    private:
        void ApplyEventConfigsNow(const NamedLimitEventConfig& configs);
        void ApplyQueuedConfigs();

        Owner* m_Owner;
        bool m_Initialized = false;
        std::map<core::string, Factory*> m_Collectors;
        std::multimap<core::string, PendingEventConfig> m_Pending;
        std::map<core::string, EventData*> m_Events;
        std::map<core::string, ScriptingObjectTypeToFactory*> m_TypeFactories;

        std::mutex m_QueuedLock;
        std::vector<NamedLimitEventConfig> m_Queued;
        std::atomic<bool> m_HasQueued{false};
    };
}
