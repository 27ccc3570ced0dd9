#pragma once

// The renderers' engine-wide parts, brought up and down by the start-up
// table: the transform update table (before the classes' initialisers
// register their types with it), the renderer scene, the level-of-detail and
// sorting-group managers, the parent-hierarchy system and the hidden identity
// transform.

void CreateRendererSystems();
void DestroyRendererSystems();
