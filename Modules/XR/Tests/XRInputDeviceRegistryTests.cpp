#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Modules/XR/XRInputDevices.h"

namespace
{
    // Notes its number in the log at each update, then runs its hook.
    class LoggingListener final : public IXRInputSubsystemListener
    {
    public:
        LoggingListener(std::vector<int>& log, int id) : m_Log(log), m_Id(id) {}
        std::function<void()> onUpdate;

        void OnResetState() override {}
        void OnDeviceConnected(XRInputDevice&) override {}
        void OnDeviceDisconnected(XRInputDevice&) override {}
        void OnUpdate(int32_t) override
        {
            m_Log.push_back(m_Id);
            if (onUpdate)
                onUpdate();
        }

    private:
        std::vector<int>& m_Log;
        int m_Id;
    };
}

// An update reaches the listeners it began with that are still there: one
// removed by an earlier listener's update is skipped, one added during it
// waits for the next update. As many listeners as a player has, and more.
TEST(XRInputDeviceRegistry, AnUpdateReachesTheListenersItBeganWithThatAreStillThere)
{
    for (const int count : {3, 12})
    {
        std::vector<int> log;
        std::vector<std::unique_ptr<LoggingListener>> listeners;
        for (int i = 0; i < count; ++i)
            listeners.push_back(std::make_unique<LoggingListener>(log, i));
        std::unique_ptr<LoggingListener> late;
        // Made before the other goes, so that it cannot take its address.
        listeners[0]->onUpdate = [&] {
            late = std::make_unique<LoggingListener>(log, 100);
            listeners[1].reset();
        };

        GetXRInputDeviceRegistry().Update(0);
        std::vector<int> expected{0};
        for (int i = 2; i < count; ++i)
            expected.push_back(i);
        EXPECT_EQ(log, expected) << count << " listeners";

        listeners[0]->onUpdate = nullptr;
        log.clear();
        GetXRInputDeviceRegistry().Update(0);
        expected.push_back(100);
        EXPECT_EQ(log, expected) << count << " listeners, the next update";
    }
}
