// The camera's render into the six directions around its position.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderingPath.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Per face: right, up and the negated view direction (the camera looks
    // down -z), the rows of the face's rotation.
    const float kCubeFaces[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, // +X
        {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},   // -X
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // +Y
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // -Y
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // +Z
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // -Z
    };

    // "vezoz_StereoEyeIndex" among the device's built-in vectors.
    constexpr int32_t kBuiltinVecStereoEyeIndex = 114;

    // Builds the rotation from world axes to one face's view, with no translation. For face 0, a
    // point five units along +X from the camera, (5, 0, 0), comes out with right 0, up 0 and z =
    // -1 * 5 = -5, which is straight ahead because the camera looks down -z.
    Matrix4x4f FaceRotation(int face)
    {
        Matrix4x4f m;
        // The loops fill just the upper three by three, so the fourth row and column must already
        // be those of an identity.
        m.SetIdentity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m.Get(row, column) = kCubeFaces[face][row][column];
        return m;
    }

    // A format refused here ends RenderIntoCubemap before a device frame is opened or a temporary
    // taken. Format 7 depends on the running renderer; a missing device is passed in as renderer
    // 0, which that case refuses.
    bool AcceptedCubemapFormat(int32_t format, int32_t renderer)
    {
        switch (format)
        {
            case 3: case 4: case 5: case 6: case 9: case 17: case 20: case 62:
                return true;
            case 7:
                return renderer == 8 || renderer == 11 || renderer == 16;
            default:
                return false;
        }
    }
}

// Renders the chosen faces one after another into a single square temporary and moves each picture
// into the texture before the next face overwrites it. Bit n of faceMask picks row n of
// kCubeFaces, so a mask of 5 (binary 101) draws +X and +Y. The camera's own fields are changed in
// place for the loop and put back after it, so an exit added between the two would have to restore
// them as well.
bool Camera::RenderIntoCubemap(Texture* texture, int32_t faceMask, void* cullingCallback, void* userData,
                               int32_t sizeMultiplier, int32_t stereoEye)
{
    // No scriptable pipeline draws here: the callback has nobody to go to.
    (void)cullingCallback;
    (void)userData;
    const char* name = GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "";
    GfxDevice* device = GetGfxDevicePtr();
    Cubemap* cubemap = texture != nullptr && texture->Is<Cubemap>() ? static_cast<Cubemap*>(texture) : nullptr;
    RenderTexture* cubeTarget = cubemap == nullptr && texture != nullptr && texture->Is<RenderTexture>()
                                    ? static_cast<RenderTexture*>(texture)
                                    : nullptr;
    // The device's default serves a Cubemap; a render texture replaces it below with its own
    // format, so the temporary matches the target it is copied to.
    int32_t colorFormat = device != nullptr ? device->GetDefaultRenderTextureFormat() : 0;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            ErrorStringWithInstanceID(FormatString("Unable to render to cubemap for camera with name '%s'. Make sure it's marked as 'Readable'.", name),
                                      GetInstanceID());
            return false;
        }
        const int32_t renderer = device != nullptr ? (int32_t)device->GetRenderer() : 0;
        if (!AcceptedCubemapFormat(cubemap->GetTextureFormat(), renderer))
        {
            ErrorStringWithInstanceID(FormatString("Unsupported texture format while rendering to cubemap for camera with name '%s'. Needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf.", name),
                                      GetInstanceID());
            return false;
        }
    }
    else if (cubeTarget != nullptr)
    {
        if (cubeTarget->GetDimension() != 4)
        {
            ErrorStringWithInstanceID(FormatString("Render texture must be a cubemap for camera with name '%s'", name), GetInstanceID());
            return false;
        }
        colorFormat = cubeTarget->GetDesc().colorFormat;
    }
    else
    {
        ErrorStringWithInstanceID(FormatString("A valid cubemap texture or render texture must be provided for camera with name '%s'.", name),
                                  GetInstanceID());
        return false;
    }
    // Tested after the texture checks, so a wrong texture is reported even where nothing can be
    // rendered.
    if (!GetGraphicsCaps().hasRenderToTexture || device == nullptr)
        return false;

    // The frame may already be open when a render calls this. Each exit from here on ends it only
    // if this call began it.
    const bool beganFrame = !device->GetInsideFrameFlag();
    if (beganFrame)
        device->BeginFrame();
    if (!device->IsValidState())
    {
        if (beganFrame)
            device->EndFrame();
        return false;
    }
    // Has to come before the first CullForced, which would otherwise work with renderers and
    // lights as they stood before their last move.
    PrepareCameraRender();

    const int32_t size = texture->GetDataWidth();
    // Multipliers below 2, zero and negative ones included, count as 1. A cubemap 128 wide with a
    // multiplier of 4 is rendered at 512 by 512 and shrunk to 128 afterwards.
    const int32_t multiplier = sizeMultiplier < 2 ? 1 : sizeMultiplier;
    const int32_t samples = cubeTarget != nullptr ? cubeTarget->GetDesc().antiAliasing : 1;
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    RenderTexture* temporary = pool.GetTempBufferSimple(size * multiplier, size * multiplier, 24, colorFormat, 0, 0, samples, 0);
    if (temporary == nullptr)
    {
        ErrorStringWithInstanceID(FormatString("Error while rendering to cubemap for camera with name '%s'. Failed to get temporary render texture.", name),
                                  GetInstanceID());
        if (beganFrame)
            device->EndFrame();
        return false;
    }

    GlobalShaderState& context = *GlobalShaderState::Get();
    SavedCameraRenderState savedState;
    // Taken before the target, keywords and matrices are touched; Restore puts this state back
    // once the camera's fields are its own again.
    savedState.Save(context, false);
    const int32_t savedTarget = GetTargetTextureID();
    SetTargetTexture(temporary->GetInstanceID());
    {
        CameraRenderScope scope(*this);
        const int32_t savedPath = m_RenderingPath;
        const float savedFieldOfView = m_FieldOfView;
        const float savedAspect = m_AspectRatio;
        const bool savedImplicitAspect = m_ImplicitAspect;
        // Half of 90 degrees has a tangent of 1, so with a square aspect each view spans -1 to 1
        // at distance 1, exactly one side of a cube. The six pictures then meet at their edges
        // without gap or overlap.
        m_FieldOfView = 90.0f;
        m_AspectRatio = 1.0f;
        m_ImplicitAspect = false;
        // The three fields were written directly, so the cached projections have to be told that
        // they are out of date.
        MarkProjectionsDirty();
        // Paths other than forward and deferred shading are drawn as forward here. The field is
        // overwritten just in that case, yet it is restored in either.
        const int32_t resolved = ResolveRenderingPath();
        if (resolved != kRenderPathForward && resolved != kRenderPathDeferredShading)
            m_RenderingPath = kRenderPathForward;

        const Transform* transform = GetTransformPtr();
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        Matrix4x4f translation;
        // Moves the camera's position to the origin and leaves its rotation out, so the faces
        // follow the world's axes however the camera is turned.
        translation.SetTranslate(-position);
        // For a single eye, 0 or 1, the camera's rotation goes in too, and the faces turn with the
        // camera.
        if (stereoEye == 0 || stereoEye == 1)
            translation.SetTRInverse(position, transform != nullptr ? transform->GetRotation() : Quaternionf::identity());
        const bool savedBackface = device->GetRenderState().userBackfaceMode;
        // The face matrices mirror the picture: +Z keeps right at +X but has up at -Y. A mirrored
        // picture reverses the winding of its triangles, so the backface mode is switched for the
        // whole loop.
        device->SetUserBackfaceMode(true);
        if (cubeTarget != nullptr)
            RenderTexture::DiscardContents(cubeTarget, true, true);
        const bool stereo = RendersInStereo();
        const int32_t savedKind = m_CameraKind;
        const bool savedEyeInProgress = m_StereoEyeInProgress;
        // With no eye marked as in progress, Render puts m_CurrentTargetTexture back to the
        // camera's target after each face. Both fields are restored after the loop.
        if (stereo)
        {
            m_CameraKind = 1;
            m_StereoEyeInProgress = false;
        }
        const bool stereoEyeFace = stereoEye == 0 || stereoEye == 1;

        for (int face = 0; face < 6; ++face)
        {
            if ((faceMask & (1 << face)) == 0)
                continue;
            // Render compares this field before and after OnPreRender to notice a changed target,
            // so each face starts from the temporary.
            m_CurrentTargetTexture = temporary->GetInstanceID();
            if (stereoEyeFace)
            {
                // Render looks at this keyword to decide whether to draw the world position
                // texture, so it must be on before Render and is turned off again after each face.
                context.keywords.Enable(kKeywordStereoCubemapRender);
                BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
                values.vectors[kBuiltinVecStereoEyeIndex] = Vector4f(float(stereoEye), 0.0f, 0.0f, 0.0f);
                values.isDirty = 1;
            }
            // The translation applies first and the face's rotation second, so the view turns
            // about the camera's position and not about the world's origin.
            SetWorldToCameraMatrix(FaceRotation(face) * translation);
            // Each face looks another way, so it needs a cull of its own; results from the
            // previous face would hold the wrong objects.
            SceneCullResults results;
            CullForced(0, 0, results);
            TrackVelocity();
            // The flags come to 0x1 | 0x4 = 0x5. Without 0x40 the script messages are sent, so
            // OnPreRender and OnPostRender can run once per drawn face, up to six times in one
            // call.
            Render(results, nullptr, kRenderFlagEvenIfDisabled | kRenderFlagSetupTarget, &GetDefaultPerformRenderFunction(), nullptr);
            GetPerCameraIntermediateRenderers().ClearCamera(GetInstanceID(), 0);
            if (stereoEyeFace)
            {
                RunCameraBeforeRenderHooks(*this);
                context.keywords.Disable(kKeywordStereoCubemapRender);
            }

            if (cubemap != nullptr)
            {
                // The temporary already has the face's size, so its pixels can be read without a
                // shrinking copy. ReadPixels takes them from the active render texture, which is
                // why SetActive comes first.
                if (multiplier < 2)
                {
                    RenderTexture::SetActive(temporary);
                    cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device->GetInvertProjectionFlag(), false);
                    continue;
                }
                RenderTexture* small = pool.GetTempBufferSimple(size, size, 0, colorFormat, 0, 0, 1, 0);
                if (small == nullptr)
                {
                    ErrorStringWithInstanceID(FormatString("Error while rendering to cubemap for camera with name '%s'. Failed to get temporary render texture.", name),
                                              GetInstanceID());
                    continue;
                }
                RenderTexture::SetActive(small);
                BlitWithDefaultMaterial(context, temporary, small, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget);
                cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device->GetInvertProjectionFlag(), false);
                // Given back within the same face, so no more than one small texture is held at a
                // time.
                pool.ReleaseTempBuffer(small);
            }
            else
            {
                RenderTexture::SetActive(cubeTarget, 0, face, 0, 12);
                // The blit scales the temporary to the face's size, so a multiplier above 1 needs
                // no extra step on this branch.
                if (Material* copy = GetBlitMaterial(kBlitCopy))
                    BlitWithMaterial(context, temporary, cubeTarget, 0, *copy, 0, kBlitSetRenderTarget, face, Vector2f(1, 1),
                                     Vector2f(0, 0));
            }
        }

        m_CameraKind = savedKind;
        m_StereoEyeInProgress = savedEyeInProgress;
        m_RenderingPath = savedPath;
        ResetWorldToCameraMatrix();
        m_FieldOfView = savedFieldOfView;
        m_AspectRatio = savedAspect;
        m_ImplicitAspect = savedImplicitAspect;
        // Needed a second time because the field of view and aspect were again written directly;
        // the 90 degree projection would otherwise stay cached.
        MarkProjectionsDirty();
        SetTargetTexture(savedTarget);
        savedState.Restore(context);
        device->SetUserBackfaceMode(savedBackface);
    }
    // The camera has its former target back by now, so it no longer refers to the texture that
    // returns to the pool.
    pool.ReleaseTempBuffer(temporary);
    if (cubemap != nullptr)
    {
        // ReadPixels filled the texture's CPU copy face by face; one upload after the loop sends
        // them all to the GPU.
        cubemap->ApplySettings();
        cubemap->UploadToGPU();
    }
    if (beganFrame)
        device->EndFrame();
    return true;
}
