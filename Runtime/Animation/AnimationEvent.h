#pragma once

// A call a clip makes at a time of its own: the name of the script method,
// its argument of one of four kinds and the send options. A clip keeps its
// events in ascending order of time. While an event is being delivered it
// also points at who sent it (a legacy state, or the animator's state and
// clip information); those pointers are never stored.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

struct AnimationEvent
{
    float time = 0;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    // Set for the length of one delivery only.
    const void* stateSender = nullptr;
    const void* animatorStateInfo = nullptr;
    const void* animatorClipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(functionName);
        TRANSFER(data);
        TRANSFER(objectReferenceParameter);
        TRANSFER(floatParameter);
        TRANSFER(intParameter);
        TRANSFER(messageOptions);
    }
};
