#pragma once

class VertexDeclarationCache;

// Frees a device's declaration cache (the declarations stay the device's).
void DestroyVertexDeclarationCache(VertexDeclarationCache* cache);
