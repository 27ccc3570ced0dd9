// The dynamic font texture: glyphs rendered with FreeType on demand, packed
// into square cells of a one-byte texture; when they no longer fit, the
// texture keeps what the frame uses, grows and is filled again.

#include <algorithm>
#include <cmath>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/RichTextMarkup.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace TextRendering
{
namespace
{
    // Bounds the sizes that text can request and the font size that sets the first cell size.
    // RenderGlyph has its own limit of 4096 on the scaled pixel size.
    constexpr int32_t kMaxFontSize = 500;
    constexpr int32_t kLargestFontTexture = 4096;
    constexpr int32_t kAlpha8TextureFormat = 1;

    // The device's one-byte format of sub-image uploads.
    constexpr int32_t kOneBytePerPixelUpload = 54;

    // Frame stamp for new glyphs, which RequestCharacters compares to tell what the current frame
    // already uses. Without a time manager each stamp is 0, so every glyph placed that way counts
    // as current.
    int32_t CurrentFrame()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? static_cast<int32_t>(time->GetFrameCount()) : 0;
    }

    // Zero and negative values give 1, and 100 gives 128. The doubling stops at 2^30, so the
    // result fits an int32_t.
    int32_t NextPowerOfTwoAtLeast(int64_t value)
    {
        int64_t p = 1;
        while (p < value && p < (int64_t(1) << 30))
            p <<= 1;
        return static_cast<int32_t>(p);
    }

    // A device without a known limit takes the largest font texture.
    int32_t MaxFontTextureSize()
    {
        const int32_t caps = GetGraphicsCaps().maxTextureSize;
        return caps > 0 ? std::min(caps, kLargestFontTexture) : kLargestFontTexture;
    }

    // Selects between two ways to write pixels: into the texture's CPU image, which needs an
    // upload afterwards, or straight to the device as a sub-image.
    bool UsesCPUImage() { return GetGraphicsCaps().usesCPUImageTextureUpdates; }
}

// The flags carry the render mode too: bits 16 to 19 hold FreeType's render target, which
// RenderGlyph shifts out for FT_Render_Glyph. Mode 2 therefore gives one-bit glyphs, the others
// normal grey ones.
uint32_t GetFontLoadFlags(int32_t mode)
{
    switch (mode)
    {
        case 0:
        case 3:
            return FT_LOAD_NO_HINTING;
        case 1:
            return FT_LOAD_DEFAULT;
        case 2:
            return FT_LOAD_TARGET_MONO;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

namespace
{
    // One nesting level of the rich text. A size of 0 stands for the owner's font size and is
    // resolved when a run ends.
    struct FormatLevel
    {
        int32_t size;
        int32_t style;
    };

    // Squared pixel size of a request key.
    float SizeSquared(const CharacterInfo& info) { return static_cast<float>(info.size) * static_cast<float>(info.size); }
}

Texture2D* FontImpl::ResolveTexture2D() const
{
    Object* object = PPtr<Object>(GetTextureID()).Resolve();
    if (object == nullptr || !object->Is<Texture2D>())
        return nullptr;
    return static_cast<Texture2D*>(object);
}

// Starts an empty cell with its top-left corner as the one candidate. Positions are relative to
// the cell, so this serves any cell. Clearing the set invalidates m_Cursor, which must be set
// again here.
void FontImpl::ResetPacker()
{
    m_FreePositions.clear();
    m_PlacedRects.clear();
    m_Cursor = m_FreePositions.insert(Position{0, 0}).first;
}

// Doubles the smaller side, or the height on a tie: 256x256 becomes 256x512, then 512x512. The
// cell grows to hold about four of the largest glyphs in a row, so a glyph of 40 asks for 256, but
// never wider than the texture. Only the numbers change; ResetTexture must follow to apply them.
void FontImpl::GrowTexture(int32_t largestGlyph)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const int32_t p = NextPowerOfTwoAtLeast(static_cast<int64_t>(std::max(largestGlyph, 0)) * 4);
    m_CellSize = std::min(m_TexWidth, std::max(m_CellSize, p));
}

// Applies the current dimensions, blanks the texture and forgets every placed glyph. Callers must
// place again whatever they still need. When the size is over the limit it returns before touching
// the glyph records.
bool FontImpl::ResetTexture()
{
    if (!IsDynamic())
        return true;
    const int32_t max = MaxFontTextureSize();
    if (m_TexWidth > max || m_TexHeight > max)
    {
        ErrorString(FormatString("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                                 "single texture (max size %i). Try using less text or a smaller font size.",
                                 m_Owner.GetName(), max));
        m_TexWidth = m_TexHeight = max;
        return false;
    }
    // The stored texture coordinates depend on the old size and placement, so both records go
    // before the texture changes.
    m_CharacterRects.clear_dealloc();
    m_CharacterCache.clear();

    Texture2D* texture = ResolveTexture2D();
    if (texture == nullptr)
        return false;
    const bool cpuImage = UsesCPUImage();
    texture->SetIsReadable(cpuImage);
    GfxDevice* device = GetGfxDevicePtr();
    const int32_t renderer = device != nullptr ? static_cast<int32_t>(device->GetRenderer()) : 0;
    // Storage is created anew on a size change, before a first upload, or on the listed renderers.
    // Otherwise it is reused and only blanked below.
    if (texture->GetDataWidth() != m_TexWidth || texture->GetDataHeight() != m_TexHeight || !texture->IsUploaded() ||
        renderer == 8 || renderer == 11 || renderer == 16 || renderer == 17)
    {
        if (!texture->InitTexture(m_TexWidth, m_TexHeight, kAlpha8TextureFormat, 0))
            return false;
        texture->RebuildMipMapsAndUpload();
    }

    const size_t bytes = static_cast<size_t>(m_TexWidth) * static_cast<size_t>(m_TexHeight);
    // Small textures are blanked from the stack: 32x32 needs 1024 bytes and fits, 64x64 needs 4096
    // and takes a temporary allocation, freed below once the pixels have been handed over.
    uint8_t small[2000];
    uint8_t* zeros = small;
    if (bytes >= sizeof(small))
        zeros = static_cast<uint8_t*>(AllocateWithLabel(bytes, kMemTempAlloc));
    // Glyph uploads write only the glyph's own pixels, not its padding, so remains of earlier
    // glyphs would show at the borders without this.
    std::fill(zeros, zeros + bytes, uint8_t(0));
    if (cpuImage)
    {
        ImageReference image;
        if (texture->GetWriteImage(&image, 0, 0))
        {
            ImageReference blank(m_TexWidth, m_TexHeight, m_TexWidth, kAlpha8TextureFormat, zeros);
            image.BlitImage(blank);
        }
        texture->UploadToGPU();
    }
    else if (device != nullptr)
        device->UploadTextureSubData2D(texture->GetTextureID(), zeros, 0, RectInt(0, 0, m_TexWidth, m_TexHeight),
                                       kOneBytePerPixelUpload);
    if (zeros != small)
        FreeWithLabel(zeros, kMemTempAlloc);

    ResetPacker();
    m_CellIndex = 0;
    if (m_Owner.m_FontSize != 0)
    {
        // The cell starts at eight times the font size, rounded up: size 20 gives 160, so 256. It
        // never shrinks here except to stay within the texture width.
        const int64_t size = std::clamp(m_Owner.m_FontSize, 0, kMaxFontSize);
        m_CellSize = std::min(m_TexWidth, std::max(m_CellSize, NextPowerOfTwoAtLeast(size * 8)));
    }
    return true;
}

// Renders one glyph and reports its metrics divided by scale, in unscaled text units. The returned
// pixels belong to the face's glyph slot or the shared conversion bitmap, so they must be used
// before the next glyph is rendered. Null means nothing to draw; for a blank glyph such as a space
// the advance is still set. Early failures leave the outputs untouched, so the caller must
// initialise them.
const uint8_t* FontImpl::RenderGlyph(int32_t code, int32_t size, int32_t style, float scale, int32_t& width, int32_t& rows,
                                     int32_t& pitch, Rectf& vert, float& advance)
{
    if (size == 0)
        size = m_Owner.m_FontSize;
    const float pixelSize = static_cast<float>(size) * scale;
    // The negated comparisons also reject NaN, which a plain range test would let through.
    if (!(pixelSize > 0.0f) || !(pixelSize <= 4096.0f))
        return nullptr;
    // This font's own names and fallbacks are tried first, then those of the default font, unless
    // this is the default font.
    FT_Face face = FindFaceForCharacter(m_FontNames, m_FallbackFonts, static_cast<uint32_t>(style), static_cast<uint32_t>(code));
    if (face == nullptr)
    {
        Font* defaultFont = GetDefaultFont();
        if (defaultFont != nullptr && defaultFont != &m_Owner)
        {
            FontImpl& other = defaultFont->GetImpl();
            face = other.FindFaceForCharacter(other.m_FontNames, other.m_FallbackFonts, static_cast<uint32_t>(style),
                                              static_cast<uint32_t>(code));
        }
    }
    if (face == nullptr)
        return nullptr;

    // Synthetic italic: x' = x + 0.25 y.
    FT_Matrix shear = {0x10000, 0, 0, 0x10000};
    if ((style & 2) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0)
        shear.xy = 0x4000;
    // The transform stays on the face between calls, so it is set for upright glyphs too; the
    // identity removes the slant an earlier italic glyph left behind.
    FT_Set_Transform(face, &shear, nullptr);
    // Sizes are in 1/64 units, and at 72 dpi a point equals a pixel: size 16 at scale 1.5 is 24
    // pixels, passed as 1536. The width of 0 means the same as the height.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize * 64.0f), 72, 72) != 0)
        return nullptr;

    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    // Index 0 is the font's missing-glyph symbol, which is not drawn.
    if (index == 0)
        return nullptr;
    const uint32_t loadFlags = GetFontLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, index, static_cast<FT_Int32>(loadFlags)) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>((loadFlags >> 16) & 15)) != 0)
        return nullptr;

    float boldOffset = 0.0f;
    if ((style & 1) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0)
    {
        // At least one pixel, growing with size: 24 pixels gives 1, 110 gives 2.
        const float strength = std::max(pixelSize / 55.0f, 1.0f);
        const FT_Pos strength26 = static_cast<FT_Pos>(strength * 64.0f);
        // The slot must own its bitmap before FreeType can embolden it in place.
        FT_GlyphSlot_Own_Bitmap(slot);
        FT_Bitmap_Embolden(GetFreeTypeLibrary(), &slot->bitmap, strength26, strength26);
        // Emboldening adds rows but leaves bitmap_top as it was, so the quad's top is raised by
        // the same amount.
        boldOffset = strength;
    }

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FT_Bitmap* converted = static_cast<FT_Bitmap*>(GetConversionBitmap());
        if (FT_Bitmap_Convert(GetFreeTypeLibrary(), bitmap, converted, 4) != 0)
            return nullptr;
        // Spreads the grey levels over 0 to 255. A one-bit bitmap converts to the values 0 and 1,
        // so its factor is 255 and set pixels become fully opaque; with 16 levels the factor is
        // 17.
        if (converted->num_grays != 256 && converted->num_grays > 1)
        {
            const float factor = 255.0f / static_cast<float>(converted->num_grays - 1);
            const size_t count = static_cast<size_t>(converted->rows) * static_cast<size_t>(std::abs(converted->pitch));
            for (size_t i = 0; i < count; ++i)
                converted->buffer[i] = static_cast<uint8_t>(std::min(255.0f, converted->buffer[i] * factor));
        }
        bitmap = converted;
    }
    // PlaceGlyph finds rows by adding y * pitch to the first one, which needs a top-down bitmap.
    if (bitmap->pitch < 0)
        return nullptr;

    width = static_cast<int32_t>(bitmap->width);
    rows = static_cast<int32_t>(bitmap->rows);
    pitch = bitmap->pitch;
    // The rectangle starts at the glyph's top with y pointing up, hence the negative height. Left
    // 2, top 14 and 10x12 pixels at scale 2 give (1, 7, 5, -6).
    vert = Rectf(slot->bitmap_left / scale, (slot->bitmap_top + boldOffset) / scale, width / scale, -rows / scale);
    advance = static_cast<float>(slot->metrics.horiAdvance) / 64.0f / scale;
    if (width == 0 || rows == 0)
        return nullptr;
    return bitmap->buffer;
}

// Renders a glyph, finds room for it in the current or a later cell, writes its pixels and records
// it. False means only that there is no room, and the caller then grows or resets the texture. A
// glyph that cannot be rendered is recorded without pixels and counts as success.
bool FontImpl::PlaceGlyph(int32_t code, int32_t size, int32_t style, float scale)
{
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    // The default style affects only the rendering. The record below keeps the requested style, so
    // that later requests with the same key match it.
    const uint8_t* pixels =
        RenderGlyph(code, size, style | static_cast<int32_t>(m_DefaultStyle), scale, width, rows, pitch, vert, advance);
    if (m_ShouldRoundAdvanceValue)
        advance = std::floor(advance + 0.5f);
    if (pixels == nullptr)
    {
        if (width * rows != 0)
            advance = 0.0f;
        width = rows = 0;
    }

    // Wide glyphs lie on their side, so that cells fill by columns of similar height.
    std::vector<uint8_t> image;
    bool flipped = false;
    int32_t w = width, h = rows;
    if (pixels != nullptr && width > rows)
    {
        image.resize(static_cast<size_t>(width) * rows);
        // Swaps the axes and reverses both, packing the rows without gaps. In a 3x2 glyph, pixel
        // (0, 0) lands in row 2, column 1, which is byte 5. The flipped flag in the record tells
        // users of the texture coordinates.
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < width; ++x)
                image[static_cast<size_t>(width - 1 - x) * rows + (rows - 1 - y)] = pixels[static_cast<size_t>(y) * pitch + x];
        w = rows;
        h = width;
        flipped = true;
        pixels = image.data();
    }
    else if (pixels != nullptr && pitch > width)
    {
        // Drops the bytes between rows, because the image below is described with a row length of
        // w.
        image.resize(static_cast<size_t>(width) * rows);
        for (int32_t y = 0; y < rows; ++y)
            std::copy(pixels + static_cast<size_t>(y) * pitch, pixels + static_cast<size_t>(y) * pitch + width,
                      image.begin() + static_cast<ptrdiff_t>(y) * width);
        pixels = image.data();
    }

    const int32_t padding = m_CharacterPadding;
    // The texture coordinates include the padding, so the quad grows equally or the glyph would be
    // squeezed. With padding 1 and scale 2, (1, 7, 5, -6) becomes (0.5, 7.5, 6, -7); the height is
    // negative, so subtracting enlarges it.
    const float f = padding / scale;
    vert.x -= f;
    vert.y += f;
    vert.width += 2.0f * f;
    vert.height -= 2.0f * f;

    // The spacing is reserved beyond the padded glyph and left out of its texture coordinates.
    // Width 10, padding 1 and spacing 1 reserve 13. The 64-bit sums keep large settings from
    // overflowing before the size check.
    const int64_t rectW = static_cast<int64_t>(m_CharacterSpacing) + w + 2 * static_cast<int64_t>(padding);
    const int64_t rectH = static_cast<int64_t>(m_CharacterSpacing) + h + 2 * static_cast<int64_t>(padding);
    const int32_t C = m_CellSize;
    // A rectangle larger than a cell fits no cell.
    if (rectW > C || rectH > C || rectW < 0 || rectH < 0)
        return false;
    const int32_t rw = static_cast<int32_t>(rectW), rh = static_cast<int32_t>(rectH);
    // Tests a position against the cell's edges and each rectangle already in it. Rectangles that
    // only touch do not overlap. Negative coordinates fail, which also ends the sliding loops
    // below.
    auto fits = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x + rw > C || y + rh > C)
            return false;
        for (const RectInt& r : m_PlacedRects)
            if (x < r.x + r.width && r.x < x + rw && y < r.y + r.height && r.y < y + rh)
                return false;
        return true;
    };
    const int32_t cellsAcross = m_TexWidth / C, cellsDown = m_TexHeight / C;
    std::set<Position>::iterator found;
    // Tries the free positions of the current cell, then moves on to the next cell. A cell once
    // left is not searched again until the texture is reset. A 1024x512 texture with cells of 256
    // has eight.
    for (;;)
    {
        found = m_FreePositions.end();
        // A cell that reaches past the texture's bottom holds nothing.
        if (m_CellIndex < cellsAcross * cellsDown)
        {
            for (auto it = m_Cursor; it != m_FreePositions.end(); ++it)
                if (fits(it->x, it->y))
                {
                    found = it;
                    break;
                }
            // The first pass began at the cursor, so the positions before it get their turn now.
            // When the cursor was already at the start, everything has been tried.
            if (found == m_FreePositions.end() && m_Cursor != m_FreePositions.begin())
            {
                m_Cursor = m_FreePositions.begin();
                for (auto it = m_Cursor; it != m_FreePositions.end(); ++it)
                    if (fits(it->x, it->y))
                    {
                        found = it;
                        break;
                    }
            }
        }
        if (found != m_FreePositions.end())
            break;
        if (m_CellIndex + 1 >= cellsDown * cellsAcross)
            return false;
        ++m_CellIndex;
        ResetPacker();
    }

    int32_t x = found->x, y = found->y;
    // Slides the rectangle left, then up, to close gaps beside smaller neighbours. It must not be
    // in m_PlacedRects yet, or it would collide with itself.
    while (fits(x - 1, y))
        --x;
    while (fits(x, y - 1))
        --y;
    m_PlacedRects.push_back(RectInt(x, y, rw, rh));
    // Erasing returns the following position, which keeps the cursor valid; the next search goes
    // on from there. The coordinates were copied before this.
    m_Cursor = m_FreePositions.erase(found);
    // The corners to the right of and below the new rectangle become candidates, unless they lie
    // on the cell's edge. Equal positions merge in the set.
    if (x + rw < C)
        m_FreePositions.insert(Position{x + rw, y});
    if (y + rh < C)
        m_FreePositions.insert(Position{x, y + rh});

    // Turns the cell number into texture coordinates, row by row. Cell 5 of size 256 in a texture
    // 1024 wide has offset 1280, so it starts at column 256, row 256.
    const int64_t cellOffset = static_cast<int64_t>(C) * m_CellIndex;
    const int32_t X = x + static_cast<int32_t>(cellOffset % m_TexWidth);
    const int32_t Y = y + C * static_cast<int32_t>(cellOffset / m_TexWidth);
    if (pixels != nullptr)
    {
        Texture2D* texture = ResolveTexture2D();
        if (texture != nullptr)
        {
            // The CPU path changes only the image here; RequestCharacters uploads it once after
            // the last glyph. The device path uploads at once.
            if (UsesCPUImage())
            {
                ImageReference target;
                if (texture->GetWriteImage(&target, 0, 0))
                {
                    ImageReference glyph(w, h, w, kAlpha8TextureFormat, const_cast<uint8_t*>(pixels));
                    target.BlitImageAt(X + padding, Y + padding, glyph);
                }
            }
            else if (GfxDevice* device = GetGfxDevicePtr())
                device->UploadTextureSubData2D(texture->GetTextureID(), pixels, 0, RectInt(X + padding, Y + padding, w, h),
                                               kOneBytePerPixelUpload);
        }
    }

    CharacterInfo info;
    info.index = static_cast<int32_t>(static_cast<uint32_t>(code) - static_cast<uint32_t>(m_AsciiStartOffset));
    const float W = static_cast<float>(m_TexWidth), H = static_cast<float>(m_TexHeight);
    // Starts at the far edge with a negative height, to pair with vert. For X = Y = 256, an 8x14
    // glyph and padding 1 in a 1024x512 texture, y is 272/512 = 0.53125 and the height -16/512 =
    // -0.03125.
    info.uv = Rectf(X / W, (Y + h + 2 * padding) / H, (w + 2 * padding) / W, -(h + 2 * padding) / H);
    info.vert = vert;
    info.advance = advance;
    info.size = size == 0 ? m_Owner.m_FontSize : size;
    info.style = style;
    info.scale = scale;
    info.frame = CurrentFrame();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    InsertIntoCache(info);
    return true;
}

// Makes sure the texture holds every glyph of the text. It gathers the distinct keys, places the
// missing ones, and when one does not fit, resets the texture, grown if needed, and starts over.
// After a true result, texture coordinates fetched before the call may be stale if a reset
// happened.
bool FontImpl::RequestCharacters(const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                 const std::vector<FormatChange>* formats, float scale)
{
    if (!IsDynamic())
        return true;
    if (ResolveTexture2D() == nullptr && !ResetTexture())
        return false;

    // The keys the text asks for, in cache order, each once.
    std::vector<CharacterInfo> request;
    int32_t maxSize = 0;
    float sumSq = 0.0f;
    // Keeps the vector sorted and free of duplicates by binary search. Only a new key adds to the
    // largest size and the sum of squares, which drive the growth estimate.
    auto addKey = [&](const CharacterInfo& key) {
        auto it = std::lower_bound(request.begin(), request.end(), key, CharacterInfoKeyLess);
        if (it != request.end() && !CharacterInfoKeyLess(key, *it))
            return;
        request.insert(it, key);
        maxSize = std::max(maxSize, key.size);
        sumSq += SizeSquared(key);
    };
    // The bottom level holds the caller's size and style and is never popped, so surplus closing
    // tags have no effect.
    std::vector<FormatLevel> stack{FormatLevel{size, style}};
    // Within one run of the text the key follows the code unit alone: each
    // distinct unit of the run is keyed once, in the order first seen.
    static uint64_t s_Seen[65536 / 64];
    // Lists the units whose bits are set in s_Seen, so that ending a run clears just those. The
    // bitmap is shared by all calls and must be zero between runs, so calls must not overlap. Unit
    // 65 is bit 1 of word 1.
    std::vector<uint16_t> runUnits;
    auto endRun = [&]() {
        const FormatLevel& level = stack.back();
        CharacterInfo key;
        const int32_t levelSize = level.size == 0 ? m_Owner.m_FontSize : level.size;
        key.size = std::clamp(levelSize, 0, kMaxFontSize);
        key.style = level.style;
        key.scale = scale;
        for (uint16_t unit : runUnits)
        {
            s_Seen[unit >> 6] &= ~(uint64_t(1) << (unit & 63));
            key.index = ConvertCharacter(unit);
            addKey(key);
        }
        runUnits.clear();
    };
    size_t next = 0;
    int32_t i = 0;
    while (text != nullptr && i < length)
    {
        bool moved = false;
        // The units gathered so far belong to the old format, so they are keyed before the stack
        // changes.
        if (formats != nullptr && next < formats->size() && (*formats)[next].start <= i)
            endRun();
        while (formats != nullptr && next < formats->size() && (*formats)[next].start <= i)
        {
            const FormatChange& format = (*formats)[next++];
            if ((format.flags & kFormatClosing) != 0)
            {
                if (stack.size() > 1)
                    stack.pop_back();
            }
            else
            {
                FormatLevel level = stack.back();
                if ((format.flags & kFormatSize) != 0)
                    level.size = format.size;
                if ((format.flags & kFormatBold) != 0)
                    level.style |= 1;
                if ((format.flags & kFormatItalic) != 0)
                    level.style |= 2;
                stack.push_back(level);
            }
            // The tag's own characters are skipped and request no glyphs. Moving i inside the loop
            // lets an adjacent tag, as in a bold tag followed by an italic one, be handled in the
            // same pass.
            const int64_t end = static_cast<int64_t>(format.start) + format.length;
            if (end > i)
            {
                i = static_cast<int32_t>(std::min<int64_t>(end, length));
                moved = true;
            }
        }
        // The position may now be the end of the text, so the loop condition must be checked
        // before reading a unit.
        if (moved)
            continue;
        const uint16_t unit = text[i];
        uint64_t& word = s_Seen[unit >> 6];
        const uint64_t bit = uint64_t(1) << (unit & 63);
        if ((word & bit) == 0)
        {
            word |= bit;
            runUnits.push_back(unit);
        }
        ++i;
    }
    endRun();

    bool placed = false;
    bool resetDuringRequest = false;
    // Each round goes through the whole request again, because a reset drops the glyphs placed in
    // earlier rounds.
    for (;;)
    {
        bool failed = false;
        for (const CharacterInfo& key : request)
        {
            const int32_t code = static_cast<uint16_t>(static_cast<uint32_t>(key.index) + static_cast<uint32_t>(m_AsciiStartOffset));
            // Control characters have no glyph to place.
            if (code < 32)
                continue;
            if (IsGlyphCached(code, key.size, key.style, nullptr, key.scale))
                continue;
            if (!PlaceGlyph(code, key.size, key.style, key.scale))
            {
                failed = true;
                break;
            }
            placed = true;
        }
        if (!failed)
            break;
        // The largest glyph of the set as it stands: the glyphs this frame
        // already uses join it before the first growth.
        auto largest = [&]() { return static_cast<int32_t>(std::floor(maxSize * scale + 0.5f)); };
        // The first failure estimates the size needed from how densely the cached glyphs fill the
        // texture, with a tenth to spare. If squares summing to 60000 filled 256x256 and 90000 are
        // wanted, 108134 pixels are needed, so one growth to 256x512 is enough. If the estimate
        // fits the present size, the texture is only reset, which drops glyphs this frame does not
        // use.
        if (!resetDuringRequest)
        {
            float total = 0.0f;
            const int32_t frame = CurrentFrame();
            for (const CharacterInfo& entry : m_CharacterCache)
            {
                total += SizeSquared(entry);
                // Text laid out earlier this frame still needs these glyphs, and the reset would
                // otherwise lose them.
                if (entry.frame == frame)
                {
                    CharacterInfo key = entry;
                    addKey(key);
                }
            }
            // With nothing cached there is no measure, so a density of 2 is assumed.
            const float density = total > 0.0f ? total / (static_cast<float>(m_TexWidth) * m_TexHeight) : 2.0f;
            const float needed = std::floor(sumSq / density * 1.1f + 0.5f);
            // Past the largest texture the reset refuses, so growing stops there.
            while (needed > static_cast<float>(m_TexWidth) * m_TexHeight &&
                   (m_TexWidth <= kLargestFontTexture || m_TexHeight <= kLargestFontTexture))
                GrowTexture(largest());
            if (!ResetTexture())
                return false;
            resetDuringRequest = true;
            continue;
        }
        // The estimate was too low, so the texture grows one step per round until all fits or
        // ResetTexture refuses the size.
        GrowTexture(largest());
        if (!ResetTexture())
            return false;
    }

    // One upload covers all glyphs written to the CPU image, including those placed again after a
    // reset.
    if (placed && UsesCPUImage())
        if (Texture2D* texture = ResolveTexture2D())
            texture->RebuildMipMapsAndUpload();
    if (resetDuringRequest)
    {
        // A reset moves glyphs, so existing text must be laid out again. Should that refresh lead
        // to another reset in here, the inner call sees a count above zero and leaves the
        // notification to the outermost one, which sends it once.
        ++m_RebuildNesting;
        RefreshAllTextMeshes();
        --m_RebuildNesting;
        if (m_RebuildNesting == 0)
            NotifyTextureRebuilt();
    }
    return true;
}
}
