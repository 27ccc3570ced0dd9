/*
 * Declares the tracking nodes, the events about them and the listener that owns both lists.
 * Connect and disconnect calls fill the lists, and OnUpdate adds tracking changes and delivers,
 * but only once StartPolling has been called.
 */
#pragma once

// The listener that turns XR devices into tracking nodes (eyes, head, hands,
// controllers, trackers) and tells scripts when a node appears, goes, gains
// or loses tracking. Events wait until the next polled update, which hands
// them to the managed InputTracking class in order.

#include <cstdint>

#include "Modules/XR/XRInputDevices.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Types up to kXRNodeHead index the label table in the source file and so must stay 0 to 3 in this
// order. The values also go to scripts as numbers.
enum XRNodeType : int32_t
{
    kXRNodeLeftEye = 0,
    kXRNodeRightEye = 1,
    kXRNodeCenterEye = 2,
    kXRNodeHead = 3,
    kXRNodeLeftHand = 4,
    kXRNodeRightHand = 5,
    kXRNodeGameController = 6,
    kXRNodeTrackingReference = 7,
    kXRNodeHardwareTracker = 8,
};

// Passed to the managed method as plain numbers, so renumbering changes what scripts receive.
enum XRTrackingEventType : int32_t
{
    kXRTrackingNodeAdded = 0,
    kXRTrackingNodeRemoved = 1,
    kXRTrackingAcquired = 2,
    kXRTrackingLost = 3,
};

class XRInputTracking : public IXRInputSubsystemListener
{
public:
    // The first six index the columns of the usage name table. A new feature placed among them
    // would shift every later lookup.
    enum
    {
        kFeaturePosition,
        kFeatureRotation,
        kFeatureVelocity,
        kFeatureAngularVelocity,
        kFeatureAcceleration,
        kFeatureAngularAcceleration,
        kFeatureTrackingState,
        kFeatureIsTracked,
        kNodeFeatureCount
    };

    struct Node
    {
        Node() : name(kMemVR) {}
        core::string name;
        int32_t nodeType = 0;
        uint64_t uniqueId = 0;
        // Not owned; valid only until the device disconnects, when the node is erased.
        XRInputDevice* device = nullptr;
        // Indices into the device's features, negative where one is missing. The constructor
        // leaves them unset, so whoever makes a node must fill all eight.
        int32_t features[kNodeFeatureCount];
        bool tracked = false;
    };
    struct Event
    {
        int32_t eventType;
        int32_t nodeType;
        uint64_t uniqueId;
        bool tracked;
    };

    XRInputTracking();
    ~XRInputTracking() override;

    void OnResetState() override {}
    void OnDeviceConnected(XRInputDevice& device) override;
    void OnDeviceDisconnected(XRInputDevice& device) override;
    void OnUpdate(int32_t updateType) override;

    const dynamic_array<Node>& GetNodes() const { return m_Nodes; }
    const dynamic_array<Event>& GetPendingEvents() const { return m_PendingEvents; }
    bool IsPolling() const { return m_Polling; }
    void StartPolling() { m_Polling = true; }
    void MarkManagedLookupStale() { m_LookupStale = true; }
    uint64_t GetFrameCount() const { return m_FrameCount; }

private:
    void Dispatch();

    ScriptingClassPtr m_Class = nullptr;
    ScriptingMethodPtr m_Method = nullptr;
    dynamic_array<Node> m_Nodes;
    dynamic_array<Event> m_PendingEvents;
    // Counts polled updates only, including those that bring no event.
    uint64_t m_FrameCount = 0;
    // Starts true so that the first dispatch does the lookup.
    bool m_LookupStale = true;
    bool m_Polling = false;
};

XRInputTracking* GetXRInputTracking();
void CreateXRInputTracking();
void DestroyXRInputTracking();
