#pragma once

// The image-conversion module (VezozEngine.ImageConversionModule): its
// script calls, registered when the module initialises.

// Adds the module to the engine's module list (RegisterStaticModules).
void RegisterImageConversionModule();
bool IsImageConversionModuleInitialized();
