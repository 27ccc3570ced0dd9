/*
 * Tests how a face key, a family name plus a style number, is turned into an open FreeType face. A
 * lookup asks the machine's font list and fills shared tables that map keys to a file path and a
 * face index, while opened faces go into a cache held by a font or by the test. The tests put
 * generated font files behind the fixture's font source, then check the tables, the caches and how
 * often a family was asked for. Hits and misses are both kept, so the order of lookups within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"

namespace FontFacesTestsFile
{
using TextRendering::FaceKey;
using TextRendering::Font;

class FontFaces : public FontTest
{
protected:
    // Counts exact matches among the names the source was asked for, which shows whether a miss
    // was remembered or asked again.
    int Queries(const std::string& family) const
    {
        return static_cast<int>(std::count(source.queries.begin(), source.queries.end(), family));
    }
    // Reads the table with find, so looking at a key does not add it. Three results have to be
    // told apart: a path with its face index for a known face, an empty path with index 0 for a
    // remembered miss, and "absent" with -2 for a key that has no entry.
    std::pair<std::string, int> MapEntry(const std::string& family, uint32_t style)
    {
        auto& map = TextRendering::GetSystemFontTables().map;
        auto it = map.find(FaceKey{family, style});
        return it == map.end() ? std::make_pair(std::string("absent"), -2) : it->second;
    }
    // The style name is kept in step with the two flags. In the keys bold counts 1 and italic 2,
    // so a face with both is found under style 3.
    static TtfWriter::Face Styled(const std::string& family, bool bold, bool italic = false)
    {
        TtfWriter::Face face = TtfWriter::StandardFace(family);
        face.bold = bold;
        face.italic = italic;
        face.style = bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
        return face;
    }
};

// The full name is tried first as a family of its own. When that fails, "Bold" is taken off and
// the rest is looked up with style 1, which finds the installed face.
TEST_F(FontFaces, NamesWithBoldAreLookedUpAsTheFamilyInBold)
{
    InstallSystemFont(Styled("Machine Sans", true), "machine-bold.ttf");
    Font* font = MakeDynamicFont({}, {"Machine Sans Bold"});
    ASSERT_TRUE(Request(*font, u"A"));
    const TextRendering::FaceCache& cache = font->GetImpl().GetFaceCache();
    // Asserted first because at() throws for a missing key.
    ASSERT_EQ(cache.count(FaceKey{"Machine Sans", 1}), 1u);
    EXPECT_NE(cache.at(FaceKey{"Machine Sans", 1}), nullptr);
    EXPECT_EQ(cache.count(FaceKey{"Machine Sans Bold", 0}), 0u) << "its own key failed first, a miss opens nothing";
    // One query across both load and request: the miss of the full name is remembered.
    EXPECT_EQ(Queries("Machine Sans Bold"), 1);
    EXPECT_EQ(Entry(*font, 'A')->vert.width, 4.0f);
}

TEST_F(FontFaces, StyledKeyFallsBackToPlainBeforeTheNextName)
{
    InstallSystemFont(Styled("Plain Only", false), "plain.ttf");
    Font* font = MakeDynamicFont({}, {"Plain Only", "Second Name"});
    // Loading may already have asked for names, so the record is emptied to count just what the
    // request asks.
    source.queries.clear();
    ASSERT_TRUE(Request(*font, u"A", 0, 3));
    // Requested at size 0, the glyph is filed under 16, the font's own size.
    const TextRendering::CharacterInfo* a = Entry(*font, 'A', 16, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->vert.width, 0.0f) << "rendered from the plain face, emboldened and sheared";
    EXPECT_EQ(Queries("Second Name"), 0);
}

TEST_F(FontFaces, MissesAreRememberedAndCollectionsRegisterEveryFace)
{
    TextRendering::FaceCache cache;
    EXPECT_EQ(TextRendering::LoadSystemFace(cache, FaceKey{"Nowhere Sans", 0}), nullptr);
    // Answered from the tables: the source sees one query for two calls, and the miss stays as an
    // empty path with index 0.
    EXPECT_EQ(TextRendering::LoadSystemFace(cache, FaceKey{"Nowhere Sans", 0}), nullptr);
    EXPECT_EQ(Queries("Nowhere Sans"), 1);
    EXPECT_EQ(MapEntry("Nowhere Sans", 0), std::make_pair(std::string(), 0));

    // One collection with two families; the machine lists only the first.
    const std::string path =
        WriteFile("pair.ttc", TtfWriter::WriteCollection({Styled("Pair One", false), Styled("Pair Two", true, true)}));
    SystemFontInfo info;
    info.familyName = "Pair One";
    info.path = path;
    source.fonts.push_back(info);
    // The lookups above used the tables before this font was listed, so they are emptied to make
    // the next load start afresh.
    TextRendering::ClearSystemFontTables();
    FT_FaceRec_* face = TextRendering::LoadSystemFace(cache, FaceKey{"Pair One", 0});
    EXPECT_NE(face, nullptr);
    EXPECT_EQ(MapEntry("Pair One", 0), std::make_pair(path, 0));
    // Loading "Pair One" also registers the other face of its file: bold and italic make style 3,
    // and its place in the collection is index 1.
    EXPECT_EQ(MapEntry("Pair Two", 3), std::make_pair(path, 1));
    // No font owns this local cache, so the test closes the faces itself.
    for (auto& entry : cache)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
}

TEST_F(FontFaces, KnownFacesStayAndAnswersOfAnotherFamilyAlias)
{
    // Two files each with a regular "Dup": the first file scanned keeps the key.
    const std::string first = WriteFile("dup1.ttf", TtfWriter::WriteFont(Styled("Dup", false)));
    // Face 0 here repeats the regular "Dup" of the first file, and face 1 adds the bold one.
    // Loading the bold key therefore meets a second claim on the regular key, which must keep
    // pointing to the first file.
    const std::string second =
        WriteFile("dup2.ttc", TtfWriter::WriteCollection({Styled("Dup", false), Styled("Dup", true)}));
    SystemFontInfo regular;
    regular.familyName = "Dup";
    regular.path = first;
    SystemFontInfo bold = regular;
    bold.path = second;
    bold.bold = true;
    source.fonts = {regular, bold};
    TextRendering::FaceCache cache;
    EXPECT_NE(TextRendering::LoadSystemFace(cache, FaceKey{"Dup", 0}), nullptr);
    EXPECT_EQ(MapEntry("Dup", 0), std::make_pair(first, 0));
    EXPECT_NE(TextRendering::LoadSystemFace(cache, FaceKey{"Dup", 1}), nullptr);
    EXPECT_EQ(MapEntry("Dup", 1), std::make_pair(second, 1));
    EXPECT_EQ(MapEntry("Dup", 0), std::make_pair(first, 0)) << "never replaced once its face is known";

    // A family the machine answers with another one: the key takes that entry.
    source.aliases.push_back({"Helvetica", regular});
    // The key stays "Helvetica" but gets the path and index already known for "Dup", the family
    // the source answered with.
    EXPECT_NE(TextRendering::LoadSystemFace(cache, FaceKey{"Helvetica", 0}), nullptr);
    EXPECT_EQ(MapEntry("Helvetica", 0), std::make_pair(first, 0));
    // An answer whose own entry is unknown makes both misses.
    SystemFontInfo unknown;
    unknown.familyName = "Unlisted";
    // This file holds just a "Dup" face, so it cannot supply an entry for "Unlisted".
    unknown.path = first;
    source.aliases.push_back({"Courier", unknown});
    EXPECT_EQ(TextRendering::LoadSystemFace(cache, FaceKey{"Courier", 0}), nullptr);
    EXPECT_EQ(MapEntry("Courier", 0), std::make_pair(std::string(), 0));
    EXPECT_EQ(MapEntry("Unlisted", 0), std::make_pair(std::string(), 0));
    for (auto& entry : cache)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
}

TEST_F(FontFaces, FallbackFontFacesAreFoundOnceThatFontOpenedThem)
{
    // The fallback carries "Fallback Sans" in its own file and is not yet awake.
    Font* fallback = NewFont("Fallback");
    TextRendering::FontImpl& impl = fallback->GetImpl();
    impl.m_ConvertCase = -2;
    impl.m_FontNames.push_back(core::string("Fallback Sans", kMemFont));
    const std::vector<uint8_t> bytes = TtfWriter::WriteFont(TtfWriter::StandardFace("Fallback Sans"));
    impl.m_FontData.assign(reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<const char*>(bytes.data()) + bytes.size());
    fallback->m_FontSize = 16;
    fallback->m_Texture = MakeTexture();

    // Makes a font that names the family but has no bytes of its own. The test installs no such
    // family on the machine either, so the face has to come from the fallback.
    auto user = [&]() {
        Font* font = NewFont("User");
        font->GetImpl().m_ConvertCase = -2;
        font->GetImpl().m_FontNames.push_back(core::string("Fallback Sans", kMemFont));
        font->GetImpl().m_FallbackFonts.push_back(PPtr<Font>(fallback));
        font->m_FontSize = 16;
        font->m_Texture = MakeTexture();
        font->AwakeAfterLoad(2);
        return font;
    };
    Font* early = user();
    // The fallback has not opened its file yet and the lookup does not awake it, so there is
    // nothing to find.
    EXPECT_EQ(early->GetImpl().GetFace(FaceKey{"Fallback Sans", 0}, early->GetImpl().m_FallbackFonts), nullptr);
    fallback->AwakeAfterLoad(2);
    Font* late = user();
    // The result is the very pointer in the fallback's cache, not a second open of the file, so
    // the two fonts share one face.
    EXPECT_EQ(late->GetImpl().GetFace(FaceKey{"Fallback Sans", 0}, late->GetImpl().m_FallbackFonts),
              fallback->GetImpl().GetFaceCache().at(FaceKey{"Fallback Sans", 0}));
}

TEST_F(FontFaces, DefaultNamesKeepTheirOrder)
{
    // Compared as a whole list, so adding, removing or moving a name fails the test.
    const std::vector<std::string> expected = {"Arial",     "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif",
                                               "Microsoft YaHei", "Malgun Gothic", "Gulim",    "MS Gothic",
                                               "Nirmala UI", "LastResort"};
    EXPECT_EQ(TextRendering::GetDefaultFontNames(), expected);
}
}
