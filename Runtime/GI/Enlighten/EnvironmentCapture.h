#pragma once
// The environment the realtime GI lights its systems from: a small cube of
// six faces of n x n linear RGBA floats, made from the scene's ambient
// settings. A skybox is rendered into each face and read back; a trilight
// fills each face with one of its three colours; any other mode fills every
// texel with the sky colour. Main thread only (the skybox capture drives the
// graphics device).
#include <cstdint>

#include "Runtime/Math/Color.h"

struct ImageReference;

// Faces in the order +X, -X, +Y, -Y, +Z, -Z, each n x n texels row by row.
inline constexpr int32_t kGIEnvironmentFaceCount = 6;

// False for a null buffer or a failed skybox capture; the buffer holds
// 24 n^2 floats.
bool ProcessSkybox(int32_t resolution, float* output);
void FillEnvironmentWithColor(const ColorRGBAf& colour, int32_t resolution, float* output);
// Converts a read-back face (8-bit ARGB or float RGBA, n x n) into face f of
// the output; other formats are left out.
void ConvertEnvironmentFace(float* output, float intensity, const ImageReference& image, int32_t face, bool gamma);

// The cube face a six-pass skybox draws for capture face i.
int32_t GetSkyboxCubeFaceForCaptureFace(int32_t captureFace);
