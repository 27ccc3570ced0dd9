#pragma once

// Transforms named by "/"-separated paths of game-object names.

#include "Runtime/Utilities/CoreString.h"

class Transform;

// Relative to t: "" is t, ".." the parent, "/..." from the scene roots.
Transform* FindRelativeTransformWithPath(Transform* t, const char* path, bool activeOnly);
// From the active game objects; a leading "/" anchors the first name at roots.
Transform* FindGameObjectByPath(const char* path);
// Names from just below stop down to t, joined by "/"; empty when t is stop.
core::string CalculateTransformPath(const Transform& t, const Transform* stop);
