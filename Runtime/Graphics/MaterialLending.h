#pragma once

// The materials' answers to the renderers and to the graphics settings:
// which material an id names, its shared data for the node fillers, and
// the built-in materials the graphics settings make. Installed with the
// engine's hooks.

void InstallMaterialLending();
void RemoveMaterialLending();
