#pragma once

// The world clean-up of a single (non-additive) scene load: every scene game
// object goes except those that came from stored files and those the caller
// marked for keeping (hide-flag value 4, flag-word bit 15, set by the caller
// for the call and cleared by it afterwards); then the scene manager drops the
// unloaded scenes. Main thread only.
void UnloadLoadedScenes();
