// Arbitrary bytes as what an XR provider hands the engine: a subsystem
// descriptor record, a device (its role, its features with their types,
// usages and state offsets, its state bytes) and device commands with their
// payloads. The device is connected to every listener, updated and sent the
// commands, then disconnected: nothing reads outside the state or a payload,
// and afterwards no listener keeps anything of the device.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Modules/Audio/XRHapticBuffers.h"
#include "Modules/XR/VRInputSubsystem.h"
#include "Modules/XR/XRInputDevices.h"
#include "Modules/XR/XRInputManager.h"
#include "Modules/XR/XRInputToISX.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/NativeInputSystemBackend.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
    const char* const kUsages[] = {
        "ButtonId0", "ButtonId19", "AxisId1", "AxisId27", "AxisId28", "Primary2DAxis", "DPad", "Trigger", "Grip",
        "Secondary2DAxis", "CombinedTrigger", "PrimaryButton", "Thumbrest", "LeftEyeRotation", "RightEyeRotation",
        "CenterEyeRotation", "CameraRotation", "DeviceRotation", "DevicePosition", "IsTracked", "TrackingState",
    };
    const uint32_t kCommands[] = {kXRHapticCapabilitiesCommand, kXRHapticImpulseCommand, kXRHapticStateCommand,
                                  kXRHapticStopCommand, kXRHapticBufferCommand, kXRProviderCommand,
                                  kXRQueryRunInBackground, kXRSyncCommand, 0};

    struct Reader
    {
        const uint8_t* data;
        size_t size;
        size_t at = 0;
        uint8_t Byte() { return at < size ? data[at++] : 0; }
        uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
        size_t Left() const { return size - at; }
    };

    bool Capabilities(int32_t, XRHapticCapabilities* out)
    {
        *out = XRHapticCapabilities{};
        const uint32_t frequency = 320;
        std::memcpy(out->bytes + 8, &frequency, sizeof(frequency));
        return true;
    }
    const int kBuffers = 1;
    const XRHapticProvider kProvider{nullptr, &kBuffers, &Capabilities, nullptr};

    void Fail(const char* what)
    {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }

    void StartOnce()
    {
        static bool s_Started = false;
        if (s_Started)
            return;
        s_Started = true;
        static const EngineStartOptions s_Options;
        StartEngine(s_Options);
        CreateInputManager();
        PlayerSettings* player = CreateObjectOfType<PlayerSettings>(kMemBaseObject);
        player->enableNativePlatformBackendsForNewInputSystem = true;
        SetManagerInSlot(kPlayerSettingsSlot, player);
        BuildSettings* build = CreateObjectOfType<BuildSettings>(kMemBaseObject);
        build->enabledVRDevices.push_back("fuzz");
        SetManagerInSlot(kBuildSettingsSlot, build);
        GetXRInputTracking()->StartPolling();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartOnce();
    Reader in{data, size};

    XRSubsystemDescriptorRecord record;
    std::memset(record.bytes, 0, sizeof(record.bytes));
    const size_t recordBytes = in.Byte() % 16;
    for (size_t i = 0; i < recordBytes; ++i)
        record.bytes[i] = static_cast<char>(in.Byte());
    GetXRSubsystemPluginInterface().RegisterSubsystemDescriptor(&record);

    XRInputDevice device;
    device.name = "Fuzz Device";
    device.serialNumber = "F-1";
    device.deviceRole = in.Byte() % 8;
    device.deviceId = (uint64_t(1) << 32) | 3;
    const size_t features = in.Byte() % 24;
    for (size_t i = 0; i < features && in.Left() >= 4; ++i)
    {
        XRInputFeature feature;
        feature.featureType = in.Byte() % 6;
        const char* usage = kUsages[in.Byte() % (sizeof(kUsages) / sizeof(kUsages[0]))];
        feature.name = usage;
        feature.usages.push_back(MakeInputFeatureUsage(usage));
        feature.stateOffset = in.Word();
        device.features.push_back(feature);
    }
    const size_t stateBytes = in.Byte();
    for (size_t i = 0; i < stateBytes; ++i)
        device.state.push_back(in.Byte());

    XRHapticBuffers haptics(&kProvider);
    XRHapticBuffers::Device pad;
    pad.deviceId = 3;
    pad.capabilities.bytes[4] = 1;
    pad.capabilities.bytes[5] = 1;
    pad.channels.resize(2);
    haptics.AddDevice(pad);
    VRInputSubsystem provider(&haptics, nullptr);
    provider.m_Devices.push_back(VRInputSubsystem::DeviceEntry{3, &device});
    XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
    registry.m_Subsystems.push_back(nullptr);
    registry.m_Subsystems.push_back(&provider);

    registry.OnDeviceConnected(device);
    registry.Update(0);
    // Commands, each with a payload of the size it asks for (up to 1032
    // bytes, zero-filled past the input).
    uint8_t payload[1100];
    while (in.Left() >= 3)
    {
        const uint32_t command = kCommands[in.Byte() % (sizeof(kCommands) / sizeof(kCommands[0]))];
        const size_t payloadSize = in.Word() % (sizeof(payload) - 1);
        std::memset(payload, 0, sizeof(payload));
        for (size_t i = 0; i < payloadSize && in.Left() > 0; ++i)
            payload[i] = in.Byte();
        registry.SendDeviceCommand(command, device.deviceId, payload, static_cast<int32_t>(payloadSize));
        for (XRToISXDevice* mirror : GetXRInputToISX()->GetDevices())
            mirror->IOCTL(command, payload, static_cast<int32_t>(payloadSize));
        if (!device.state.empty())
            device.state[payload[0] % device.state.size()] ^= payload[1];
        registry.Update(payload[2] & 1);
    }
    registry.OnDeviceDisconnected(device);

    registry.m_Subsystems.clear();
    if (!registry.m_ConnectedDevices.empty())
        Fail("a disconnected device stays connected");
    if (!GetXRInputManager()->GetRecords().empty())
        Fail("the joystick mapping keeps a disconnected device");
    if (!GetXRInputTracking()->GetNodes().empty())
        Fail("a disconnected device keeps its tracking nodes");
    if (!GetXRInputToISX()->GetDevices().empty())
        Fail("a disconnected device keeps its input-backend mirror");
    registry.Update(0);
    GetNativeInputSystemBackend().FinishFrame();
    // The backend keeps every device ever registered (the ids only grow):
    // each input starts on a fresh one, so that its device ids do not
    // depend on the inputs before it and the registrations do not pile up.
    DestroyNativeInputSystemBackendForTesting();
    return 0;
}
