#pragma once

// The XR module's process-wide objects, made at engine start and destroyed
// at its stop in reverse: the event relay first, then the subsystem manager
// with the VR device shim and the descriptor list, the input device
// registry, and its three listeners (legacy joysticks, tracking nodes, the
// event-based input backend).

void CreateXRRuntime();
void DestroyXRRuntime();
