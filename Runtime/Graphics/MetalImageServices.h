#pragma once

// Lends the Metal device the texture formats' sizes, the decompressor and
// the CPU pixel conversion, which live above it.

void InstallMetalImageServices();
