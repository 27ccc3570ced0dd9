#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "game/services/social/SocialTexts.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"

namespace GeneratedArtTestsFile
{
    using namespace PlayerDataBuild;

    // A pixel of a shape (x from the left, y from the bottom) and the alpha
    // it must have; every pixel is white.
    struct Probe
    {
        int x;
        int y;
        int alpha;
    };
    struct ShapeCase
    {
        const char* name;
        int width;
        int height;
        std::vector<Probe> probes;
    };

    // The shape at its expected size, white, with each probe's alpha; its pixels.
    std::vector<ColorRGBA32> ExpectShape(const GeneratedArt::Shape& shape, const ShapeCase& expected)
    {
        EXPECT_STREQ(shape.name, expected.name);
        EXPECT_EQ(shape.width, expected.width);
        EXPECT_EQ(shape.height, expected.height);
        const std::vector<ColorRGBA32> pixels = GeneratedArt::Draw(shape);
        if (pixels.size() != size_t(expected.width) * expected.height)
        {
            ADD_FAILURE() << "size of " << expected.name;
            return pixels;
        }
        for (const ColorRGBA32& p : pixels)
            if (!(p.r == 255 && p.g == 255 && p.b == 255))
            {
                ADD_FAILURE() << "every pixel is white";
                break;
            }
        for (const Probe& probe : expected.probes)
            EXPECT_EQ(pixels[size_t(probe.y) * expected.width + probe.x].a, probe.alpha) << "at " << probe.x << ", " << probe.y;
        return pixels;
    }

    // Each shape at its documented size, white, covered where its outline
    // says and clear where it does not.
    TEST(GeneratedArt, EachShapeHasItsSizeColourAndOutline)
    {
        const ShapeCase cases[] = {
            // Solid inside, the corners' radius 16 clear, the edges' middles covered.
            {"RoundedRect", 64, 64, {{32, 32, 255}, {0, 0, 0}, {63, 63, 0}, {2, 2, 0}, {32, 0, 255}, {0, 32, 255}, {16, 16, 255}}},
            {"Circle", 64, 64, {{32, 32, 255}, {0, 0, 0}, {63, 0, 0}, {7, 7, 0}, {32, 1, 255}, {62, 32, 255}}},
            // The tick's bend and its long stroke's end covered, the corners clear.
            {"CheckMark", 48, 48, {{19, 13, 255}, {38, 34, 255}, {0, 0, 0}, {0, 47, 0}, {47, 0, 0}, {24, 40, 0}}},
            // The chevron's point covered, the middle of its open side clear.
            {"Arrow", 32, 32, {{21, 16, 255}, {12, 7, 255}, {6, 16, 0}, {31, 31, 0}, {0, 0, 0}}},
            {"BarFill", 32, 16, {{16, 8, 255}, {16, 0, 255}, {0, 8, 255}, {0, 0, 0}, {31, 15, 0}}},
        };
        ASSERT_EQ(GeneratedArt::Shapes().size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(cases[i].name);
            ExpectShape(GeneratedArt::Shapes()[i], cases[i]);
        }
    }

    // The atlas holds each shape at its rectangle, apart from the others
    // and the edges, is a power of two high, and packs alike every time.
    TEST(GeneratedArt, TheAtlasHoldsEveryShapeApartAndPacksAlike)
    {
        const GeneratedArt::Atlas atlas = GeneratedArt::Pack();
        EXPECT_EQ(atlas.width, GeneratedArt::kAtlasWidth);
        EXPECT_EQ(atlas.height & (atlas.height - 1), 0);
        ASSERT_EQ(atlas.rects.size(), GeneratedArt::Shapes().size());
        for (size_t i = 0; i < atlas.rects.size(); ++i)
        {
            const Rectf& r = atlas.rects[i];
            const GeneratedArt::Shape& shape = GeneratedArt::Shapes()[i];
            SCOPED_TRACE(shape.name);
            EXPECT_EQ(r.width, (float)shape.width);
            EXPECT_EQ(r.height, (float)shape.height);
            EXPECT_GE(r.x, (float)GeneratedArt::kPadding);
            EXPECT_GE(r.y, (float)GeneratedArt::kPadding);
            EXPECT_LE(r.x + r.width + GeneratedArt::kPadding, (float)atlas.width);
            EXPECT_LE(r.y + r.height + GeneratedArt::kPadding, (float)atlas.height);
            for (size_t j = 0; j < i; ++j)
            {
                const Rectf& o = atlas.rects[j];
                const bool apart = r.x >= o.x + o.width + GeneratedArt::kPadding || o.x >= r.x + r.width + GeneratedArt::kPadding ||
                                   r.y >= o.y + o.height + GeneratedArt::kPadding || o.y >= r.y + r.height + GeneratedArt::kPadding;
                EXPECT_TRUE(apart) << "overlaps " << GeneratedArt::Shapes()[j].name;
            }
            const std::vector<ColorRGBA32> pixels = GeneratedArt::Draw(shape);
            for (int y = 0; y < shape.height; ++y)
                for (int x = 0; x < shape.width; ++x)
                    ASSERT_EQ(atlas.pixels[size_t(r.y + y) * atlas.width + size_t(r.x) + x].a, pixels[size_t(y) * shape.width + x].a);
        }
        const GeneratedArt::Atlas again = GeneratedArt::Pack();
        EXPECT_TRUE(std::equal(atlas.pixels.begin(), atlas.pixels.end(), again.pixels.begin(), again.pixels.end(),
                               [](const ColorRGBA32& a, const ColorRGBA32& b) { return a.GetUInt32() == b.GetUInt32(); }));
    }

    // The staff figures' frames: every layer's frame is drawn and fits its
    // atlas (256 x 512); a layer changes between frames exactly where its
    // pose does (the head stays while typing, the arms move; the arms rise
    // to cheer; a walking step lifts a foot).
    TEST(GeneratedArt, TheFigureFramesChangeWhereTheirPoseDoes)
    {
        const GeneratedArt::Atlas atlas = GeneratedArt::Pack(GeneratedArt::FigureFrames());
        EXPECT_EQ(atlas.height, 512);
        ASSERT_EQ(GeneratedArt::FigureFrames().size(), size_t(4 * GeneratedArt::kFigureFrames));
        const auto cover = [](int32_t layer, int32_t frame) {
            const std::string name = GeneratedArt::FigureFrameName(layer, frame);
            for (const GeneratedArt::Shape& shape : GeneratedArt::FigureFrames())
                if (name == shape.name)
                {
                    std::vector<uint8_t> alpha;
                    for (const ColorRGBA32& p : GeneratedArt::Draw(shape))
                        alpha.push_back(p.a);
                    return alpha;
                }
            ADD_FAILURE() << name << " is not in the table";
            return std::vector<uint8_t>();
        };
        for (int32_t layer = 0; layer < 4; ++layer)
            for (int32_t frame = 0; frame < GeneratedArt::kFigureFrames; ++frame)
            {
                const std::vector<uint8_t> alpha = cover(layer, frame);
                EXPECT_TRUE(std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a == 255; })) << layer << " " << frame;
            }
        const struct
        {
            int32_t layer, a, b;
            bool same;
        } cases[] = {{2, 2, 3, true},  {3, 2, 5, true},  {1, 2, 3, false}, {1, 0, 10, false},
                     {0, 6, 8, false}, {0, 0, 2, true}, {2, 0, 1, false}, {1, 7, 9, true}};
        for (const auto& c : cases)
            EXPECT_EQ(cover(c.layer, c.a) == cover(c.layer, c.b), c.same) << c.layer << ": " << c.a << " and " << c.b;
    }

    // The icons: each 64 x 64 and white, covered where its glyph is and
    // clear where it is not, no two alike, packed into their own atlas.
    TEST(GeneratedArt, EachIconIsItsOwnGlyphInTheIconAtlas)
    {
        const ShapeCase cases[] = {
            // Head and shoulders covered, the top corners and the neck's sides clear.
            {"silhouette_first", 64, 64, {{32, 42, 255}, {32, 10, 255}, {0, 63, 0}, {63, 63, 0}, {12, 34, 0}}},
            // The hair below the head covered, the shoulders narrower.
            {"silhouette_second", 64, 64, {{32, 42, 255}, {21, 28, 255}, {10, 10, 0}, {0, 63, 0}}},
            // The page covered, a line cut out, the margins clear.
            {"kind_icon_contract", 64, 64, {{16, 10, 255}, {32, 46, 0}, {32, 40, 255}, {4, 32, 0}}},
            // A tooth covered, the hole and the gap between teeth clear.
            {"kind_icon_engine", 64, 64, {{57, 32, 255}, {32, 32, 0}, {32, 3, 0}, {53, 10, 0}}},
            // The pad's body covered, the cross and a button cut out.
            {"kind_icon_game", 64, 64, {{32, 24, 255}, {18, 32, 0}, {42, 28, 0}, {32, 4, 0}}},
            // The coin's rim covered, the ring and the bar cut out.
            {"icon_cash", 64, 64, {{4, 32, 255}, {32, 4, 255}, {10, 32, 0}, {32, 32, 0}, {0, 0, 0}}},
            {"icon_points", 64, 64, {{32, 32, 255}, {32, 56, 255}, {32, 3, 0}, {0, 0, 0}}},
            // Each genre's tile: covered where its pictogram leaves it, the
            // pictogram cut out at its middle parts, the rounded corners clear.
            {"genre_icon_action", 64, 64, {{14, 50, 255}, {32, 32, 0}, {4, 60, 0}, {60, 4, 0}}},
            {"genre_icon_adventure", 64, 64, {{14, 50, 255}, {27, 31, 0}, {44, 45, 0}, {4, 60, 0}}},
            {"genre_icon_roleplaying", 64, 64, {{14, 50, 255}, {32, 37, 0}, {4, 4, 0}, {60, 4, 0}}},
            {"genre_icon_simulation", 64, 64, {{14, 50, 255}, {24, 24, 0}, {4, 60, 0}}},
            {"genre_icon_strategy", 64, 64, {{14, 50, 255}, {21, 17, 0}, {37, 41, 0}, {60, 60, 0}}},
            {"genre_icon_puzzle", 64, 64, {{14, 50, 255}, {31, 31, 0}, {46, 29, 0}, {60, 60, 0}}},
        };
        ASSERT_GT(GeneratedArt::Icons().size(), std::size(cases));
        std::vector<std::vector<ColorRGBA32>> drawn;
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(cases[i].name);
            const std::vector<ColorRGBA32> pixels = ExpectShape(GeneratedArt::Icons()[i], cases[i]);
            for (const std::vector<ColorRGBA32>& other : drawn)
                EXPECT_FALSE(std::equal(pixels.begin(), pixels.end(), other.begin(), other.end(),
                                        [](const ColorRGBA32& a, const ColorRGBA32& b) { return a.a == b.a; }));
            drawn.push_back(pixels);
        }
        // The platforms' glyphs follow, one per icon name the catalogue gives,
        // then the list rows' glyphs: research categories, topics and
        // achievements, and the office bubbles' symbols, each covered
        // somewhere and unlike every other icon. The staff cards' speed tile
        // and the notices' pictures come last, so that the glyphs before
        // them keep their places.
        const char* const families[] = {"platform_", "category_icon_", "topic_icon_", "achievement_icon_", "symbol_", "research_icon_", "feature_icon_", "stat_icon_",
                                      "notification_type_", "stat_icon_", "icon_", "news_icon_"};
        size_t counts[std::size(families)] = {};
        size_t family = 0;
        for (size_t i = std::size(cases); i < GeneratedArt::Icons().size(); ++i)
        {
            const GeneratedArt::Shape& shape = GeneratedArt::Icons()[i];
            SCOPED_TRACE(shape.name);
            while (family < std::size(families) && std::string(shape.name).rfind(families[family], 0) != 0)
                ++family;
            ASSERT_LT(family, std::size(families)) << "the families come in their order";
            EXPECT_EQ(shape.width, family == 0 ? 64 : 48);
            const std::vector<ColorRGBA32> pixels = GeneratedArt::Draw(shape);
            EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](const ColorRGBA32& p) { return p.a == 255; }));
            for (const std::vector<ColorRGBA32>& other : drawn)
                EXPECT_FALSE(std::equal(pixels.begin(), pixels.end(), other.begin(), other.end(),
                                        [](const ColorRGBA32& a, const ColorRGBA32& b) { return a.a == b.a; }));
            drawn.push_back(pixels);
            ++counts[family];
        }
        // 19 platforms of the first list, 4 of the second and the later stages
        // of two of them; the registry's ten categories; every topic and
        // achievement of the game (checked by id below).
        EXPECT_EQ(counts[0], 28u);
        EXPECT_EQ(counts[1], 10u);
        EXPECT_EQ(counts[2], 36u);
        EXPECT_EQ(counts[3], 35u);
        EXPECT_EQ(counts[4], 7u) << "one a symbol of the bubble";
        // Every research item's picture (checked by key below), the stage's
        // three kinds of feature, the release report's two counters and a
        // tile for each of a notification's 23 type codes.
        EXPECT_EQ(counts[6], 3u);
        EXPECT_EQ(counts[7], 2u);
        EXPECT_EQ(counts[8], 23u);
        EXPECT_EQ(counts[9], 1u);
        // The pictures the notices name by file name: the founder's two, the
        // ratings' and the sponsors', then the news of the industry's nine.
        EXPECT_EQ(counts[10], 4u);
        EXPECT_EQ(counts[11], 9u);
        const GeneratedArt::Atlas atlas = GeneratedArt::Pack(GeneratedArt::Icons());
        ASSERT_EQ(atlas.rects.size(), GeneratedArt::Icons().size());
        EXPECT_EQ(atlas.height & (atlas.height - 1), 0);
        // A square texture: wide shelves keep it within the smallest texture limit a device has.
        const GeneratedArt::Atlas wide = GeneratedArt::Pack(GeneratedArt::Icons(), GeneratedArt::kIconAtlasWidth);
        EXPECT_EQ(wide.width, 1024);
        EXPECT_LE(wide.height, 1024);
        // The shapes' atlas does not move for the icons.
        EXPECT_EQ(GeneratedArt::Pack().height, 128);
    }

    // The research category of no category ("Other") has a pictogram of its
    // own, four small shapes cut out of its tile, no longer a bare ring:
    // each shape's middle clear, the tile between them covered (the ring's
    // band there was clear, the triangle's place covered).
    TEST(GeneratedArt, TheOtherResearchCategoryShowsFourShapesNotARing)
    {
        const auto icon = std::find_if(GeneratedArt::Icons().begin(), GeneratedArt::Icons().end(),
                                       [](const GeneratedArt::Shape& shape) { return std::string(shape.name) == "category_icon_5"; });
        ASSERT_NE(icon, GeneratedArt::Icons().end());
        ExpectShape(*icon, {"category_icon_5", 48, 48,
                            {// the disc, the square, the triangle and the plus
                             {17, 31, 0}, {31, 31, 0}, {17, 15, 0}, {31, 17, 0},
                             // the tile between them and at its rim
                             {24, 24, 255}, {24, 33, 255}, {4, 24, 255}}});
    }

    std::set<std::string> IconsNamed(const std::string& prefix)
    {
        std::set<std::string> ids;
        for (const GeneratedArt::Shape& shape : GeneratedArt::Icons())
            if (std::string(shape.name).rfind(prefix, 0) == 0)
                ids.insert(std::string(shape.name).substr(prefix.size()));
        return ids;
    }

    // The glyph lists are written out by hand: each must name exactly the
    // topics and research items of the game data and the achievements of the game.
    TEST(GeneratedArt, EveryTopicResearchItemAndAchievementHasItsGlyph)
    {
        std::ifstream file(std::string(VZ_SOURCE_DIR) + "/data/game/DataRegistry.json");
        ASSERT_TRUE(file.good());
        std::stringstream text;
        text << file.rdbuf();
        const std::string data = text.str();
        std::set<std::string> topics;
        const std::regex topicId("\"id\": *\"(topic_[a-z_]+)\"");
        for (auto it = std::sregex_iterator(data.begin(), data.end(), topicId); it != std::sregex_iterator(); ++it)
            topics.insert((*it)[1]);
        EXPECT_EQ(IconsNamed("topic_icon_"), topics);

        // Every research item's picture key the data gives.
        std::set<std::string> research;
        const std::regex displayKey("\"DisplayKey\": *\"research_icon_([a-z0-9_]+)\"");
        for (auto it = std::sregex_iterator(data.begin(), data.end(), displayKey); it != std::sregex_iterator(); ++it)
            research.insert((*it)[1]);
        EXPECT_EQ(IconsNamed("research_icon_"), research);

        std::set<std::string> achievements;
        for (const Game::SocialTexts::AchievementRow& row : Game::SocialTexts::kAchievements)
            achievements.insert(row.id);
        EXPECT_EQ(IconsNamed("achievement_icon_"), achievements);
    }

    // The dated news show a platform's glyph: each one they name is drawn
    // (a name without a glyph left the news without its picture).
    TEST(GeneratedArt, EveryPlatformTheDatedNewsPictureHasItsGlyph)
    {
        std::ifstream file(std::string(VZ_SOURCE_DIR) + "/data/game/tables/MessageCatalog.json");
        ASSERT_TRUE(file.good());
        std::stringstream text;
        text << file.rdbuf();
        const std::string data = text.str();
        const std::set<std::string> drawn = IconsNamed("platform_");
        const std::regex icon("\"icon\": *\"platform_([a-z0-9_]+)\"");
        size_t named = 0;
        for (auto it = std::sregex_iterator(data.begin(), data.end(), icon); it != std::sregex_iterator(); ++it, ++named)
            EXPECT_EQ(drawn.count((*it)[1]), 1u) << "platform_" << (*it)[1];
        EXPECT_GT(named, 0u) << "the news name platforms' glyphs";
    }

    // The staff's faces: each look in its own colours (not white: they are
    // shown untinted), as wide as it is high (a round head, not an oval),
    // its corners clear, and no two alike; a busy face differs from the
    // same look at rest.
    TEST(GeneratedArt, TheFacesAreRoundInTheirOwnColoursAndEachItsOwn)
    {
        std::vector<std::vector<ColorRGBA32>> drawn;
        for (const bool busy : {false, true})
            for (int32_t look = 0; look < GeneratedArt::kFaceLooks; ++look)
            {
                SCOPED_TRACE(GeneratedArt::FaceName(look, busy));
                const std::vector<ColorRGBA32> pixels = GeneratedArt::DrawFace(look, busy);
                const int side = GeneratedArt::kFaceSide;
                ASSERT_EQ(pixels.size(), size_t(side) * side);
                int left = side, right = -1, bottom = side, top = -1;
                bool coloured = false;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                    {
                        const ColorRGBA32& p = pixels[size_t(y) * side + x];
                        if (p.a < 128)
                            continue;
                        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
                        coloured = coloured || p.r != p.g || p.g != p.b;
                    }
                EXPECT_TRUE(coloured);
                EXPECT_LE(std::abs((right - left) - (top - bottom)), 4) << "across " << right - left << ", up " << top - bottom;
                for (const int corner : {0, side - 1, side * (side - 1), side * side - 1})
                    EXPECT_EQ(pixels[size_t(corner)].a, 0);
                for (const std::vector<ColorRGBA32>& other : drawn)
                    EXPECT_FALSE(std::equal(pixels.begin(), pixels.end(), other.begin(), other.end(),
                                            [](const ColorRGBA32& a, const ColorRGBA32& b) { return a.GetUInt32() == b.GetUInt32(); }));
                drawn.push_back(pixels);
            }
    }

    // The show's pictures are drawn in their colours, each stand with as
    // many screens as its offer promises (one glowing title on each): the
    // shared table one, the booth two, the large booth six, the main hall's
    // stage its one big screen. The hall fills its picture.
    TEST(GeneratedArt, TheShowsStandsShowTheScreensTheirOffersPromise)
    {
        const std::vector<GeneratedArt::Shape>& pictures = GeneratedArt::StandPictures();
        ASSERT_EQ(pictures.size(), 5u);
        const int screens[5] = {0, 1, 2, 6, 1};
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            SCOPED_TRACE(pictures[i].name);
            const int w = pictures[i].width, h = pictures[i].height;
            const std::vector<ColorRGBA32> pixels = GeneratedArt::DrawStandPicture(i);
            ASSERT_EQ(pixels.size(), size_t(w) * h);
            const auto glow = [&](int x, int y) {
                const ColorRGBA32& p = pixels[size_t(y) * w + x];
                return p.r == 250 && p.g == 250 && p.b == 240 && p.a == 255;
            };
            // The glowing titles, counted as the separate patches they make.
            std::vector<bool> seen(pixels.size(), false);
            int patches = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    if (seen[size_t(y) * w + x] || !glow(x, y))
                        continue;
                    ++patches;
                    std::vector<std::pair<int, int>> open = {{x, y}};
                    seen[size_t(y) * w + x] = true;
                    while (!open.empty())
                    {
                        const auto [px, py] = open.back();
                        open.pop_back();
                        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                        {
                            const int nx = px + dx, ny = py + dy;
                            if (nx >= 0 && ny >= 0 && nx < w && ny < h && !seen[size_t(ny) * w + nx] && glow(nx, ny))
                            {
                                seen[size_t(ny) * w + nx] = true;
                                open.emplace_back(nx, ny);
                            }
                        }
                    }
                }
            EXPECT_EQ(patches, screens[i]);
            const ColorRGBA32& middle = pixels[size_t(h / 2) * w + w / 2];
            EXPECT_EQ(middle.a, 255);
            EXPECT_TRUE(middle.r != middle.g || middle.g != middle.b) << "not a white shape for a tint";
        }
    }
}
