#pragma once

// The device operations by name, for the client and the worker: each
// operation's number, and the signature of a body of it told apart by a tag.

#include "Runtime/GfxDevice/GfxDevice.h"

// kGfxOpCreateGpuProgram is 61.
enum GfxOperationNumber : int
{
#define VZ_GFX_OPERATION(no, name, ...) kGfxOp##name = no,
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION
};

// The device member's result and parameters after the tag.
template<typename Member, typename Tag>
struct GfxTaggedSignature;
template<typename R, typename... P, typename Tag>
struct GfxTaggedSignature<R (GfxDevice::*)(P...), Tag>
{
    using Type = R(Tag, P...);
};
