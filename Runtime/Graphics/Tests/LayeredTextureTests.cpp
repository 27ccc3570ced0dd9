/*
 * Exercises volume, 2D array and cube array textures from creation through upload, serialization,
 * script calls and background streaming. The fixture copies the graphics caps, raises them to
 * known limits and installs a recording device before each test, then puts both back, so a test
 * may lower a cap halfway without harming the next. Uploads end in the recording device, which
 * keeps the descriptor and the bytes, and the tests compare those with the sizes the texture
 * reports. Textures are created as engine objects, so each test destroys its own while the
 * recording device is still installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Graphics/CubemapArrayTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Math/Color.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/TestClasses.h"

namespace LayeredTextureTestsFile
{

namespace
{
// Keeps the volume and array uploads besides what the texture device keeps.
class LayeredDevice : public TextureRecordingDevice
{
public:
    // The qualified base call goes straight to RecordingGfxDevice, past any override in
    // TextureRecordingDevice, before the upload is kept here. The two overrides below follow the
    // same pattern.
    void UploadTexture3D(TextureID id, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTexture3D(id, upload);
        Keep(*upload);
    }
    void UploadTexture2DArray(TextureID id, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTexture2DArray(id, upload);
        Keep(*upload);
    }
    void UploadTextureCubeArray(TextureID id, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTextureCubeArray(id, upload);
        Keep(*upload);
    }
    // Copies the descriptor as it stands, including its data pointer, which may no longer be valid
    // once the texture frees its pixels. The bytes are therefore copied during the call, and tests
    // should read lastBytes rather than follow the pointer in a kept entry.
    void Keep(const GfxTextureUpload& upload)
    {
        layered.push_back(upload);
        // Clearing first means an upload without data leaves lastBytes empty instead of showing
        // the bytes of the one before.
        lastBytes.clear();
        if (upload.data != nullptr)
            lastBytes.assign(upload.data, upload.data + upload.size);
    }
    // One entry for each volume, array or cube array upload, in call order. Tests clear it to
    // count from a known point.
    std::vector<GfxTextureUpload> layered;
    // Holds the bytes of the latest kept upload only.
    std::vector<uint8_t> lastBytes;
};

class LayeredTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy has to come before the writes below, because they go through a reference to the
        // shared caps.
        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotSupport = 2;
        caps.maxTextureSize = 16384;
        // A cube takes six slices, so 2048 slices hold 341 whole cubes (341 x 6 = 2046). That is
        // the maximum the cube array messages quote.
        caps.maxTextureArraySlices = 2048;
        caps.has3DTexture = caps.has2DArrayTexture = caps.hasCubeArrayTexture = true;
        // The device that was active is returned here and kept, since TearDown needs it to undo
        // the swap.
        previous = SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The recording device is a member and dies with the fixture, so the global has to stop
        // pointing at it first.
        SetGfxDevice(previous);
        GetGraphicsCaps() = savedCaps;
    }
    // Looks for the text anywhere inside a captured message, so a prefix or suffix added by the
    // logger does not matter. One match in the whole capture is enough, whatever its position.
    static bool Logged(const GfxLogCapture& log, const std::string& text)
    {
        for (const std::string& m : log.messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The caller owns the result and ends it with DestroySingleObject. The object has no size or
    // pixels until InitTexture succeeds.
    template<class T>
    static T* New()
    {
        return CreateObjectOfType<T>(kMemTexture);
    }

    // Declared in the fixture, so each test starts with an empty record.
    LayeredDevice device;
    GfxDevice* previous = nullptr;
    GraphicsCaps savedCaps;
};

// One creation on a fresh texture, which goes again afterwards.
template<class T>
bool Create(int32_t width, int32_t height, int32_t count, int32_t format, bool mips)
{
    // The object exists before InitTexture is asked, so it is destroyed whether the creation was
    // accepted or refused, and only the answer leaves the function.
    T* texture = CreateObjectOfType<T>(kMemTexture);
    const bool ok = texture->InitTexture(width, height, count, format, mips);
    DestroySingleObject(texture);
    return ok;
}

// True for n = 0 as well, so callers check the data size separately before relying on the fill.
bool AllBytes(const uint8_t* p, uint64_t n, uint8_t value)
{
    for (uint64_t i = 0; i < n; ++i)
        if (p[i] != value)
            return false;
    return true;
}
}

TEST_F(LayeredTextureTest, CreationLimitsRefuseWithTheirMessages)
{
    // Each row's create must return false. Rows expecting a refusal return the creation's own
    // answer, while rows expecting success negate it and carry a null message, which then demands
    // an empty log.
    struct Case
    {
        const char* what;
        int32_t npot;
        bool (*create)();
        const char* message;
    };
    // The rows sit on the edges: 342 x 6 = 2052 slices is over 2048, and 16384 x 16384 x 2 slices
    // x 4 bytes is exactly 2^31 bytes, which already counts as too large.
    const Case cases[] = {
        {"342 cubes need 2052 slices", 2, [] { return Create<CubemapArray>(1, 1, 342, 4, false); },
         "TextureCubeArray has out of range cubemap count (got 342 max supported 341)"},
        {"341 cubes fit", 2, [] { return !Create<CubemapArray>(1, 1, 341, 4, false); }, nullptr},
        {"cube array height", 2, [] { return Create<CubemapArray>(4, 16385, 1, 4, false); },
         "TextureCubeArray has out of range height (got 16385 max supported 16384)"},
        {"array depth", 2, [] { return Create<Texture2DArray>(4, 4, 2049, 4, false); },
         "Texture2DArray has out of range depth (got 2049 max supported 2048)"},
        {"array format", 2, [] { return Create<Texture2DArray>(4, 4, 1, 99, false); },
         "Invalid texture format (99) for Texture2DArray"},
        {"array of exactly 2 GB", 2, [] { return Create<Texture2DArray>(16384, 16384, 2, 4, false); },
         "Texture2DArray is too large; only support up to 2GB sizes"},
        {"volume width 2049", 2, [] { return Create<Texture3D>(2049, 1, 1, 4, false); },
         "Texture3D has out of range width / height / depth (2049x1x1, max allowed 2048)"},
        {"negative volume depth", 2, [] { return Create<Texture3D>(4, 4, -4, 4, false); },
         "Texture3D has out of range width / height / depth (4x4x-4, max allowed 2048)"},
        {"NPOT volume with mips", 1, [] { return Create<Texture3D>(3, 4, 4, 4, true); },
         "NPOT Texture3D is not supported (3x4x4)"},
        {"NPOT volume without mips", 1, [] { return !Create<Texture3D>(3, 4, 4, 4, false); }, nullptr},
        {"compressed volume", 2, [] { return Create<Texture3D>(4, 4, 4, 10, false); },
         "Texture3D does not support compressed formats (format 10)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set for each row because the NPOT rows need the value 1, under which a 3 x 4 x 4 volume
        // is refused with mips and accepted without them.
        GetGraphicsCaps().npotSupport = c.npot;
        // A new capture for each row keeps a message from an earlier row from satisfying this one.
        GfxLogCapture log;
        EXPECT_FALSE(c.create());
        if (c.message != nullptr)
            EXPECT_TRUE(Logged(log, c.message)) << (log.messages.empty() ? "" : log.messages.back());
        else
            EXPECT_TRUE(log.messages.empty());
    }
    // One byte under 2 GB is within the limit (not allocated here: the
    // exact-size refusal above shows where the line is drawn).
    EXPECT_FALSE(IsLayeredTextureTooLarge((1ull << 31) - 1));
    EXPECT_TRUE(IsLayeredTextureTooLarge(1ull << 31));

    // Both array kinds refuse at creation when the cap is off. Volumes are left out here because
    // they behave differently, as the test of unsupported textures shows.
    GetGraphicsCaps().has2DArrayTexture = GetGraphicsCaps().hasCubeArrayTexture = false;
    GfxLogCapture log;
    EXPECT_FALSE(Create<Texture2DArray>(4, 4, 1, 4, false));
    EXPECT_FALSE(Create<CubemapArray>(4, 4, 1, 4, false));
    EXPECT_TRUE(Logged(log, "Texture2DArray is not supported on this platform/GPU"));
    EXPECT_TRUE(Logged(log, "TextureCubeArray is not supported on this platform/GPU"));
}

// Checks the sizes and fill bytes of new textures first, then what one Apply hands to the device,
// and last what a second InitTexture does to an uploaded texture.
TEST_F(LayeredTextureTest, NewTexturesAreFilledLaidOutAndUploadedInOneCall)
{
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 2, 8, 4, true));
    // The largest side decides the count, and here that is the depth: 8, 4, 2, 1 gives four
    // levels.
    EXPECT_EQ(volume->GetMipmapCount(), 4);
    // Depth halves along with width and height and no side drops below 1, so the levels hold 64 +
    // 8 + 2 + 1 = 75 texels, or 300 bytes at 4 bytes each.
    EXPECT_EQ(volume->GetDataSize(), 4u * (4 * 2 * 8 + 2 * 1 * 4 + 1 * 1 * 2 + 1 * 1 * 1));
    // New volumes are filled with 0xCD, while both array kinds below are filled with 0xFF.
    EXPECT_TRUE(AllBytes(volume->GetPixelData(), volume->GetDataSize(), 0xCD));
    // One over the height of 2.
    EXPECT_EQ(volume->GetTexelSize().y, 0.5f);

    Texture2DArray* array = New<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(8, 4, 3, 4, true));
    EXPECT_EQ(array->GetMipmapCount(), 4);
    // A slice size covers the slice's whole mip chain and not just its top level, which is why the
    // data size is simply three times it.
    EXPECT_EQ(array->GetSliceSize(), CalculateMipChainSize(8, 4, 4, 4));
    EXPECT_EQ(array->GetDataSize(), array->GetSliceSize() * 3);
    EXPECT_TRUE(AllBytes(array->GetPixelData(), array->GetDataSize(), 0xFF));

    CubemapArray* cubes = New<CubemapArray>();
    // The height argument of 1 does not shape the faces. They take the width, so each is 4 x 4,
    // and two cubes give 2 x 6 = 12 slices.
    ASSERT_TRUE(cubes->InitTexture(4, 1, 2, 4, true));
    EXPECT_EQ(cubes->GetSliceCount(), 12);
    EXPECT_EQ(cubes->GetDataHeight(), 4) << "faces are square";
    EXPECT_EQ(cubes->GetDataSize(), cubes->GetFaceSize() * 12);
    EXPECT_TRUE(AllBytes(cubes->GetPixelData(), cubes->GetDataSize(), 0xFF));

    // False leaves the mip levels as they are, so only the upload is under test.
    volume->Apply(false);
    array->Apply(false);
    cubes->Apply(false);
    // Three textures with several levels and slices still make three uploads, in the order of the
    // Apply calls above.
    ASSERT_EQ(device.layered.size(), 3u);
    // The meaning of faceSize depends on the kind of texture: the depth in texels for a volume,
    // but the bytes of one slice or face for the arrays below.
    EXPECT_EQ(device.layered[0].faceSize, 8u) << "a volume's depth";
    EXPECT_EQ(device.layered[0].mipCount, 4);
    EXPECT_EQ(device.layered[1].faceSize, array->GetSliceSize());
    EXPECT_EQ(device.layered[1].size, array->GetDataSize());
    // Dividing the total by the bytes of one face gives 12 faces, and dividing by six gives the
    // two cubes.
    EXPECT_EQ(device.layered[2].size / device.layered[2].faceSize / 6, 2u);
    EXPECT_TRUE(volume->IsUploaded() && array->IsUploaded() && cubes->IsUploaded());
    EXPECT_EQ(Texture::FindTextureByID(array->GetTextureID()), array);

    // A new creation deletes the device texture first.
    const int32_t deletes = device.Count("DeleteTexture");
    // The array was uploaded above, so this second creation has a device texture to delete. The
    // count is taken just before, so that only this deletion shows.
    ASSERT_TRUE(array->InitTexture(2, 2, 1, 4, false));
    EXPECT_EQ(device.Count("DeleteTexture"), deletes + 1);
    EXPECT_FALSE(array->IsUploaded());
    DestroySingleObject(volume);
    DestroySingleObject(array);
    DestroySingleObject(cubes);
}

// Covers both outcomes of applying an unreadable texture: pixels are released once the device has
// them, and kept when no upload could be made.
TEST_F(LayeredTextureTest, UnreadableAndUnsupportedTexturesKeepWhatTheyMust)
{
    GfxLogCapture log;
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, 4, false));
    // Has to precede Apply, which is the step that drops the pixels of an unreadable texture after
    // uploading them.
    volume->SetIsReadable(false);
    volume->Apply(false);
    EXPECT_EQ(volume->GetPixelData(), nullptr);
    ImageReference image;
    EXPECT_FALSE(volume->ExtractImage(&image, 0, false, 0));
    // Room for all 2 x 2 x 2 texels of level 0, though the call is expected to refuse.
    ColorRGBAf pixels[8];
    EXPECT_FALSE(volume->GetPixels(pixels, 0));
    EXPECT_TRUE(Logged(log, "Texture has no data"));

    // Switched off only now, after the first volume has been uploaded with support present.
    GetGraphicsCaps().has3DTexture = false;
    Texture3D* kept = New<Texture3D>();
    ASSERT_TRUE(kept->InitTexture(2, 2, 2, 4, false)) << "volume support is checked at upload only";
    kept->SetIsReadable(false);
    kept->Apply(false);
    // Nothing reached the device, so these pixels are the only copy and Apply must not free them,
    // unreadable or not.
    EXPECT_NE(kept->GetPixelData(), nullptr);
    EXPECT_FALSE(kept->IsUploaded());
    // The single entry is the first volume's upload. The second volume added none.
    EXPECT_EQ(device.layered.size(), 1u);

    // A compressed array with mips refuses the rebuild and still uploads.
    Texture2DArray* compressed = New<Texture2DArray>();
    ASSERT_TRUE(compressed->InitTexture(8, 8, 2, 10, true));
    // True asks for the mip levels to be rebuilt. The refusal is logged, but the upload of the
    // existing levels goes on.
    compressed->Apply(true);
    EXPECT_TRUE(Logged(log, "Rebuilding mipmaps of compressed 2DArray textures is not supported"));
    EXPECT_TRUE(compressed->IsUploaded());
    DestroySingleObject(volume);
    DestroySingleObject(kept);
    DestroySingleObject(compressed);
}

TEST_F(LayeredTextureTest, VolumeLevelsReadBackAsStackedSlices)
{
    // A 2 x 2 x 2 volume with mips has two levels, 32 bytes and then 4 bytes, so 36 in all.
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, 4, true));
    uint8_t* p = volume->GetPixelData();
    // i * 5 stays below 256 over all 36 bytes, so no two bytes are equal and a read from a wrong
    // offset shows.
    for (uint64_t i = 0; i < volume->GetDataSize(); ++i)
        p[i] = (uint8_t)(i * 5);
    // Level 1 is 1 x 1 x 1, so one color is enough.
    ColorRGBAf level1[1];
    ASSERT_TRUE(volume->GetPixels(level1, 1));
    // Level 1 starts after the 2 x 2 x 2 texels of level 0: byte 32.
    EXPECT_FLOAT_EQ(level1[0].r, (float)(uint8_t)(32 * 5) / 255.0f);
    GfxLogCapture log;
    // Levels 0 and 1 exist, so 2 is the first index out of range.
    EXPECT_FALSE(volume->GetPixels(level1, 2));
    EXPECT_TRUE(Logged(log, "Invalid mip level"));
    DestroySingleObject(volume);
}

namespace
{
// Writes the original once and reads it back twice, directly from the binary and through the type
// tree. Each copy is compared by its getters, by its pixels and by writing it out again, which
// also catches stored fields that no getter here covers.
template<class T>
void ExpectRoundTrip(T& original, uint64_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Both passes read these same bytes, so a difference between them comes from the read path and
    // not from the data.
    WriteObjectToBuffer(original, bytes);
    TypeTree tree;
    GenerateTypeTree(original, tree);
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        SCOPED_TRACE(throughTree ? "type tree" : "binary");
        T* copy = CreateObjectOfType<T>(kMemTexture);
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, T::GetTypeStatic()->className, tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_EQ(copy->GetDataWidth(), original.GetDataWidth());
        EXPECT_EQ(copy->GetSliceCount(), original.GetSliceCount());
        EXPECT_EQ(copy->GetMipmapCount(), original.GetMipmapCount());
        EXPECT_EQ(copy->GetFormat(), original.GetFormat());
        EXPECT_EQ(copy->GetStoredColorSpace(), original.GetStoredColorSpace());
        EXPECT_EQ(copy->GetSettings().m_WrapV, original.GetSettings().m_WrapV);
        // An assertion rather than an expectation, because memcmp below reads this many bytes from
        // both blocks.
        ASSERT_EQ(copy->GetDataSize(), size);
        ASSERT_NE(copy->GetPixelData(), nullptr);
        EXPECT_EQ(std::memcmp(copy->GetPixelData(), original.GetPixelData(), (size_t)size), 0);
        dynamic_array<uint8_t> again(kMemTempAlloc);
        WriteObjectToBuffer(*copy, again);
        EXPECT_TRUE(again.size() == bytes.size() && std::memcmp(again.data(), bytes.data(), bytes.size()) == 0);
        DestroySingleObject(copy);
    }
}

// Fills the pixels with i * 11 + 1 cut to a byte. As 11 is odd, the pattern repeats only every 256
// bytes, so data shifted by any other distance fails the comparison.
template<class T>
void Scribble(T& texture)
{
    for (uint64_t i = 0; i < texture.GetDataSize(); ++i)
        texture.GetPixelData()[i] = (uint8_t)(i * 11 + 1);
    texture.GetSettings().m_WrapV = 2;
}
}

// Each kind uses a different format and size, and Scribble runs last so that the data compared is
// a pattern and not the creation fill.
TEST_F(LayeredTextureTest, AllThreeRoundTripThroughBothReadPaths)
{
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, 63, true));
    Scribble(*volume);
    ExpectRoundTrip(*volume, volume->GetDataSize());
    Texture2DArray* array = New<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 4, 3, 4, true));
    // Set so that the color space comparison has a value chosen by the test to carry through the
    // file.
    array->SetStoredColorSpaceNoApply(1);
    Scribble(*array);
    ExpectRoundTrip(*array, array->GetDataSize());
    CubemapArray* cubes = New<CubemapArray>();
    ASSERT_TRUE(cubes->InitTexture(2, 2, 2, 1, true));
    cubes->SetStoredColorSpaceNoApply(1);
    Scribble(*cubes);
    ExpectRoundTrip(*cubes, cubes->GetDataSize());
    DestroySingleObject(volume);
    DestroySingleObject(array);
    DestroySingleObject(cubes);
}

namespace
{
// The first stored volume layout: a mip flag where the count now is.
struct Texture3DV1
{
    // Transfer writes the fields in this order, and the volume has no pixel block at all, so the
    // read must cope with a record of settings only.
    core::string m_Name;
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    int32_t m_Width = 16, m_Height = 8, m_Depth = 4, m_Format = 63;
    bool m_MipMap = true;
    // Poses as the real type, so the type tree built from this struct can be read into a
    // Texture3D.
    static const char* GetTypeString() { return "Texture3D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version recorded in the tree is what lets the reader tell this layout from the
        // current one.
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        TRANSFER(m_ForcedFallbackFormat);
        TRANSFER(m_DownscaleFallback);
        // Pads after the one-byte flag so that the integers that follow start aligned.
        transfer.Align();
        TRANSFER(m_Width);
        TRANSFER(m_Height);
        TRANSFER(m_Depth);
        TRANSFER(m_Format);
        TRANSFER(m_MipMap);
        transfer.Align();
    }
};
}

TEST_F(LayeredTextureTest, VersionOneVolumesReadTheMipFlag)
{
    Texture3DV1 old;
    TypeTree tree;
    BuildTypeTreeForValue(old, "Texture3D", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(old, bytes);
    Texture3D* t = New<Texture3D>();
    ASSERT_TRUE(ReadValueWithTypeTree(*t, "Texture3D", tree, bytes));
    // The set flag stands for every level down to one texel: 16, 8, 4, 2, 1.
    EXPECT_EQ(t->GetMipmapCount(), 5) << "the full chain of 16 x 8 x 4";
    EXPECT_EQ(t->GetDepth(), 4);
    DestroySingleObject(t);
}

namespace
{
// Stands in for a managed texture: its first field is the native address.
class LayeredTexturePeer final : public mrt::Object
{
    MRT_CLASS(LayeredTexturePeer, mrt::Object)
public:
    // Has to stay the first field, since the cached pointer calls in the test below read and write
    // the native address through it.
    void* m_CachedPtr = nullptr;
};
}

// Scripts create by full name; a graphics format outside the table maps to
// no texture format and the creation fails with the format message.
TEST_F(LayeredTextureTest, ScriptsCreateThroughTheInternalCalls)
{
    // Makes the peer class known to the managed runtime before any instance is created.
    TestClasses::Register("LayeredTextureTest.dll", [](mrt::Assembly& a) { a.Register<LayeredTexturePeer>("Tests", "LayeredTexturePeer"); });
    // Hides the Create template above within this test. The integers are width, height, depth or
    // slice count, graphics format and creation flags.
    typedef bool Create(mrt::Object*, int32_t, int32_t, int32_t, int32_t, int32_t);
    // Bound with its full parameter list, while the calls below are bound by name alone.
    static mrt::InternalCall<Create> volume(
        "VezozEngine.Texture3D::Internal_CreateImpl(VezozEngine.Texture3D,System.Int32,System.Int32,System.Int32,"
        "VezozEngine.Experimental.Rendering.GraphicsFormat,VezozEngine.Experimental.Rendering.TextureCreationFlags)");
    // Takes one integer fewer, because cube faces are square and a single size replaces width and
    // height.
    static mrt::InternalCall<bool(mrt::Object*, int32_t, int32_t, int32_t, int32_t)> cubes(
        "VezozEngine.CubemapArray::Internal_CreateImpl");
    static mrt::InternalCall<Create> array("VezozEngine.Texture2DArray::Internal_CreateImpl");
    static mrt::InternalCall<bool(mrt::Object*)> readable("VezozEngine.Texture2DArray::get_isReadable");
    static mrt::InternalCall<int32_t(int32_t, bool)> lookup(
        "VezozEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat");

    // The same texture format gives two graphics formats, one for each color space, and the
    // creations below use one of each.
    const int32_t srgb = lookup(4, true), linear = lookup(4, false);
    EXPECT_NE(srgb, linear);
    EXPECT_EQ(lookup(99999, true), 0) << "outside the table: no format";
    EXPECT_EQ(lookup(-3, false), 0);

    mrt::Ref<LayeredTexturePeer> peer = mrt::New<LayeredTexturePeer>();
    // The flag value 1 asks for mips, so a 4 x 4 array gets three levels: 4, 2, 1.
    ASSERT_TRUE(array(peer.Get(), 4, 4, 2, srgb, 1));
    // The cached pointer is untyped and is read back as an Object first. Only then is it cast down
    // to the array class.
    Texture2DArray* made = static_cast<Texture2DArray*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(peer.Get())));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetStoredColorSpace(), 1);
    EXPECT_EQ(made->GetMipmapCount(), 3);
    EXPECT_TRUE(made->IsUploaded()) << "the creation's first upload";
    EXPECT_TRUE(readable(peer.Get()));
    // The peer outlives the texture here, so its pointer is cleared before the native object goes
    // and never dangles.
    ScriptingObjectSetCachedPtr(peer.Get(), nullptr);
    DestroySingleObject(made);

    GfxLogCapture log;
    mrt::Ref<LayeredTexturePeer> refused = mrt::New<LayeredTexturePeer>();
    // 99999 lies outside the table and becomes format 0, which is why the message below names 0
    // and not the number passed in.
    EXPECT_FALSE(volume(refused.Get(), 4, 4, 4, 99999, 0));
    EXPECT_TRUE(Logged(log, "Invalid texture format (0) for Texture3D"));
    EXPECT_EQ(ScriptingObjectGetCachedPtr(refused.Get()), nullptr) << "no native texture";
    // The format is valid this time, so the refusal can only come from the count. The refused peer
    // still has no native texture and can be used again.
    EXPECT_FALSE(cubes(refused.Get(), 4, 342, linear, 0));
    EXPECT_TRUE(Logged(log, "TextureCubeArray has out of range cubemap count (got 342 max supported 341)"));
}

// An unreadable volume or array whose block lives in a resource file goes
// to the device in the background with the bytes of the file.
TEST_F(LayeredTextureTest, StreamedBlocksUploadInTheBackground)
{
    Texture3D* volume = New<Texture3D>();
    // Only the sizes matter from this creation. The contents compared later come from the files.
    ASSERT_TRUE(volume->InitTexture(4, 4, 8, 4, true));
    Texture2DArray* array = New<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 4, 3, 4, true));
    Texture* textures[] = {volume, array};
    const uint64_t sizes[] = {volume->GetDataSize(), array->GetDataSize()};
    // The faceSize expected in each upload: the depth of 8 for the volume, the bytes of one slice
    // for the array.
    const uint64_t elements[] = {8, array->GetSliceSize()};
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "volume" : "array");
        Texture& t = *textures[i];
        std::vector<uint8_t> bytes((size_t)sizes[i]);
        // Adding i gives the two files different bytes, so one texture's block cannot pass for the
        // other's.
        for (size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = (uint8_t)(b * 5 + i);
        const std::string path = std::string(::testing::TempDir()) + (i == 0 ? "volume.resS" : "array.resS");
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing flushes the bytes to disk before anything reads the file.
        std::fclose(f);
        t.GetStreamData().path = path.c_str();
        t.GetStreamData().size = (uint32_t)bytes.size();
        if (i == 0)
            volume->SetIsReadable(false), volume->Apply(false);
        else
            array->SetIsReadable(false), array->Apply(false);
        // Drops whatever the Apply above uploaded from memory, so the one entry counted below is
        // the streamed upload.
        device.layered.clear();
        const uint32_t reads = GetAsyncUploadManager().GetReadsIssued();
        t.PostLoadAssetWork();
        // The work started by PostLoadAssetWork runs in the background, so it has to be finished
        // before the device record is examined.
        ASSERT_TRUE(t.FinishStreamedUpload());
        EXPECT_GT(GetAsyncUploadManager().GetReadsIssued(), reads) << "read by the upload manager";
        ASSERT_EQ(device.layered.size(), 1u);
        EXPECT_EQ(device.layered[0].size, sizes[i]);
        EXPECT_EQ(device.layered[0].faceSize, elements[i]);
        // Compared with the file's pattern, which differs from the creation fill, so a match shows
        // that the bytes were read from disk.
        EXPECT_EQ(device.lastBytes, bytes);
        EXPECT_TRUE(t.IsUploaded());
    }
    DestroySingleObject(volume);
    DestroySingleObject(array);
}

}
