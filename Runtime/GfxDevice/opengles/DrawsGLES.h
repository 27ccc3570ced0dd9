#pragma once

// Draws, dispatches, clears, shader compilation and program linking.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

void DrawArrays(CallLayerGLES& layer, int topology, int first, int count, int instances);
void DrawElements(CallLayerGLES& layer, int topology, uint64_t indexOffset, int count, int baseVertex, int instances, int indexSize);
void DrawArraysIndirect(CallLayerGLES& layer, int topology, uint32_t buffer, uint64_t offset);
void DrawElementsIndirect(CallLayerGLES& layer, int topology, uint32_t buffer, uint64_t offset, int indexSize);
void DispatchCompute(CallLayerGLES& layer, uint32_t x, uint32_t y, uint32_t z);
void DispatchComputeIndirect(CallLayerGLES& layer, uint32_t buffer, uint64_t offset);

// Nothing for a mask of 0. The alpha-only flag clears alpha alone and then
// opens the whole colour mask again.
void ClearTargets(CallLayerGLES& layer, GLbitfield mask, const float color[4], bool alphaOnly, int stencil, float depth);

// Shader stage 0 vertex .. 5 compute.
uint32_t CreateShaderWithSource(CallLayerGLES& layer, int stage, const char* text);
// False, with the log printed and the shader deleted, when it did not compile.
bool CheckShaderCompiled(CallLayerGLES& layer, uint32_t& shader);
void DeleteShader(CallLayerGLES& layer, uint32_t& shader);
uint32_t CreateProgramWithShaders(CallLayerGLES& layer, uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation,
                                  uint32_t geometry, uint32_t fragment);
uint32_t CreateComputeProgramFromShader(CallLayerGLES& layer, uint32_t shader);
void LinkProgram(CallLayerGLES& layer, uint32_t program);
// False, with the log reported and the program deleted, when it did not link.
bool CheckProgramLinked(CallLayerGLES& layer, uint32_t& program);
void DetachShaders(CallLayerGLES& layer, uint32_t program, const uint32_t shaders[5]);
void DeleteProgram(CallLayerGLES& layer, uint32_t& program);

int GetGLInteger(CallLayerGLES& layer, GLenum parameter);

// Makes a program current for drawing (re-bound through 0 under the driver
// workaround), with its patch size and clip distances, and marks the
// vertex input for re-application.
void SetProgramForDraw(CallLayerGLES& layer, uint32_t program, bool hasTessellation, int patchVertices, uint32_t clipMask);
