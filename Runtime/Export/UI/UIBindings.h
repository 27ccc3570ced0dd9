#pragma once

// Registers the internal calls of the managed Canvas, CanvasGroup,
// CanvasRenderer, RectTransformUtility and UISystemProfilerApi.
void RegisterUIBindings();
