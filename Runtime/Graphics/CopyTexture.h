#pragma once

// Texel copies between existing textures of one format family, with their
// argument checks: whole textures, one element with all its mips, one
// element and mip, or a rectangle. Where both textures keep CPU pixels the
// CPU copy is updated the same way, so reading pixels agrees with the GPU.
// Each returns true when the copy was issued and logs its failures.

#include <cstdint>

class RenderTexture;
class Texture;

bool CopyTexture(Texture* source, Texture* destination);
bool CopyTextureElement(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement);
bool CopyTextureElementMip(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                           int32_t destinationElement, int32_t destinationMip);
bool CopyTextureRegion(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                       int32_t width, int32_t height, Texture* destination, int32_t destinationElement,
                       int32_t destinationMip, int32_t destinationX, int32_t destinationY);

// Converts a texture into another of a different format by drawing it into a
// temporary render texture and copying that into the destination element.
bool ConvertTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement);

// The draw of a conversion: the source (for a cube, its face) into the face
// of the temporary target (-1 for a 2D target), with the shader of that name
// (null: the default blit) and its "_faceIndex". The side that owns blits
// lends it; without one the device cannot convert.
typedef bool (*ConvertTextureBlit)(Texture* source, RenderTexture* target, int32_t targetFace, const char* shaderName,
                                   int32_t faceIndex);
void SetConvertTextureBlit(ConvertTextureBlit blit);

// The texture format a copy and a readback see: a 2D or cube texture's own,
// -1 for others.
int32_t GetCopyTextureFormat(const Texture* texture);
