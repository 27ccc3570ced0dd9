#include "tools/PlayerDataBuilder/GeneratedArt.h"

#include "game/ui/office/OfficeTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace PlayerDataBuild::GeneratedArt
{
    namespace
    {
        constexpr int32_t kRGBA32 = 4;
        constexpr int kSamples = 4;
        constexpr float kPixelsPerUnit = 100.0f;

        // Whether a point (in pixels from the shape's lower left) is inside.
        using Inside = std::function<bool(float x, float y)>;

        float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

        // Distance from p to the segment a-b.
        float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
        {
            const float dx = bx - ax, dy = by - ay;
            const float t = Clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
            return std::sqrt(ex * ex + ey * ey);
        }

        // A rectangle w x h with corners of radius r.
        Inside RoundedBox(float w, float h, float r)
        {
            return [=](float x, float y) {
                const float cx = Clamp(x, r, w - r), cy = Clamp(y, r, h - r);
                const float dx = x - cx, dy = y - cy;
                return dx * dx + dy * dy <= r * r;
            };
        }

        // Round-capped strokes through the points, in a square of side s
        // whose points are given as fractions of it.
        Inside Strokes(float s, std::vector<Vector2f> points, float width)
        {
            for (Vector2f& p : points)
                p = Vector2f(p.x * s, p.y * s);
            return [=](float x, float y) {
                for (size_t i = 0; i + 1 < points.size(); ++i)
                    if (SegmentDistance(x, y, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y) <= width * 0.5f)
                        return true;
                return false;
            };
        }

        // Inside a circle of radius r around (cx, cy).
        Inside Disc(float cx, float cy, float r)
        {
            return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
        }

        // Inside the box from (x0, y0) to (x1, y1) with corners of radius r.
        Inside Box(float x0, float y0, float x1, float y1, float r)
        {
            const Inside box = RoundedBox(x1 - x0, y1 - y0, r);
            return [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1 && box(x - x0, y - y0); };
        }

        // Inside a closed polygon (even-odd rule).
        Inside Polygon(std::vector<Vector2f> points)
        {
            return [=](float x, float y) {
                bool in = false;
                for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
                    if ((points[i].y > y) != (points[j].y > y) &&
                        x < (points[j].x - points[i].x) * (y - points[i].y) / (points[j].y - points[i].y) + points[i].x)
                        in = !in;
                return in;
            };
        }

        Inside Union(std::vector<Inside> parts)
        {
            return [=](float x, float y) {
                for (const Inside& part : parts)
                    if (part(x, y))
                        return true;
                return false;
            };
        }

        Inside Minus(Inside shape, Inside hole)
        {
            return [=](float x, float y) { return shape(x, y) && !hole(x, y); };
        }

        // The icons are drawn on a 64 x 64 square; these take its fractions.
        Inside IconDisc(float cx, float cy, float r) { return Disc(cx * 64.0f, cy * 64.0f, r * 64.0f); }
        Inside IconBox(float x0, float y0, float x1, float y1, float r) { return Box(x0 * 64.0f, y0 * 64.0f, x1 * 64.0f, y1 * 64.0f, r * 64.0f); }
        Inside IconPolygon(std::vector<Vector2f> points)
        {
            for (Vector2f& p : points)
                p = Vector2f(p.x * 64.0f, p.y * 64.0f);
            return Polygon(std::move(points));
        }

        // A star of five points around the centre, outer and inner radius as fractions.
        Inside IconStar(float outer, float inner)
        {
            std::vector<Vector2f> points;
            for (int i = 0; i < 10; ++i)
            {
                const float angle = 1.5707964f + (float)i * 0.62831855f;
                const float r = (i % 2 == 0) ? outer : inner;
                points.emplace_back(0.5f + r * std::cos(angle), 0.5f + r * std::sin(angle));
            }
            return IconPolygon(std::move(points));
        }

        // The same star around (cx, cy).
        Inside IconStarAt(float cx, float cy, float outer, float inner)
        {
            std::vector<Vector2f> points;
            for (int i = 0; i < 10; ++i)
            {
                const float angle = 1.5707964f + (float)i * 0.62831855f;
                const float r = (i % 2 == 0) ? outer : inner;
                points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
            }
            return IconPolygon(std::move(points));
        }

        // A gear: a hub with eight square teeth and a hole.
        Inside IconGear()
        {
            std::vector<Inside> parts = {IconDisc(0.5f, 0.5f, 0.3f)};
            for (int i = 0; i < 8; ++i)
            {
                const float a = (float)i * 0.78539819f, c = std::cos(a), s = std::sin(a);
                // A tooth is a square 0.14 wide centred 0.34 out along its angle.
                std::vector<Vector2f> tooth;
                const float corners[4][2] = {{0.26f, -0.07f}, {0.42f, -0.07f}, {0.42f, 0.07f}, {0.26f, 0.07f}};
                for (const auto& k : corners)
                    tooth.emplace_back(0.5f + k[0] * c - k[1] * s, 0.5f + k[0] * s + k[1] * c);
                parts.push_back(IconPolygon(std::move(tooth)));
            }
            return Minus(Union(std::move(parts)), IconDisc(0.5f, 0.5f, 0.12f));
        }

        // The platform glyphs: the device's outline by maker, with as many
        // dots along the bottom as its place in the maker's line.
        struct PlatformGlyph
        {
            const char* name;
            char family;
            int dots;
        };
        const PlatformGlyph kPlatformGlyphs[] = {
            {"platform_korvane_k8", 'k', 1}, {"platform_halcyon_arc", 'h', 1}, {"platform_handheld_a", 'p', 1},
            {"platform_korvane_k16", 'k', 2}, {"platform_halcyon_arc2", 'h', 2}, {"platform_handheld_b", 'p', 2},
            {"platform_brightmoor_nova", 'b', 1}, {"platform_korvane_k32", 'k', 3}, {"platform_halcyon_arc3", 'h', 3},
            {"platform_brightmoor_nova2", 'b', 2}, {"platform_korvane_k64", 'k', 4}, {"platform_ostrand_grid", 'o', 1},
            {"platform_handheld_b2", 'p', 3}, {"platform_halcyon_arc4", 'h', 4}, {"platform_korvane_kx", 'k', 5},
            {"platform_brightmoor_orbit", 'b', 3}, {"platform_ostrand_grid2", 'o', 2}, {"platform_halcyon_arc5", 'h', 5},
            {"platform_korvane_kz", 'k', 6}, {"platform_alt_pc", 'c', 1}, {"platform_alt_pc_2", 'c', 2},
            {"platform_alt_pc_3", 'c', 3}, {"platform_alt_pc_4", 'c', 4}, {"platform_alt_mobile_a", 'm', 1},
            {"platform_alt_mobile_a_2", 'm', 2}, {"platform_alt_mobile_a_3", 'm', 3}, {"platform_alt_mobile_b", 'm', 4},
            {"platform_alt_mobile_c", 'm', 5},
        };

        Inside PlatformOutline(char family)
        {
            switch (family)
            {
            case 'k': // a box console with two buttons
                return Minus(IconBox(0.08f, 0.3f, 0.92f, 0.74f, 0.06f), Union({IconDisc(0.7f, 0.52f, 0.06f), IconDisc(0.84f, 0.52f, 0.06f)}));
            case 'h': // a rounded console with a disc slot
                return Minus(IconBox(0.06f, 0.28f, 0.94f, 0.76f, 0.2f), Minus(IconDisc(0.5f, 0.52f, 0.17f), IconDisc(0.5f, 0.52f, 0.1f)));
            case 'p': // a handheld with its screen
                return Minus(IconBox(0.26f, 0.22f, 0.74f, 0.96f, 0.08f), IconBox(0.33f, 0.56f, 0.67f, 0.88f, 0.0f));
            case 'b': // a flat console with a ring on top
                return Union({IconBox(0.06f, 0.3f, 0.94f, 0.56f, 0.1f), Minus(IconDisc(0.5f, 0.7f, 0.16f), IconDisc(0.5f, 0.7f, 0.09f))});
            case 'o': // a console of four squares
                return Union({IconBox(0.18f, 0.26f, 0.47f, 0.55f, 0.03f), IconBox(0.53f, 0.26f, 0.82f, 0.55f, 0.03f),
                              IconBox(0.18f, 0.61f, 0.47f, 0.9f, 0.03f), IconBox(0.53f, 0.61f, 0.82f, 0.9f, 0.03f)});
            case 'c': // a monitor on its stand
                return Union({Minus(IconBox(0.08f, 0.36f, 0.92f, 0.94f, 0.05f), IconBox(0.15f, 0.43f, 0.85f, 0.87f, 0.0f)),
                              IconBox(0.44f, 0.24f, 0.56f, 0.36f, 0.0f), IconBox(0.3f, 0.2f, 0.7f, 0.26f, 0.02f)});
            default: // a phone
                return Minus(IconBox(0.3f, 0.2f, 0.7f, 0.98f, 0.1f), IconBox(0.35f, 0.34f, 0.65f, 0.9f, 0.0f));
            }
        }

        // The glyph's dots, centred along the bottom.
        Inside PlatformDots(int dots)
        {
            std::vector<Inside> parts;
            const float step = 0.13f, first = 0.5f - step * (float)(dots - 1) * 0.5f;
            for (int i = 0; i < dots; ++i)
                parts.push_back(IconDisc(first + step * (float)i, 0.08f, 0.05f));
            return Union(std::move(parts));
        }

        // The topics' glyphs: one of six figures, with as many dots below it
        // as the topic's place in its six (in the data's order).
        const char* const kTopicIds[] = {
            "topic_pirates", "topic_space_colonies", "topic_dragons", "topic_detectives", "topic_racing", "topic_farming",
            "topic_zombies", "topic_knights", "topic_hospital", "topic_ninjas", "topic_city_building", "topic_haunted_houses",
            "topic_robots", "topic_ancient_empires", "topic_wild_west", "topic_undersea", "topic_sports_club", "topic_cooking",
            "topic_spies", "topic_fairy_tales", "topic_post_apocalypse", "topic_music_band", "topic_martial_arts", "topic_airline",
            "topic_time_travel", "topic_monster_taming", "topic_vampires", "topic_treasure_hunting", "topic_theme_park", "topic_alien_invasion",
            "topic_mythology", "topic_school_life", "topic_medieval_trade", "topic_cyber_crime", "topic_survival_island", "topic_tiny_critters",
        };

        // The achievements by id with their group (1 to 8).
        struct AchievementGlyph
        {
            const char* id;
            int group;
        };
        const AchievementGlyph kAchievementGlyphs[] = {
            {"perfect_match", 1}, {"breakthrough_hit", 1}, {"fan_club", 1}, {"fan_crowd", 1}, {"fan_nation", 1},
            {"half_million_sold", 2}, {"million_seller", 3}, {"ten_million_seller", 4}, {"hundred_million_seller", 5},
            {"first_specialist", 2}, {"first_expert", 2}, {"mixed_team", 2}, {"market_mover", 2}, {"team_of_seven", 2},
            {"secret_studio", 2}, {"moving_up", 2}, {"ten_perfect_reviews", 6}, {"critics_darling", 6}, {"press_favourite", 6},
            {"egg_hunter", 7}, {"office_secret", 7}, {"pixel_pioneer", 7}, {"desk_hero", 7}, {"tiny_tycoon", 7}, {"garage_dreams", 7},
            {"house_brand", 7}, {"last_patch", 7}, {"crunch_survivor", 7}, {"tribute", 7}, {"button_masher", 7}, {"genre_master", 1},
            {"hall_of_fame", 1}, {"fresh_start", 8}, {"night_owl", 8}, {"speed_demon", 1},
        };

        // The research categories by number (the registry's category numbers).
        const int kResearchCategories[] = {0, 2, 3, 4, 5, 6, 7, 9, 10, 11};

        std::string TopicIconName(const char* id) { return std::string("topic_icon_") + id; }
        std::string AchievementIconName(const char* id) { return std::string("achievement_icon_") + id; }
        std::string CategoryIconName(int category) { return "category_icon_" + std::to_string(category); }

        // A regular polygon of n corners around (cx, cy), the first at the top.
        Inside IconRegular(int n, float cx, float cy, float r)
        {
            std::vector<Vector2f> points;
            for (int i = 0; i < n; ++i)
            {
                const float angle = 1.5707964f + (float)i * 6.2831855f / (float)n;
                points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
            }
            return IconPolygon(std::move(points));
        }

        // n dots in a row at height y, centred, step apart.
        Inside IconDots(int n, float y, float step, float r)
        {
            std::vector<Inside> parts;
            const float first = 0.5f - step * (float)(n - 1) * 0.5f;
            for (int i = 0; i < n; ++i)
                parts.push_back(IconDisc(first + step * (float)i, y, r));
            return Union(std::move(parts));
        }

        // The six topic figures, in the upper part of the square.
        Inside TopicFigure(int figure)
        {
            switch (figure)
            {
            case 0: return IconDisc(0.5f, 0.6f, 0.3f);
            case 1: return IconBox(0.22f, 0.32f, 0.78f, 0.88f, 0.06f);
            case 2: return IconRegular(3, 0.5f, 0.56f, 0.36f);
            case 3: return IconRegular(4, 0.5f, 0.6f, 0.33f);
            case 4: return IconRegular(6, 0.5f, 0.6f, 0.31f);
            default: return IconStarAt(0.5f, 0.6f, 0.36f, 0.15f);
            }
        }

        // The eight group marks cut out of an achievement's medal.
        Inside AchievementMark(int group)
        {
            switch (group)
            {
            case 1: return IconStarAt(0.5f, 0.5f, 0.2f, 0.08f);
            case 2: return Minus(IconDisc(0.5f, 0.5f, 0.18f), IconDisc(0.5f, 0.5f, 0.1f));
            case 3: return IconBox(0.36f, 0.45f, 0.64f, 0.55f, 0.0f);
            case 4: return IconRegular(3, 0.5f, 0.48f, 0.2f);
            case 5: return IconRegular(4, 0.5f, 0.5f, 0.19f);
            case 6: return Union({IconBox(0.45f, 0.33f, 0.55f, 0.67f, 0.0f), IconBox(0.33f, 0.45f, 0.67f, 0.55f, 0.0f)});
            case 7: return IconBox(0.38f, 0.38f, 0.62f, 0.62f, 0.0f);
            default: return Union({IconDisc(0.41f, 0.5f, 0.07f), IconDisc(0.59f, 0.5f, 0.07f)});
            }
        }

        // The medal: a ribbon from the top edge and the disc with its mark,
        // and the achievement's place in its group as dots below.
        Inside AchievementInside(int group, int place)
        {
            const Inside ribbon = Union({IconPolygon({Vector2f(0.3f, 1.0f), Vector2f(0.44f, 1.0f), Vector2f(0.56f, 0.7f), Vector2f(0.42f, 0.7f)}),
                                         IconPolygon({Vector2f(0.56f, 1.0f), Vector2f(0.7f, 1.0f), Vector2f(0.58f, 0.7f), Vector2f(0.44f, 0.7f)})});
            return Union({ribbon, Minus(IconDisc(0.5f, 0.5f, 0.3f), AchievementMark(group)), IconDots(place, 0.08f, 0.085f, 0.035f)});
        }

        // The research categories' figures.
        Inside CategoryInside(int category)
        {
            switch (category)
            {
            case 0: // graphics: a framed picture of a hill under a sun
                return Union({Minus(IconBox(0.08f, 0.16f, 0.92f, 0.84f, 0.04f), IconBox(0.16f, 0.24f, 0.84f, 0.76f, 0.0f)),
                              IconPolygon({Vector2f(0.2f, 0.28f), Vector2f(0.45f, 0.62f), Vector2f(0.7f, 0.28f)}), IconDisc(0.68f, 0.6f, 0.07f)});
            case 2: // sound: a note
                return Union({IconDisc(0.36f, 0.26f, 0.14f), IconBox(0.44f, 0.26f, 0.52f, 0.86f, 0.0f),
                              IconPolygon({Vector2f(0.52f, 0.86f), Vector2f(0.78f, 0.7f), Vector2f(0.78f, 0.6f), Vector2f(0.52f, 0.74f)})});
            case 3: // game design: a pencil
                return IconPolygon({Vector2f(0.14f, 0.14f), Vector2f(0.2f, 0.34f), Vector2f(0.7f, 0.84f), Vector2f(0.84f, 0.7f), Vector2f(0.34f, 0.2f)});
            case 4: // storytelling: an open book
                return Union({IconPolygon({Vector2f(0.06f, 0.24f), Vector2f(0.47f, 0.18f), Vector2f(0.47f, 0.8f), Vector2f(0.06f, 0.86f)}),
                              IconPolygon({Vector2f(0.53f, 0.18f), Vector2f(0.94f, 0.24f), Vector2f(0.94f, 0.86f), Vector2f(0.53f, 0.8f)})});
            case 5: // no category: a ring
                return Minus(IconDisc(0.5f, 0.5f, 0.34f), IconDisc(0.5f, 0.5f, 0.22f));
            case 6: // engine technology
                return IconGear();
            case 7: // artificial intelligence: a chip with its pins
            {
                std::vector<Inside> parts = {Minus(IconBox(0.24f, 0.24f, 0.76f, 0.76f, 0.04f), IconBox(0.38f, 0.38f, 0.62f, 0.62f, 0.0f))};
                for (int i = 0; i < 3; ++i)
                {
                    const float at = 0.32f + 0.18f * (float)i;
                    parts.push_back(IconBox(at - 0.03f, 0.08f, at + 0.03f, 0.24f, 0.0f));
                    parts.push_back(IconBox(at - 0.03f, 0.76f, at + 0.03f, 0.92f, 0.0f));
                    parts.push_back(IconBox(0.08f, at - 0.03f, 0.24f, at + 0.03f, 0.0f));
                    parts.push_back(IconBox(0.76f, at - 0.03f, 0.92f, at + 0.03f, 0.0f));
                }
                return Union(std::move(parts));
            }
            case 9: // platform support: a plug
                return Union({IconBox(0.26f, 0.3f, 0.74f, 0.66f, 0.08f), IconBox(0.34f, 0.66f, 0.42f, 0.9f, 0.0f),
                              IconBox(0.58f, 0.66f, 0.66f, 0.9f, 0.0f), IconBox(0.45f, 0.08f, 0.55f, 0.3f, 0.0f)});
            case 10: // market reach: three rising bars
                return Union({IconBox(0.12f, 0.1f, 0.3f, 0.4f, 0.0f), IconBox(0.41f, 0.1f, 0.59f, 0.62f, 0.0f), IconBox(0.7f, 0.1f, 0.88f, 0.88f, 0.0f)});
            default: // the hardware lab: a flask
                return Union({IconPolygon({Vector2f(0.14f, 0.1f), Vector2f(0.86f, 0.1f), Vector2f(0.58f, 0.56f), Vector2f(0.42f, 0.56f)}),
                              IconBox(0.42f, 0.56f, 0.58f, 0.84f, 0.0f), IconBox(0.34f, 0.84f, 0.66f, 0.9f, 0.0f)});
            }
        }

        // The founder's portrait, five layers on one 64 x 64 square that the
        // panel's images tint: the card, the hair behind the head, the
        // body, the face (look A) and the hair in front (look B). A layer's
        // index picks its proportions, so every look differs from its
        // neighbours.
        Inside PortraitLayer(const std::string& name)
        {
            const auto indexAfter = [&name](const char* prefix) {
                const std::string p = prefix;
                return name.compare(0, p.size(), p) == 0 ? std::atoi(name.c_str() + p.size()) : -1;
            };
            if (name == "portrait_base")
                return IconBox(0.0f, 0.0f, 1.0f, 1.0f, 0.12f);
            if (name == "portrait_body_0")
                return Union({IconBox(0.42f, 0.3f, 0.58f, 0.44f, 0.0f), IconBox(0.08f, 0.0f, 0.92f, 0.34f, 0.18f)});
            if (name == "portrait_body_1")
                return Union({IconBox(0.44f, 0.3f, 0.56f, 0.44f, 0.0f), IconBox(0.18f, 0.0f, 0.82f, 0.3f, 0.16f)});
            // Behind the head: short cuts of five lengths, none, and three long ones.
            if (const int i = indexAfter("portrait_back_0_"); i >= 4 && i <= 8)
                return IconBox(0.3f - 0.01f * (float)(i - 4), 0.62f - 0.03f * (float)(i - 4), 0.7f + 0.01f * (float)(i - 4), 0.86f, 0.1f);
            if (name == "portrait_back_0_a")
                return IconDisc(0.5f, 0.66f, 0.2f);
            if (name == "portrait_back_1_a")
                return IconBox(0.26f, 0.3f, 0.74f, 0.86f, 0.12f);
            if (name == "portrait_back_1_b")
                return IconBox(0.22f, 0.16f, 0.78f, 0.86f, 0.14f);
            if (name == "portrait_back_1_c")
                return Union({IconBox(0.28f, 0.4f, 0.72f, 0.86f, 0.12f), IconDisc(0.74f, 0.62f, 0.1f)});
            // The face: an oval whose width and height step with the index.
            if (const int i = indexAfter("look_a_"); i >= 1)
            {
                const float rx = 0.15f + 0.012f * (float)(i % 4), ry = 0.18f + 0.01f * (float)(i % 3);
                return [rx, ry](float x, float y) {
                    const float dx = x / 64.0f - 0.5f, dy = y / 64.0f - 0.6f;
                    return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0f;
                };
            }
            // The hair in front: a cap over the top of the head with a fringe
            // that slopes by the index.
            if (const int i = indexAfter("look_b_"); i >= 1)
            {
                const float low = 0.66f + 0.015f * (float)(i % 4), slope = 0.02f * (float)(i % 5) - 0.04f;
                return Minus(IconDisc(0.5f, 0.64f, 0.2f + 0.006f * (float)(i % 3)),
                             IconPolygon({Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(1.0f, low + slope), Vector2f(0.0f, low - slope)}));
            }
            return [](float, float) { return false; };
        }

        // A figure layer's frame on the 64-unit square, facing the viewer:
        // idle breathes (the upper body a little higher in frame 1), work
        // types with the hands in front taking turns, walk steps and swings
        // the arms, cheer raises both arms and bounces.
        Inside FigureLayer(int layer, int frame)
        {
            const float bob[kFigureFrames] = {0.0f, 0.012f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.016f, 0.0f, 0.016f, 0.024f, 0.044f};
            const float up = bob[frame];
            const bool walking = frame >= 6 && frame <= 9;
            switch (layer)
            {
            case 0:
            {
                // A stepping leg is drawn shorter: its foot lifts.
                const float leftLift = walking && frame == 6 ? 0.05f : 0.0f;
                const float rightLift = walking && frame == 8 ? 0.05f : 0.0f;
                return Union({IconBox(0.33f, 0.30f + up, 0.67f, 0.62f + up, 0.08f), IconBox(0.36f, 0.04f + leftLift, 0.48f, 0.34f, 0.04f),
                              IconBox(0.52f, 0.04f + rightLift, 0.64f, 0.34f, 0.04f)});
            }
            case 1:
            {
                if (frame >= 10)
                    return Union({IconBox(0.24f, 0.54f + up, 0.34f, 0.90f + up, 0.05f), IconBox(0.66f, 0.54f + up, 0.76f, 0.90f + up, 0.05f)});
                if (frame >= 2 && frame <= 5)
                {
                    // The hands meet over the keyboard, one raised at a time.
                    const float left = frame % 2 == 0 ? 0.04f : 0.0f, right = frame % 2 == 0 ? 0.0f : 0.04f;
                    return Union({IconBox(0.25f, 0.36f + left, 0.35f, 0.60f, 0.05f), IconBox(0.65f, 0.36f + right, 0.75f, 0.60f, 0.05f),
                                  IconDisc(0.36f, 0.38f + left, 0.05f), IconDisc(0.64f, 0.38f + right, 0.05f)});
                }
                // Hanging at the sides; walking swings them against the legs.
                const float swing = walking ? (frame == 6 ? 0.04f : frame == 8 ? -0.04f : 0.0f) : 0.0f;
                return Union({IconBox(0.24f, 0.30f + up + swing, 0.34f, 0.60f + up, 0.05f), IconBox(0.66f, 0.30f + up - swing, 0.76f, 0.60f + up, 0.05f)});
            }
            case 2:
                return IconDisc(0.5f, 0.76f + up, 0.14f);
            default:
                // A cap over the top of the head.
                return Minus(IconDisc(0.5f, 0.78f + up, 0.15f), IconBox(0.0f, 0.0f, 1.0f, 0.78f + up, 0.0f));
            }
        }

        constexpr int kSymbolCount = 7;
        // The graphic names the office bubbles look their symbols up by.
        std::string SymbolName(int index)
        {
            std::string name;
            for (const char16_t* c = Game::OfficeTexts::kSymbolGraphics[index]; *c != 0; ++c)
                name += static_cast<char>(*c);
            return name;
        }

        // The office bubbles' seven symbols, by their place in the symbol list:
        // a new hire's plus, work at a laptop, a special task's star, a tired
        // worker's "z", an away member's suitcase, a side room's busy flask
        // and a signature task's pen nib.
        Inside SymbolGlyph(int index)
        {
            switch (index)
            {
            case 0:
                return Minus(IconDisc(0.5f, 0.5f, 0.46f), Union({IconBox(0.42f, 0.2f, 0.58f, 0.8f, 0.0f), IconBox(0.2f, 0.42f, 0.8f, 0.58f, 0.0f)}));
            case 1:
                return Union({Minus(IconBox(0.18f, 0.38f, 0.82f, 0.86f, 0.05f), IconBox(0.25f, 0.45f, 0.75f, 0.79f, 0.0f)),
                              IconBox(0.06f, 0.2f, 0.94f, 0.32f, 0.04f)});
            case 2:
                return IconStar(0.48f, 0.2f);
            case 3:
                return Union({Strokes(64.0f, {Vector2f(0.2f, 0.78f), Vector2f(0.56f, 0.78f), Vector2f(0.2f, 0.4f), Vector2f(0.56f, 0.4f)}, 7.0f),
                              Strokes(64.0f, {Vector2f(0.62f, 0.42f), Vector2f(0.84f, 0.42f), Vector2f(0.62f, 0.16f), Vector2f(0.84f, 0.16f)}, 5.0f)});
            case 4:
                return Union({IconBox(0.1f, 0.12f, 0.9f, 0.66f, 0.08f), Minus(IconBox(0.34f, 0.6f, 0.66f, 0.86f, 0.05f), IconBox(0.42f, 0.6f, 0.58f, 0.78f, 0.0f))});
            case 5:
                return Union({IconPolygon({Vector2f(0.16f, 0.1f), Vector2f(0.84f, 0.1f), Vector2f(0.6f, 0.56f), Vector2f(0.4f, 0.56f)}),
                              IconBox(0.4f, 0.5f, 0.6f, 0.84f, 0.0f), IconBox(0.32f, 0.8f, 0.68f, 0.9f, 0.03f)});
            default:
                return Minus(IconPolygon({Vector2f(0.5f, 0.06f), Vector2f(0.74f, 0.46f), Vector2f(0.62f, 0.92f), Vector2f(0.38f, 0.92f), Vector2f(0.26f, 0.46f)}),
                             Union({IconDisc(0.5f, 0.5f, 0.07f), IconBox(0.48f, 0.06f, 0.52f, 0.46f, 0.0f)}));
            }
        }

        Inside InsideOf(const Shape& shape)
        {
            const float w = (float)shape.width, h = (float)shape.height;
            const std::string name = shape.name;
            if (name == "RoundedRect")
                return RoundedBox(w, h, 16.0f);
            if (name == "Circle")
                return RoundedBox(w, h, w * 0.5f);
            if (name == "CheckMark")
                return Strokes(w, {Vector2f(0.18f, 0.52f), Vector2f(0.40f, 0.28f), Vector2f(0.82f, 0.74f)}, 7.0f);
            if (name == "Arrow")
                return Strokes(w, {Vector2f(0.36f, 0.18f), Vector2f(0.68f, 0.5f), Vector2f(0.36f, 0.82f)}, 6.0f);
            if (name == "BarFill")
                return RoundedBox(w, h, h * 0.5f);
            // Head and shoulders; the second has long hair and narrower shoulders.
            if (name == "silhouette_first")
                return Union({IconDisc(0.5f, 0.66f, 0.19f), IconBox(0.12f, 0.0f, 0.88f, 0.42f, 0.2f)});
            if (name == "silhouette_second")
                return Union({IconDisc(0.5f, 0.68f, 0.18f), IconBox(0.3f, 0.3f, 0.7f, 0.7f, 0.12f), IconBox(0.2f, 0.0f, 0.8f, 0.38f, 0.18f)});
            // A page with three lines cut out.
            if (name == "kind_icon_contract")
                return Minus(IconBox(0.2f, 0.08f, 0.8f, 0.92f, 0.06f),
                             Union({IconBox(0.3f, 0.7f, 0.7f, 0.76f, 0.0f), IconBox(0.3f, 0.52f, 0.7f, 0.58f, 0.0f), IconBox(0.3f, 0.34f, 0.56f, 0.4f, 0.0f)}));
            if (name == "kind_icon_engine")
                return IconGear();
            // A game pad: a wide body with a cross on the left and two buttons on the right cut out.
            if (name == "kind_icon_game")
                return Minus(IconBox(0.04f, 0.22f, 0.96f, 0.78f, 0.24f),
                             Union({IconBox(0.16f, 0.45f, 0.40f, 0.55f, 0.0f), IconBox(0.23f, 0.38f, 0.33f, 0.62f, 0.0f), IconDisc(0.66f, 0.44f, 0.06f),
                                    IconDisc(0.80f, 0.56f, 0.06f)}));
            // A coin: a disc with a ring and a bar cut out.
            if (name == "icon_cash")
                return Minus(IconDisc(0.5f, 0.5f, 0.46f),
                             Union({Minus(IconDisc(0.5f, 0.5f, 0.36f), IconDisc(0.5f, 0.5f, 0.31f)), IconBox(0.44f, 0.28f, 0.56f, 0.72f, 0.0f)}));
            if (name == "icon_points")
                return IconStar(0.48f, 0.2f);
            // The genres: a bolt, mountains under a sun, a shield, a house, a flag, a puzzle piece.
            if (name == "genre_icon_action")
                return IconPolygon({Vector2f(0.58f, 0.95f), Vector2f(0.2f, 0.45f), Vector2f(0.46f, 0.45f), Vector2f(0.38f, 0.05f), Vector2f(0.8f, 0.58f),
                                    Vector2f(0.54f, 0.58f)});
            if (name == "genre_icon_adventure")
                return Union({IconPolygon({Vector2f(0.02f, 0.12f), Vector2f(0.38f, 0.78f), Vector2f(0.7f, 0.12f)}),
                              IconPolygon({Vector2f(0.42f, 0.12f), Vector2f(0.7f, 0.58f), Vector2f(0.98f, 0.12f)}), IconDisc(0.8f, 0.82f, 0.1f)});
            if (name == "genre_icon_roleplaying")
                return IconPolygon({Vector2f(0.15f, 0.88f), Vector2f(0.85f, 0.88f), Vector2f(0.85f, 0.5f), Vector2f(0.5f, 0.05f), Vector2f(0.15f, 0.5f)});
            if (name == "genre_icon_simulation")
                return Minus(Union({IconPolygon({Vector2f(0.06f, 0.5f), Vector2f(0.5f, 0.92f), Vector2f(0.94f, 0.5f)}), IconBox(0.18f, 0.08f, 0.82f, 0.52f, 0.0f)}),
                             IconBox(0.42f, 0.08f, 0.58f, 0.34f, 0.0f));
            if (name == "genre_icon_strategy")
                return Union({IconBox(0.2f, 0.05f, 0.28f, 0.95f, 0.0f), IconPolygon({Vector2f(0.28f, 0.92f), Vector2f(0.86f, 0.73f), Vector2f(0.28f, 0.54f)})});
            if (name == "genre_icon_puzzle")
                return Minus(Union({IconBox(0.12f, 0.12f, 0.72f, 0.72f, 0.04f), IconDisc(0.42f, 0.82f, 0.12f), IconDisc(0.82f, 0.42f, 0.12f)}),
                             IconDisc(0.12f, 0.42f, 0.1f));
            for (const PlatformGlyph& glyph : kPlatformGlyphs)
                if (name == glyph.name)
                    return Union({PlatformOutline(glyph.family), PlatformDots(glyph.dots)});
            // The list glyphs are drawn on a 48 x 48 square: the 64-unit figures scaled down.
            const auto scaled = [w](Inside figure) { return [figure, k = 64.0f / w](float x, float y) { return figure(x * k, y * k); }; };
            for (size_t i = 0; i < std::size(kTopicIds); ++i)
                if (name == TopicIconName(kTopicIds[i]))
                    return scaled(Union({TopicFigure((int)i % 6), IconDots((int)i / 6 + 1, 0.1f, 0.13f, 0.05f)}));
            int place[9] = {};
            for (const AchievementGlyph& glyph : kAchievementGlyphs)
            {
                ++place[glyph.group];
                if (name == AchievementIconName(glyph.id))
                    return scaled(AchievementInside(glyph.group, place[glyph.group]));
            }
            for (int category : kResearchCategories)
                if (name == CategoryIconName(category))
                    return scaled(CategoryInside(category));
            for (int i = 0; i < kSymbolCount; ++i)
                if (name == SymbolName(i))
                    return scaled(SymbolGlyph(i));
            for (int layer = 0; layer < 4; ++layer)
                for (int frame = 0; frame < kFigureFrames; ++frame)
                    if (name == FigureFrameName(layer, frame))
                        return scaled(FigureLayer(layer, frame));
            return PortraitLayer(name);
        }
    }

    const std::vector<Shape>& Shapes()
    {
        static const std::vector<Shape> s_Shapes = {
            {"RoundedRect", 64, 64, Vector4f(16.0f, 16.0f, 16.0f, 16.0f)},
            {"Circle", 64, 64, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
            {"CheckMark", 48, 48, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
            {"Arrow", 32, 32, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
            {"BarFill", 32, 16, Vector4f(8.0f, 0.0f, 8.0f, 0.0f)},
        };
        return s_Shapes;
    }

    const std::vector<Shape>& Icons()
    {
        // Every icon is 64 x 64 without a border.
        static const std::vector<Shape> s_Icons = [] {
            const char* const names[] = {"silhouette_first", "silhouette_second", "kind_icon_contract", "kind_icon_engine",
                                         "kind_icon_game", "icon_cash", "icon_points", "genre_icon_action", "genre_icon_adventure",
                                         "genre_icon_roleplaying", "genre_icon_simulation", "genre_icon_strategy", "genre_icon_puzzle"};
            std::vector<Shape> icons;
            for (const char* name : names)
                icons.push_back({name, 64, 64, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)});
            for (const PlatformGlyph& glyph : kPlatformGlyphs)
                icons.push_back({glyph.name, 64, 64, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)});
            // The list rows' glyphs, 48 x 48: categories, topics, achievements.
            static std::vector<std::string> s_Names;
            for (int category : kResearchCategories)
                s_Names.push_back(CategoryIconName(category));
            for (const char* id : kTopicIds)
                s_Names.push_back(TopicIconName(id));
            for (const AchievementGlyph& glyph : kAchievementGlyphs)
                s_Names.push_back(AchievementIconName(glyph.id));
            // The office bubbles' symbols last, so the glyphs before keep their places.
            for (int i = 0; i < kSymbolCount; ++i)
                s_Names.push_back(SymbolName(i));
            for (const std::string& name : s_Names)
                icons.push_back({name.c_str(), 48, 48, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)});
            return icons;
        }();
        return s_Icons;
    }

    const std::vector<Shape>& PortraitLayers()
    {
        static const std::vector<Shape> s_Layers = [] {
            static std::vector<std::string> s_Names = {"portrait_base", "portrait_body_0", "portrait_body_1"};
            for (int i = 4; i <= 8; ++i)
                s_Names.push_back("portrait_back_0_" + std::to_string(i));
            for (const char* name : {"portrait_back_0_a", "portrait_back_1_a", "portrait_back_1_b", "portrait_back_1_c"})
                s_Names.push_back(name);
            // Ascending, so that a look's name is met before the longer ones it begins.
            for (const char* look : {"look_a_", "look_b_"})
                for (int i = 1; i <= 12; ++i)
                    s_Names.push_back(look + std::to_string(i));
            std::vector<Shape> layers;
            for (const std::string& name : s_Names)
                layers.push_back({name.c_str(), 64, 64, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)});
            return layers;
        }();
        return s_Layers;
    }

    std::string FigureFrameName(int32_t layer, int32_t frame) { return std::string("figure_") + kFigureLayers[layer] + "_" + std::to_string(frame); }

    const std::vector<Shape>& FigureFrames()
    {
        static const std::vector<Shape> s_Frames = [] {
            static std::vector<std::string> s_Names;
            for (int32_t layer = 0; layer < 4; ++layer)
                for (int32_t frame = 0; frame < kFigureFrames; ++frame)
                    s_Names.push_back(FigureFrameName(layer, frame));
            std::vector<Shape> frames;
            for (const std::string& name : s_Names)
                frames.push_back({name.c_str(), 48, 48, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)});
            return frames;
        }();
        return s_Frames;
    }

    std::vector<ColorRGBA32> Draw(const Shape& shape)
    {
        const Inside inside = InsideOf(shape);
        std::vector<ColorRGBA32> pixels(size_t(shape.width) * shape.height, ColorRGBA32(255, 255, 255, 0));
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
            {
                int covered = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        covered += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) ? 1 : 0;
                pixels[size_t(y) * shape.width + x].a = (uint8_t)((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
            }
        return pixels;
    }

    Atlas Pack() { return Pack(Shapes()); }

    Atlas Pack(const std::vector<Shape>& shapes)
    {
        Atlas atlas;
        atlas.width = kAtlasWidth;
        // Shelves from the bottom, left to right.
        int32_t x = kPadding, y = kPadding, shelf = 0;
        for (const Shape& shape : shapes)
        {
            if (x + shape.width + kPadding > kAtlasWidth)
            {
                x = kPadding;
                y += shelf + kPadding;
                shelf = 0;
            }
            atlas.rects.emplace_back((float)x, (float)y, (float)shape.width, (float)shape.height);
            x += shape.width + kPadding;
            shelf = std::max(shelf, shape.height);
        }
        const int32_t used = y + shelf + kPadding;
        atlas.height = 1;
        while (atlas.height < used)
            atlas.height *= 2;
        atlas.pixels.assign(size_t(atlas.width) * atlas.height, ColorRGBA32(255, 255, 255, 0));
        for (size_t i = 0; i < shapes.size(); ++i)
        {
            const Shape& shape = shapes[i];
            const std::vector<ColorRGBA32> pixels = Draw(shape);
            const int32_t left = (int32_t)atlas.rects[i].x, bottom = (int32_t)atlas.rects[i].y;
            for (int32_t row = 0; row < shape.height; ++row)
                std::memcpy(&atlas.pixels[size_t(bottom + row) * atlas.width + left], &pixels[size_t(row) * shape.width],
                            sizeof(ColorRGBA32) * shape.width);
        }
        return atlas;
    }

    namespace
    {
        void PlanAtlas(Build& build, const char* textureName, const std::vector<Shape>& shapes)
        {
            const Atlas atlas = Pack(shapes);
            Texture2D* texture = build.Make<Texture2D>();
            texture->SetName(textureName);
            texture->InitTexture(atlas.width, atlas.height, kRGBA32, 0);
            texture->SetPixels32(0, atlas.pixels.data(), (int64_t)atlas.pixels.size());
            texture->SetFilterMode(1);
            texture->SetWrapMode(1);
            build.globalAssets.push_back({"", texture, nullptr});
            for (size_t i = 0; i < shapes.size(); ++i)
            {
                const Shape& shape = shapes[i];
                Sprite* sprite = build.Make<Sprite>();
                sprite->SetName(shape.name);
                sprite->Initialize(texture, atlas.rects[i], Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, shape.border, false,
                                   kPixelsPerUnit, -1.0f, false);
                build.globalAssets.push_back({std::string(kResourceFolder) + shape.name, sprite, nullptr});
            }
        }
    }

    void Plan(Build& build)
    {
        PlanAtlas(build, kAtlasName, Shapes());
        PlanAtlas(build, kIconAtlasName, Icons());
        PlanAtlas(build, kPortraitAtlasName, PortraitLayers());
        PlanAtlas(build, kFigureAtlasName, FigureFrames());
    }

    Sprite* FindSprite(const Build& build, const char* name)
    {
        const std::string path = std::string(kResourceFolder) + name;
        for (const Build::GlobalAsset& asset : build.globalAssets)
            if (asset.path == path)
                return static_cast<Sprite*>(asset.object);
        return nullptr;
    }
}
