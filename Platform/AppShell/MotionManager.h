#pragma once

// The device's motion sensors. A desktop has none: every sensor reports
// itself unavailable and no reading exists, unless a test gives the manager
// sensors and readings of its own. Updates are read by polling.

namespace appshell
{
    struct MotionVector
    {
        double x = 0, y = 0, z = 0;
    };
    struct MotionQuaternion
    {
        double x = 0, y = 0, z = 0, w = 1;
    };
    struct DeviceMotion
    {
        MotionVector rotationRate;
        MotionVector gravity;
        MotionVector userAcceleration;
        MotionQuaternion attitude;
    };

    class MotionManager
    {
    public:
        bool IsGyroAvailable() const { return s_SensorsForTests; }
        bool IsDeviceMotionAvailable() const { return s_SensorsForTests; }
        bool IsAccelerometerAvailable() const { return s_SensorsForTests; }

        void StartGyroUpdates() { m_Gyro = true; }
        void StartDeviceMotionUpdates() { m_DeviceMotion = true; }
        void StartAccelerometerUpdates() { m_Accelerometer = true; }
        void StopGyroUpdates() { m_Gyro = false; }
        void StopDeviceMotionUpdates() { m_DeviceMotion = false; }
        void StopAccelerometerUpdates() { m_Accelerometer = false; }
        bool IsGyroActive() const { return m_Gyro; }
        bool IsDeviceMotionActive() const { return m_DeviceMotion; }
        bool IsAccelerometerActive() const { return m_Accelerometer; }

        void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
        void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
        void SetAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
        double GetGyroUpdateInterval() const { return m_GyroInterval; }
        double GetDeviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }
        double GetAccelerometerUpdateInterval() const { return m_AccelerometerInterval; }

        // The latest readings; false when there is none (no sensor, or its
        // updates are not running).
        bool GetGyroData(MotionVector& rotationRate) const;
        bool GetDeviceMotion(DeviceMotion& motion) const;
        // The same with the sample's time.
        bool GetGyroData(MotionVector& rotationRate, double& timestamp) const;
        bool GetDeviceMotion(DeviceMotion& motion, double& timestamp) const;
        bool GetAccelerometerData(MotionVector& acceleration, double& timestamp) const;

        // Tests: sensors that exist, and what they read.
        static void SetSensorsForTests(bool present) { s_SensorsForTests = present; }
        static void SetReadingsForTests(const MotionVector& rotationRate, const DeviceMotion& motion,
                                        const MotionVector& acceleration, double timestamp);

    private:
        bool m_Gyro = false;
        bool m_DeviceMotion = false;
        bool m_Accelerometer = false;
        double m_GyroInterval = 0;
        double m_DeviceMotionInterval = 0;
        double m_AccelerometerInterval = 0;
        static bool s_SensorsForTests;
    };
}
