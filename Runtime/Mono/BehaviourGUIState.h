#pragma once

// A script behaviour's OnGUI state: a zero-filled block the behaviour holds
// and the immediate-mode GUI fills with the behaviour's control ids. The
// behaviour asks; the GUI module answers (Modules/IMGUI/GUIState.cpp), and
// hands the engine the function that frees what it keeps in the block when
// it starts: the engine never calls into the module by name.

#include <cstddef>

// Bytes of the block; a block of zeros is a valid, empty state.
constexpr size_t kBehaviourGUIStateSize = 64;

// Frees what the GUI keeps in the block; the block itself stays. Null
// (no GUI module started) leaves nothing to free: only the module fills it.
using BehaviourGUIStateRelease = void (*)(void* block);
void SetBehaviourGUIStateRelease(BehaviourGUIStateRelease release);
BehaviourGUIStateRelease GetBehaviourGUIStateRelease();
