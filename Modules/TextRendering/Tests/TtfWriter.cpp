/*
 * Builds TrueType files in memory from a Face. Tables turns the face into a map from tag to table
 * bytes, AppendFont writes a directory followed by those tables, and WriteFont and WriteCollection
 * put one or several such blocks into a file. Bytes is the growing buffer beneath them and stores
 * numbers high byte first, as the format demands. Sizes come in as pixels and leave as font units
 * through Px. Glyph numbers follow the order of Face::glyphs shifted by one, and glyf, loca, hmtx
 * and cmap must agree on it.
 */
#include "Modules/TextRendering/Tests/TtfWriter.h"

#include <algorithm>
#include <map>

namespace TtfWriter
{
namespace
{
    // A byte buffer that appends big-endian values; Put32 alone overwrites, for fields whose value
    // is known only after later bytes are written.
    struct Bytes
    {
        std::vector<uint8_t> data;
        void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
        void U16(uint32_t v)
        {
            U8(v >> 8);
            U8(v);
        }
        // Two's complement, so a descender of -4 pixels, -256 units, is stored as FF 00.
        void S16(int v) { U16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
        void U32(uint32_t v)
        {
            U16(v >> 16);
            U16(v & 0xFFFF);
        }
        void Zeros(size_t n) { data.insert(data.end(), n, 0); }
        void Pad4()
        {
            while (data.size() % 4 != 0)
                U8(0);
        }
        void Tag(const char* t)
        {
            for (int i = 0; i < 4; ++i)
                U8(static_cast<uint8_t>(t[i]));
        }
        void Put32(size_t at, uint32_t v)
        {
            data[at] = static_cast<uint8_t>(v >> 24);
            data[at + 1] = static_cast<uint8_t>(v >> 16);
            data[at + 2] = static_cast<uint8_t>(v >> 8);
            data[at + 3] = static_cast<uint8_t>(v);
        }
    };

    int Px(int pixels) { return pixels * kUnitsPerPixel; }

    // Glyph 0 is the empty .notdef; glyph i + 1 is the face's glyph i.
    std::map<std::string, std::vector<uint8_t> > Tables(const Face& face)
    {
        std::map<std::string, std::vector<uint8_t> > tables;
        const size_t glyphCount = face.glyphs.size() + 1;
        // The box starts at the origin, so it takes in (0, 0) even if no glyph touches it. Blank
        // glyphs count for the widest advance but not for the box.
        int xMin = 0, yMin = 0, xMax = 0, yMax = 0, maxAdvance = 0;
        for (const Glyph& g : face.glyphs)
        {
            maxAdvance = std::max(maxAdvance, Px(g.advance));
            if (g.x0 == g.x1)
                continue;
            xMin = std::min(xMin, Px(g.x0));
            yMin = std::min(yMin, Px(g.y0));
            xMax = std::max(xMax, Px(g.x1));
            yMax = std::max(yMax, Px(g.y1));
        }
        const uint32_t macStyle = (face.bold ? 1u : 0u) | (face.italic ? 2u : 0u);

        Bytes glyf, loca;
        // One offset per glyph plus one for the end. The two zeros are the start and end of glyph
        // 0, and equal neighbours mean a glyph with no outline.
        loca.U32(0);
        loca.U32(0);
        for (const Glyph& g : face.glyphs)
        {
            if (g.x0 != g.x1)
            {
                // One contour with its bounding box, 3 as the index of its last point, and no
                // instructions. With the flags and two-byte deltas that makes 34 bytes, padded to
                // 36, so the next loca entry is 36 higher.
                glyf.S16(1);
                glyf.S16(Px(g.x0));
                glyf.S16(Px(g.y0));
                glyf.S16(Px(g.x1));
                glyf.S16(Px(g.y1));
                glyf.U16(3);
                glyf.U16(0);
                for (int i = 0; i < 4; ++i)
                    glyf.U8(0x01);
                // (x0, y0) (x0, y1) (x1, y1) (x1, y0), as deltas.
                const int xs[4] = {Px(g.x0), 0, Px(g.x1) - Px(g.x0), 0};
                const int ys[4] = {Px(g.y0), Px(g.y1) - Px(g.y0), 0, Px(g.y0) - Px(g.y1)};
                for (int x : xs)
                    glyf.S16(x);
                for (int y : ys)
                    glyf.S16(y);
                glyf.Pad4();
            }
            loca.U32(static_cast<uint32_t>(glyf.data.size()));
        }
        tables["glyf"] = glyf.data;
        tables["loca"] = loca.data;

        Bytes head;
        head.U32(0x00010000);
        head.U32(0x00010000);
        head.U32(0);
        head.U32(0x5F0F3CF5);
        head.U16(0x000B);
        head.U16(kUnitsPerEm);
        head.Zeros(16);
        head.S16(xMin);
        head.S16(yMin);
        head.S16(xMax);
        head.S16(yMax);
        head.U16(macStyle);
        head.U16(8);
        head.S16(2);
        // Selects 32-bit loca offsets, matching the U32 entries above.
        head.S16(1);
        head.S16(0);
        tables["head"] = head.data;

        Bytes hhea;
        hhea.U32(0x00010000);
        hhea.S16(Px(face.ascender));
        hhea.S16(Px(face.descender));
        hhea.S16(Px(face.lineGap));
        hhea.U16(static_cast<uint32_t>(maxAdvance));
        hhea.S16(0);
        hhea.S16(0);
        hhea.S16(xMax);
        hhea.S16(1);
        hhea.S16(0);
        hhea.S16(0);
        hhea.Zeros(8);
        hhea.S16(0);
        hhea.U16(static_cast<uint32_t>(glyphCount));
        tables["hhea"] = hhea.data;

        Bytes hmtx;
        hmtx.U16(0);
        hmtx.S16(0);
        for (const Glyph& g : face.glyphs)
        {
            hmtx.U16(static_cast<uint32_t>(Px(g.advance)));
            hmtx.S16(g.x0 == g.x1 ? 0 : Px(g.x0));
        }
        tables["hmtx"] = hmtx.data;

        Bytes maxp;
        maxp.U32(0x00010000);
        maxp.U16(static_cast<uint32_t>(glyphCount));
        maxp.U16(4);
        maxp.U16(1);
        maxp.U16(0);
        maxp.U16(0);
        maxp.U16(2);
        maxp.Zeros(16);
        tables["maxp"] = maxp.data;

        // Format 4, one segment per code and the closing segment.
        std::vector<std::pair<uint32_t, uint32_t> > codes;
        // Codes from 0xFFFF up are left out: the fields are 16 bits wide and 0xFFFF belongs to the
        // closing segment. Segments must be in ascending order, hence the sort.
        for (size_t i = 0; i < face.glyphs.size(); ++i)
            if (face.glyphs[i].code < 0xFFFF)
                codes.push_back({face.glyphs[i].code, static_cast<uint32_t>(i + 1)});
        std::sort(codes.begin(), codes.end());
        const uint32_t segments = static_cast<uint32_t>(codes.size() + 1);
        // Largest power of two not above the segment count, and its exponent, for a reader's
        // binary search. The 56 glyphs of StandardFace give 57 segments: search 32, selector 5.
        uint32_t search = 1, selector = 0;
        while (search * 2 <= segments)
        {
            search *= 2;
            ++selector;
        }
        Bytes sub;
        sub.U16(4);
        // 14 bytes of header, 2 of padding and four 16-bit values per segment.
        sub.U16(16 + segments * 8);
        sub.U16(0);
        sub.U16(segments * 2);
        sub.U16(search * 2);
        sub.U16(selector);
        sub.U16(segments * 2 - search * 2);
        for (const auto& c : codes)
            sub.U16(c.first);
        sub.U16(0xFFFF);
        sub.U16(0);
        for (const auto& c : codes)
            sub.U16(c.first);
        sub.U16(0xFFFF);
        // A glyph number is the code plus this delta modulo 65536. In StandardFace the space, code
        // 32 and glyph 1, stores 0xFFE1, and 32 + 0xFFE1 wraps to 1.
        for (const auto& c : codes)
            sub.U16((c.second - c.first) & 0xFFFF);
        // 0xFFFF plus 1 wraps to glyph 0, the missing glyph.
        sub.U16(1);
        for (uint32_t i = 0; i < segments; ++i)
            sub.U16(0);
        Bytes cmap;
        cmap.U16(0);
        cmap.U16(1);
        cmap.U16(3);
        cmap.U16(1);
        // The subtable follows at once, after 4 bytes of header and one 8-byte record.
        cmap.U32(12);
        cmap.data.insert(cmap.data.end(), sub.data.begin(), sub.data.end());
        tables["cmap"] = cmap.data;

        std::vector<std::pair<int, std::string> > names;
        // Only name 1 is withheld; the full and PostScript names still contain the family.
        if (face.withFamilyName)
            names.push_back({1, face.family});
        names.push_back({2, face.style});
        names.push_back({4, face.family + " " + face.style});
        std::string postscript = face.family + "-" + face.style;
        postscript.erase(std::remove(postscript.begin(), postscript.end(), ' '), postscript.end());
        names.push_back({6, postscript});
        Bytes strings;
        Bytes name;
        name.U16(0);
        name.U16(static_cast<uint32_t>(names.size()));
        // Start of the string area: a 6-byte header and 12 bytes per record, so 54 for four names.
        name.U16(static_cast<uint32_t>(6 + 12 * names.size()));
        for (const auto& entry : names)
        {
            name.U16(3);
            name.U16(1);
            name.U16(0x409);
            name.U16(static_cast<uint32_t>(entry.first));
            name.U16(static_cast<uint32_t>(entry.second.size() * 2));
            name.U16(static_cast<uint32_t>(strings.data.size()));
            // Widens a byte to one UTF-16 unit, which suits ASCII names; the length in the record
            // is therefore twice the character count.
            for (char c : entry.second)
                strings.U16(static_cast<uint8_t>(c));
        }
        name.data.insert(name.data.end(), strings.data.begin(), strings.data.end());
        tables["name"] = name.data;

        Bytes os2;
        os2.U16(3);
        os2.S16(Px(8));
        os2.U16(face.bold ? 700 : 400);
        os2.U16(5);
        os2.U16(0);
        os2.Zeros(16);
        os2.S16(Px(1));
        os2.S16(Px(4));
        os2.S16(0);
        os2.Zeros(10);
        os2.Zeros(16);
        os2.Tag("TEST");
        // Bold, italic or, with neither, the regular bit; it has to tell the same style as
        // macStyle in head.
        os2.U16((face.bold ? 0x20u : 0u) | (face.italic ? 0x01u : 0u) | (!face.bold && !face.italic ? 0x40u : 0u));
        os2.U16(codes.empty() ? 0 : codes.front().first);
        os2.U16(codes.empty() ? 0 : codes.back().first);
        os2.S16(Px(face.ascender));
        os2.S16(Px(face.descender));
        os2.S16(Px(face.lineGap));
        os2.U16(static_cast<uint32_t>(Px(face.ascender)));
        // This descent is stored as a positive distance, unlike the signed one above.
        os2.U16(static_cast<uint32_t>(-Px(face.descender)));
        os2.U32(1);
        os2.U32(0);
        os2.S16(Px(6));
        os2.S16(Px(10));
        os2.U16(0);
        os2.U16(32);
        os2.U16(1);
        tables["OS/2"] = os2.data;

        Bytes post;
        post.U32(0x00030000);
        post.U32(face.italic ? static_cast<uint32_t>(-12 << 16) : 0u);
        post.S16(-Px(1));
        post.S16(Px(1));
        post.Zeros(20);
        tables["post"] = post.data;
        return tables;
    }

    // Writes one table directory at the end of out, its tables after it;
    // offsets count from the start of out.
    void AppendFont(Bytes& out, const Face& face)
    {
        const std::map<std::string, std::vector<uint8_t> > tables = Tables(face);
        const uint32_t count = static_cast<uint32_t>(tables.size());
        uint32_t search = 1, selector = 0;
        while (search * 2 <= count)
        {
            search *= 2;
            ++selector;
        }
        const size_t directory = out.data.size();
        out.U32(0x00010000);
        out.U16(count);
        out.U16(search * 16);
        out.U16(selector);
        out.U16(count * 16 - search * 16);
        size_t record = out.data.size();
        // Reserves a 16-byte record per table, filled in by the loop below. The ten tables from
        // Tables end a directory that starts at 0 at 12 + 160 = 172 bytes.
        out.Zeros(16 * count);
        out.Pad4();
        (void)directory;
        // The map iterates in tag order, which the directory needs for binary search.
        for (const auto& table : tables)
        {
            const size_t offset = out.data.size();
            // The checksum adds the padded table as big-endian words and may wrap; the length
            // stored below is the unpadded one.
            uint32_t sum = 0;
            std::vector<uint8_t> padded = table.second;
            while (padded.size() % 4 != 0)
                padded.push_back(0);
            for (size_t i = 0; i < padded.size(); i += 4)
                sum += (uint32_t(padded[i]) << 24) | (uint32_t(padded[i + 1]) << 16) | (uint32_t(padded[i + 2]) << 8) | padded[i + 3];
            out.data.insert(out.data.end(), padded.begin(), padded.end());
            for (int i = 0; i < 4; ++i)
                out.data[record + i] = static_cast<uint8_t>(table.first[i]);
            out.Put32(record + 4, sum);
            out.Put32(record + 8, static_cast<uint32_t>(offset));
            out.Put32(record + 12, static_cast<uint32_t>(table.second.size()));
            record += 16;
        }
    }
}

Face StandardFace(const std::string& family)
{
    Face face;
    face.family = family;
    face.glyphs.push_back(Glyph{' ', 4, 0, 0, 0, 0});
    for (uint32_t c = 'A'; c <= 'Z'; ++c)
    {
        const int i = static_cast<int>(c - 'A');
        // Width is 2 + i % 5 and height 4 + i % 7, a pair that does not repeat within 26 letters.
        // 'A' is 2 x 4 with an advance of 5.
        face.glyphs.push_back(Glyph{c, 3 + i % 5 + 2, 1, 0, 1 + 2 + i % 5, 4 + i % 7});
    }
    for (uint32_t c = 'a'; c <= 'z'; ++c)
    {
        const int i = static_cast<int>(c - 'a');
        face.glyphs.push_back(Glyph{c, 2 + i % 4 + 2, 1, -(i % 3), 1 + 1 + i % 4, 2 + i % 5});
    }
    // A wide glyph: 20 x 10 pixels.
    face.glyphs.push_back(Glyph{0x2014, 22, 1, 0, 21, 10});
    // Two whole-em blocks.
    face.glyphs.push_back(Glyph{0x2588, 16, 0, -4, 16, 12});
    face.glyphs.push_back(Glyph{0x2589, 16, 0, -4, 15, 12});
    return face;
}

// The pointer goes into the face's own vector: it dies with the face and may dangle once glyphs
// are added.
const Glyph* FindGlyph(const Face& face, uint32_t code)
{
    for (const Glyph& g : face.glyphs)
        if (g.code == code)
            return &g;
    return nullptr;
}

std::vector<uint8_t> WriteFont(const Face& face)
{
    Bytes out;
    AppendFont(out, face);
    return out.data;
}

std::vector<uint8_t> WriteCollection(const std::vector<Face>& faces)
{
    Bytes out;
    out.Tag("ttcf");
    out.U32(0x00010000);
    out.U32(static_cast<uint32_t>(faces.size()));
    const size_t offsets = out.data.size();
    // Room for the offsets, known only once the earlier fonts are written. With two faces the
    // first directory starts at 12 + 8 = 20.
    out.Zeros(4 * faces.size());
    for (size_t i = 0; i < faces.size(); ++i)
    {
        out.Pad4();
        out.Put32(offsets + 4 * i, static_cast<uint32_t>(out.data.size()));
        AppendFont(out, faces[i]);
    }
    return out.data;
}
}
