/*
 * Derives tracking nodes from a device's role and the features it offers, and reports their
 * changes to a static managed method. Connecting and disconnecting edit the node list and queue
 * events at once, while OnUpdate compares each node's tracking with its last known value and then
 * hands the queue to Dispatch. Until one of two engine callbacks has started polling, OnUpdate
 * does nothing and the events pile up in order. The managed method is looked up on demand and kept
 * until a callback marks it stale.
 */
#include "Modules/XR/XRInputTracking.h"

#include "Modules/XR/XRMemory.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    XRInputTracking* s_XRInputTracking = nullptr;

    // One row per feature set, picked by XRNodeRow::usages. The columns follow kFeaturePosition to
    // kFeatureAngularAcceleration, so a column's place here is also its place in Node::features.
    const char* const kXRNodeUsages[][6] = {
        {"LeftEyePosition", "LeftEyeRotation", "LeftEyeVelocity", "LeftEyeAngularVelocity", "LeftEyeAcceleration", "LeftEyeAngularAcceleration"},
        {"RightEyePosition", "RightEyeRotation", "RightEyeVelocity", "RightEyeAngularVelocity", "RightEyeAcceleration", "RightEyeAngularAcceleration"},
        {"CenterEyePosition", "CenterEyeRotation", "CenterEyeVelocity", "CenterEyeAngularVelocity", "CenterEyeAcceleration", "CenterEyeAngularAcceleration"},
        {"CameraPosition", "CameraRotation", "CameraVelocity", "CameraAngularVelocity", "CameraAcceleration", "CameraAngularAcceleration"},
        {"DevicePosition", "DeviceRotation", "DeviceVelocity", "DeviceAngularVelocity", "DeviceAcceleration", "DeviceAngularAcceleration"},
    };

    // Says that a device with this role gets a node of this type if it has the rotation feature of
    // this usage set. Several rows may match one device.
    struct XRNodeRow
    {
        int32_t role;
        int32_t usages;
        int32_t nodeType;
    };
    // Rows 3 and 4 both give a centre eye: a device with both feature sets
    // gets two such nodes.
    const XRNodeRow kXRNodeRows[] = {
        {kXRRoleGeneric, 0, kXRNodeLeftEye},
        {kXRRoleGeneric, 1, kXRNodeRightEye},
        {kXRRoleGeneric, 2, kXRNodeCenterEye},
        {kXRRoleGeneric, 3, kXRNodeCenterEye},
        {kXRRoleGeneric, 4, kXRNodeHead},
        {kXRRoleLeftHanded, 4, kXRNodeLeftHand},
        {kXRRoleRightHanded, 4, kXRNodeRightHand},
        {kXRRoleGameController, 4, kXRNodeGameController},
        {kXRRoleTrackingReference, 4, kXRNodeTrackingReference},
        {kXRRoleHardwareTracker, 4, kXRNodeHardwareTracker},
    };

    // Indexed by node type, so it covers types 0 to 3 only; OnDeviceConnected checks the type
    // before it reads a label.
    const char* const kXRNodeLabels[] = {"Left Eye", "Right Eye", "Center Eye", "Head"};

    void MarkXRTrackingLookupStale(void* tracking)
    {
        static_cast<XRInputTracking*>(tracking)->MarkManagedLookupStale();
    }
    void StartXRTrackingPolling(void* tracking)
    {
        static_cast<XRInputTracking*>(tracking)->StartPolling();
    }
}

XRInputTracking::XRInputTracking() : m_Nodes(kMemVR), m_PendingEvents(kMemVR)
{
    // The callbacks keep a raw pointer to this object, so the destructor has to unregister the
    // same three pairs. Either of the last two starts polling, and a repeated start changes
    // nothing.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackManagedTypeDataChanged>().Register(&MarkXRTrackingLookupStale, this);
    callbacks.Get<kGlobalCallbackBeforeFirstSceneLoad>().Register(&StartXRTrackingPolling, this);
    callbacks.Get<kGlobalCallbackDidLoadManagedAssemblies>().Register(&StartXRTrackingPolling, this);
    ReplayConnectedDevices();
}

XRInputTracking::~XRInputTracking()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackManagedTypeDataChanged>().Unregister(&MarkXRTrackingLookupStale, this);
    callbacks.Get<kGlobalCallbackBeforeFirstSceneLoad>().Unregister(&StartXRTrackingPolling, this);
    callbacks.Get<kGlobalCallbackDidLoadManagedAssemblies>().Unregister(&StartXRTrackingPolling, this);
}

// Goes through the whole table without stopping at a match. A generic device with LeftEyeRotation,
// RightEyeRotation and DeviceRotation gets three nodes: left eye, right eye and head.
void XRInputTracking::OnDeviceConnected(XRInputDevice& device)
{
    for (const XRNodeRow& row : kXRNodeRows)
    {
        if (row.role != device.deviceRole)
            continue;
        const char* const* usages = kXRNodeUsages[row.usages];
        // Rotation alone decides whether the node exists. The other features may be missing, and
        // their index is then negative.
        if (XRInputDeviceRegistry::FindFeatureIndex(device, usages[kFeatureRotation]) < 0)
            continue;
        Node node;
        // One device can give several eye and head nodes, so these carry a label: a device called
        // "Visor" gives "Visor - Left Eye". The other types use the device name as it is.
        if (row.nodeType <= kXRNodeHead)
            node.name = core::string(FormatString("%s - %s", device.name.c_str(), kXRNodeLabels[row.nodeType]).c_str(), kMemVR);
        else
            node.name = device.name;
        node.nodeType = row.nodeType;
        node.uniqueId = device.deviceId;
        node.device = &device;
        for (int32_t i = 0; i < 6; ++i)
            node.features[i] = XRInputDeviceRegistry::FindFeatureIndex(device, usages[i]);
        node.features[kFeatureTrackingState] = XRInputDeviceRegistry::FindFeatureIndex(device, "TrackingState");
        node.features[kFeatureIsTracked] = XRInputDeviceRegistry::FindFeatureIndex(device, "IsTracked");
        // A node starts untracked, so the next polled update finds the change and queues the
        // acquired event after the added one.
        node.tracked = false;
        m_Nodes.push_back(node);
        m_PendingEvents.push_back(Event{kXRTrackingNodeAdded, row.nodeType, device.deviceId, false});
    }
}

// Removes every node with the device's id, not just the first, since one device may own several.
// The nodes hold a raw device pointer that OnUpdate follows, so none may stay behind.
void XRInputTracking::OnDeviceDisconnected(XRInputDevice& device)
{
    for (size_t i = 0; i < m_Nodes.size();)
    {
        const Node& node = m_Nodes[i];
        if (node.uniqueId != device.deviceId)
        {
            ++i;
            continue;
        }
        // A tracked node reports its loss before its removal.
        if (node.tracked)
            m_PendingEvents.push_back(Event{kXRTrackingLost, node.nodeType, node.uniqueId, true});
        m_PendingEvents.push_back(Event{kXRTrackingNodeRemoved, node.nodeType, node.uniqueId, node.tracked});
        // The next node moves into this slot, so the index stays where it is.
        m_Nodes.erase(m_Nodes.begin() + i);
    }
}

void XRInputTracking::OnUpdate(int32_t)
{
    if (!m_Polling)
        return;
    for (Node& node : m_Nodes)
    {
        // A device without an IsTracked feature counts as tracked for as long as it is connected.
        // With the feature, a failed read counts as not tracked.
        bool trackedNow = true;
        if (node.features[kFeatureIsTracked] >= 0)
        {
            bool value = false;
            trackedNow = XRInputDeviceRegistry::TryGetFeatureValue(*node.device, node.features[kFeatureIsTracked], value) && value;
        }
        if (trackedNow == node.tracked)
            continue;
        m_PendingEvents.push_back(Event{trackedNow ? kXRTrackingAcquired : kXRTrackingLost, node.nodeType, node.uniqueId, trackedNow});
        node.tracked = trackedNow;
    }
    ++m_FrameCount;
    Dispatch();
}

void XRInputTracking::Dispatch()
{
    // Most frames bring no event: the list is then left as it is.
    if (m_PendingEvents.empty())
        return;
    dynamic_array<Event> events(kMemVR);
    // The queue is emptied before any script runs. An event queued during a managed call lands in
    // the new list and goes out with a later update, and the loop below never sees its list
    // change.
    events.swap(m_PendingEvents);
    if (events.empty())
        return;
    // A missing class is looked up again at each dispatch that has events. A class found without a
    // fitting method is not tried again until the lookup is marked stale.
    if (m_LookupStale || m_Class == nullptr)
    {
        m_Class = FindScriptingClass("VezozEngine.dll", "VezozEngine.XR", "InputTracking");
        m_Method = nullptr;
        if (m_Class != nullptr)
        {
            ScriptingMethodPtr method = ScriptingFindMethodByName(m_Class, "InvokeTrackingEvent", 4);
            m_Method = method != nullptr && ScriptingMethodIsStatic(method) ? method : nullptr;
        }
        m_LookupStale = false;
    }
    // The events taken from the queue are dropped here and not kept for a later lookup.
    if (m_Method == nullptr)
        return;
    for (const Event& event : events)
    {
        ScriptingInvocation invocation(m_Method);
        // Order and count must match the managed method's parameters, which was looked up as
        // taking four.
        invocation.AddEnum(event.eventType);
        invocation.AddEnum(event.nodeType);
        invocation.AddUInt64(event.uniqueId);
        invocation.AddBoolean(event.tracked);
        // Logged; the next event is still delivered.
        invocation.logException = true;
        ScriptingExceptionPtr exception;
        invocation.Invoke(&exception);
    }
}

XRInputTracking* GetXRInputTracking()
{
    return s_XRInputTracking;
}

void CreateXRInputTracking()
{
    if (s_XRInputTracking == nullptr)
        s_XRInputTracking = NewXRObject<XRInputTracking>();
}

void DestroyXRInputTracking()
{
    XRInputTracking* tracking = s_XRInputTracking;
    s_XRInputTracking = nullptr;
    DeleteXRObject(tracking);
}
