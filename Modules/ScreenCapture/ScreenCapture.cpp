/*
 * Saves the rendered screen as a PNG file. A request is held in one pending slot on the main
 * thread; a later pass of UpdateCaptureScreenshot reads the pixels back, then hands them with the
 * path to a store thread, which encodes and frees them. A request made before that pass replaces
 * the one waiting. A super size of 2 or more renders the frame again for n x n shifted tiles and
 * weaves them into one larger image, with camera and texture state saved before and put back
 * after. Initialize must run before the thread exists; without it the file is written on the
 * calling thread.
 */
#include "Modules/ScreenCapture/ScreenCapture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/File/PlatformFolders.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Application/Player/PlayerRenderFrame.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/Utilities/StringFormat.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/ScreenCapture.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    // The module list reads each descriptor as its component requirements:
    // this module has none.
    ModuleComponentRequirements s_Descriptor = {};

    // The pending request: main thread only.
    bool s_Pending = false;
    // Full path, with the documents folder already in front; cleared once the capture has been
    // tried.
    core::string s_PendingPath;
    // Within 0 to kMaxScreenshotSuperSize; keeps its value after the capture.
    int32_t s_PendingSuperSize = 0;
    int32_t s_PendingStereoMode = 0;

    // Owned here, though another implementation may be installed in its place, which is why
    // Cleanup compares before it clears.
    CaptureScreenshotImplementation* s_Interface = nullptr;
    // Reused for each store; null outside Initialize and Cleanup.
    Thread* s_StoreThread = nullptr;
    std::atomic<bool> s_Initialized{false};

    // Allocated per capture and deleted by StoreScreenshotJob. It has its own path because the
    // pending one is cleared as soon as the thread is started.
    struct StoreJob
    {
        core::string path;
        CapturedScreen screen;
    };

    // A path component of "..": the file would land outside the folder.
    bool LeavesFolder(const core::string& path)
    {
        size_t start = 0;
        const size_t length = path.size();
        // Splits at '/' and compares whole components, so "a/../b" is caught while "a..b" and
        // "..." pass. With start equal to length the last component is empty and no character is
        // read.
        while (start <= length)
        {
            size_t end = start;
            while (end < length && path[end] != '/')
                ++end;
            if (end - start == 2 && path[start] == '.' && path[start + 1] == '.')
                return true;
            start = end + 1;
        }
        return false;
    }

    void* StoreScreenshotJob(void* userData)
    {
        StoreJob* job = static_cast<StoreJob*>(userData);
        CapturedScreen& s = job->screen;
        // RGBA32 to RGB24 in place: the file has no alpha channel.
        const size_t count = (size_t)s.width * (size_t)s.height;
        // Must run forwards: the write position never passes the read position. Pixel 1 reads
        // bytes 4 to 6 and writes 3 to 5, while pixel 2 starts at byte 8. Backwards, unread pixels
        // would be overwritten.
        for (size_t i = 0; i < count; ++i)
        {
            s.pixels[i * 3 + 0] = s.pixels[i * 4 + 0];
            s.pixels[i * 3 + 1] = s.pixels[i * 4 + 1];
            s.pixels[i * 3 + 2] = s.pixels[i * 4 + 2];
        }
        // Rows are now packed at width * 3 bytes; the buffer keeps its four-byte size with an
        // unused tail.
        const ImageReference image(s.width, s.height, s.width * 3, 3, s.pixels);
        if (!EncodePNGToFile(image, job->path))
            ErrorString(FormatString("Failed to store screen shot (%s)", job->path.c_str()));
        // Reached whether or not the file was written, as nothing else holds the pixels or the
        // job.
        FreeCapturedScreen(s);
        delete job;
        return nullptr;
    }

    bool AllocateScreen(CapturedScreen& screen, int32_t width, int32_t height)
    {
        // Widened to 64 bits before multiplying, so two large 32-bit sizes cannot wrap below the
        // limit.
        if (width <= 0 || height <= 0 || (uint64_t)width * (uint64_t)height > kMaxScreenshotPixels)
            return false;
        screen.pixels = static_cast<uint8_t*>(AllocateWithOptions((size_t)width * (size_t)height * 4, kDefaultMemoryAlignment,
                                                                  kMemScreenCapture, kAllocateOptionReturnNullIfOutOfMemory));
        // Set even when the allocation gave null, so callers reset the screen with
        // FreeCapturedScreen on failure.
        screen.width = width;
        screen.height = height;
        return screen.pixels != nullptr;
    }

    // What a super-size capture changes and gives back: the cameras'
    // viewports and projections, the textures' mip biases and the global
    // anisotropy limits.
    class SuperSizeState
    {
    public:
        void Save(int32_t n)
        {
            if (RenderManager* manager = GetRenderManagerPtr())
            {
                std::vector<Camera*> cameras((size_t)manager->GetAllCamerasCount());
                // Shrinks the list to the number of cameras actually written.
                cameras.resize((size_t)manager->GetAllCameras(cameras.data(), (int32_t)cameras.size()));
                for (Camera* camera : cameras)
                    if (camera != nullptr)
                        m_Cameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect(), camera->GetProjectionMatrix(),
                                             camera->GetProjectionMatrixMode() != kProjectionExplicit, camera->IsPhysicalMode()});
            }
            // Sharper sampling for the finer image.
            GetGlobalAnisoLimits(m_MinAniso, m_MaxAniso);
            SetGlobalAnisoLimits(16, 16);
            // One level for the base sharpening plus log2(n) for the finer pixels: n = 2 gives -2,
            // n = 4 gives -3.
            const float bias = -1.0f - std::log2((float)n);
            dynamic_array<Object*> textures(kMemTempAlloc);
            Object::FindObjectsOfType(Texture::GetTypeStatic(), textures, false);
            for (Object* object : textures)
            {
                Texture* texture = static_cast<Texture*>(object);
                // Saved before the bias is added, and also for textures that keep theirs; Restore
                // then simply writes the old value back.
                m_MipBiases.push_back({texture->GetInstanceID(), texture->GetSettings().m_MipBias});
                if (texture->HasMipMap() && texture->GetDimension() == 2)
                    texture->GetSettings().m_MipBias += bias;
                texture->ApplySettings();
            }
        }

        void OffsetCameras(int32_t i, int32_t j, int32_t n)
        {
            for (const SavedCamera& saved : m_Cameras)
            {
                // Looked up by ID for each tile, since a frame is rendered in between and the
                // camera may be gone.
                Camera* camera = PPtr<Camera>(saved.id).ResolveChecked();
                if (camera == nullptr)
                    continue;
                // Starts from the saved projection again; otherwise the shifts of successive tiles
                // would add up.
                RestoreProjection(*camera, saved);
                const Rectf rect = camera->GetCameraRect(true);
                if (rect.width <= 0.0f || rect.height <= 0.0f)
                    continue;
                Matrix4x4f projection = camera->GetProjectionMatrix();
                // The view is 2 units wide after projection, so a pixel is 1 / (width / 2). With n
                // = 2 and width 100, i = 0 gives -0.5 / 50 = -0.01 and i = 1 gives 0.
                const float dx = ((float)i / (float)n - 0.5f) / (rect.width * 0.5f);
                const float dy = ((float)j / (float)n - 0.5f) / (rect.height * 0.5f);
                if (camera->GetOrthographic())
                {
                    // w is 1 here, so the translation column moves the image directly.
                    projection.m_Data[12] -= dx;
                    projection.m_Data[13] -= dy;
                }
                else
                {
                    // These terms are multiplied by z and then divided by w = -z, so adding here
                    // moves the image the same way as subtracting does in the orthographic case.
                    projection.m_Data[8] += dx;
                    projection.m_Data[9] += dy;
                }
                camera->SetProjectionMatrix(projection);
            }
        }

        void Restore()
        {
            SetGlobalAnisoLimits(m_MinAniso, m_MaxAniso);
            for (const SavedMipBias& saved : m_MipBiases)
                if (Texture* texture = PPtr<Texture>(saved.id).ResolveChecked())
                {
                    texture->GetSettings().m_MipBias = saved.mipBias;
                    texture->ApplySettings();
                }
            for (const SavedCamera& saved : m_Cameras)
                if (Camera* camera = PPtr<Camera>(saved.id).ResolveChecked())
                {
                    camera->SetNormalizedViewportRect(saved.viewport);
                    RestoreProjection(*camera, saved);
                }
        }

    private:
        struct SavedCamera
        {
            InstanceID id;
            Rectf viewport;
            Matrix4x4f projection;
            // The projection was not explicit at Save, so the camera derives it again and the
            // saved matrix is not used.
            bool automatic;
            bool physical;
        };
        struct SavedMipBias
        {
            InstanceID id;
            float mipBias;
        };

        // Physical mode is tested first because such a camera may also count as automatic, and it
        // needs its mode switched on again.
        static void RestoreProjection(Camera& camera, const SavedCamera& saved)
        {
            if (saved.physical)
            {
                // A tile's explicit matrix also took the skybox's implicit one.
                camera.RestoreImplicitProjection();
                camera.SetPhysicalMode(true);
            }
            else if (saved.automatic)
                camera.RestoreImplicitProjection();
            else
                camera.SetProjectionMatrix(saved.projection);
        }

        std::vector<SavedCamera> m_Cameras;
        std::vector<SavedMipBias> m_MipBiases;
        int32_t m_MinAniso = 0, m_MaxAniso = 0;
    };

    void PlayerLoopCaptureScreenshot()
    {
        // The OpenGL ES shell captures while presenting; Metal frames here.
        GfxDevice* device = GetGfxDevicePtr();
        if (device != nullptr && device->GetRenderer() == kGfxRendererMetal)
            UpdateCaptureScreenshot();
    }

    void Registered() {}
    void Initialize()
    {
        // The exchange returns the old value, so a repeated call does nothing until Cleanup has
        // run.
        if (s_Initialized.exchange(true))
            return;
        s_Interface = new CaptureScreenshotImplementation();
        SetCaptureScreenshotInterface(s_Interface);
        s_StoreThread = new Thread();
        SetPlayerLoopSystemCallback("PostLateUpdate/UpdateCaptureScreenshot", &PlayerLoopCaptureScreenshot);
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ScreenCapture.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
    }
    void Cleanup()
    {
        if (!s_Initialized.exchange(false))
            return;
        // Unhooked before the delete, so the interface pointer never refers to a freed object.
        if (GetCaptureScreenshotInterface() == s_Interface)
            SetCaptureScreenshotInterface(nullptr);
        delete s_Interface;
        s_Interface = nullptr;
        // Lets a store in progress finish its file before its thread is deleted.
        WaitForScreenshotStore();
        delete s_StoreThread;
        s_StoreThread = nullptr;
        // A request not yet captured is dropped.
        s_Pending = false;
        s_PendingPath.clear();
    }
}

void FreeCapturedScreen(CapturedScreen& screen)
{
    if (screen.pixels != nullptr)
        FreeWithLabel(screen.pixels, kMemScreenCapture);
    // Clears the freed pointer too, so a second call does nothing.
    screen = CapturedScreen();
}

bool CaptureScreenshotImplementation::IsCapturePending()
{
    return s_Pending;
}

void CaptureScreenshotImplementation::Capture()
{
    UpdateCaptureScreenshot();
}

// Records the request and returns; no pixels are read here. A refused path leaves an earlier
// pending request as it was.
void CaptureScreenshot(const core::string& path, int32_t superSize, int32_t stereoMode)
{
    const core::string full = AppendPathName(GetPlatformFolders().GetDocumentsPath(), path);
    if (LeavesFolder(path))
    {
        ErrorString(FormatString("Failed to store screen shot (%s)", full.c_str()));
        return;
    }
    s_PendingPath = full;
    s_Pending = true;
    // Negative values become 0; 0 and 1 both give the plain screen size.
    s_PendingSuperSize = std::clamp(superSize, 0, (int32_t)kMaxScreenshotSuperSize);
    s_PendingStereoMode = stereoMode;
}

core::string GetPendingScreenshotPath()
{
    return s_Pending ? s_PendingPath : core::string();
}

int32_t GetPendingScreenshotSuperSize()
{
    return s_PendingSuperSize;
}

// On success the caller owns the pixels and must free them. The stereo mode is not used.
bool CaptureScreenImage(int32_t superSize, int32_t, CapturedScreen& screen)
{
    ScreenManager* manager = GetScreenManagerPtr();
    GfxDevice* device = GetGfxDevicePtr();
    if (manager == nullptr || device == nullptr)
        return false;
    const int32_t width = manager->GetWidth(), height = manager->GetHeight();
    const int32_t n = superSize < 2 ? 1 : superSize;
    // Tests the final size before width * n is formed in 32 bits. A super size of 4 counts sixteen
    // times the screen's pixels.
    if (width <= 0 || height <= 0 || (uint64_t)width * (uint64_t)height * (uint64_t)n * (uint64_t)n > kMaxScreenshotPixels)
        return false;
    if (!AllocateScreen(screen, width * n, height * n))
    {
        FreeCapturedScreen(screen);
        return false;
    }
    if (n == 1)
    {
        // The plain size reads the current frame straight into the result, without rendering again
        // or touching cameras and textures.
        if (device->CaptureScreenshot(0, 0, width, height, screen.pixels))
            return true;
        FreeCapturedScreen(screen);
        return false;
    }
    // Tiles interleaved pixel by pixel: tile (i, j) is the frame rendered
    // with every camera moved by (i / n, j / n) of a pixel and fills the
    // result's pixels (x n + i, y n + j).
    CapturedScreen tile;
    if (!AllocateScreen(tile, width, height))
    {
        FreeCapturedScreen(screen);
        return false;
    }
    SuperSizeState saved;
    saved.Save(n);
    bool ok = true;
    for (int32_t j = 0; j < n && ok; ++j)
        for (int32_t i = 0; i < n && ok; ++i)
        {
            saved.OffsetCameras(i, j, n);
            PlayerRenderDisplay(0);
            ok = device->CaptureScreenshot(0, 0, width, height, tile.pixels);
            // With n = 2 and a width of 100, pixel (3, 5) of tile (1, 0) lands at (7, 10) in the
            // 200-wide result, byte (10 * 200 + 7) * 4 = 8028.
            for (int32_t y = 0; y < height && ok; ++y)
                for (int32_t x = 0; x < width; ++x)
                    std::memcpy(screen.pixels + (((size_t)(y * n + j) * (size_t)screen.width) + (size_t)(x * n + i)) * 4,
                                tile.pixels + ((size_t)y * (size_t)width + (size_t)x) * 4, 4);
        }
    // A failed tile only ends the loops, so the state is put back on that path as well.
    saved.Restore();
    FreeCapturedScreen(tile);
    if (!ok)
        FreeCapturedScreen(screen);
    return ok;
}

void UpdateCaptureScreenshot()
{
    if (!s_Pending)
        return;
    CapturedScreen screen;
    if (CaptureScreenImage(s_PendingSuperSize, s_PendingStereoMode, screen))
    {
        // The job takes over the pixels, so they are not freed here.
        StoreJob* job = new StoreJob{s_PendingPath, screen};
        // The thread runs one store at a time; if the previous one is still encoding, the main
        // thread blocks here.
        WaitForScreenshotStore();
        if (s_StoreThread != nullptr)
            s_StoreThread->Run(&StoreScreenshotJob, job);
        else
            StoreScreenshotJob(job);
    }
    else
        ErrorString("Failed to capture screen shot");
    // Cleared after a failure too, so a failed capture is reported once and not tried again next
    // frame.
    s_Pending = false;
    s_PendingPath.clear();
}

void WaitForScreenshotStore()
{
    if (s_StoreThread != nullptr)
        s_StoreThread->WaitForExit(false);
}

// The leading :: below selects the free function, as the plain name would find this member first.
void ScreenCaptureBindings::CaptureScreenshot(mrt::String* path, int32_t superSize, int32_t stereoMode)
{
    IcallStringArgument text(path);
    ::CaptureScreenshot(text.ToString(), superSize, stereoMode);
}

void RegisterScreenCaptureModule()
{
    // The descriptor's address identifies the module, so registering it twice has no effect.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_Descriptor)
            return;
    RegisterModuleLifecycle(&s_Descriptor, &Registered, &Initialize, &Cleanup);
}
