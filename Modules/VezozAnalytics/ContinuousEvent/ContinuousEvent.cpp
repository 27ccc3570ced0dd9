/*
 * Samples value sources at an interval and turns the running statistics into one analytics event
 * per report period. Configurations become events in `Manager`, each owning a reference to the
 * collector that its factory built. A frame update passes elapsed time to the events, which
 * sample, accumulate and finally hand themselves back to `Manager::Dispatch`, where the limit is
 * checked and the JSON parameters go to the owner. The event and collector maps have no lock and
 * belong to the main thread; configurations from other threads wait in a locked queue that is
 * drained before sampling. The explicit instantiations fix which value types other source files
 * can link against.
 */
#include "Modules/VezozAnalytics/ContinuousEvent/ContinuousEvent.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <limits>
#include <type_traits>

#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Modules/VezozAnalytics/UserCustomEvent.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ProfilerCategories.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

namespace VezozEngine::Analytics::ContinuousEvent
{
    namespace
    {
        // Used both as the tolerance when two pending configurations are compared and as the
        // shortest period accepted. From 1.0 upwards neighbouring floats lie at least this far
        // apart, so with the strict comparison only identical values match there; the tolerance
        // matters for smaller values.
        constexpr float kConfigEpsilon = FLT_EPSILON;
        // Limits given to every continuous event in the core's table: the
        // largest that table takes.
        constexpr uint32_t kContinuousEventMaxPerHour = 10000;
        constexpr uint32_t kContinuousEventMaxItems = 1000;

        // The per-type constants: reset values, the lowest histogram
        // threshold, the thresholds' parser and the histogram key.
        template<class T> struct SampleTraits;

        template<> struct SampleTraits<float>
        {
            static constexpr float kResetMinimum = FLT_MAX;
            static constexpr float kResetMaximum = -FLT_MAX;
            static constexpr float kLowestThreshold = -FLT_MAX;
            static float Parse(StringRef text) { return StringToFloatSimple(text); }
            static core::string Key(float threshold) { return FormatString("%6.6f", (double)threshold); }
        };
        template<> struct SampleTraits<double>
        {
            static constexpr double kResetMinimum = DBL_MAX;
            static constexpr double kResetMaximum = -DBL_MAX;
            static constexpr double kLowestThreshold = -DBL_MAX;
            static double Parse(StringRef text) { return (double)StringToFloatSimple(text); }
            static core::string Key(double threshold) { return FormatString("%6.6f", threshold); }
        };
        template<> struct SampleTraits<int>
        {
            static constexpr int kResetMinimum = 2147483647;
            static constexpr int kResetMaximum = -2147483647;
            static constexpr int kLowestThreshold = -2147483647;
            static int Parse(StringRef text) { return StringToInt(text); }
            static core::string Key(int threshold) { return FormatString("%d", threshold); }
        };
        template<> struct SampleTraits<unsigned long long>
        {
            static constexpr unsigned long long kResetMinimum = ~0ull;
            static constexpr unsigned long long kResetMaximum = 0;
            static constexpr unsigned long long kLowestThreshold = 0;
            static unsigned long long Parse(StringRef text) { return StringToUInt64(text); }
            // `PRIu64` is defined for `uint64_t`, which on some platforms is `unsigned long` and
            // not `unsigned long long`, so the cast keeps argument and format in step.
            static core::string Key(unsigned long long threshold) { return FormatString("%" PRIu64, (uint64_t)threshold); }
        };

        // The Welford step with non-negative differences. Integers go
        // through their unsigned type, so differences of extreme samples
        // wrap instead of overflowing; the difference itself always fits.
        template<class T>
        void WelfordStep(T sample, T& mean, T& secondMoment, int32_t n)
        {
            // The second moment is the sum of squared distances from the mean, built without
            // storing samples. For 2, 4, 6 with n = 1, 2, 3 the mean goes 2, 3, 4 and the moment
            // gains 0, 2*1 and 3*2, giving 8. The caller must pass n counted from 1 with this
            // sample included, since n is a divisor.
            if constexpr (std::is_floating_point_v<T>)
            {
                // `d` is the distance to the old mean and `e` the distance to the new one. The
                // mean must be updated between them, or the product would no longer be the Welford
                // increment.
                T d, e;
                if (sample > mean)
                {
                    d = sample - mean;
                    mean = mean + d / (T)n;
                    e = sample - mean;
                }
                else
                {
                    d = mean - sample;
                    mean = mean - d / (T)n;
                    e = mean - sample;
                }
                secondMoment += d * e;
            }
            else
            {
                // Signed overflow is undefined in C++, whereas unsigned arithmetic wraps, so the
                // differences, the products and the sum are all formed in `U`. Choosing the branch
                // by comparison keeps `d` non-negative, which the unsigned division needs. The
                // quotient is truncated: after 1, a second sample of 2 adds 1/2 = 0, so the mean
                // stays 1.
                typedef std::make_unsigned_t<T> U;
                const U count = (U)(uint32_t)n;
                U d, e;
                if (sample > mean)
                {
                    d = (U)sample - (U)mean;
                    mean = (T)((U)mean + d / count);
                    e = (U)sample - (U)mean;
                }
                else
                {
                    d = (U)mean - (U)sample;
                    mean = (T)((U)mean - d / count);
                    e = (U)mean - (U)sample;
                }
                secondMoment = (T)((U)secondMoment + d * e);
            }
        }

        template<class T> T VarianceOf(T secondMoment, int32_t count)
        {
            // One sample has a moment of 0 and would divide by zero, and two samples would divide
            // by 1, so both are returned as they are. From three on this is the sample variance:
            // the moment 8 of 2, 4, 6 gives 8 / 2 = 4.
            if (count < 3)
                return secondMoment;
            if constexpr (std::is_floating_point_v<T>)
                return secondMoment / (T)(count - 1);
            else
            {
                typedef std::make_unsigned_t<T> U;
                return (T)((U)secondMoment / (U)(uint32_t)(count - 1));
            }
        }

        // Milliseconds of a float seconds value, truncated; what no 64-bit
        // count can hold (NaN, negative, huge) is held to its bounds.
        uint64_t ElapsedMilliseconds(float seconds)
        {
            const float ms = seconds * 1000.0f;
            // The negated test also catches NaN, for which every ordered comparison is false; `ms
            // <= 0.0f` would let it through to the cast.
            if (!(ms > 0.0f))
                return 0;
            // The literal is 2^64, which a float holds exactly, while the largest 64-bit count
            // would round up to it. Hence `>=`: converting a float of 2^64 or more to `uint64_t`
            // is undefined.
            if (ms >= 18446744073709551616.0f)
                return std::numeric_limits<uint64_t>::max();
            return (uint64_t)ms;
        }

        template<class T> void WriteStatistic(JsonWriteVisitor& visitor, T value, const char* name)
        {
            if constexpr (std::is_same_v<T, unsigned long long>)
            {
                int64_t asInteger = (int64_t)(uint64_t)value;
                visitor.Transfer(asInteger, name);
            }
            else if constexpr (std::is_same_v<T, int>)
            {
                int32_t asInteger = value;
                visitor.Transfer(asInteger, name);
            }
            else if (!std::isfinite(value))
            {
                // JSON has no NaN or infinity: the statistic is missing, as
                // an analytics event writes such a number.
                visitor.TransferWithWriter(name, 0, [&visitor] { visitor.GetCurrentNode()->SetNull(); });
            }
            else
                visitor.Transfer(value, name);
        }
    }

    // ------------------------------------------------------------------
    // Names and thresholds texts

    EventNameParts SplitEventName(const core::string& fullName)
    {
        std::vector<core::string> parts;
        SplitString(fullName, '.', parts);
        EventNameParts result;
        // A name without a dot is kept whole, with an empty prefix and version 1. An empty prefix
        // makes the owner use its default.
        if (parts.size() < 2)
        {
            result.name = fullName;
            return result;
        }
        result.prefix = parts[0];
        result.name = parts[1];
        // Parts after the third are ignored. Each 'v' is dropped before parsing, so "v12" is read
        // as 12.
        if (parts.size() >= 3)
        {
            core::string digits;
            for (char c : parts[2])
                if (c != 'v')
                    digits.push_back(c);
            result.version = StringToUInt(digits);
        }
        return result;
    }

    template<class T>
    std::vector<T> ParseThresholds(const core::string& text)
    {
        std::vector<StringRef> parts;
        SplitStringToRefs(text, ',', parts);
        std::vector<T> values;
        values.reserve(parts.size());
        // Values keep the order and the duplicates of the text; sorting is left to
        // `SetHistogramThresholds`.
        for (const StringRef& part : parts)
            values.push_back(SampleTraits<T>::Parse(part));
        return values;
    }

    // The template body is visible only in this source file, so a caller elsewhere can link
    // against these four types alone. A new sample type needs its `SampleTraits` and an
    // instantiation here.
    template std::vector<float> ParseThresholds<float>(const core::string&);
    template std::vector<double> ParseThresholds<double>(const core::string&);
    template std::vector<int> ParseThresholds<int>(const core::string&);
    template std::vector<unsigned long long> ParseThresholds<unsigned long long>(const core::string&);

    // ------------------------------------------------------------------
    // Event data

    void EventData::Configure(const core::string& eventName, bool enabled, const EventDataConfig& config)
    {
        // Only settings change here. The elapsed times and statistics run on, so reconfiguring a
        // live event does not restart its period.
        m_Name = eventName;
        m_Enabled = enabled;
        m_Interval = config.interval;
        m_Period = config.period;
        m_Custom = config.custom;
    }

    template<class T>
    EventDataT<T>::EventDataT(CollectorT<T>* collector) : m_Collector(collector)
    {
        // The event takes its own reference and the destructor gives it back; the creator still
        // has to release or store the one it holds.
        m_Collector->Retain();
        Reset(false);
    }

    template<class T>
    EventDataT<T>::~EventDataT()
    {
        m_Collector->Release();
    }

    template<class T>
    void EventDataT<T>::Reset(bool full)
    {
        m_Count = 0;
        // Minimum and maximum start at opposite ends of the range, so that the first ordinary
        // sample replaces both. The thresholds survive a reset and only their counts return to
        // zero.
        m_Minimum = SampleTraits<T>::kResetMinimum;
        m_Maximum = SampleTraits<T>::kResetMaximum;
        m_Mean = T();
        m_SecondMoment = T();
        m_CollectorTime = 0;
        std::fill(m_BucketCounts.begin(), m_BucketCounts.end(), 0);
        // A partial reset leaves both clocks alone so that time beyond the interval or period
        // carries over; a full one, used by `Manager::Start`, begins the timing anew.
        if (full)
        {
            m_IntervalElapsed = 0.0f;
            m_PeriodElapsed = 0.0f;
        }
    }

    template<class T>
    void EventDataT<T>::TakeSample()
    {
        // Only the collector call is timed. The nanoseconds are summed over the period, and `Emit`
        // turns the sum into an average per sample.
        const uint64_t before = GetProfilerTicks();
        const T sample = m_Collector->Collect();
        const uint64_t after = GetProfilerTicks();
        m_CollectorTime += TicksToNanoseconds(after - before);
        if (sample < m_Minimum)
            m_Minimum = sample;
        if (sample > m_Maximum)
            m_Maximum = sample;
        // The count goes up before the Welford step because that step divides by it.
        m_Count += 1;
        WelfordStep(sample, m_Mean, m_SecondMoment, m_Count);
        // Subtracting instead of zeroing keeps the sampling rate steady: with an interval of 0.5
        // and 0.75 elapsed, 0.25 counts towards the next sample.
        m_IntervalElapsed -= m_Interval;
        if (!m_Thresholds.empty())
            AddToHistogram(sample);
    }

    template<class T>
    void EventDataT<T>::Update(IEventDataDispatcher& dispatcher, float elapsedSeconds)
    {
        // A disabled event returns before the clocks advance, so the time spent disabled counts
        // towards neither interval nor period.
        if (!m_Enabled)
            return;
        m_IntervalElapsed += elapsedSeconds;
        m_PeriodElapsed += elapsedSeconds;
        // At most one sample is taken per call, however long the frame was. With an interval of 1
        // and 3.5 seconds elapsed, one sample leaves 2.5, and the following updates work off the
        // rest one by one. Sampling comes before the period check, so a sample due in the same
        // frame still belongs to the ending period.
        if (m_IntervalElapsed >= m_Interval)
            TakeSample();
        if (m_PeriodElapsed >= m_Period)
        {
            // The order matters. `Emit` reports `m_PeriodElapsed`, so the period is subtracted
            // only afterwards: with a period of 60 and 60.5 elapsed, 60500 ms are reported and 0.5
            // seconds carry over. The reset must follow because `Emit` overwrites the running
            // totals with final values.
            Emit(dispatcher);
            Reset(false);
            m_PeriodElapsed -= m_Period;
        }
    }

    template<class T>
    void EventDataT<T>::Emit(IEventDataDispatcher& dispatcher)
    {
        // A period without samples produces no event, which also keeps the reset extremes out of
        // reports and zero out of the division below.
        if (m_Count == 0)
            return;
        // Converted in place: from here on the field holds the variance, and the collector time
        // holds the average per sample. `WriteParameters` reads both in that form, so it depends
        // on this running first.
        m_SecondMoment = VarianceOf(m_SecondMoment, m_Count);
        m_CollectorTime /= (uint64_t)(uint32_t)m_Count;
        dispatcher.Dispatch(*this);
    }

    template<class T>
    void EventDataT<T>::WriteParameters(JsonWriteVisitor& parameters)
    {
        WriteStatistic(parameters, m_Minimum, "min");
        WriteStatistic(parameters, m_Maximum, "max");
        WriteStatistic(parameters, m_Mean, "mean");
        WriteStatistic(parameters, m_SecondMoment, "variance");
        int32_t count = m_Count;
        parameters.Transfer(count, "count");
        int64_t elapsed = (int64_t)ElapsedMilliseconds(m_PeriodElapsed);
        parameters.Transfer(elapsed, "elapsed_time_ms");
        int64_t collectorTime = (int64_t)m_CollectorTime;
        parameters.Transfer(collectorTime, "collector_perf_ns");
        if (!m_Thresholds.empty())
            WriteHistogram(parameters);
    }

    template<class T>
    void EventDataT<T>::Configure(const core::string& eventName, bool enabled, const EventDataConfig& config)
    {
        EventData::Configure(eventName, enabled, config);
        // An empty text leaves the current thresholds and counts untouched, including thresholds
        // set from a managed array. A text with values replaces them and starts the counts from
        // zero.
        if (config.histogramThresholds.empty())
            return;
        const std::vector<T> values = ParseThresholds<T>(config.histogramThresholds);
        SetHistogramThresholds((int32_t)values.size(), values.data());
    }

    template<class T>
    void EventDataT<T>::SetHistogramThresholds(int32_t count, const T* values)
    {
        // Swapping with a temporary also frees the memory, which `clear` need not do. Empty
        // thresholds mean that there is no histogram: `TakeSample` and `WriteParameters` test for
        // exactly that, so a count below 1 or a null pointer turns it off.
        std::vector<T>().swap(m_Thresholds);
        std::vector<int32_t>().swap(m_BucketCounts);
        if (count < 1 || values == nullptr)
            return;
        m_Thresholds.reserve((size_t)count + 1);
        // The lowest value is added in front of the given ones, so "10,5,20" for `int` becomes
        // -2147483647, 5, 10, 20 with four buckets. Both vectors must keep equal length, because
        // one index serves both.
        m_Thresholds.push_back(SampleTraits<T>::kLowestThreshold);
        m_Thresholds.insert(m_Thresholds.end(), values, values + count);
        // A NaN threshold would break the order's rules: it sorts first.
        std::sort(m_Thresholds.begin(), m_Thresholds.end(), [](T a, T b) {
            if constexpr (std::is_floating_point_v<T>)
            {
                if (std::isnan(a) || std::isnan(b))
                    return std::isnan(a) && !std::isnan(b);
            }
            return a < b;
        });
        m_BucketCounts.assign((size_t)count + 1, 0);
    }

    template<class T>
    void EventDataT<T>::AddToHistogram(T sample)
    {
        const size_t last = m_Thresholds.size() - 1;
        size_t bucket = last;
        bool nan = false;
        if constexpr (std::is_floating_point_v<T>)
            nan = std::isnan(sample);
        if (nan)
            bucket = 0;
        else
        {
            // A sample goes to the first threshold not below it, so thresholds are inclusive upper
            // bounds. The last one is not tested and takes whatever is left. With -2147483647, 5,
            // 10, 20, sample 5 lands in bucket 1, 7 in bucket 2, and both 15 and 25 in bucket 3.
            for (size_t i = 0; i < last; ++i)
                if (m_Thresholds[i] >= sample)
                {
                    bucket = i;
                    break;
                }
        }
        m_BucketCounts[bucket] += 1;
    }

    template<class T>
    void EventDataT<T>::WriteHistogram(JsonWriteVisitor& parameters)
    {
        // Each count is written under the text of its threshold, for example "5.000000" for a
        // `float` 5, and empty buckets are left out. Members follow the order of the key strings,
        // not that of the numbers.
        std::map<core::string, int32_t> keyed;
        for (size_t i = 0; i < m_Thresholds.size(); ++i)
            if (m_BucketCounts[i] != 0)
                keyed.emplace(SampleTraits<T>::Key(m_Thresholds[i]), m_BucketCounts[i]);
        parameters.BeginObject("histogram");
        for (auto& entry : keyed)
            parameters.Transfer(entry.second, entry.first.c_str());
        parameters.EndObject();
    }

    template class EventDataT<float>;
    template class EventDataT<double>;
    template class EventDataT<int>;
    template class EventDataT<unsigned long long>;

    // ------------------------------------------------------------------
    // Collectors and factories

    template<class T>
    void CollectorScriptingObjectT<T>::SetDelegate(const ScriptingObjectPtr& delegate)
    {
        m_Delegate = delegate;
        // The method is looked up once per delegate instead of at each sample. A null delegate
        // leaves it null, which `Collect` answers with zero; `TakeSample` counts that zero like
        // any other value.
        m_Invoke = delegate.Get() != nullptr
                       ? ScriptingFindMethodByName(ScriptingObjectGetClass(delegate.Get()), "Invoke", 0)
                       : nullptr;
    }

    template<class T>
    T CollectorScriptingObjectT<T>::Collect()
    {
        if (m_Invoke == nullptr)
            return T();
        ScriptingInvocation invocation(m_Delegate, m_Invoke);
        const ScriptingObjectPtr result = ScriptingInvokeMethod(m_Invoke, m_Delegate.Get(), invocation, nullptr);
        if (result.Get() == nullptr)
            return T();
        return *static_cast<const T*>(ScriptingObjectUnbox(result.Get()));
    }

    template<class T>
    EventData* FactoryForFunctorT<T>::CreateEventData(const EventDataConfig&)
    {
        CollectorFunctorT<T>* collector = new CollectorFunctorT<T>(m_Function);
        EventData* data = new EventDataT<T>(collector);
        // The creation reference is dropped once the event has taken its own, so the collector
        // lives exactly as long as the event needs it. The event is returned with its creation
        // reference, which passes to the caller.
        collector->Release();
        return data;
    }

    template<class T>
    FactoryForScriptingObjectT<T>::~FactoryForScriptingObjectT()
    {
        // This gives back only the references kept in the map; a collector that an event still
        // samples lives on until that event is destroyed.
        for (auto& entry : m_Collectors)
            entry.second->Release();
    }

    template<class T>
    EventData* FactoryForScriptingObjectT<T>::CreateEventData(const EventDataConfig& config)
    {
        CollectorScriptingObjectT<T>* collector = new CollectorScriptingObjectT<T>(m_Delegate);
        EventData* data = new EventDataT<T>(collector);
        // The map keeps the creation reference; a name already there keeps
        // its first collector and this one lives in the event alone.
        if (!m_Collectors.emplace(config.collectorName, collector).second)
            collector->Release();
        return data;
    }

    template<class T>
    void FactoryForScriptingObjectT<T>::UpdateDelegate(const core::string& collectorName, const ScriptingObjectPtr& delegate)
    {
        // Events created later start with the new delegate. The collector recorded under the name
        // is shared with its event, so that event samples the new delegate from its next sample
        // on, with its statistics kept.
        m_Delegate = delegate;
        auto found = m_Collectors.find(collectorName);
        if (found != m_Collectors.end())
            found->second->SetDelegate(delegate);
    }

    template<class T>
    Factory* ScriptingObjectTypeToFactoryT<T>::CreateFactory(const ScriptingObjectPtr& delegate)
    {
        return new FactoryForScriptingObjectT<T>(delegate);
    }

    template<class T>
    void ScriptingObjectTypeToFactoryT<T>::UpdateDelegate(Factory& factory, const core::string& collectorName,
                                                          const ScriptingObjectPtr& delegate)
    {
        // The cast is unchecked: the factory must have been created for the same `T`. The same
        // holds for the event passed to `SetThresholdsFromArray`.
        static_cast<FactoryForScriptingObjectT<T>&>(factory).UpdateDelegate(collectorName, delegate);
    }

    template<class T>
    void ScriptingObjectTypeToFactoryT<T>::SetThresholdsFromArray(EventData& eventData, int32_t count,
                                                                  const ScriptingArrayPtr& values)
    {
        if (values.Get() == nullptr || count < 1)
        {
            static_cast<EventDataT<T>&>(eventData).SetHistogramThresholds(0, nullptr);
            return;
        }
        // The requested count is cut to the array's length, so asking for 5 values of an array of
        // 3 uses 3. An empty array gives 0, which removes the histogram just like a null array.
        count = std::min(count, ScriptingArrayLength(values.Get()));
        std::vector<T> copied((size_t)std::max(count, 0));
        for (int32_t i = 0; i < count; ++i)
            copied[(size_t)i] = *static_cast<const T*>(ScriptingArrayElementPtr(values.Get(), i, (int32_t)sizeof(T)));
        static_cast<EventDataT<T>&>(eventData).SetHistogramThresholds(count, copied.data());
    }

    template class FactoryForFunctorT<unsigned long long>;
    template class ScriptingObjectTypeToFactoryT<float>;
    template class ScriptingObjectTypeToFactoryT<double>;
    template class ScriptingObjectTypeToFactoryT<int>;

    // ------------------------------------------------------------------
    // The manager

    bool PendingEventConfig::operator==(const PendingEventConfig& other) const
    {
        return eventName == other.eventName && enabled == other.enabled &&
               config.collectorName == other.config.collectorName &&
               config.histogramThresholds == other.config.histogramThresholds && config.custom == other.config.custom &&
               std::fabs(config.interval - other.config.interval) < kConfigEpsilon &&
               std::fabs(config.period - other.config.period) < kConfigEpsilon;
    }

    Manager::Manager(Owner* owner) : m_Owner(owner)
    {
        // Keys are full managed type names, as `FindTypeFactory` receives them. The map owns the
        // creation reference of each object, and every entry has an object of its own, so `Stop`
        // can release once per entry.
        m_TypeFactories.emplace("System.Single", new ScriptingObjectTypeToFactoryT<float>());
        m_TypeFactories.emplace("System.Double", new ScriptingObjectTypeToFactoryT<double>());
        m_TypeFactories.emplace("System.Int32", new ScriptingObjectTypeToFactoryT<int>());
        // 64-bit managed values are sampled through the 32-bit collector.
        m_TypeFactories.emplace("System.Int64", new ScriptingObjectTypeToFactoryT<int>());
    }

    Manager::~Manager()
    {
        // After an explicit `Stop` this does nothing more, since the maps are empty and the flag
        // is cleared. Otherwise it may still send last events, so the owner must be usable until
        // the manager is destroyed.
        Stop();
        m_Pending.clear();
    }

    ScriptingObjectTypeToFactory* Manager::FindTypeFactory(const core::string& managedTypeName) const
    {
        auto found = m_TypeFactories.find(managedTypeName);
        return found != m_TypeFactories.end() ? found->second : nullptr;
    }

    void Manager::Start()
    {
        // Queued configurations come first so that events they create or change are also covered
        // by the full reset.
        ApplyQueuedConfigs();
        for (auto& entry : m_Events)
            entry.second->Reset(true);
    }

    void Manager::Update(float elapsedSeconds)
    {
        ApplyQueuedConfigs();
        for (auto& entry : m_Events)
            entry.second->Update(*this, elapsedSeconds);
    }

    void Manager::Pause()
    {
        // Sends what each event has gathered without waiting for its period to end; those without
        // samples send nothing. `Emit` does not look at the enabled flag, so samples taken before
        // an event was disabled are sent too.
        for (auto& entry : m_Events)
            entry.second->Emit(*this);
    }

    void Manager::Stop()
    {
        if (m_Initialized)
        {
            // The flag is cleared before sending so that the last statistics go out once, however
            // often `Stop` is called. Sending has to come before the events are released below.
            m_Initialized = false;
            Pause();
        }
        for (auto& entry : m_Events)
            entry.second->Release();
        m_Events.clear();
        for (auto& entry : m_Collectors)
            entry.second->Release();
        m_Collectors.clear();
        for (auto& entry : m_TypeFactories)
            entry.second->Release();
        // Only the constructor fills this map, so `FindTypeFactory` answers null from here on.
        m_TypeFactories.clear();
        std::lock_guard<std::mutex> lock(m_QueuedLock);
        m_Queued.clear();
        m_HasQueued.store(false);
    }

    void Manager::RegisterCollector(const core::string& collectorName, Factory* factory)
    {
        if (factory == nullptr || m_Collectors.count(collectorName) != 0)
            return;
        // The manager adds its own reference and the caller keeps the one it had. A refused
        // factory is not retained.
        factory->Retain();
        m_Collectors.emplace(collectorName, factory);
    }

    EventData* Manager::ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config)
    {
        EventData* data = nullptr;
        auto existing = m_Events.find(eventName);
        if (existing != m_Events.end())
        {
            // A known event only takes the new settings. It keeps the collector it was created
            // with, because the collector name is not looked up on this path.
            data = existing->second;
            data->Configure(eventName, enabled, config);
        }
        else
        {
            auto collector = m_Collectors.find(config.collectorName);
            if (collector == m_Collectors.end())
            {
                PendingEventConfig pending{eventName, enabled, config};
                // Pending entries are grouped by collector name, so only those waiting for the
                // same collector are compared. A repeated identical configuration is reported and
                // dropped; one that differs, say in its period, is stored beside the others.
                auto range = m_Pending.equal_range(config.collectorName);
                for (auto it = range.first; it != range.second; ++it)
                    if (it->second == pending)
                    {
                        PrintConsole("ContinuousEvent::Manager : already have a pending event config for collector named %s\n",
                                     config.collectorName.c_str());
                        return nullptr;
                    }
                m_Pending.emplace_hint(range.second, config.collectorName, pending);
                return nullptr;
            }
            data = collector->second->CreateEventData(config);
            // The map takes over the creation reference. The returned pointer is borrowed, and a
            // caller that needs it beyond `Stop` must retain it.
            m_Events.emplace(eventName, data);
            data->Configure(eventName, enabled, config);
        }
        // Reached for new and known events alike. The owner's limit check does not register
        // unknown names, so the name is entered here before the first dispatch.
        if (m_Owner != nullptr)
            m_Owner->SetRegisteredEventLimits(eventName, kContinuousEventMaxPerHour, kContinuousEventMaxItems);
        return data;
    }

    EventData* Manager::FindEvent(const core::string& eventName) const
    {
        auto found = m_Events.find(eventName);
        return found != m_Events.end() ? found->second : nullptr;
    }

    void Manager::ApplyEventConfigs(const NamedLimitEventConfig& configs)
    {
        if (CurrentThread::IsMainThread())
        {
            // Older queued configurations are applied first; otherwise the next update would put
            // them over the newer one given here.
            ApplyQueuedConfigs();
            ApplyEventConfigsNow(configs);
            return;
        }
        // Other threads touch nothing but the queue. The configurations are copied into it, so the
        // caller's object may go away before they are applied.
        std::lock_guard<std::mutex> lock(m_QueuedLock);
        m_Queued.push_back(configs);
        m_HasQueued.store(true);
    }

    void Manager::ApplyQueuedConfigs()
    {
        // The atomic flag spares the lock on frames with nothing queued. Configurations missed by
        // this read are picked up at the next call.
        if (!m_HasQueued.load())
            return;
        std::vector<NamedLimitEventConfig> queued;
        {
            std::lock_guard<std::mutex> lock(m_QueuedLock);
            // The flag is cleared under the same lock as the swap. If it were cleared later, an
            // entry pushed in between would lose its flag and wait for another push. Applying
            // happens outside the lock, so other threads can queue meanwhile.
            queued.swap(m_Queued);
            m_HasQueued.store(false);
        }
        for (const NamedLimitEventConfig& configs : queued)
            ApplyEventConfigsNow(configs);
    }

    void Manager::ApplyEventConfigsNow(const NamedLimitEventConfig& configs)
    {
        for (const auto& entry : configs)
        {
            const EventDataConfig& config = entry.second.continuousEventConfig;
            // Entries without a collector name configure no continuous event. The negated
            // comparison rejects a NaN period along with zero and negative ones; a zero period
            // would be over at every update. The interval is not tested, and an interval of 0
            // samples at each update.
            if (config.collectorName.empty() || !(config.period >= kConfigEpsilon))
                continue;
            ConfigureEvent(entry.first, entry.second.enabled, config);
        }
    }

    void Manager::Dispatch(EventData& eventData)
    {
        // The limit is checked under the full name, the one registered in `ConfigureEvent`, and
        // before any JSON is built. When it refuses, the statistics of that period are dropped,
        // since `Update` resets the event regardless.
        if (m_Owner == nullptr || !m_Owner->PassesEventLimit(eventData.GetName()))
            return;
        const EventNameParts parts = SplitEventName(eventData.GetName());
        JsonWriteVisitor parameters(0);
        eventData.WriteParameters(parameters);
        core::string text;
        parameters.OutputToString(text, 0);
        if (eventData.IsCustom())
        {
            // A custom event carries only the middle part of its name: "perf.load.v2" is sent as
            // "load", and the owner supplies its default prefix and version. The other path passes
            // "perf" and 2 along.
            UserCustomEvent event(parts.name);
            event.AddJsonMembers(text);
            m_Owner->SubmitCustomEvent(event);
        }
        else
            m_Owner->SubmitEventWithParameters(parts.name, parts.prefix, parts.version, text);
    }
}
