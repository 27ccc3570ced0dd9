#pragma once

// Registers the internal calls of the managed Event, GUI, GUIClip,
// GUILayoutUtility, GUISettings, GUIStyle and GUIStyleState, in that order.
// The GUIUtility calls are defined here too and registered with the core
// module's list.
void RegisterIMGUIBindings();
