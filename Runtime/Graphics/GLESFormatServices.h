#pragma once

// Lends the OpenGL ES device the format table's sizes and flags and the CPU
// pixel conversion, which live above it.

void InstallGLESFormatServices();
void RemoveGLESFormatServices();
