#pragma once

// A script behaviour's OnGUI state: a zero-filled block the behaviour holds
// and the immediate-mode GUI fills with the behaviour's control ids. The
// behaviour asks; the GUI module answers (Modules/IMGUI/GUIState.cpp).

#include <cstddef>

// Bytes of the block; a block of zeros is a valid, empty state.
constexpr size_t kBehaviourGUIStateSize = 64;

// Frees what the GUI keeps in the block; the block itself stays.
void ReleaseBehaviourGUIState(void* block);
