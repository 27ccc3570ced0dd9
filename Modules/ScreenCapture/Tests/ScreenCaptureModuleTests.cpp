/*
 * Runs the capture functions end to end with the engine's global services replaced: a 5 x 3
 * screen, a documents folder under /tmp and a device whose pixels are computed from their
 * coordinates. A test records a request, calls UpdateCaptureScreenshot itself in place of a
 * frame's end, joins the store thread and decodes the written PNG with libpng. The join has to
 * come before a look at the file, which another thread writes. One test swaps in a real GLES
 * device with a small render target, and another samples cameras, textures and aniso limits from
 * inside the device's read.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Modules/ScreenCapture/ScreenCapture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/File/PlatformFolders.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "testing/EngineTestEnvironment.h"

namespace ScreenCaptureModuleTestsFile
{

namespace
{
void NoAdditions(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&NoAdditions);

class TestFolders : public PlatformFolders
{
public:
    explicit TestFolders(std::string documents) : m_Documents(std::move(documents)) {}
    core::string GetBundlePath() override { return "/nonexistent"; }
    core::string GetDocumentsPath() override { return m_Documents.c_str(); }
    core::string GetLibraryPath() override { return m_Documents.c_str(); }
    core::string GetCachesPath() override { return m_Documents.c_str(); }
    bool SetExcludeFromBackup(const char*, bool) override { return true; }

private:
    std::string m_Documents;
};

// Width and height differ, so code that swaps them gives a file of the wrong shape.
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 5; }
    int GetHeight() const override { return 3; }
};

// The back buffer: pixel (x, y) from the bottom is (x, y, reads, 0x80).
class BackBufferDevice : public RecordingGfxDevice
{
public:
    // Stands in for the GPU read. The call is counted before the hook and the failure check, so
    // failed reads count too, and blue carries the number of the read, starting at 1. A failed
    // read leaves the output untouched.
    bool CaptureScreenshot(int32_t, int32_t, int32_t width, int32_t height, uint8_t* out) override
    {
        ++reads;
        if (onRead)
            onRead();
        if (fail)
            return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows are packed without padding: pixel (4, 2) of a 5-wide read starts at byte (2
                // * 5 + 4) * 4 = 56.
                uint8_t* p = out + ((size_t)y * width + x) * 4;
                p[0] = (uint8_t)x;
                p[1] = (uint8_t)y;
                p[2] = (uint8_t)reads;
                p[3] = 0x80;
            }
        return true;
    }
    bool fail = false;
    int reads = 0;
    // Called at each read, while the frame it reads is still set up.
    std::function<void()> onRead;
};

// A decoded file. All fields stay zero and rgb empty when the file can't be opened as a PNG, so a
// missing file shows up as width 0.
struct Png
{
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> rgb;
};

// Uses libpng's simplified API, which needs the version field set before the first call. Rows come
// out top first and tightly packed, because the row stride passed is 0.
Png ReadPng(const std::string& path)
{
    Png out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    out.width = (int)image.width;
    out.height = (int)image.height;
    // Taken before the format is overwritten below, so it tells the channels of the file itself
    // and not of the decoded copy.
    out.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    // The buffer size depends on the requested format, so this precedes the resize: 5 x 3 in RGB
    // needs 45 bytes.
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr);
    return out;
}

// Puts the fakes in place of the global services for one test and gives the previous screen
// manager and device back afterwards. The screen and device are members, so the globals must stop
// pointing at them before the fixture dies.
class ScreenCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/vz-screenshots-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        folders = new TestFolders(folder);
        SetPlatformFolders(folders);
        previousScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
        previousDevice = SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The store thread may still be writing into the folder that is removed below, and a test
        // may end without joining it.
        WaitForScreenshotStore();
        SetGfxDevice(previousDevice);
        SetScreenManager(previousScreen);
        SetPlatformFolders(nullptr);
        delete folders;
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    TestFolders* folders = nullptr;
    TestScreen screen;
    ScreenManager* previousScreen = nullptr;
    BackBufferDevice device;
    GfxDevice* previousDevice = nullptr;
};
}

TEST_F(ScreenCaptureTest, RequestsLandInTheDocumentsFolderAsRGB)
{
    ASSERT_NE(GetCaptureScreenshotInterface(), nullptr);
    CaptureScreenshot("shot.png", 1, 0);
    const core::string relative = GetPendingScreenshotPath();
    // A leading slash must not double the separator, so both spellings give the same path. This
    // request also replaces the first and carries super size 0, and the file below still comes out
    // at 5 x 3, as for size 1.
    CaptureScreenshot("/shot.png", 0, 0);
    EXPECT_EQ(GetPendingScreenshotPath(), relative);
    EXPECT_EQ(std::string(relative.c_str()), folder + "/shot.png");
    EXPECT_TRUE(GetCaptureScreenshotInterface()->IsCapturePending());
    GetCaptureScreenshotInterface()->Capture();
    EXPECT_FALSE(GetCaptureScreenshotInterface()->IsCapturePending());
    WaitForScreenshotStore();
    const Png png = ReadPng(folder + "/shot.png");
    ASSERT_EQ(png.width, 5);
    ASSERT_EQ(png.height, 3);
    EXPECT_EQ(png.channels, 3) << "no alpha channel";
    // The file's top row is the back buffer's last.
    EXPECT_EQ(png.rgb[0], 0);
    // Green holds the device row, so 2 in the first pixel means that the file starts with the
    // highest row.
    EXPECT_EQ(png.rgb[1], 2);
    // The last pixel, at byte (2 * 5 + 4) * 3 = 42: column 4 of device row 0.
    EXPECT_EQ(png.rgb[(2 * 5 + 4) * 3], 4);
    EXPECT_EQ(png.rgb[(2 * 5 + 4) * 3 + 1], 0);

    // Two requests in one frame: one file at the second path.
    CaptureScreenshot("first.png", 1, 0);
    CaptureScreenshot("second.png", 1, 0);
    UpdateCaptureScreenshot();
    // A second capture waits for the first store before starting its own.
    CaptureScreenshot("third.png", 1, 0);
    UpdateCaptureScreenshot();
    WaitForScreenshotStore();
    EXPECT_FALSE(std::filesystem::exists(folder + "/first.png"));
    EXPECT_EQ(ReadPng(folder + "/second.png").width, 5);
    EXPECT_EQ(ReadPng(folder + "/third.png").width, 5);
}

TEST_F(ScreenCaptureTest, SuperSizesAreClampedAndMultiplyTheFile)
{
    // This request is never captured: the next one replaces it, so the test pays for no 16 x 16
    // tiles.
    CaptureScreenshot("big.png", 20, 0);
    EXPECT_EQ(GetPendingScreenshotSuperSize(), 16);
    CaptureScreenshot("double.png", 2, 0);
    const int before = device.reads;
    UpdateCaptureScreenshot();
    WaitForScreenshotStore();
    EXPECT_EQ(device.reads - before, 4) << "one read per tile";
    const Png png = ReadPng(folder + "/double.png");
    ASSERT_EQ(png.width, 10);
    ASSERT_EQ(png.height, 6);
    // Result pixel (x n + i, y n + j) is tile (i, j)'s pixel (x, y).
    const int fromBottom = 1, x = 3;
    // With x = 3 and row 1 from the bottom, tile (1, 1) lands at column 3 * 2 + 1 = 7 and row 1 *
    // 2 + 1 = 3 from the bottom, which is row 5 - 3 = 2 from the top. The byte offset is (2 * 10 +
    // 7) * 3 = 81, and the pixel must still carry its tile coordinates (3, 1).
    const uint8_t* p = &png.rgb[((5 - (fromBottom * 2 + 1)) * 10 + x * 2 + 1) * 3];
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 1);
}

// The changed state exists just while the tiles are rendered, so it is sampled from the device's
// read hook and compared with the state before and after the capture.
TEST_F(ScreenCaptureTest, SuperSizeTilesMoveEveryCameraBySubPixelsAndGiveTheStateBack)
{
    GameObject* perspectiveObject = CreateGameObjectWithComponents("Perspective", "Transform", "Camera", nullptr);
    GameObject* orthographicObject = CreateGameObjectWithComponents("Orthographic", "Transform", "Camera", nullptr);
    Camera& perspective = *perspectiveObject->QueryComponent<Camera>();
    Camera& orthographic = *orthographicObject->QueryComponent<Camera>();
    orthographic.SetOrthographic(true);
    // The perspective camera's projection is set by hand; the other's is automatic.
    Matrix4x4f explicitProjection = perspective.GetProjectionMatrix();
    // Makes the matrix differ from the one the camera would compute, so a restore that merely
    // recomputed it would be noticed.
    explicitProjection.m_Data[0] = 0.75f;
    perspective.SetProjectionMatrix(explicitProjection);
    const Matrix4x4f automatic = orthographic.GetProjectionMatrix();
    Texture2D* mipped = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(mipped->InitTexture(8, 8, 4, kTextureCreateMipChain, 1, -1));
    // A bias other than zero shows that the capture adds to the texture's own value and later
    // returns to it.
    mipped->GetSettings().m_MipBias = 0.25f;
    Texture2D* flat = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(flat->InitTexture(8, 8, 4, 0, 1, 1));

    struct Tile
    {
        float perspective8, perspective9, orthographic12, orthographic13, mippedBias, flatBias;
        int32_t minAniso, maxAniso;
    };
    std::vector<Tile> tiles;
    // The hook holds references to locals of this test, so it is cleared after the capture; the
    // device outlives them.
    device.onRead = [&] {
        Tile t;
        t.perspective8 = perspective.GetProjectionMatrix().m_Data[8];
        t.perspective9 = perspective.GetProjectionMatrix().m_Data[9];
        t.orthographic12 = orthographic.GetProjectionMatrix().m_Data[12];
        t.orthographic13 = orthographic.GetProjectionMatrix().m_Data[13];
        t.mippedBias = mipped->GetSettings().m_MipBias;
        t.flatBias = flat->GetSettings().m_MipBias;
        GetGlobalAnisoLimits(t.minAniso, t.maxAniso);
        tiles.push_back(t);
    };
    int32_t minAniso = 0, maxAniso = 0;
    GetGlobalAnisoLimits(minAniso, maxAniso);
    CaptureScreenshot("tiles.png", 2, 0);
    UpdateCaptureScreenshot();
    WaitForScreenshotStore();
    device.onRead = nullptr;

    // The 5 x 3 screen: tile (i, j) moves by ((i / 2 - 0.5) / 2.5, (j / 2 - 0.5) / 1.5), rows first.
    ASSERT_EQ(tiles.size(), 4u);
    // A pixel of the 5-wide screen spans 2 / 5 = 0.4 in clip space, so tile 0 moves by half a
    // pixel, -0.2, and tile 1 by (0.5 - 0.5) / 2.5 = 0. Vertically the same sum gives -0.333 and
    // 0.
    const float dx[2] = {-0.5f / 2.5f, 0.0f}, dy[2] = {-0.5f / 1.5f, 0.0f};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const int i = k % 2, j = k / 2;
        // A perspective projection divides by -z, so an offset in the z terms (8 and 9) becomes a
        // constant shift of opposite sign. An orthographic one has w = 1 and takes the shift in
        // the translation terms (12 and 13), hence the minus there. Both pictures move the same
        // way.
        EXPECT_FLOAT_EQ(tiles[k].perspective8, explicitProjection.m_Data[8] + dx[i]);
        EXPECT_FLOAT_EQ(tiles[k].perspective9, explicitProjection.m_Data[9] + dy[j]);
        EXPECT_FLOAT_EQ(tiles[k].orthographic12, automatic.m_Data[12] - dx[i]);
        EXPECT_FLOAT_EQ(tiles[k].orthographic13, automatic.m_Data[13] - dy[j]);
        EXPECT_FLOAT_EQ(tiles[k].mippedBias, 0.25f - 2.0f) << "-1 - log2(2) for a 2D texture with mips";
        EXPECT_FLOAT_EQ(tiles[k].flatBias, 0.0f);
        EXPECT_EQ(tiles[k].minAniso, 16);
        EXPECT_EQ(tiles[k].maxAniso, 16);
    }
    // The mode matters as well as the matrix: the camera with the automatic projection must not be
    // left with a fixed one.
    EXPECT_EQ(perspective.GetProjectionMatrixMode(), kProjectionExplicit);
    // Compared byte for byte, so a matrix that only comes close to the old one fails.
    EXPECT_EQ(std::memcmp(perspective.GetProjectionMatrix().m_Data, explicitProjection.m_Data, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(orthographic.GetProjectionMatrixMode(), kProjectionImplicit);
    EXPECT_EQ(std::memcmp(orthographic.GetProjectionMatrix().m_Data, automatic.m_Data, sizeof(Matrix4x4f)), 0);
    EXPECT_FLOAT_EQ(mipped->GetSettings().m_MipBias, 0.25f);
    int32_t minAfter = 0, maxAfter = 0;
    GetGlobalAnisoLimits(minAfter, maxAfter);
    EXPECT_EQ(minAfter, minAniso);
    EXPECT_EQ(maxAfter, maxAniso);
    DestroySingleObject(mipped);
    DestroySingleObject(flat);
    DestroyObjectHighLevel(perspectiveObject, true);
    DestroyObjectHighLevel(orthographicObject, true);
}

TEST_F(ScreenCaptureTest, OnMesaTheFileHoldsTheBackBufferAsItReadsBack)
{
    GlesPictureSupport::InstallFormatServices();
    GlesTestContext context;
    ASSERT_TRUE(context.Ok()) << context.Error();
    // The caps are global and are replaced for this device, so they are kept here and put back at
    // the end.
    const GraphicsCaps saved = GetGraphicsCaps();
    GraphicsCaps caps;
    GfxDeviceGLES* gles = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
    InitCallLayerGLES(gles->GetCallLayer(), caps, 4);
    gles->InitOnPreparedLayer(4);
    GetGraphicsCaps() = caps;
    SetGfxDevice(gles);
    // A 5 x 3 target stands for the back buffer: red, with green at the
    // bottom-left 2 x 1, so that rows and columns show.
    RenderTexture* target = CreateObjectOfType<RenderTexture>();
    target->Reset();
    target->SetWidth(5);
    target->SetHeight(3);
    target->SetDepthFormat(0);
    RenderTexture::SetActive(target);
    gles->Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Confines the second clear to x 0 to 1 of row 0; the rest stays red.
    gles->SetScissorRect(RectInt(0, 0, 2, 1));
    gles->Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    gles->DisableScissor();
    // The shell binds the presented frame for reading before it captures.
    gles->GetCallLayer().BindFramebuffer(1, gles->GetFramebufferCache()->GetActiveFramebuffer());

    CaptureScreenshot("mesa.png", 1, 0);
    UpdateCaptureScreenshot();
    WaitForScreenshotStore();
    Image back(5, 3, 4);
    ASSERT_TRUE(gles->ReadbackImage(&back, 0, 0, 5, 3, 0, 0));
    const Png png = ReadPng(folder + "/mesa.png");
    ASSERT_EQ(png.width, 5);
    ASSERT_EQ(png.height, 3);
    // The file runs from the top, the read-back from the bottom; no alpha.
    std::vector<unsigned char> expected;
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x)
        {
            // File row 0 is read-back row 2, which starts at byte 2 * 5 * 4 = 40.
            const uint8_t* p = back.GetImageData() + ((size_t)(2 - row) * 5 + x) * 4;
            expected.insert(expected.end(), {p[0], p[1], p[2]});
        }
    EXPECT_EQ(png.rgb, expected);
    EXPECT_EQ(png.rgb[(2 * 5 + 0) * 3 + 1], 255) << "bottom-left is green";
    EXPECT_EQ(png.rgb[0], 255) << "top-left is red";

    // The target is released while the device that rendered to it is still current; the fixture's
    // device takes over before the GLES one is deleted.
    RenderTexture::SetActive(nullptr);
    DestroySingleObject(target);
    SetGfxDevice(&device);
    DeleteGfxDevice(gles);
    SetCurrentCallLayer(nullptr);
    GetGraphicsCaps() = saved;
}

TEST_F(ScreenCaptureTest, FailuresAreReportedAndPathsStayInsideTheFolder)
{
    GfxLogCapture log;
    device.fail = true;
    CaptureScreenshot("failed.png", 1, 0);
    UpdateCaptureScreenshot();
    // A failed read still uses up the request, so it is not tried again on the next frame.
    EXPECT_EQ(GetPendingScreenshotPath(), core::string());
    EXPECT_FALSE(std::filesystem::exists(folder + "/failed.png"));
    EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), "Failed to capture screen shot"), log.messages.end());

    device.fail = false;
    // The second path goes down before it climbs out, so looking at the start of a path is not
    // enough to refuse it.
    for (const char* path : {"../outside.png", "sub/../../outside.png", ".."})
    {
        log.messages.clear();
        CaptureScreenshot(path, 1, 0);
        EXPECT_EQ(GetPendingScreenshotPath(), core::string()) << path;
        ASSERT_EQ(log.messages.size(), 1u) << path;
        // rfind with position 0 tests for a prefix, since the rest of the message varies with the
        // path.
        EXPECT_EQ(log.messages[0].rfind("Failed to store screen shot (", 0), 0u) << log.messages[0];
    }
    // An unwritable place fails at the store.
    log.messages.clear();
    CaptureScreenshot("missing-folder/shot.png", 1, 0);
    UpdateCaptureScreenshot();
    WaitForScreenshotStore();
    // The path lies inside the documents folder, so the request is accepted and the read succeeds;
    // the single message comes from the store and names the full path.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Failed to store screen shot (" + folder + "/missing-folder/shot.png)");
}

TEST_F(ScreenCaptureTest, TheScriptCallRecordsTheRequest)
{
    // The enum parameter crosses the script boundary as a plain int32_t.
    static mrt::InternalCall<void(mrt::String*, int32_t, int32_t)> call(
        "VezozEngine.ScreenCapture::CaptureScreenshot(System.String,System.Int32,VezozEngine.ScreenCapture/StereoScreenCaptureMode)");
    call(mrt::Str("scripted.png").Get(), 3, 0);
    EXPECT_EQ(std::string(GetPendingScreenshotPath().c_str()), folder + "/scripted.png");
    EXPECT_EQ(GetPendingScreenshotSuperSize(), 3);
    // The pending request outlives a test. Replacing it with a 1x capture and performing it keeps
    // it from leaking into the next one; TearDown joins the store.
    CaptureScreenshot("scripted.png", 1, 0);
    UpdateCaptureScreenshot();
}

}
