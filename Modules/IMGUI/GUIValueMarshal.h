#pragma once

// The immediate-mode GUI's values among the managed fields: copies between
// the managed RectOffset and GUIStyle wrappers and their native values, a
// read style's after-deserialize call, and the module's records in the
// engine's handler families (ManagedFieldTransfer.h: the module records).

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/Mono/Serialization/ManagedMarshal.h"

typedef ManagedWrapperMarshal<RectOffset> RectOffsetMarshal;
typedef ManagedWrapperMarshal<GUIStyle> GUIStyleMarshal;

// After a style was read into a managed style: its "InternalOnAfterDeserialize",
// found on the GUI module's style class or its parents (the object's own class
// without the module). A null style or a missing method is skipped; an
// exception is logged.
void CallGUIStyleAfterDeserialize(mrt::Object* style);
// The same for the first count elements of the holder's array, null ones skipped.
void CallGUIStyleArrayAfterDeserialize(const ManagedArrayHolder& holder);

// Sets the RectOffset and GUIStyle records of the family of a visitor kind
// (binary read and write, type-tree build and read, reference remap).
void FillGUIValueRecords(uint8_t kind, ManagedHandlerFamily& family);
