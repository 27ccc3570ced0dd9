#pragma once

// The texture side of the quality settings' targets: the anisotropic mode
// and the master texture limit go to the texture globals. The streaming
// members and the LOD members stay as the slot's defaults until their
// managers exist.

void InstallTextureQualityTargets();
void RemoveTextureQualityTargets();
