#pragma once

// The player's first scene and the scene-load steps of the engine around it:
// the first load (synchronous, or asynchronous behind the splash screen) and
// the engine's work after every scene load.

#include <cstdint>

class LoadSceneOperation;

// Creates the empty active scene, runs the before-first-scene list, then
// loads "level0". With asyncLoad the operation is returned (one reference
// for the caller); otherwise the scene is loaded on return and null comes back.
LoadSceneOperation* PlayerLoadFirstSceneIfAllowed(bool asyncLoad);
// The same without creating the empty scene.
LoadSceneOperation* PlayerLoadFirstScene(bool asyncLoad);
// The engine's steps after every integrated scene load.
void PlayerDidLoadScene(int argument);

