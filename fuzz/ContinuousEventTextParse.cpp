// Reads arbitrary bytes as the texts a configuration document gives a
// continuous event: the first byte picks the sampled type, the rest is a
// histogram thresholds text that configures an event and an event name that
// a report splits. Thresholds must come out ascending with one bucket more
// than the text has parts, whatever the text holds, and one sample of every
// kind must land in a bucket.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Modules/VezozAnalytics/ContinuousEvent/ContinuousEvent.h"
#include "testing/ProgramEngine.h"

namespace
{
    namespace CE = VezozEngine::Analytics::ContinuousEvent;

    template<class T>
    class ZeroCollector final : public CE::CollectorT<T>
    {
    public:
        T Collect() override { return T(); }
    };

    template<class T>
    void CheckThresholds(const core::string& text)
    {
        const std::vector<T> parsed = CE::ParseThresholds<T>(text);
        ZeroCollector<T>* collector = new ZeroCollector<T>();
        CE::EventDataT<T> data(collector);
        collector->Release();
        EventDataConfig config;
        config.histogramThresholds = text;
        data.Configure("fuzz.event.v1", true, config);
        const std::vector<T>& thresholds = data.GetThresholds();
        if (!parsed.empty() && thresholds.size() != parsed.size() + 1)
            std::abort();
        for (size_t i = 1; i < thresholds.size(); ++i)
        {
            const bool nanBefore = std::isnan((double)thresholds[i - 1]);
            const bool nanHere = std::isnan((double)thresholds[i]);
            if ((nanHere && !nanBefore) || (!nanHere && !nanBefore && thresholds[i] < thresholds[i - 1]))
                std::abort();
        }
        if (thresholds.empty())
            return;
        data.AddToHistogram(T());
        data.AddToHistogram(std::numeric_limits<T>::max());
        data.AddToHistogram(std::numeric_limits<T>::lowest());
        if constexpr (std::is_floating_point_v<T>)
            data.AddToHistogram(std::numeric_limits<T>::quiet_NaN());
        int64_t total = 0;
        for (int32_t count : data.GetBucketCounts())
            total += count;
        if (total != (std::is_floating_point_v<T> ? 4 : 3))
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    const core::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] & 3)
    {
        case 0: CheckThresholds<float>(text); break;
        case 1: CheckThresholds<double>(text); break;
        case 2: CheckThresholds<int>(text); break;
        default: CheckThresholds<unsigned long long>(text); break;
    }
    const CE::EventNameParts parts = CE::SplitEventName(text);
    if (parts.name.empty() && !text.empty() && parts.prefix.size() > 0)
        std::abort();
    return 0;
}
