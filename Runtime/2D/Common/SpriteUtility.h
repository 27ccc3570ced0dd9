#pragma once

// Small helpers of sprite drawing and of the texture code: vertex colours,
// the mask stencil states, the shared-exponent colour format and triangle
// barycentrics.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
struct DeviceStencilState;
struct GfxStencilState;

// Linear colour space converts r, g and b from gamma first; alpha stays.
ColorRGBA32 SpriteColorToVertexColor(const ColorRGBAf& color);
// 0 off, 1 visible inside the mask (less or equal), 2 outside (greater);
// false for other values.
bool GetSpriteMaskStencilDesc(int32_t maskInteraction, GfxStencilState& out);
DeviceStencilState* CreateSpriteMaskStencilState(GfxDevice& device, int32_t maskInteraction);
// Sets the state with stencil reference 1.
void SetSpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state);

uint32_t EncodeRGB9E5(float r, float g, float b);
Vector4f DecodeRGB9E5(uint32_t value);

// Weights of A, B and C for the point, in the two axes that the triangle's
// normal leans on least.
Vector3f ComputeTriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);
