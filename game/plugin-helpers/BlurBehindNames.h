#pragma once

// The names the blur-behind effect shares with its shader and the UI
// materials that show the blurred copy; the player-data builder writes the
// same names into both.

namespace Game::PluginHelpers::BlurBehindNames
{
    // The global vector: where the blurred texture lies on the screen
    // (x, y, width, height in screen fractions).
    inline constexpr const char* kCaptureRect = "_BlurBehindRect";
    // The global texture: the blurred copy.
    inline constexpr const char* kTexture = "_BlurBehindTex";
    // The global keyword, on while a blurred texture exists.
    inline constexpr const char* kKeyword = "BLUR_BEHIND_ON";
    // The material vector of the three passes.
    inline constexpr const char* kParameter = "_BlurParameter";
    // The blur shader's name in the built data.
    inline constexpr const char* kShader = "Hidden/Blur Behind";
    // The UI shader of the panels' covers, which shows the blurred copy
    // under the cover's tint while the keyword is on.
    inline constexpr const char* kUiShader = "UI/Blur Behind";
    // The blur shader's passes.
    inline constexpr int kPassBlur = 0;
    inline constexpr int kPassShrink = 1;
    inline constexpr int kPassCrop = 2;
}
