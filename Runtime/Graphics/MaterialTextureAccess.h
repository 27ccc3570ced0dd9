#pragma once

// The texture area's answers to materials: which object an id names and
// how a sheet binds it.

struct MaterialTextureAccess;

const MaterialTextureAccess* GetTextureAccessForMaterials();
