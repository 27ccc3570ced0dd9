#pragma once

// Registers the internal calls of the managed audio settings, extension
// manager, clip, listener, source and microphone, in that order.
void RegisterAudioBindings();
