#pragma once

// The renderers' engine-wide parts, brought up and down by the start-up
// table: the transform update table (before the classes' initialisers
// register their types with it), the renderer scene, the level-of-detail and
// sorting-group managers and the parent-hierarchy system. The hidden
// identity transform is made when the first renderer enters the scene, so
// that programs without renderers keep exactly the objects they make.

void CreateRendererSystems();
void DestroyRendererSystems();
