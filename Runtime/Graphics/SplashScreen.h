#pragma once

// The engine's splash screen, drawn by the player while the first scene
// loads: a background colour or picture, the logos of the player settings
// (each at least two seconds, with fades) and optionally the engine logo,
// then half a second of fading out. Main thread only.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Material;
class PlayerSplashSettings;
class Sprite;
class Texture2D;

class EngineSplashScreen
{
public:
    enum State
    {
        kNotStarted = 0,
        kShowingLogos = 1,
        kFadingOut = 2,
        kFinished = 3,
    };

    static void Begin();
    static void Update();
    // Updates first when started; before the start, whether the splash is off.
    static bool IsFinished();
    static bool IsFadingOut();
    static bool IsEnabled();
    // Stops the clock; resuming moves the step start on by the paused time.
    static void SetPaused(bool paused);
    // Unloads the engine logo.
    static void End();
    static void SetState(int32_t state);
    // The per-frame drawing; the clear happens only before the fade.
    static void Render();

    typedef void (*StateListener)(int32_t state, void* user);
    static void AddStateListener(StateListener listener, void* user);
    // Safe from inside a listener: the entry is dropped after the calls.
    static void RemoveStateListener(StateListener listener, void* user);

    static int32_t GetState();
    static int32_t GetLogoIndex();
    static double GetStepDuration();
    static double GetTotalLogoTime();
    static bool HasSeparateEngineLogo();
    static bool IsPaused();
    // The current logo's texture (null: nothing drawn) and colour.
    static Texture2D* GetCurrentLogoTexture();
    static ColorRGBAf GetCurrentLogoColor();

    // The background picture for a screen of that size: the portrait one for
    // a screen taller than wide, none without a landscape picture.
    static Texture2D* GetBackgroundPicture(int32_t width, int32_t height);
    static ColorRGBAf GetBackgroundColor(int32_t width, int32_t height);
    static Rectf GetBackgroundUVs(int32_t width, int32_t height);

    // Seams of the player and its tests: the clock (seconds; the process
    // clock by default), the settings (the player settings' by default) and
    // the engine logo's loader (the built-in "VezozSplash-cube.png").
    static void SetClock(double (*now)());
    static void UseSettings(const PlayerSplashSettings* settings);
    static void SetEngineLogoLoader(Sprite* (*load)());
    // Back to not started, forgetting the logo and the listeners; the
    // material is kept for the process.
    static void Reset();
};
