#pragma once

// The engine's module table: the one place above the modules that names
// them. The start-up table (Runtime/Application/EngineStartup.cpp), the one
// engine file that includes it, calls these from its rows.

// The modules' native types, each called at its place in the engine's type
// list (the order gives the types their runtime ids).
void RegisterAssetBundleModuleTypes();
void RegisterAudioModuleTypes();
void RegisterPhysics2DModuleTypes();
void RegisterTextRenderingModuleTypes();
void RegisterVezozConnectModuleTypes();

// The statically linked modules, in the module table's order.
void RegisterStaticModules();

// The text layout cache's per-frame eviction; the text module's scene-load
// drop goes on the way down with it.
void InstallTextRenderingModuleHooks();
void RemoveTextRenderingModuleHooks();

// The XR module's process-wide objects (Modules/XR/XRModule.h).
void CreateXRModuleObjects();
void DestroyXRModuleObjects();
