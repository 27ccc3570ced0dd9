#pragma once

// The engine's own constant buffers: the nine per-draw groups of
// "VezozPerDraw" with the checker of a subshader's buffer layout, and the
// names and sizes of the stereo and draw-call buffers.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

enum
{
    kPerDrawGroupCount = 9,
    kPerDrawSlotCount = 64,
};

// A constant-buffer parameter of a program, as the layout checker reads it.
struct PerDrawParameter
{
    int32_t name;
    int32_t offset;
    int32_t type;
    int32_t rowCount;
    int32_t columnCount;
};

// True for a per-draw parameter name, compared without ASCII letter case.
bool IsPerDrawBuiltinName(const char* name);

class PerDrawLayoutCheck
{
public:
    struct Slot
    {
        int32_t group;
        int32_t index;
        int32_t offset;
    };

    PerDrawLayoutCheck() { Reset(); }
    void Reset();
    void SetBufferSize(int32_t bytes);
    void AddParameter(const PerDrawParameter& parameter);
    // The byte offset of each group's start (-1 when not placed); false when
    // two placements disagree.
    bool ComputeGroupOffsets(int32_t out[kPerDrawGroupCount]) const;

    uint32_t groupMask;
    int32_t errorCode;
    core::string errorName;
    int32_t bufferSize;
    Slot slots[kPerDrawSlotCount];

private:
    void Fail(int32_t code, int32_t name);
};

struct PerDrawLayoutResult
{
    int32_t status;
    int32_t offsets[10];
};
void ResetPerDrawLayoutResult(PerDrawLayoutResult& result);

// The stereo and draw-call constant buffers.
struct BuiltinConstantBufferName
{
    int32_t name;
    int32_t size;
};

enum BuiltinConstantBuffer
{
    kCBStereoGlobals = 0,
    kCBStereoGlobalsLeftRight,
    kCBStereoEyeIndex,
    kCBEyeIndexLeft,
    kCBEyeIndexRight,
    kCBStereoEyeIndices,
    kCBStereoEyeIndicesLeftRight,
    kCBDrawCallInfo,
    kBuiltinConstantBufferCount,
};

void InitStereoConstantBufferNames();
const BuiltinConstantBufferName& GetBuiltinConstantBuffer(BuiltinConstantBuffer which);
