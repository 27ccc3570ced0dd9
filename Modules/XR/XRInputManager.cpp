/*
 * Turns XR device features into joystick axes and buttons of the input manager. When a device
 * connects, its features are matched by usage name once and kept as a list of mappings; each early
 * update then reads the device's state through that list. Values go to the device's own joystick
 * row, and buttons are also merged over all devices into row 0. The merge keeps two generations,
 * so row 0 is written when a merged button changes. Devices belong to their providers, and the
 * manager owns just its records.
 */
#include "Modules/XR/XRInputManager.h"

#include <cstdio>
#include <cstring>

#include "Modules/XR/XRMemory.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

namespace
{
    XRInputManager* s_XRInputManager = nullptr;

    // A hand controller's named features: the left hand's and the right
    // hand's axis or button.
    struct XRHandRow
    {
        const char* usage;
        // The type decides what the numbers below mean: axes counted from 0 for the axis types,
        // buttons for the binary one.
        int32_t type;
        int32_t left;
        // The axis for y of a two-axis feature, or -1 when there is none.
        int32_t leftSecond;
        int32_t right;
        int32_t rightSecond;
        bool invertY;
    };
    // Most features have a number per hand, as Trigger has axis 8 on the left and 9 on the right.
    // Some share one: CombinedTrigger is axis 2 for both.
    const XRHandRow kXRHandRows[] = {
        {"Primary2DAxis", kXRFeatureAxis2D, 0, 1, 3, 4, true},
        {"DPad", kXRFeatureAxis2D, 5, 6, 5, 6, false},
        {"Trigger", kXRFeatureAxis1D, 8, -1, 9, -1, false},
        {"Grip", kXRFeatureAxis1D, 10, -1, 11, -1, false},
        {"IndexTouch", kXRFeatureAxis1D, 12, -1, 13, -1, false},
        {"ThumbTouch", kXRFeatureAxis1D, 14, -1, 15, -1, false},
        {"Secondary2DAxis", kXRFeatureAxis2D, 16, 17, 18, 19, true},
        {"IndexFinger", kXRFeatureAxis1D, 20, -1, 21, -1, false},
        {"MiddleFinger", kXRFeatureAxis1D, 22, -1, 23, -1, false},
        {"RingFinger", kXRFeatureAxis1D, 24, -1, 25, -1, false},
        {"PinkyFinger", kXRFeatureAxis1D, 26, -1, 27, -1, false},
        {"CombinedTrigger", kXRFeatureAxis1D, 2, -1, 2, -1, false},
        {"PrimaryButton", kXRFeatureBinary, 2, -1, 0, -1, false},
        {"PrimaryTouch", kXRFeatureBinary, 12, -1, 10, -1, false},
        {"SecondaryButton", kXRFeatureBinary, 3, -1, 1, -1, false},
        {"SecondaryTouch", kXRFeatureBinary, 13, -1, 11, -1, false},
        {"GripButton", kXRFeatureBinary, 4, -1, 5, -1, false},
        {"TriggerButton", kXRFeatureBinary, 14, -1, 15, -1, false},
        {"MenuButton", kXRFeatureBinary, 6, -1, 7, -1, false},
        {"2DAxisClick", kXRFeatureBinary, 8, -1, 9, -1, false},
        {"2DAxisTouch", kXRFeatureBinary, 16, -1, 17, -1, false},
        {"Thumbrest", kXRFeatureBinary, 18, -1, 19, -1, false},
    };

    // The joystick rows a device can own: row 0 is every joystick's.
    bool IsXRDeviceJoystickRow(int32_t row)
    {
        return row >= 1 && row < InputManager::kJoystickRowCount;
    }
}

XRInputManager::XRInputManager() : m_Records(kMemVR)
{
    std::memset(m_AnyButtons, kNoValue, sizeof(m_AnyButtons));
    // Picks up devices that connected before this manager existed. The call comes last because it
    // reaches OnDeviceConnected, which needs the members ready.
    ReplayConnectedDevices();
}

XRInputManager::~XRInputManager()
{
    for (DeviceRecord* record : m_Records)
        DeleteXRObject(record);
}

void XRInputManager::BuildMappings(const XRInputDevice& device, dynamic_array<Mapping>& out)
{
    // Large enough for any int: 8 letters, at most 11 characters of number and the terminator make
    // 20.
    char usage[24];
    for (int32_t i = 0; i < kAnyButtonCount; ++i)
    {
        std::snprintf(usage, sizeof(usage), "ButtonId%d", i);
        const int32_t index = XRInputDeviceRegistry::FindFeatureIndex(device, usage);
        if (index >= 0 && XRInputDeviceRegistry::GetFeatureType(device, index) == kXRFeatureBinary)
            out.push_back(Mapping{index, kXRFeatureBinary, i, -1, false});
    }
    for (int32_t j = 0; j < InputManager::kJoystickAxisCount; ++j)
    {
        // Axis names count from 1 and button names from 0: AxisId1 feeds axis 0, ButtonId0 feeds
        // button 0.
        std::snprintf(usage, sizeof(usage), "AxisId%d", j + 1);
        const int32_t index = XRInputDeviceRegistry::FindFeatureIndex(device, usage);
        const int32_t type = XRInputDeviceRegistry::GetFeatureType(device, index);
        if (index < 0)
            continue;
        // A two-axis feature takes neighbouring axes: AxisId4 puts x on axis 3 and y on axis 4. On
        // the last axis y has no place, and -1 drops it.
        if (type == kXRFeatureAxis1D)
            out.push_back(Mapping{index, kXRFeatureAxis1D, j, -1, false});
        else if (type == kXRFeatureAxis2D)
            out.push_back(Mapping{index, kXRFeatureAxis2D, j, j + 1 < InputManager::kJoystickAxisCount ? j + 1 : -1, false});
    }
    // The rows for hands come on top of the numbered names, so one feature can end up with several
    // mappings.
    if (device.deviceRole != kXRRoleLeftHanded && device.deviceRole != kXRRoleRightHanded)
        return;
    const bool left = device.deviceRole == kXRRoleLeftHanded;
    for (const XRHandRow& row : kXRHandRows)
    {
        const int32_t index = XRInputDeviceRegistry::FindFeatureIndex(device, row.usage);
        if (index < 0 || XRInputDeviceRegistry::GetFeatureType(device, index) != row.type)
            continue;
        out.push_back(Mapping{index, row.type, left ? row.left : row.right, left ? row.leftSecond : row.rightSecond, row.invertY});
    }
}

void XRInputManager::OnResetState()
{
    // Clears both generations, so the next update compares with no earlier press.
    std::memset(m_AnyButtons, kNoValue, sizeof(m_AnyButtons));
    m_Parity = 0;
}

void XRInputManager::OnDeviceConnected(XRInputDevice& device)
{
    dynamic_array<Mapping> mappings(kMemVR);
    BuildMappings(device, mappings);
    // A device without a usable feature gets no record and no joystick name.
    if (mappings.empty())
        return;
    DeviceRecord* record = NewXRObject<DeviceRecord>();
    record->deviceId = device.deviceId;
    // The provider's object is kept by address and read on each early update, so it must stay in
    // place until the disconnect is announced.
    record->device = &device;
    record->mappings = mappings;
    m_Records.push_back(record);
    JoystickNameRegistry& names = GetJoystickNameRegistry();
    names.GetJoystickIndex(device.name.c_str());
    names.SetConnected(device.name.c_str(), true);
}

void XRInputManager::OnDeviceDisconnected(XRInputDevice& device)
{
    // Matched by id. A device that had no mappings has no record, and the loop ends without
    // effect.
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (m_Records[i]->deviceId == device.deviceId)
        {
            DeleteXRObject(m_Records[i]);
            m_Records.erase(m_Records.begin() + i);
            GetJoystickNameRegistry().SetConnected(device.name.c_str(), false);
            return;
        }
}

void XRInputManager::OnUpdate(int32_t updateType)
{
    // The late update is skipped, so buttons are merged and the generations swapped once per
    // frame.
    if (updateType != 0 || m_Records.empty())
        return;
    // The generations alternate: with parity 0 this pass writes column 0 and compares with column
    // 1, and the next pass does the reverse.
    const uint8_t now = m_Parity;
    const uint8_t before = now ^ 1;
    for (int32_t n = 0; n < kAnyButtonCount; ++n)
        m_AnyButtons[n][now] = kNoValue;
    InputManager* input = GetInputManagerPtr();
    JoystickNameRegistry& names = GetJoystickNameRegistry();
    for (DeviceRecord* record : m_Records)
    {
        const XRInputDevice& device = *record->device;
        // Shifted by one because row 0 stands for all joysticks: index 0 owns row 1. Rows outside
        // the range are not written.
        const int32_t row = names.GetJoystickIndex(device.name.c_str()) + 1;
        names.SetConnected(device.name.c_str(), true);
        for (const Mapping& mapping : record->mappings)
        {
            if (mapping.featureType == kXRFeatureAxis2D)
            {
                float x = 0.0f, y = 0.0f;
                // An unreadable feature is passed over, which leaves its axes as last set.
                if (!XRInputDeviceRegistry::TryGetFeatureValue(device, mapping.featureIndex, x, y))
                    continue;
                if (input != nullptr && IsXRDeviceJoystickRow(row))
                {
                    input->SetJoystickPosition(row, mapping.axisOrButton, x);
                    if (mapping.secondAxis >= 0)
                        input->SetJoystickPosition(row, mapping.secondAxis, mapping.invertY ? -y : y);
                }
            }
            else if (mapping.featureType == kXRFeatureAxis1D)
            {
                float value = 0.0f;
                if (XRInputDeviceRegistry::TryGetFeatureValue(device, mapping.featureIndex, value) && input != nullptr && IsXRDeviceJoystickRow(row))
                    input->SetJoystickPosition(row, mapping.axisOrButton, value);
            }
            else if (mapping.featureType == kXRFeatureBinary)
            {
                bool pressed = false;
                if (!XRInputDeviceRegistry::TryGetFeatureValue(device, mapping.featureIndex, pressed))
                    continue;
                const int32_t button = mapping.axisOrButton;
                if (input != nullptr && IsXRDeviceJoystickRow(row))
                    input->SetKeyState(GetJoystickButtonKeyCode(row, button), pressed);
                // One device with the button down is enough: readings of up and down merge from
                // kNoValue to 0 to 1. The number indexes the array, so buttons in the hand table,
                // 19 at most now, must stay below kAnyButtonCount.
                uint8_t& merged = m_AnyButtons[button][now];
                merged = merged == kNoValue ? uint8_t(pressed) : uint8_t(merged | uint8_t(pressed));
            }
        }
    }
    // A held button is sent to row 0 once, not every frame. One that no device reports any more
    // goes from 1 to kNoValue and is sent as up.
    for (int32_t n = 0; n < kAnyButtonCount; ++n)
        if (m_AnyButtons[n][now] != m_AnyButtons[n][before] && input != nullptr)
            input->SetKeyState(GetJoystickButtonKeyCode(0, n), m_AnyButtons[n][now] == 1);
    m_Parity = before;
}

XRInputManager* GetXRInputManager()
{
    return s_XRInputManager;
}

void CreateXRInputManager()
{
    // A second call keeps the existing manager. The pointer is still null while the constructor
    // replays devices.
    if (s_XRInputManager == nullptr)
        s_XRInputManager = NewXRObject<XRInputManager>();
}

void DestroyXRInputManager()
{
    XRInputManager* manager = s_XRInputManager;
    // Cleared first, so GetXRInputManager answers null while the manager is being destroyed.
    s_XRInputManager = nullptr;
    DeleteXRObject(manager);
}
