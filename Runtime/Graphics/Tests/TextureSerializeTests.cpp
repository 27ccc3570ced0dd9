/*
 * Stores textures, reads them back and compares the two, so a change in field layout, byte order
 * or pixel data shows as a failure. A filled sample goes either to a memory buffer, read back
 * directly or through a type tree, or to a file in a temporary folder, which needs a live
 * persistent manager to load. An older layout and records with wrong sizes go through the same
 * readers. Uploads are seen through the fixture's recording device. The last two tests follow
 * quality settings from a stored file, and from graphics start-up, to the targets they are applied
 * to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureQualityTargets.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// This file's own names: its test program compiles as one unit.
namespace TextureSerializeTestsFile
{

namespace
{
// A 4 x 4 texture with its mips, every byte telling its place, and every
// serialized field away from its default.
template<class T = Texture2D>
T* MakeSample(int32_t format = 4, int32_t imageCount = 1)
{
    // The caller owns the result and must free it with DestroySingleObject.
    T* t = CreateObjectOfType<T>(kMemTexture);
    t->SetName("sample");
    // The qualified name picks Texture2D's own InitTexture even when T is Cubemap, so both kinds
    // of sample are set up by the same call and differ only in the image count.
    EXPECT_TRUE(t->Texture2D::InitTexture(4, 4, format, kTextureCreateMipChain, imageCount, -1));
    uint8_t* p = t->GetTextureData()->GetData();
    // The complete image size covers one image with its mips, so a cubemap sample needs it six
    // times. The factors are widened first to keep the product out of 32-bit arithmetic.
    const size_t n = (size_t)t->GetCompleteImageSize() * (size_t)imageCount;
    // Neighbouring bytes differ by 7 modulo 256: byte 0 is 3, byte 1 is 10, byte 36 is 255 and
    // byte 37 wraps to 6. As 7 is odd, a value comes back only after 256 bytes, so shifted or
    // swapped data does not compare equal by luck.
    for (size_t i = 0; i < n; ++i)
        p[i] = (uint8_t)(i * 7 + 3);
    GLTextureSettings& s = t->GetSettings();
    s.m_FilterMode = 0;
    s.m_Aniso = 3;
    s.m_MipBias = 0.5f;
    s.m_WrapU = 1;
    s.m_WrapV = 2;
    s.m_WrapW = 3;
    t->SetStoredColorSpaceNoApply(1);
    t->SetStreamingMipmaps(true, 3);
    return t;
}

// Returns void because the ASSERT macros leave the function with a plain return. Such a failure
// ends this comparison only; the calling test goes on with its next line.
void ExpectSameTexture(Texture2D& a, Texture2D& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetDataWidth(), b.GetDataWidth());
    EXPECT_EQ(a.GetDataHeight(), b.GetDataHeight());
    EXPECT_EQ(a.GetTextureFormat(), b.GetTextureFormat());
    EXPECT_EQ(a.GetMipmapCount(), b.GetMipmapCount());
    EXPECT_EQ(a.GetCompleteImageSize(), b.GetCompleteImageSize());
    EXPECT_EQ(a.GetImageCount(), b.GetImageCount());
    EXPECT_EQ(a.GetDimension(), b.GetDimension());
    EXPECT_EQ(a.IsReadable(), b.IsReadable());
    EXPECT_EQ(a.GetStreamingMipmaps(), b.GetStreamingMipmaps());
    EXPECT_EQ(a.GetStreamingMipmapsPriority(), b.GetStreamingMipmapsPriority());
    EXPECT_EQ(a.GetStoredColorSpace(), b.GetStoredColorSpace());
    EXPECT_EQ(a.GetUsageMode(), b.GetUsageMode());
    const GLTextureSettings& x = a.GetSettings();
    const GLTextureSettings& y = b.GetSettings();
    EXPECT_EQ(x.m_FilterMode, y.m_FilterMode);
    EXPECT_EQ(x.m_Aniso, y.m_Aniso);
    EXPECT_EQ(x.m_MipBias, y.m_MipBias);
    EXPECT_EQ(x.m_WrapU, y.m_WrapU);
    EXPECT_EQ(x.m_WrapV, y.m_WrapV);
    EXPECT_EQ(x.m_WrapW, y.m_WrapW);
    ASSERT_NE(a.GetTextureData(), nullptr);
    ASSERT_NE(b.GetTextureData(), nullptr);
    // Both sides must agree on having pixels before they are compared, so the branch below can ask
    // just one of them. Two textures without pixels count as equal here.
    ASSERT_EQ(a.GetTextureData()->HasData(), b.GetTextureData()->HasData());
    if (a.GetTextureData()->HasData())
    {
        EXPECT_EQ(std::memcmp(a.GetTextureData()->GetData(), b.GetTextureData()->GetData(),
                              (size_t)a.GetCompleteImageSize() * a.GetImageCount()), 0);
    }
}

std::string MakeFolder()
{
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal. The returned string is a copy of the edited buffer.
    char pattern[] = "/tmp/vz-texture-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    return pattern;
}

void RemoveFolder(const std::string& folder)
{
    FileEntryData entry(folder.c_str());
    entry.handler->Delete(entry, true);
}

// Loads a written file and hands back its object at path id 1.
template<class T>
T* LoadFirst(const core::string& path)
{
    // Needs a PersistentScope to be alive in the caller. A load error is recorded but does not
    // stop the lookup, so callers test the result for null before using it.
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(manager.LoadFileCompletely(path), 0);
    // The type is checked before the cast, so a file whose first object is of another class gives
    // null instead of a wrongly typed pointer.
    Object* object = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(path, 1));
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// Ties the persistent manager to a block. The destructor also runs when an ASSERT returns early,
// so a failed test does not leave its manager behind for the next one.
struct PersistentScope
{
    PersistentScope() { CreatePersistentManager(); }
    ~PersistentScope() { DestroyPersistentManager(); }
};
}

TEST_F(TextureTest, TypeTreeListsTheStoredFieldsInOrder)
{
    // Walks the root's children in step with a table of expected rows. Since order is part of the
    // stored layout, a field that is inserted, dropped or moved throws off the rows after it.
    Texture2D* t = MakeSample();
    TypeTree tree;
    GenerateTypeTree(*t, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "Texture2D");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    struct Row { const char* name; const char* type; uint32_t flags; };
    // A null type or a flags value of 0 means that this part of the row is not checked.
    const Row rows[] = {
        {"m_Name", "string", 0}, {"m_ForcedFallbackFormat", "int", 0}, {"m_DownscaleFallback", "bool", 0},
        {"m_Width", "int", 16}, {"m_Height", "int", 16}, {"m_CompleteImageSize", "int", 16},
        {"m_TextureFormat", "int", 1}, {"m_MipCount", "int", 16}, {"m_IsReadable", "bool", 0},
        {"m_StreamingMipmaps", "bool", 0}, {"m_StreamingMipmapsPriority", "int", 0}, {"m_ImageCount", "int", 16},
        {"m_TextureDimension", "int", 1}, {"m_TextureSettings", "GLTextureSettings", 0}, {"m_LightmapFormat", "int", 0},
        {"m_ColorSpace", "int", 0}, {"image data", nullptr, 0}, {"m_StreamData", "StreamingInfo", 0},
    };
    TypeTreeIterator field = root.FirstChild();
    for (const Row& row : rows)
    {
        // Running out of children has to stop the test, because the checks below read through the
        // iterator.
        ASSERT_TRUE(field) << row.name;
        EXPECT_STREQ(field.Name(), row.name);
        if (row.type != nullptr)
        {
            EXPECT_STREQ(field.Type(), row.type) << row.name;
        }
        if (row.flags != 0)
        {
            // Only the listed bits must be set; a node may carry further flags without failing.
            EXPECT_EQ(field.GetNode().m_MetaFlag & row.flags, row.flags) << row.name;
        }
        field = field.NextSibling();
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_TextureSettings").GetNode().m_Version, 2);
    EXPECT_TRUE(FindTypeTreeNodeByPath(root, "m_TextureSettings.m_WrapW"));
    DestroySingleObject(t);
}

TEST_F(TextureTest, InlineDataRoundTripsThroughBothReadPaths)
{
    // Writes one sample, then reads it twice: once straight from the bytes, and once led by the
    // type tree, the way data in a differing layout is read. Both results have to match the
    // original.
    Texture2D* t = MakeSample();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*t, bytes);
    TypeTree tree;
    GenerateTypeTree(*t, tree);
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        SCOPED_TRACE(throughTree ? "type tree" : "binary");
        Texture2D* copy = CreateObjectOfType<Texture2D>(kMemTexture);
        // An ASSERT without braces can stand before an else, as GoogleTest builds its macros to
        // keep the else with the outer if.
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "Texture2D", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        ExpectSameTexture(*t, *copy);
        dynamic_array<uint8_t> again(kMemTempAlloc);
        WriteObjectToBuffer(*copy, again);
        // Writing the copy again also catches fields that ExpectSameTexture does not look at. The
        // sizes are compared first, so memcmp runs only on buffers of equal length.
        EXPECT_TRUE(again.size() == bytes.size() && std::memcmp(again.data(), bytes.data(), bytes.size()) == 0);
        DestroySingleObject(copy);
    }
    DestroySingleObject(t);
}

namespace
{
// The first stored layout: a mip flag where the count now is.
struct Texture2DV1
{
    core::string m_Name;
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    int32_t m_Width = 16, m_Height = 8, m_CompleteImageSize = 0, m_TextureFormat = 63;
    bool m_MipMap = true;
    bool m_IsReadable = true;
    int32_t m_ImageCount = 1, m_TextureDimension = 2;
    int32_t m_FilterMode = 2, m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 1;
    // Carries the name of the current class, so the record passes for a Texture2D and is told
    // apart by its version alone.
    static const char* GetTypeString() { return "Texture2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The current layout has version 2, as the type tree test expects; this lower number is
        // what marks the record as the older one.
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        TRANSFER(m_ForcedFallbackFormat);
        TRANSFER(m_DownscaleFallback);
        // A single bool leaves the stream one byte past a four-byte boundary; the padding puts
        // m_Width back on one. The two bools further down need the same before m_ImageCount.
        transfer.Align();
        TRANSFER(m_Width);
        TRANSFER(m_Height);
        TRANSFER(m_CompleteImageSize);
        TRANSFER(m_TextureFormat);
        TRANSFER(m_MipMap);
        TRANSFER(m_IsReadable);
        transfer.Align();
        TRANSFER(m_ImageCount);
        TRANSFER(m_TextureDimension);
    }
};
}

TEST_F(TextureTest, VersionOneReadsTheMipFlag)
{
    Texture2DV1 old;
    // The chain of 16 x 8 has five levels: 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1. The stored size
    // is worked out for all five, so it agrees with the count the reader must derive from the
    // flag.
    old.m_CompleteImageSize = (int32_t)CalculateMipChainSize(16, 8, 63, 5);
    TypeTree tree;
    BuildTypeTreeForValue(old, "Texture2D", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(old, bytes);
    Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
    // Goes through the type tree because the bytes do not follow the current layout; a direct
    // binary read would take the flag and the fields after it for something else.
    ASSERT_TRUE(ReadValueWithTypeTree(*t, "Texture2D", tree, bytes));
    EXPECT_EQ(t->GetMipmapCount(), 5) << "the full chain of 16 x 8";
    EXPECT_EQ(t->GetDataWidth(), 16);
    EXPECT_EQ(t->GetTextureFormat(), 63);
    DestroySingleObject(t);
}

TEST_F(TextureTest, BigEndianFilesSwapTheirPixelUnits)
{
    const std::string folder = MakeFolder();
    const core::string path((folder + "/big").c_str());
    // The first three formats are built from 16-bit units and the last from 32-bit ones, so both
    // swap widths are covered.
    for (int32_t format : {2, 7, 13, 6})
    {
        SCOPED_TRACE(format);
        Texture2D* t = MakeSample(format);
        std::vector<uint8_t> first;
        {
            SerializedFileWriterOptions options;
            options.bigEndian = true;
            SerializedFileWriter writer(options);
            // The same flags and options are used for the second writer below; otherwise the two
            // outputs could not be equal.
            writer.AddObject(1, *t, 1 | kStoredByteOrderSwapped);
            first = writer.Write();
            ASSERT_TRUE(writer.WriteToFile(path));
        }
        // Stored in the file's order: 16-bit units (32-bit for ARGBFloat) reversed.
        const uint8_t* pixels = t->GetTextureData()->GetData();
        const size_t unit = format == 6 ? 4 : 2;
        // Takes the first unit of the sample and reverses it: 3, 10 becomes 10, 3, and for the
        // wide format 3, 10, 17, 24 becomes 24, 17, 10, 3. Pixels left unswapped rise by 7 from
        // byte to byte, so they cannot contain such a falling run.
        std::vector<uint8_t> stored(pixels, pixels + unit);
        std::reverse(stored.begin(), stored.end());
        EXPECT_NE(std::search(first.begin(), first.end(), stored.begin(), stored.end()), first.end());
        {
            // The manager lives only for this block, so it is gone before the next format writes
            // its file to the same path.
            PersistentScope scope;
            Texture2D* loaded = LoadFirst<Texture2D>(path);
            ASSERT_NE(loaded, nullptr);
            // The original was never swapped in memory, so equality here shows that loading turned
            // the units back to native order.
            ExpectSameTexture(*t, *loaded);
            SerializedFileWriterOptions options;
            options.bigEndian = true;
            SerializedFileWriter writer(options);
            writer.AddObject(1, *loaded, 1 | kStoredByteOrderSwapped);
            EXPECT_EQ(writer.Write(), first) << "re-written byte for byte";
            DestroySingleObject(loaded);
        }
        DestroySingleObject(t);
    }
    RemoveFolder(folder);
}

TEST_F(TextureTest, StreamedDataComesFromTheResourceFile)
{
    const std::string folder = MakeFolder();
    const core::string path((folder + "/level").c_str());
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable ? "readable" : "not readable");
        Texture2D* t = MakeSample();
        t->SetIsReadable(readable);
        const uint32_t size = (uint32_t)t->GetCompleteImageSize();
        // The pixels start 16 bytes in, behind filler of 0xEE. A loader that ignored the offset
        // would deliver filler where the sample begins with 3, and the upload check below would
        // fail.
        std::vector<uint8_t> resource(16 + (size_t)size, 0xEE);
        std::memcpy(resource.data() + 16, t->GetTextureData()->GetData(), size);
        StreamingInfo& info = t->GetStreamData();
        info.offset = 16;
        info.size = size;
        // The path has to name the resource file the writer puts beside the main one, which is
        // registered below under the extension alone.
        info.path = path + ".resS";
        std::vector<uint8_t> first;
        {
            SerializedFileWriter writer;
            writer.AddObject(1, *t);
            writer.AddResourceFile("resS", resource);
            first = writer.Write();
            ASSERT_TRUE(writer.WriteToFile(path));
        }
        PersistentScope scope;
        // Cleared just before loading, so whatever is in the list afterwards was uploaded by the
        // load.
        device.uploads.clear();
        Texture2D* loaded = LoadFirst<Texture2D>(path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetStreamData().size, size);
        ASSERT_FALSE(device.uploads.empty()) << "uploaded from the streamed bytes";
        const TextureRecordingDevice::Upload& upload = device.uploads.back();
        EXPECT_EQ(upload.upload.width, 4);
        // Compares as many bytes as the recording device kept of the upload, which may be fewer
        // than the whole chain.
        EXPECT_EQ(std::memcmp(upload.firstBytes.data(), t->GetTextureData()->GetData(), upload.firstBytes.size()), 0);
        // A readable texture keeps its pixels in memory after the upload, and one that is not
        // readable must have let them go. The null test comes first because no data object at all
        // also counts as having no pixels.
        EXPECT_EQ(loaded->GetTextureData() != nullptr && loaded->GetTextureData()->HasData(), readable);
        if (readable)
        {
            // No resource file is added this time, and the result must still equal the first one:
            // the stream information alone makes the record, and pixels loaded from the resource
            // must not slip into it as inline data.
            SerializedFileWriter writer;
            writer.AddObject(1, *loaded);
            EXPECT_EQ(writer.Write(), first) << "re-written byte for byte";
        }
        DestroySingleObject(loaded);
        DestroySingleObject(t);
    }
    RemoveFolder(folder);
}

TEST_F(TextureTest, CubemapsRoundTripWithTheirSourceList)
{
    Cubemap* cube = MakeSample<Cubemap>(4, 6);
    // The list has six entries straight after set-up, one for each face, although no source
    // texture was assigned. The copies read back below must show the same length.
    ASSERT_EQ(cube->GetSourceTextures().size(), 6u);
    TypeTree tree;
    GenerateTypeTree(*cube, tree);
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_SourceTextures.Array.data").Type(), "PPtr<Texture2D>");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*cube, bytes);
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        SCOPED_TRACE(throughTree ? "type tree" : "binary");
        Cubemap* copy = CreateObjectOfType<Cubemap>(kMemTexture);
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "Cubemap", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        ExpectSameTexture(*cube, *copy);
        EXPECT_EQ(copy->GetSourceTextures().size(), 6u);
        dynamic_array<uint8_t> again(kMemTempAlloc);
        WriteObjectToBuffer(*copy, again);
        EXPECT_TRUE(again.size() == bytes.size() && std::memcmp(again.data(), bytes.data(), bytes.size()) == 0);
        // Equal bytes do not prove that the copy can be used, so it is uploaded as well and has to
        // arrive at the device with the cube's dimension.
        copy->UploadToGPU();
        EXPECT_EQ(device.uploads.back().upload.dimension, 4);
        DestroySingleObject(copy);
    }
    DestroySingleObject(cube);
}

TEST_F(TextureTest, ARecordWhoseSizesDisagreeWithItsBytesKeepsNoPixels)
{
    // Damages one field of a good record at a time. The reader must report it, drop the pixels and
    // leave an object that can still be uploaded and destroyed without effect.
    Texture2D* t = MakeSample();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*t, bytes);
    // "sample" takes 4 + 8 bytes; then the fallback, the flag and padding:
    // the size fields start at 20.
    struct Patch { size_t offset; int32_t value; };
    // From 20 on the ints are width at 20, height at 24, image size at 28, format at 32 and mip
    // count at 36. Two flags and padding fill 40 to 43, the streaming priority is at 44 and the
    // image count at 48. A new stored field ahead of these moves the offsets.
    const Patch patches[] = {
        {20, 64},     // a wider chain than the bytes hold
        {28, 8},      // an image size below the stored bytes
        {36, 9},      // more mips than the size has
        {32, 1001},   // no texture format
        {48, 3},      // three images' worth claimed, one stored
    };
    for (const Patch& patch : patches)
    {
        SCOPED_TRACE(patch.offset);
        // A fresh copy for each patch keeps the damages from adding up, so a message can be put
        // down to the one field that was changed.
        dynamic_array<uint8_t> damaged(kMemTempAlloc);
        damaged.resize_uninitialized(bytes.size());
        std::memcpy(damaged.data(), bytes.data(), bytes.size());
        std::memcpy(damaged.data() + patch.offset, &patch.value, 4);
        Texture2D* copy = CreateObjectOfType<Texture2D>(kMemTexture);
        // Has to exist before the read, as it can only catch messages logged while it is alive.
        GfxLogCapture log;
        ReadObjectFromBuffer(*copy, damaged);
        EXPECT_TRUE(Logged(log, "Texture data does not fit its layout"));
        // Both a missing data object and an empty one are accepted; what matters is that no pixels
        // remain.
        EXPECT_TRUE(copy->GetTextureData() == nullptr || !copy->GetTextureData()->HasData());
        device.uploads.clear();
        copy->UploadToGPU();
        EXPECT_TRUE(device.uploads.empty());
        DestroySingleObject(copy);
    }
    DestroySingleObject(t);
}

TEST_F(TextureTest, LoadedQualityLevelsDriveTheTextureGlobals)
{
    InstallTextureQualityTargets();
    Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(t->InitTexture(16, 16, 4, kTextureCreateMipChain, 1, -1));
    // The texture must already be on the device, so that the change of quality has something to
    // upload again. The list is cleared afterwards to leave this first upload out of the count.
    t->UploadToGPU();
    device.uploads.clear();

    QualitySettings* settings = CreateObjectOfType<QualitySettings>(kMemManager);
    settings->Reset();
    // Makes level 2 the current one, the same level that is edited below; changes to any other
    // level would not reach the globals.
    settings->SetCurrentIndexValue(2);
    settings->GetQualitySettingsList()[2].anisotropicTextures = 2;
    settings->GetQualitySettingsList()[2].textureQuality = 1;
    const std::string folder = MakeFolder();
    const core::string path((folder + "/globalgamemanagers").c_str());
    {
        SerializedFileWriter writer;
        writer.AddObject(1, *settings);
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    // Gone before the file is loaded, so the values checked below come from the stored object.
    DestroySingleObject(settings);
    {
        PersistentScope scope;
        QualitySettings* loaded = LoadFirst<QualitySettings>(path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Texture::GetAnisotropicMode(), 2);
        EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
        // Loading the settings is enough to upload the one live texture again, exactly once. With
        // a limit of 1 the top level is left out, so 16 becomes 8.
        ASSERT_EQ(device.uploads.size(), 1u);
        EXPECT_EQ(device.uploads[0].upload.width, 8) << "one level skipped";
        DestroySingleObject(loaded);
    }
    RemoveFolder(folder);
    DestroySingleObject(t);
}

namespace
{
// Notes the mode of each call, so a test can check both the value and the number of calls. The
// other functions of the interface keep their inherited behaviour.
struct CountingTargets : IQualitySettingsTargets
{
    void SetAnisotropicMode(int32_t mode, bool) override { modes.push_back(mode); }
    std::vector<int32_t> modes;
};
}

TEST_F(TextureTest, GraphicsStartUpAppliesTheLevelOnceMore)
{
    QualitySettings* settings = CreateObjectOfType<QualitySettings>(kMemManager);
    settings->Reset();
    // Slot, targets and the initialized flag are shared by the whole program, so their old values
    // are kept and put back at the end. The checks in between are EXPECTs, which do not return, so
    // the clean-up is reached even when one fails.
    Object* previousManager = GetManagerFromSlotOrNull(kQualitySettingsSlot);
    SetManagerInSlot(kQualitySettingsSlot, settings);
    IQualitySettingsTargets* previousTargets = GetQualitySettingsTargets();
    CountingTargets targets;
    SetQualitySettingsTargets(&targets);
    const bool wasInitialized = IsEngineGraphicsInitialized();
    // Start-up is made to look as if it had not happened yet, so that the call below runs it.
    SetEngineGraphicsInitialized(false);

    EXPECT_TRUE(InitializeEngineGraphics());
    // Comparing with a one-element list also checks the count: no call or a second one would fail
    // as surely as a wrong mode.
    EXPECT_EQ(targets.modes, std::vector<int32_t>{settings->GetCurrent().anisotropicTextures});
    EXPECT_NE(GetWhiteTexture(), nullptr) << "the built-in textures come with the graphics";
    DestroyBuiltinTextures();

    SetEngineGraphicsInitialized(wasInitialized);
    // The targets object lives on this function's stack and the settings are destroyed last, so
    // both must be unhooked first or the globals would point at dead objects.
    SetQualitySettingsTargets(previousTargets);
    SetManagerInSlot(kQualitySettingsSlot, previousManager);
    DestroySingleObject(settings);
}

}  // namespace TextureSerializeTestsFile
