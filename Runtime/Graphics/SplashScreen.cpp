/*
 * Runs the start-up splash as a small state machine: not started, showing logos, fading out,
 * finished. Update moves it on when the current step's time is up, and both Render and IsFinished
 * call Update, so either one drives it. Begin works out zooms, logo times and the first logo;
 * Render then draws the background and logos from the same shared state. That state is a single
 * static object, which also holds the listeners and the replaceable clock, settings and logo
 * loader.
 */
#include "Runtime/Graphics/SplashScreen.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
    const char* const kEngineLogoName = "VezozSplash-cube.png";
    // Every logo stays at least this long.
    const double kMinimumLogoTime = 2.0;
    const double kFadeOutTime = 0.5;

    struct Listener
    {
        EngineSplashScreen::StateListener call;
        void* user;
        // Set instead of erasing while listeners are being called, so that indexes in the running
        // loop stay valid.
        bool removed;
    };

    // What Render needs to draw the logo of the current step. The texture is kept by id and
    // resolved for each draw, so a texture that has gone away is simply not drawn.
    struct CurrentLogo
    {
        InstanceID texture = 0;
        ColorRGBAf color{1, 1, 1, 1};
        float aspect = 1.0f;
        Rectf uv{0, 0, 1, 1};
        // Chooses the engine logo's own layout in Render.
        bool isEngineLogo = false;
    };

    Sprite* LoadBuiltinEngineLogo() { return GetBuiltinResource<Sprite>(kEngineLogoName); }

    // The whole state of the splash. Times are seconds on the clock held here, and objects are
    // kept as instance ids, not pointers.
    struct SplashState
    {
        int32_t state = EngineSplashScreen::kNotStarted;
        // Start of the current logo or fade. splashStart below stays at the beginning of the whole
        // sequence and times the background zoom and the separate engine logo.
        double stepStart = 0.0;
        double splashStart = 0.0;
        double stepDuration = 0.0;
        bool paused = false;
        double pauseTime = 0.0;
        int32_t logoIndex = 0;
        float backgroundZoom = 0.0f;
        float logoZoom = 0.0f;
        InstanceID engineLogo = 0;
        InstanceID material = 0;
        float engineLogoAspect = 1.0f;
        double totalLogoTime = 0.0;
        // True when the engine logo is wanted but is not in the logo list. It is then shown beside
        // the listed logos for their whole run.
        bool separateEngineLogo = false;
        CurrentLogo current;
        std::vector<Listener> listeners;
        // Depth of Notify calls in progress, which is above one when a listener changes the state
        // itself.
        int32_t notifying = 0;
        double (*clock)() = &GetTimeSinceStartup;
        // When set, used in place of the player settings. Only the pointer is kept, so the object
        // must outlive its use here.
        const PlayerSplashSettings* settings = nullptr;
        Sprite* (*loadEngineLogo)() = &LoadBuiltinEngineLogo;
    };

    SplashState& S()
    {
        static SplashState state;
        return state;
    }

    double Now() { return S().clock(); }

    // May return null when no settings were given and the player settings are not loaded. The
    // callers check for it.
    const PlayerSplashSettings* Settings()
    {
        if (S().settings != nullptr)
            return S().settings;
        PlayerSettings* player = GetPlayerSettingsIfLoaded();
        return player != nullptr ? &player->GetSplashScreenSettings() : nullptr;
    }

    Sprite* EngineLogo() { return PPtr<Sprite>(S().engineLogo).Resolve(); }

    Texture2D* SpriteTexture(const Sprite& sprite) { return sprite.GetRenderData().texture.Resolve(); }

    // Turns the sprite's pixel rectangle into texture coordinates. A rectangle at x 64 with width
    // 128 in a texture 256 wide gives x 0.25 and width 0.5.
    Rectf SpriteUVs(const Sprite& sprite, const Texture2D& texture)
    {
        const Rectf& r = sprite.GetRenderData().textureRect;
        const float w = float(texture.GetDataWidth()), h = float(texture.GetDataHeight());
        return Rectf(r.x / w, r.y / h, r.width / w, r.height / h);
    }

    float SpriteAspect(const Sprite& sprite)
    {
        const Rectf& r = sprite.GetRect();
        // A rectangle without height counts as square, which avoids a division by zero.
        return r.height != 0.0f ? r.width / r.height : 1.0f;
    }

    // Makes the engine logo the current step, tinted white for logo style 1 and black otherwise. A
    // duration of 0 is raised to the two-second minimum. If the sprite or its texture does not
    // resolve, the step still takes its time but shows no logo.
    void MakeEngineLogoCurrent(float duration)
    {
        SplashState& s = S();
        const PlayerSplashSettings* settings = Settings();
        s.stepDuration = std::max(double(duration), kMinimumLogoTime);
        s.current = CurrentLogo();
        s.current.isEngineLogo = true;
        s.current.aspect = s.engineLogoAspect;
        s.current.color = settings != nullptr && settings->m_SplashScreenLogoStyle == 1 ? ColorRGBAf(1, 1, 1, 1)
                                                                                         : ColorRGBAf(0, 0, 0, 1);
        if (Sprite* logo = EngineLogo())
            if (Texture2D* texture = SpriteTexture(*logo))
            {
                s.current.texture = texture->GetInstanceID();
                s.current.uv = SpriteUVs(*logo, *texture);
            }
    }

    // Makes the listed logo at this index current and sets how long it stays. False means there is
    // no such entry, and Update takes that as the end of the list. The index is stored even then,
    // and the step duration is left unchanged.
    bool SelectLogo(int32_t index)
    {
        SplashState& s = S();
        const PlayerSplashSettings* settings = Settings();
        s.logoIndex = index;
        if (settings == nullptr || index < 0 || size_t(index) >= settings->m_SplashScreenLogos.size())
        {
            s.current.texture = 0;
            return false;
        }
        const SplashScreenLogo& entry = settings->m_SplashScreenLogos[size_t(index)];
        Sprite* sprite = PPtr<Sprite>(entry.logo.GetInstanceID()).Resolve();
        // An engine logo placed in the list is drawn in the engine logo's tint and layout, but
        // keeps the duration of its entry.
        if (sprite != nullptr && sprite->GetInstanceID() == s.engineLogo)
        {
            MakeEngineLogoCurrent(entry.duration);
            return true;
        }
        s.current = CurrentLogo();
        Texture2D* texture = sprite != nullptr ? SpriteTexture(*sprite) : nullptr;
        if (texture != nullptr)
        {
            s.current.texture = texture->GetInstanceID();
            s.current.aspect = SpriteAspect(*sprite);
            s.current.uv = SpriteUVs(*sprite, *texture);
        }
        // Set even if the sprite did not resolve, so a missing logo leaves a gap of its usual
        // length and the total time still holds.
        s.stepDuration = std::max(double(entry.duration), kMinimumLogoTime);
        return true;
    }

    Material* SplashMaterial()
    {
        SplashState& s = S();
        // Found again by id, so a material that has been destroyed is replaced on the next call.
        if (Material* existing = PPtr<Material>(s.material).Resolve())
            return existing;
        // A material of its own: the GUI's shares the shader but not the
        // texture the splash sets on it.
        ScriptMapper* mapper = GetScriptMapperIfLoaded();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-GUITexture") : nullptr;
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags);
        s.material = material != nullptr ? material->GetInstanceID() : 0;
        return material;
    }

    // Converts only when the active colour space is 1. Alpha is a blend factor and is passed
    // through as it is.
    ColorRGBAf ToActiveSpace(const ColorRGBAf& c)
    {
        if (GetActiveColorSpace() != 1)
            return c;
        return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
    }

    // One immediate-mode quad of the texture in the splash material.
    void DrawSplashQuad(const Rectf& r, Texture2D* texture, const ColorRGBAf& color, const Rectf& uv)
    {
        Material* material = SplashMaterial();
        GlobalShaderState* state = GlobalShaderState::Get();
        if (material == nullptr || texture == nullptr || state == nullptr)
            return;
        static const int32_t kMainTex = GetPropertyNameId("_MainTex");
        // The background and the logos share this one material, so each quad must set its texture
        // before SetPass applies it.
        material->SetTexture(kMainTex, texture->GetInstanceID());
        const int32_t channels = material->SetPass(0, *state, 0, false);
        if (channels < 0)
            return;
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kImmediateQuads, uint32_t(channels));
        // Every component goes out at half its value, alpha included, so opaque white is sent as
        // 0.5 four times.
        device.ImmediateColor(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f);
        // The corners go round the rectangle, with u growing along x and v along y. A colour is
        // sent once and holds for all four.
        device.ImmediateTexCoordAll(uv.x, uv.y, 0.0f);
        device.ImmediateVertex(r.x, r.y, 0.0f);
        device.ImmediateTexCoordAll(uv.x, uv.y + uv.height, 0.0f);
        device.ImmediateVertex(r.x, r.y + r.height, 0.0f);
        device.ImmediateTexCoordAll(uv.x + uv.width, uv.y + uv.height, 0.0f);
        device.ImmediateVertex(r.x + r.width, r.y + r.height, 0.0f);
        device.ImmediateTexCoordAll(uv.x + uv.width, uv.y, 0.0f);
        device.ImmediateVertex(r.x + r.width, r.y, 0.0f);
        device.ImmediateEnd();
    }

    void DrawSplashLogo(const Rectf& area, Texture2D* texture, const Rectf& uv, bool zoom, bool top, const ColorRGBAf& color,
                        float aspect, float scale, double now, double start, double end)
    {
        if (texture == nullptr)
            return;
        // Fades in over the first 0.8 seconds and out over the last 0.8, whichever gives less. In
        // a two-second step alpha is 0.5 at 0.4 s, full from 0.8 to 1.2 s and back to 0 at the
        // end.
        const float alpha = std::clamp(float(std::min(end - now, now - start) / 0.8), 0.0f, 1.0f);
        if (alpha == 0.0f)
            return;
        // The logo starts a little smaller and reaches full size at the end. With 2 seconds left
        // and a zoom of 0.6 the factor is 1 / 1.06, about 0.94.
        const float f = zoom ? 1.0f / (float(end - now) * S().logoZoom * 0.05f + 1.0f) : 1.0f;
        const float boxW = f * scale * area.width, boxH = f * scale * area.height;
        float w, h;
        // Fits the largest rectangle of the given aspect into the box. With aspect 2, a box of 400
        // by 100 gives 200 by 100, and a box of 100 by 100 gives 100 by 50.
        if (boxH * aspect < boxW)
            w = boxH * aspect, h = boxH;
        else
            w = boxW, h = boxW / aspect;
        const float x = area.x + (area.width - w) * 0.5f;
        // With top set, the logo is centred in the scaled box, which starts at the area's y, and
        // not in the full height of the area.
        const float y = top ? area.y + (boxH - h) * 0.5f : area.y + (area.height - h) * 0.5f;
        ColorRGBAf c = ToActiveSpace(color);
        // The fade replaces the alpha of the given colour.
        c.a = alpha;
        DrawSplashQuad(Rectf(x, y, w, h), texture, c, uv);
    }

    void Notify(int32_t state)
    {
        SplashState& s = S();
        ++s.notifying;
        // Goes by index and reads the size anew each time, because a listener may add another one
        // and move the vector's storage. One added during the loop is called in the same round.
        for (size_t i = 0; i < s.listeners.size(); ++i)
            if (!s.listeners[i].removed)
                s.listeners[i].call(state, s.listeners[i].user);
        // Marked listeners are erased only when the outermost call ends, as an outer loop may
        // still be using the indexes.
        if (--s.notifying == 0)
            s.listeners.erase(std::remove_if(s.listeners.begin(), s.listeners.end(), [](const Listener& l) { return l.removed; }),
                              s.listeners.end());
    }
}

void EngineSplashScreen::SetState(int32_t state)
{
    if (S().state == state)
        return;
    // Stored before the listeners run, so one that asks for the state gets the new one.
    S().state = state;
    Notify(state);
}

// Starts the sequence and picks the first logo. Listeners hear of the new state before the zooms,
// total time and logo are worked out.
void EngineSplashScreen::Begin()
{
    SplashState& s = S();
    const PlayerSplashSettings* settings = Settings();
    SetState(kShowingLogos);
    const int32_t animation = settings != nullptr ? settings->m_SplashScreenAnimation : 0;
    if (animation == 1)
        s.backgroundZoom = 0.2f, s.logoZoom = 0.6f;
    else if (animation == 2)
        s.backgroundZoom = settings->m_SplashScreenBackgroundAnimationZoom, s.logoZoom = settings->m_SplashScreenLogoAnimationZoom;
    else
        s.backgroundZoom = 0.0f, s.logoZoom = 0.0f;

    Sprite* logo = s.loadEngineLogo != nullptr ? s.loadEngineLogo() : nullptr;
    s.engineLogo = logo != nullptr ? logo->GetInstanceID() : 0;
    if (logo != nullptr && settings != nullptr)
    {
        // Creates the material ahead of the first draw. The result is not needed here, since later
        // calls find it by id.
        SplashMaterial();
        s.engineLogoAspect = SpriteAspect(*logo);
        double total = 0.0;
        bool logoListed = false;
        for (const SplashScreenLogo& entry : settings->m_SplashScreenLogos)
        {
            total += std::max(double(entry.duration), kMinimumLogoTime);
            logoListed |= entry.logo.GetInstanceID() == s.engineLogo;
        }
        // Uses the same minimum per logo as the steps themselves. Durations of 1 and 3 seconds add
        // up to 2 + 3 = 5, and an empty list still counts as 2.
        s.totalLogoTime = std::max(total, kMinimumLogoTime);
        s.separateEngineLogo = !logoListed && settings->m_ShowVezozSplashLogo;
        // With no listed logos the engine logo becomes the only step, so it must not be drawn a
        // second time as a separate one.
        if (!SelectLogo(0) && settings->m_ShowVezozSplashLogo)
        {
            MakeEngineLogoCurrent(0.0f);
            s.separateEngineLogo = false;
        }
    }
    // Read last, so the time spent loading the logo is not taken from the first step.
    s.stepStart = s.splashStart = Now();
}

// Takes at most one step per call. A long gap between calls therefore does not skip logos, because
// each new step starts at the time of the call.
void EngineSplashScreen::Update()
{
    SplashState& s = S();
    if (s.paused || s.state == kFinished)
        return;
    if (s.state == kNotStarted)
        Begin();
    const double now = Now();
    if (now - s.stepStart < s.stepDuration)
        return;
    if (s.state == kShowingLogos)
    {
        if (!SelectLogo(s.logoIndex + 1))
        {
            // The logos have run out. The fade gets its own duration, and its start is set at the
            // end of this method.
            SetState(kFadingOut);
            s.stepDuration = kFadeOutTime;
        }
    }
    else if (s.state == kFadingOut)
        SetState(kFinished);
    s.stepStart = now;
}

// Also moves the splash on once it has started. Before that it starts nothing: a disabled splash
// counts as finished at once, and an enabled one does not.
bool EngineSplashScreen::IsFinished()
{
    if (S().state != kNotStarted)
    {
        Update();
        return S().state == kFinished;
    }
    return !IsEnabled();
}

// Stays true after the fade has finished.
bool EngineSplashScreen::IsFadingOut() { return S().state == kFadingOut || S().state == kFinished; }

bool EngineSplashScreen::IsEnabled()
{
    const PlayerSplashSettings* settings = Settings();
    return settings != nullptr && settings->m_ShowVezozSplashScreen;
}

void EngineSplashScreen::SetPaused(bool paused)
{
    SplashState& s = S();
    if (paused == s.paused)
        return;
    s.paused = paused;
    if (paused)
        s.pauseTime = Now();
    else
        s.stepStart += Now() - s.pauseTime;
}

void EngineSplashScreen::End()
{
    SplashState& s = S();
    // Only the built-in loader's logo is unloaded here. A sprite from a replaced loader is left to
    // whoever supplied it.
    if (s.loadEngineLogo == &LoadBuiltinEngineLogo)
    {
        UnloadBuiltinResource(Sprite::GetTypeStatic(), kEngineLogoName);
        UnloadBuiltinResource(Texture2D::GetTypeStatic(), kEngineLogoName);
    }
    s.engineLogo = 0;
}

// The landscape picture is required: without it the result is null even if a portrait one is set.
// The portrait picture is used only when the height exceeds the width, so a square screen gets the
// landscape one.
Texture2D* EngineSplashScreen::GetBackgroundPicture(int32_t width, int32_t height)
{
    const PlayerSplashSettings* settings = Settings();
    if (settings == nullptr || settings->GetBackgroundLandscapeInstanceID() == 0)
        return nullptr;
    if (settings->GetBackgroundPortraitInstanceID() != 0 && height > width)
        return PPtr<Texture2D>(settings->GetBackgroundPortraitInstanceID()).Resolve();
    return PPtr<Texture2D>(settings->GetBackgroundLandscapeInstanceID()).Resolve();
}

ColorRGBAf EngineSplashScreen::GetBackgroundColor(int32_t width, int32_t height)
{
    const PlayerSplashSettings* settings = Settings();
    if (settings == nullptr)
        return ColorRGBAf(0, 0, 0, 1);
    // A picture is drawn with white so that its own colours are unchanged.
    if (GetBackgroundPicture(width, height) != nullptr)
        return ColorRGBAf(1, 1, 1, 1);
    const ColorRGBAf& c = settings->m_SplashScreenBackgroundColor;
    const float o = settings->GetOverlayOpacity();
    ColorRGBAf out(c.r, c.g, c.b, 1.0f);
    if (settings->m_SplashScreenLogoStyle == 1)
    {
        const float m = std::max({c.r, c.g, c.b});
        if (m > 0.5f)
        {
            // Darkens a bright background behind a white logo. At full overlay opacity the largest
            // channel comes down to 0.5: for 0.8, k is 1 - 0.625 = 0.375 and 0.8 * 0.625 = 0.5.
            const float k = (1.0f - 0.5f / m) * o;
            out = ColorRGBAf(c.r * (1.0f - k), c.g * (1.0f - k), c.b * (1.0f - k), 1.0f);
        }
    }
    else
    {
        const float m = std::min({c.r, c.g, c.b});
        if (m < 0.5f)
        {
            // The reverse for a dark logo: blends towards white until the smallest channel reaches
            // 0.5. For 0.2 at full opacity, k is 0.375 and 0.375 + 0.2 * 0.625 = 0.5.
            const float k = (1.0f - 0.5f / (1.0f - m)) * o;
            out = ColorRGBAf(k + c.r * (1.0f - k), k + c.g * (1.0f - k), k + c.b * (1.0f - k), 1.0f);
        }
    }
    return out;
}

// Crops the picture so that it fills the screen without distortion, cutting evenly from both
// sides. The portrait test must match the one in GetBackgroundPicture, or the crop would belong to
// the other picture.
Rectf EngineSplashScreen::GetBackgroundUVs(int32_t width, int32_t height)
{
    const PlayerSplashSettings* settings = Settings();
    if (settings == nullptr)
        return Rectf(0, 0, 1, 1);
    const bool portrait = settings->GetBackgroundPortraitInstanceID() != 0 && height > width;
    const float a = portrait ? settings->GetBackgroundPortraitAspect() : settings->GetBackgroundLandscapeAspect();
    const Rectf& r = portrait ? settings->GetBackgroundPortraitUvs() : settings->GetBackgroundLandscapeUvs();
    const float W = float(width), H = float(height);
    float fw = 1.0f, fh = 1.0f;
    if (W > a * H)
        fh = a * H / W;
    else
        fw = W / (a * H);
    return Rectf(r.x + (r.width - fw * r.width) * 0.5f, r.y + (r.height - fh * r.height) * 0.5f, fw * r.width, fh * r.height);
}

// Advances the splash, then draws background and logos. If Update finishes the splash during this
// call, nothing is drawn but the matrices and the frame are still put back, and End runs on the
// next call.
void EngineSplashScreen::Render()
{
    SplashState& s = S();
    if (s.state == kFinished)
    {
        End();
        return;
    }
    Update();
    GfxDevice& device = GetGfxDevice();
    ScreenManager* screen = GetScreenManagerPtr();
    if (!device.IsValidState() || screen == nullptr)
        return;
    const bool beganFrame = !device.GetInsideFrameFlag();
    if (beganFrame)
        device.BeginFrame();
    const PlayerSplashSettings* settings = Settings();
    const int32_t W = screen->GetWidth(), H = screen->GetHeight();
    // Not cleared during the fade, so that whatever was already rendered shows through as the
    // background's alpha falls. The not-started state can still occur here when the splash is
    // paused, since Update then returns before Begin.
    if (s.state == kNotStarted || s.state == kShowingLogos)
    {
        const ColorRGBAf clear = settings != nullptr ? ToActiveSpace(settings->m_SplashScreenBackgroundColor) : ColorRGBAf(0, 0, 0, 1);
        device.Clear(7, clear, 1.0f, 0);
    }
    // Read before the pixel projection replaces them, and set back at the end so that the caller's
    // rendering is not disturbed.
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    LoadPixelProjection(Rectf(0, 0, float(W), float(H)), device, true);
    const double now = Now();
    if (s.state != kFinished)
    {
        ColorRGBAf background = ToActiveSpace(GetBackgroundColor(W, H));
        if (s.state == kFadingOut)
        {
            // The factor 2 matches the fade time of 0.5 seconds and must change with it. The curve
            // is smooth at both ends: after 0.25 seconds t is 0.5 and half the alpha is left.
            const float t = std::clamp(float(2.0 * (now - s.stepStart)), 0.0f, 1.0f);
            background.a *= 1.0f - (3.0f * t * t - 2.0f * t * t * t);
        }
        const Rectf screen(0, 0, float(W), float(H));
        if (Texture2D* picture = GetBackgroundPicture(W, H))
        {
            const double T = s.totalLogoTime, e = now - s.splashStart;
            // Share of the picture still shown, from 1 at the start to its smallest at the end of
            // the logo time. With a zoom of 0.2 over 4 seconds it ends at 1 / 1.04, about 0.96. A
            // zoom of 0 keeps it at 1.
            const float B = float((0.05 * s.backgroundZoom * (T - e) + 1.0) / (0.05 * s.backgroundZoom * T + 1.0));
            const Rectf uv = GetBackgroundUVs(W, H);
            // Shrinks the coordinates about their centre, which makes the picture seem to grow.
            const Rectf shrunk(uv.x + uv.width * (1.0f - B) * 0.5f, uv.y + uv.height * (1.0f - B) * 0.5f, uv.width * B,
                               uv.height * B);
            DrawSplashQuad(screen, picture, background, shrunk);
        }
        else
            DrawSplashQuad(screen, GetWhiteTexture(), background, Rectf(0, 0, 1, 1));
    }
    if (s.state == kShowingLogos)
    {
        const float m = float(std::min(W, H));
        // A centred area between the full screen and its middle square. At 1920 by 1080 it is 1500
        // by 1080, starting at x 210.
        const Rectf area((W - m) / 4.0f, (H - m) / 4.0f, (W + m) / 2.0f, (H + m) / 2.0f);
        Texture2D* logo = PPtr<Texture2D>(s.current.texture).Resolve();
        const double end = s.stepStart + s.stepDuration;
        if (s.separateEngineLogo)
        {
            // The listed logo moves to the half of the screen from H / 2 onwards, leaving the
            // other half to the engine logo.
            DrawSplashLogo(Rectf(area.x, H / 2.0f, area.width, H / 2.0f), logo, s.current.uv, true, true, s.current.color,
                           s.current.aspect, 0.8f, now, s.stepStart, end);
            Sprite* engine = EngineLogo();
            Texture2D* engineTexture = engine != nullptr ? SpriteTexture(*engine) : nullptr;
            if (engineTexture != nullptr)
            {
                const bool light = settings != nullptr && settings->m_SplashScreenLogoStyle == 1;
                // The box is 0.21 of the shorter side high, with its centre at 0.275 of the area's
                // height. At 1920 by 1080 that is a height of 226.8 around y 297.
                const Rectf box(area.x, area.y + 0.15f * area.height + 0.125f * area.height - 0.105f * m, area.width, 0.21f * m);
                // Timed over the whole splash and not per step, so it fades in once and out once
                // while the listed logos change. It does not zoom.
                DrawSplashLogo(box, engineTexture, SpriteUVs(*engine, *engineTexture), false, false,
                               light ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1), s.engineLogoAspect, 1.0f, now,
                               s.splashStart, s.splashStart + s.totalLogoTime);
            }
        }
        else if (s.current.isEngineLogo)
        {
            const Rectf box(area.x, area.y + (area.height - 0.21f * m) * 0.5f, area.width, 0.21f * m);
            DrawSplashLogo(box, logo, s.current.uv, true, false, s.current.color, s.current.aspect, 1.0f, now, s.stepStart, end);
        }
        else
            DrawSplashLogo(area, logo, s.current.uv, true, false, s.current.color, s.current.aspect, 0.8f, now, s.stepStart, end);
    }
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    if (beganFrame)
        device.EndFrame();
}

void EngineSplashScreen::AddStateListener(StateListener listener, void* user)
{
    S().listeners.push_back(Listener{listener, user, false});
}

// Both the function and the user pointer must match, and every matching entry goes, even if the
// pair was added more than once. During a notification the entries are only marked, and Notify
// erases them afterwards.
void EngineSplashScreen::RemoveStateListener(StateListener listener, void* user)
{
    for (Listener& l : S().listeners)
        if (l.call == listener && l.user == user)
            l.removed = true;
    if (S().notifying == 0)
        S().listeners.erase(std::remove_if(S().listeners.begin(), S().listeners.end(), [](const Listener& l) { return l.removed; }),
                            S().listeners.end());
}

int32_t EngineSplashScreen::GetState() { return S().state; }
int32_t EngineSplashScreen::GetLogoIndex() { return S().logoIndex; }
double EngineSplashScreen::GetStepDuration() { return S().stepDuration; }
double EngineSplashScreen::GetTotalLogoTime() { return S().totalLogoTime; }
bool EngineSplashScreen::HasSeparateEngineLogo() { return S().separateEngineLogo; }
bool EngineSplashScreen::IsPaused() { return S().paused; }
Texture2D* EngineSplashScreen::GetCurrentLogoTexture() { return PPtr<Texture2D>(S().current.texture).Resolve(); }
ColorRGBAf EngineSplashScreen::GetCurrentLogoColor() { return S().current.color; }

// Null brings back the default clock, as it does the built-in loader in SetEngineLogoLoader. A
// null in UseSettings returns to the player settings.
void EngineSplashScreen::SetClock(double (*now)()) { S().clock = now != nullptr ? now : &GetTimeSinceStartup; }
void EngineSplashScreen::UseSettings(const PlayerSplashSettings* settings) { S().settings = settings; }
void EngineSplashScreen::SetEngineLogoLoader(Sprite* (*load)()) { S().loadEngineLogo = load != nullptr ? load : &LoadBuiltinEngineLogo; }

// Returns to the not-started state and drops the listeners and any pause. The clock, settings and
// loader are kept, and so is the material's id, so the next run reuses that material and does not
// create another.
void EngineSplashScreen::Reset()
{
    SplashState& s = S();
    const InstanceID material = s.material;
    double (*clock)() = s.clock;
    const PlayerSplashSettings* settings = s.settings;
    Sprite* (*load)() = s.loadEngineLogo;
    s = SplashState();
    s.material = material;
    s.clock = clock;
    s.settings = settings;
    s.loadEngineLogo = load;
}
