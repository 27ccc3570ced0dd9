#pragma once

// The materials' answers to the renderers and to the graphics settings:
// which material an id names, its shared data for the node fillers, and
// the built-in materials the graphics settings make. The engine's start-up
// lends them.

struct RendererMaterialAccess;
struct GraphicsSettingsHooks;

const RendererMaterialAccess* GetMaterialRendererAccess();
// Puts the materials' operations into the graphics settings' hooks, or
// takes them out.
void AddMaterialOperations(GraphicsSettingsHooks& hooks);
void RemoveMaterialOperations(GraphicsSettingsHooks& hooks);
