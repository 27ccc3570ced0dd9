#pragma once

// Registers the internal calls of the managed TextGenerator, TextMesh and
// Font, in that order.
void RegisterTextRenderingBindings();
