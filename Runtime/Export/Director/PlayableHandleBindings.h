#pragma once

// Internal calls of VezozEngine.Playables.PlayableHandle, and of the small
// player-side classes with nothing behind them: Gizmos (drawing is an editor
// matter) and NoAllocHelpers.

#include <cstdint>

#include "Runtime/Director/Core/DirectorHandles.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// A managed PlayableHandle is an HPlayable: the handle record's address, the
// version and four zero bytes.

// PlayableHandleBindings::IsValid_Injected: the node exists and its version
// equals the handle's with bit 0 cleared. GetPlayableType_Injected raises
// what GetPlayableTypeFromHandle reports for a null or invalid handle.
// NoAllocHelpersBindings::ExtractArrayFromList: the list's backing array
// (its "_items" field), or null for a null list.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayableHandle.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

