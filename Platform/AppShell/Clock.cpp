#include "Platform/AppShell/Clock.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <time.h>

namespace appshell
{
    namespace
    {
        // Guards the changes between the clocks and the boot-time clock's
        // reading. A stepped reading and a step take no lock: the stepped
        // clock is read several times a frame and stepped once a frame.
        std::mutex s_Mutex;
        std::atomic<bool> s_Stepped{false};
        // Stepped reading, not a number while the clock is not stepped (set
        // and cleared under the lock, stepped by an exchange without it, so a
        // step that races the switch back either lands before it or fails),
        // and the amount added to the boot-time clock after a stepped stretch
        // that ran ahead of it.
        std::atomic<double> s_SteppedSeconds{std::numeric_limits<double>::quiet_NaN()};
        double s_SystemOffset = 0.0;
        // Whether the boot-time clock has been read. A stepped clock that
        // nobody saw before starts at a fixed reading: the rounding of every
        // later reading then does not depend on how long the machine has been
        // up, so a stepped run is the same run on every machine.
        bool s_SystemRead = false;
        constexpr double kSteppedStart = 1.0;

        double ReadBootTimeClock()
        {
            timespec now;
            if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 && clock_gettime(CLOCK_MONOTONIC, &now) != 0)
                return 0.0;
            return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
        }
    }

    double GetClockSeconds()
    {
        // The switch to the stepped clock publishes its reading first.
        if (s_Stepped.load(std::memory_order_acquire))
        {
            const double stepped = s_SteppedSeconds.load(std::memory_order_relaxed);
            if (!std::isnan(stepped))
                return stepped;
        }
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (s_Stepped.load(std::memory_order_relaxed))
            return s_SteppedSeconds.load(std::memory_order_relaxed);
        s_SystemRead = true;
        return ReadBootTimeClock() + s_SystemOffset;
    }

    void UseSteppedClock()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (s_Stepped.load(std::memory_order_relaxed))
            return;
        s_SteppedSeconds.store(s_SystemRead ? ReadBootTimeClock() + s_SystemOffset : kSteppedStart, std::memory_order_relaxed);
        s_Stepped.store(true, std::memory_order_release);
    }

    bool StepClock(double seconds)
    {
        if (!(seconds >= 0.0) || std::isinf(seconds))
            return false;
        if (!s_Stepped.load(std::memory_order_acquire))
            return false;
        double stepped = s_SteppedSeconds.load(std::memory_order_relaxed);
        do
        {
            if (std::isnan(stepped))
                return false;
        } while (!s_SteppedSeconds.compare_exchange_weak(stepped, stepped + seconds, std::memory_order_relaxed));
        return true;
    }

    void UseSystemClock()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (!s_Stepped.load(std::memory_order_relaxed))
            return;
        const double system = ReadBootTimeClock() + s_SystemOffset;
        const double stepped = s_SteppedSeconds.exchange(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
        if (stepped > system)
            s_SystemOffset += stepped - system;
        else if (!s_SystemRead)
            // A stepped stretch from the fixed start: nobody has seen the
            // boot-time clock, so it goes on from the stepped reading.
            s_SystemOffset -= system - stepped;
        s_SystemRead = true;
        s_Stepped.store(false, std::memory_order_relaxed);
    }

    bool IsClockStepped()
    {
        return s_Stepped.load(std::memory_order_relaxed);
    }
}
