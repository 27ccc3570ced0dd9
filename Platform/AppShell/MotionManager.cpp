#include "Platform/AppShell/MotionManager.h"

namespace appshell
{
    namespace
    {
        struct Readings
        {
            MotionVector rotationRate;
            DeviceMotion motion;
            MotionVector acceleration;
            double timestamp = 0;
        };
        Readings s_Readings;
    }

    bool MotionManager::s_SensorsForTests = false;

    bool MotionManager::GetGyroData(MotionVector& rotationRate) const
    {
        if (!IsGyroAvailable() || !m_Gyro)
            return false;
        rotationRate = s_Readings.rotationRate;
        return true;
    }

    bool MotionManager::GetDeviceMotion(DeviceMotion& motion) const
    {
        if (!IsDeviceMotionAvailable() || !m_DeviceMotion)
            return false;
        motion = s_Readings.motion;
        return true;
    }

    bool MotionManager::GetGyroData(MotionVector& rotationRate, double& timestamp) const
    {
        if (!GetGyroData(rotationRate))
            return false;
        timestamp = s_Readings.timestamp;
        return true;
    }

    bool MotionManager::GetDeviceMotion(DeviceMotion& motion, double& timestamp) const
    {
        if (!GetDeviceMotion(motion))
            return false;
        timestamp = s_Readings.timestamp;
        return true;
    }

    bool MotionManager::GetAccelerometerData(MotionVector& acceleration, double& timestamp) const
    {
        if (!IsAccelerometerAvailable() || !m_Accelerometer)
            return false;
        acceleration = s_Readings.acceleration;
        timestamp = s_Readings.timestamp;
        return true;
    }

    void MotionManager::SetReadingsForTests(const MotionVector& rotationRate, const DeviceMotion& motion,
                                            const MotionVector& acceleration, double timestamp)
    {
        s_Readings = Readings{rotationRate, motion, acceleration, timestamp};
    }
}
