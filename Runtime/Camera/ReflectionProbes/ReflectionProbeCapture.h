#pragma once

// A probe capture's steps with the hidden probe camera: rendering the masked
// cube faces (or the card of a 2D probe) into the capture context's texture
// A, and the filter step from A into B.

#include <cstdint>

class ReflectionProbe;
class RenderTexture;
struct ReflectionProbeCaptureContext;

// Cube probes and a null probe (the sky alone) render cube faces; probes of
// type 1 render a card; other types render nothing.
void RenderReflectionProbeCapture(ReflectionProbeCaptureContext& context, ReflectionProbe* probe, int32_t faceMask,
                                  bool occlusionCulling);
void RenderReflectionProbeCubeFaces(ReflectionProbe* probe, RenderTexture& target, int32_t faceMask, bool occlusionCulling);
void RenderReflectionProbeCard(ReflectionProbe& probe, RenderTexture& target, bool occlusionCulling);
// False when texture A has no mip chain to filter.
bool FilterReflectionProbeCapture(ReflectionProbeCaptureContext& context, int32_t a, int32_t b, int32_t c, int32_t d,
                                  int32_t e);
// The steps the manager runs by default.
void InstallReflectionProbeCaptureSteps();
