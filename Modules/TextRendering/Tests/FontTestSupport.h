#pragma once

// What the font tests share: a recording device that keeps the font
// texture's pixels as its sub-image uploads write them, a fake source of
// system fonts, font files written to a folder of the test, and dynamic
// fonts over generated TrueType bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/TextRendering/Tests/TtfWriter.h"
#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Input/TimeManager.h"

// The base class gets every upload first; this class then copies the data as well, because the
// caller's buffer need not outlive the call. Sizes are counted at one byte per pixel.
class FontTextureDevice : public RecordingGfxDevice
{
public:
    struct SubUpload
    {
        uint32_t texture;
        int32_t mip;
        RectInt region;
        int32_t format;
        std::vector<uint8_t> bytes;
    };
    explicit FontTextureDevice(GfxDeviceRenderer renderer = kGfxRendererNull) : RecordingGfxDevice(renderer) {}

    // The base is called for its side effects and its result is dropped. IDs count up from 100, so
    // two textures of one test can be told apart in subUploads.
    TextureID AllocateTextureID() override
    {
        RecordingGfxDevice::AllocateTextureID();
        return TextureID(nextID++);
    }
    // Compares the names by content; two equal literals need not share an address.
    int32_t Count(const char* name) const
    {
        int32_t n = 0;
        for (const Call& call : calls)
            n += std::string(call.name) == name ? 1 : 0;
        return n;
    }
    uint32_t nextID = 100;

    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t mip, const RectInt& region,
                                int32_t format) override
    {
        RecordingGfxDevice::UploadTextureSubData2D(texture, data, mip, region, format);
        SubUpload upload{texture.m_ID, mip, region, format, {}};
        const size_t count = static_cast<size_t>(region.width) * static_cast<size_t>(region.height);
        // Null data or a region of more than 262144 pixels is still recorded, but with bytes left
        // empty. Check the size of bytes before indexing it.
        if (data != nullptr && count <= 4096 * 64)
            upload.bytes.assign(data, data + count);
        subUploads.push_back(upload);
        // The texture as the uploads leave it.
        if (region.x == 0 && region.y == 0 && region.width >= 0 && region.height >= 0)
            if (region.width * region.height > static_cast<int32_t>(pixels.size()) || region.width != pixelsWidth)
            {
                // A region at the origin starts the image again from zero when it has more pixels
                // than are held or another width. After a 256 x 256 upload, a 256 x 64 one is
                // merged, while a 512 x 512 one clears first.
                pixelsWidth = region.width;
                pixels.assign(static_cast<size_t>(region.width) * region.height, 0);
            }
        if (data != nullptr && pixelsWidth > 0)
            for (int32_t y = 0; y < region.height; ++y)
                for (int32_t x = 0; x < region.width; ++x)
                {
                    // Rows are pixelsWidth apart in the image but region.width apart in the data.
                    // For a region at (2, 1) in an image 8 wide, the first byte lands at 1 * 8 + 2
                    // = 10.
                    const size_t at = static_cast<size_t>(region.y + y) * pixelsWidth + (region.x + x);
                    if (at < pixels.size())
                        pixels[at] = data[static_cast<size_t>(y) * region.width + x];
                }
    }

    std::vector<SubUpload> subUploads;
    std::vector<uint8_t> pixels;
    int32_t pixelsWidth = 0;
};

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole struct is copied before the next two lines change it, so TearDown can restore
        // it in one assignment.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().usesCPUImageTextureUpdates = false;
        // The setters hand back what was installed before; TearDown needs those values.
        previousDevice = SetGfxDevice(&device);
        previousSource = SetSystemFontSource(&source);
        // Cleared after the source is swapped, so that a test starts without tables made from
        // another source. TearDown clears them again for the same reason.
        TextRendering::ClearSystemFontTables();
        previousObserver = TextRendering::SetTextureRebuiltObserver(&CountRebuilt);
        s_Rebuilt = 0;
        // TearDown leaves the time manager in place, so later tests find it and must not create a
        // second one.
        if (GetTimeManagerPtr() == nullptr)
            CreateTimeManager();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vz-font-test-XXXXXX";
        folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    }
    void TearDown() override
    {
        // Newest first: in MakeDynamicFont the texture is made after its font and so goes before
        // it. This runs ahead of the restores below, while the recording device is still the
        // current one.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroySingleObject(*it);
        made.clear();
        TextRendering::SetTextureRebuiltObserver(previousObserver);
        TextRendering::ClearSystemFontTables();
        // The source member dies with the fixture, so its address is replaced by null instead of
        // being installed again.
        SetSystemFontSource(previousSource == &source ? nullptr : previousSource);
        SetGfxDevice(previousDevice);
        GetGraphicsCaps() = savedCaps;
        for (const std::string& file : files)
            std::remove(file.c_str());
        // A directory can be removed only when it is empty, which is why the files go first.
        std::remove(folder.c_str());
    }

    // Static, so it has no fixture to count in; the counter is static too and SetUp sets it back
    // to zero.
    static void CountRebuilt(TextRendering::Font&) { ++s_Rebuilt; }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // The path is listed even when the file could not be opened; removing a missing file does
        // no harm.
        files.push_back(path);
        return path;
    }
    // A machine font: the file is written and the fake source lists it.
    std::string InstallSystemFont(const TtfWriter::Face& face, const std::string& fileName)
    {
        const std::string path = WriteFile(fileName, TtfWriter::WriteFont(face));
        SystemFontInfo info;
        info.familyName = face.family;
        info.styleName = face.style;
        // The full name is family, space, style: "Test Sans" and "Bold" give "Test Sans Bold".
        info.fontName = face.family + " " + face.style;
        info.path = path;
        info.bold = face.bold;
        info.italic = face.italic;
        source.fonts.push_back(info);
        return path;
    }

    Texture2D* MakeTexture()
    {
        Texture2D* texture = CreateObjectOfType<Texture2D>();
        texture->Reset();
        made.push_back(texture);
        return texture;
    }
    // The font comes back reset but not awaked. The caller fills in its fields first and then
    // calls AwakeAfterLoad, as MakeDynamicFont does.
    TextRendering::Font* NewFont(const char* name = "Test Font")
    {
        TextRendering::Font* font = CreateObjectOfType<TextRendering::Font>(kMemFont);
        font->Reset();
        font->SetName(name);
        made.push_back(font);
        return font;
    }
    // A dynamic font over the bytes (none: names only), awaked with mode 2.
    TextRendering::Font* MakeDynamicFont(const std::vector<uint8_t>& bytes, std::vector<std::string> names = {"Test Sans"},
                                         int32_t size = 16, int32_t padding = 1, int32_t spacing = 0)
    {
        TextRendering::Font* font = NewFont();
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_ConvertCase = -2;
        impl.m_FontData.assign(reinterpret_cast<const char*>(bytes.data()),
                               reinterpret_cast<const char*>(bytes.data()) + bytes.size());
        for (const std::string& name : names)
            impl.m_FontNames.push_back(core::string(name.c_str(), kMemFont));
        impl.m_CharacterPadding = padding;
        impl.m_CharacterSpacing = spacing;
        font->m_FontSize = size;
        font->m_Texture = MakeTexture();
        // Comes last, so that the bytes, names, spacing, size and texture are all in place when
        // the font wakes.
        font->AwakeAfterLoad(2);
        return font;
    }

    // Copies unit by unit, so a character outside the basic plane stays two surrogate units and
    // counts as two.
    static std::vector<uint16_t> Utf16(const std::u16string& text) { return std::vector<uint16_t>(text.begin(), text.end()); }
    static bool Request(TextRendering::Font& font, const std::u16string& text, int32_t size = 0, int32_t style = 0,
                        float scale = 1.0f)
    {
        const std::vector<uint16_t> units = Utf16(text);
        return font.GetImpl().RequestCharacters(units.data(), static_cast<int32_t>(units.size()), size, style, nullptr, scale);
    }
    // The cache entry of a glyph (code, size, style, scale), or null.
    static const TextRendering::CharacterInfo* Entry(TextRendering::Font& font, int32_t code, int32_t size = 16,
                                                     int32_t style = 0, float scale = 1.0f)
    {
        // Scale is compared exactly, so pass the same float as in the request. The default size 16
        // matches the default of MakeDynamicFont.
        for (const TextRendering::CharacterInfo& info : font.GetImpl().GetCharacterCache())
            if (info.index == code && info.size == size && info.style == style && info.scale == scale)
                return &info;
        return nullptr;
    }
    static bool Logged(const GfxLogCapture& log, const std::string& text)
    {
        for (const std::string& m : log.messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

    FontTextureDevice device;
    GfxDevice* previousDevice = nullptr;
    GraphicsCaps savedCaps;
    FakeSystemFontSource source;
    ISystemFontSource* previousSource = nullptr;
    TextRendering::TextureRebuiltObserver previousObserver = nullptr;
    std::vector<Object*> made;
    std::string folder;
    std::vector<std::string> files;
    static inline int s_Rebuilt = 0;
};
