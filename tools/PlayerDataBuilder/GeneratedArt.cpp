#include "tools/PlayerDataBuilder/GeneratedArt.h"

#include "game/foundation/core/SpriteIds.h"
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

        std::string TopicIconName(const char* id) { return std::string("topic_icon_") + id; }
        std::string AchievementIconName(const char* id) { return std::string("achievement_icon_") + id; }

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
            case 5: // no category ("Other"): a bit of everything, four shapes in a square
                return Union({IconDisc(0.28f, 0.72f, 0.17f), IconBox(0.56f, 0.56f, 0.88f, 0.88f, 0.04f),
                              IconPolygon({Vector2f(0.1f, 0.12f), Vector2f(0.46f, 0.12f), Vector2f(0.28f, 0.44f)}),
                              IconBox(0.55f, 0.23f, 0.89f, 0.33f, 0.0f), IconBox(0.67f, 0.11f, 0.77f, 0.45f, 0.0f)});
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

        // ---- the tiles: genres, topics, platforms, research categories and
        // items, features and the release report's counters ----
        //
        // One style for all: a rounded tile with the pictogram cut out of it,
        // so that the image's tint colours the tile and what is behind it
        // shows through the pictogram, readable from 24 pixels up.

        Inside Intersect(Inside a, Inside b)
        {
            return [=](float x, float y) { return a(x, y) && b(x, y); };
        }

        // An ellipse around (cx, cy) with radii rx and ry (fractions).
        Inside IconEllipse(float cx, float cy, float rx, float ry)
        {
            return [=](float x, float y) {
                const float dx = x / 64.0f - cx, dy = y / 64.0f - cy;
                return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0f;
            };
        }

        // A ring around (cx, cy).
        Inside IconRing(float cx, float cy, float outer, float inner) { return Minus(IconDisc(cx, cy, outer), IconDisc(cx, cy, inner)); }

        // Round-capped strokes through points given as fractions, width in fractions too.
        Inside IconStrokes(std::vector<Vector2f> points, float width) { return Strokes(64.0f, std::move(points), width * 64.0f); }

        // The part of a ring between two angles (degrees, counter-clockwise from the right).
        Inside IconSector(float cx, float cy, float outer, float inner, float from, float to)
        {
            return [=](float x, float y) {
                const float dx = x / 64.0f - cx, dy = y / 64.0f - cy, d2 = dx * dx + dy * dy;
                if (d2 > outer * outer || d2 < inner * inner)
                    return false;
                float a = std::atan2(dy, dx) * 57.29578f;
                while (a < from)
                    a += 360.0f;
                return a <= to;
            };
        }

        // A star of n points around (cx, cy).
        Inside IconStarN(int n, float cx, float cy, float outer, float inner)
        {
            std::vector<Vector2f> points;
            for (int i = 0; i < 2 * n; ++i)
            {
                const float angle = 1.5707964f + (float)i * 3.1415927f / (float)n;
                const float r = (i % 2 == 0) ? outer : inner;
                points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
            }
            return IconPolygon(std::move(points));
        }

        // The pictogram drawn into the middle of the square, scaled by k about (0.5, 0.5).
        Inside Shrunk(Inside glyph, float k)
        {
            const float offset = 32.0f * (1.0f - k);
            return [=](float x, float y) { return glyph((x - offset) / k, (y - offset) / k); };
        }

        // The tile with the pictogram (and any marks) cut out of it.
        Inside Tile(Inside cutOut) { return Minus(IconBox(0.03f, 0.03f, 0.97f, 0.97f, 0.2f), std::move(cutOut)); }
        // A pictogram of the whole square on its tile.
        Inside Tiled(Inside pictogram) { return Tile(Shrunk(std::move(pictogram), 0.66f)); }

        // The topics' pictograms, in the data's order.
        Inside TopicPictogram(int topic)
        {
            switch (topic)
            {
            case 0: // pirates: a skull
                return Minus(Union({IconDisc(0.5f, 0.6f, 0.3f), IconBox(0.32f, 0.16f, 0.68f, 0.44f, 0.06f)}),
                             Union({IconDisc(0.38f, 0.6f, 0.09f), IconDisc(0.62f, 0.6f, 0.09f),
                                    IconPolygon({Vector2f(0.5f, 0.5f), Vector2f(0.45f, 0.4f), Vector2f(0.55f, 0.4f)}), IconBox(0.41f, 0.16f, 0.45f, 0.3f, 0.0f),
                                    IconBox(0.55f, 0.16f, 0.59f, 0.3f, 0.0f)}));
            case 1: // space colonies: a ringed planet
                return Union({Minus(IconDisc(0.5f, 0.5f, 0.26f), IconStrokes({Vector2f(0.1f, 0.36f), Vector2f(0.9f, 0.64f)}, 0.16f)),
                              IconStrokes({Vector2f(0.06f, 0.34f), Vector2f(0.94f, 0.66f)}, 0.07f)});
            case 2: // dragons: a flame
                return Minus(Union({IconDisc(0.5f, 0.36f, 0.27f), IconPolygon({Vector2f(0.24f, 0.4f), Vector2f(0.56f, 0.96f), Vector2f(0.76f, 0.4f)})}),
                             Union({IconDisc(0.5f, 0.3f, 0.12f), IconPolygon({Vector2f(0.38f, 0.32f), Vector2f(0.52f, 0.6f), Vector2f(0.62f, 0.32f)})}));
            case 3: // detectives: a magnifying glass
                return Union({IconRing(0.42f, 0.58f, 0.3f, 0.19f), IconStrokes({Vector2f(0.64f, 0.36f), Vector2f(0.88f, 0.12f)}, 0.14f)});
            case 4: // racing: a chequered flag
            {
                std::vector<Inside> squares;
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 4; ++col)
                        if ((row + col) % 2 == 0)
                            squares.push_back(IconBox(0.26f + 0.16f * (float)col, 0.44f + 0.16f * (float)row, 0.42f + 0.16f * (float)col,
                                                      0.6f + 0.16f * (float)row, 0.0f));
                return Union({IconBox(0.12f, 0.04f, 0.2f, 0.96f, 0.02f), Minus(IconBox(0.2f, 0.44f, 0.9f, 0.92f, 0.0f), Union(std::move(squares))),
                              IconBox(0.2f, 0.44f, 0.9f, 0.47f, 0.0f), IconBox(0.2f, 0.89f, 0.9f, 0.92f, 0.0f), IconBox(0.87f, 0.44f, 0.9f, 0.92f, 0.0f)});
            }
            case 5: // farming: a sprout
                return Union({IconStrokes({Vector2f(0.5f, 0.08f), Vector2f(0.5f, 0.6f)}, 0.09f),
                              Intersect(IconDisc(0.36f, 0.44f, 0.26f), IconDisc(0.2f, 0.78f, 0.26f)),
                              Intersect(IconDisc(0.64f, 0.58f, 0.26f), IconDisc(0.8f, 0.92f, 0.26f)), IconBox(0.2f, 0.04f, 0.8f, 0.12f, 0.04f)});
            case 6: // zombies: a raised hand
                return Union({IconBox(0.26f, 0.06f, 0.7f, 0.52f, 0.1f), IconBox(0.26f, 0.4f, 0.36f, 0.84f, 0.05f), IconBox(0.38f, 0.4f, 0.48f, 0.92f, 0.05f),
                              IconBox(0.5f, 0.4f, 0.6f, 0.9f, 0.05f), IconBox(0.62f, 0.4f, 0.7f, 0.78f, 0.04f),
                              IconStrokes({Vector2f(0.7f, 0.3f), Vector2f(0.86f, 0.52f)}, 0.1f)});
            case 7: // knights: a sword
                return Union({IconPolygon({Vector2f(0.45f, 0.32f), Vector2f(0.55f, 0.32f), Vector2f(0.55f, 0.84f), Vector2f(0.5f, 0.96f), Vector2f(0.45f, 0.84f)}),
                              IconBox(0.24f, 0.26f, 0.76f, 0.34f, 0.03f), IconBox(0.45f, 0.1f, 0.55f, 0.26f, 0.0f), IconDisc(0.5f, 0.08f, 0.06f)});
            case 8: // hospital: a cross
                return Union({IconBox(0.37f, 0.12f, 0.63f, 0.88f, 0.04f), IconBox(0.12f, 0.37f, 0.88f, 0.63f, 0.04f)});
            case 9: // ninjas: a throwing star
                return Minus(IconStarN(4, 0.5f, 0.5f, 0.46f, 0.14f), IconDisc(0.5f, 0.5f, 0.06f));
            case 10: // city building: a skyline with windows
                return Minus(Union({IconBox(0.08f, 0.08f, 0.32f, 0.56f, 0.0f), IconBox(0.36f, 0.08f, 0.62f, 0.9f, 0.0f), IconBox(0.66f, 0.08f, 0.92f, 0.7f, 0.0f)}),
                             Union({IconBox(0.43f, 0.66f, 0.55f, 0.76f, 0.0f), IconBox(0.43f, 0.44f, 0.55f, 0.54f, 0.0f), IconBox(0.43f, 0.22f, 0.55f, 0.32f, 0.0f),
                                    IconBox(0.14f, 0.34f, 0.26f, 0.44f, 0.0f), IconBox(0.73f, 0.44f, 0.85f, 0.54f, 0.0f), IconBox(0.73f, 0.22f, 0.85f, 0.32f, 0.0f)}));
            case 11: // haunted houses: a ghost
                return Minus(Union({IconDisc(0.5f, 0.58f, 0.3f), IconBox(0.2f, 0.16f, 0.8f, 0.58f, 0.0f)}),
                             Union({IconDisc(0.35f, 0.12f, 0.09f), IconDisc(0.65f, 0.12f, 0.09f), IconEllipse(0.4f, 0.6f, 0.06f, 0.09f),
                                    IconEllipse(0.6f, 0.6f, 0.06f, 0.09f)}));
            case 12: // robots: a robot's head
                return Union({Minus(IconBox(0.18f, 0.14f, 0.82f, 0.7f, 0.08f), Union({IconDisc(0.36f, 0.48f, 0.08f), IconDisc(0.64f, 0.48f, 0.08f),
                                                                                        IconBox(0.32f, 0.24f, 0.68f, 0.31f, 0.0f)})),
                              IconBox(0.47f, 0.7f, 0.53f, 0.84f, 0.0f), IconDisc(0.5f, 0.88f, 0.07f), IconBox(0.08f, 0.34f, 0.18f, 0.5f, 0.02f),
                              IconBox(0.82f, 0.34f, 0.92f, 0.5f, 0.02f)});
            case 13: // ancient empires: a temple
                return Union({IconPolygon({Vector2f(0.06f, 0.7f), Vector2f(0.5f, 0.94f), Vector2f(0.94f, 0.7f)}), IconBox(0.1f, 0.62f, 0.9f, 0.7f, 0.0f),
                              IconBox(0.16f, 0.18f, 0.26f, 0.62f, 0.0f), IconBox(0.34f, 0.18f, 0.44f, 0.62f, 0.0f), IconBox(0.56f, 0.18f, 0.66f, 0.62f, 0.0f),
                              IconBox(0.74f, 0.18f, 0.84f, 0.62f, 0.0f), IconBox(0.06f, 0.06f, 0.94f, 0.16f, 0.0f)});
            case 14: // wild west: a cactus
                return Union({IconBox(0.41f, 0.06f, 0.59f, 0.92f, 0.09f), IconBox(0.16f, 0.4f, 0.3f, 0.7f, 0.07f), IconBox(0.16f, 0.4f, 0.45f, 0.52f, 0.06f),
                              IconBox(0.7f, 0.5f, 0.84f, 0.8f, 0.07f), IconBox(0.55f, 0.5f, 0.84f, 0.62f, 0.06f)});
            case 15: // undersea: a fish
                return Minus(Union({IconEllipse(0.44f, 0.5f, 0.32f, 0.22f), IconPolygon({Vector2f(0.7f, 0.5f), Vector2f(0.96f, 0.76f), Vector2f(0.96f, 0.24f)})}),
                             Union({IconDisc(0.28f, 0.56f, 0.05f), IconStrokes({Vector2f(0.5f, 0.34f), Vector2f(0.5f, 0.66f)}, 0.04f)}));
            case 16: // a sports club: a ball
                return Minus(IconDisc(0.5f, 0.5f, 0.42f),
                             Union({IconStrokes({Vector2f(0.5f, 0.04f), Vector2f(0.5f, 0.96f)}, 0.05f), IconStrokes({Vector2f(0.04f, 0.5f), Vector2f(0.96f, 0.5f)}, 0.05f),
                                    IconRing(0.08f, 0.5f, 0.3f, 0.25f), IconRing(0.92f, 0.5f, 0.3f, 0.25f)}));
            case 17: // cooking: a pot with its lid
                return Union({IconBox(0.16f, 0.1f, 0.84f, 0.52f, 0.1f), IconBox(0.04f, 0.4f, 0.96f, 0.47f, 0.03f), IconBox(0.12f, 0.56f, 0.88f, 0.64f, 0.04f),
                              IconEllipse(0.5f, 0.64f, 0.3f, 0.12f), IconDisc(0.5f, 0.8f, 0.06f)});
            case 18: // spies: a hat over dark glasses
                return Union({IconBox(0.08f, 0.56f, 0.92f, 0.64f, 0.04f), IconBox(0.26f, 0.62f, 0.74f, 0.88f, 0.08f), IconDisc(0.33f, 0.32f, 0.14f),
                              IconDisc(0.67f, 0.32f, 0.14f), IconBox(0.4f, 0.34f, 0.6f, 0.39f, 0.0f)});
            case 19: // fairy tales: a crown
                return Union({IconPolygon({Vector2f(0.1f, 0.22f), Vector2f(0.9f, 0.22f), Vector2f(0.9f, 0.72f), Vector2f(0.7f, 0.48f), Vector2f(0.5f, 0.8f),
                                           Vector2f(0.3f, 0.48f), Vector2f(0.1f, 0.72f)}),
                              IconDisc(0.1f, 0.76f, 0.06f), IconDisc(0.5f, 0.84f, 0.06f), IconDisc(0.9f, 0.76f, 0.06f), IconBox(0.1f, 0.1f, 0.9f, 0.18f, 0.02f)});
            case 20: // after the end of the world: the radiation sign
                return Union({IconDisc(0.5f, 0.5f, 0.09f), IconSector(0.5f, 0.5f, 0.44f, 0.14f, 60.0f, 120.0f), IconSector(0.5f, 0.5f, 0.44f, 0.14f, 180.0f, 240.0f),
                              IconSector(0.5f, 0.5f, 0.44f, 0.14f, 300.0f, 360.0f)});
            case 21: // a band: two joined notes
                return Union({IconEllipse(0.28f, 0.22f, 0.13f, 0.1f), IconEllipse(0.7f, 0.3f, 0.13f, 0.1f), IconBox(0.35f, 0.22f, 0.41f, 0.82f, 0.0f),
                              IconBox(0.77f, 0.3f, 0.83f, 0.9f, 0.0f), IconPolygon({Vector2f(0.35f, 0.72f), Vector2f(0.83f, 0.8f), Vector2f(0.83f, 0.92f), Vector2f(0.35f, 0.84f)})});
            case 22: // martial arts: the two halves of the circle
                return Union({IconRing(0.5f, 0.5f, 0.44f, 0.38f),
                              Minus(Union({Intersect(IconDisc(0.5f, 0.5f, 0.38f), IconBox(0.5f, 0.0f, 1.0f, 1.0f, 0.0f)), IconDisc(0.5f, 0.69f, 0.19f)}),
                                    Union({IconDisc(0.5f, 0.31f, 0.19f), IconDisc(0.5f, 0.69f, 0.06f)})),
                              IconDisc(0.5f, 0.31f, 0.06f)});
            case 23: // an airline: a plane from above
                return Union({IconBox(0.45f, 0.08f, 0.55f, 0.92f, 0.05f),
                              IconPolygon({Vector2f(0.06f, 0.44f), Vector2f(0.45f, 0.64f), Vector2f(0.55f, 0.64f), Vector2f(0.94f, 0.44f), Vector2f(0.94f, 0.36f),
                                           Vector2f(0.06f, 0.36f)}),
                              IconPolygon({Vector2f(0.28f, 0.08f), Vector2f(0.72f, 0.08f), Vector2f(0.55f, 0.2f), Vector2f(0.45f, 0.2f)})});
            case 24: // time travel: an hourglass
                return Union({IconBox(0.18f, 0.06f, 0.82f, 0.14f, 0.03f), IconBox(0.18f, 0.86f, 0.82f, 0.94f, 0.03f),
                              Minus(Union({IconPolygon({Vector2f(0.24f, 0.86f), Vector2f(0.76f, 0.86f), Vector2f(0.54f, 0.5f), Vector2f(0.46f, 0.5f)}),
                                           IconPolygon({Vector2f(0.24f, 0.14f), Vector2f(0.76f, 0.14f), Vector2f(0.54f, 0.5f), Vector2f(0.46f, 0.5f)})}),
                                    IconPolygon({Vector2f(0.32f, 0.8f), Vector2f(0.68f, 0.8f), Vector2f(0.5f, 0.62f)}))});
            case 25: // monster taming: a paw print
                return Union({IconEllipse(0.5f, 0.32f, 0.22f, 0.18f), IconEllipse(0.18f, 0.56f, 0.08f, 0.1f), IconEllipse(0.37f, 0.74f, 0.08f, 0.11f),
                              IconEllipse(0.63f, 0.74f, 0.08f, 0.11f), IconEllipse(0.82f, 0.56f, 0.08f, 0.1f)});
            case 26: // vampires: a bat
                return Minus(Union({IconPolygon({Vector2f(0.02f, 0.66f), Vector2f(0.3f, 0.72f), Vector2f(0.5f, 0.56f), Vector2f(0.7f, 0.72f), Vector2f(0.98f, 0.66f),
                                                 Vector2f(0.84f, 0.34f), Vector2f(0.5f, 0.3f), Vector2f(0.16f, 0.34f)}),
                                    IconDisc(0.5f, 0.56f, 0.12f), IconPolygon({Vector2f(0.4f, 0.62f), Vector2f(0.42f, 0.78f), Vector2f(0.48f, 0.64f)}),
                                    IconPolygon({Vector2f(0.6f, 0.62f), Vector2f(0.58f, 0.78f), Vector2f(0.52f, 0.64f)})}),
                             Union({IconDisc(0.28f, 0.3f, 0.11f), IconDisc(0.72f, 0.3f, 0.11f)}));
            case 27: // treasure hunting: a chest
                return Minus(Union({IconBox(0.1f, 0.12f, 0.9f, 0.54f, 0.04f), IconBox(0.1f, 0.5f, 0.9f, 0.8f, 0.14f)}),
                             Union({IconBox(0.1f, 0.5f, 0.9f, 0.55f, 0.0f), IconBox(0.43f, 0.38f, 0.57f, 0.6f, 0.02f)}));
            case 28: // a theme park: a wheel on its stand
            {
                std::vector<Inside> parts = {IconRing(0.5f, 0.6f, 0.36f, 0.3f), IconDisc(0.5f, 0.6f, 0.07f),
                                             IconStrokes({Vector2f(0.5f, 0.6f), Vector2f(0.26f, 0.06f)}, 0.07f),
                                             IconStrokes({Vector2f(0.5f, 0.6f), Vector2f(0.74f, 0.06f)}, 0.07f)};
                for (int i = 0; i < 6; ++i)
                {
                    const float a = (float)i * 1.0471976f, c = std::cos(a), s = std::sin(a);
                    parts.push_back(IconStrokes({Vector2f(0.5f, 0.6f), Vector2f(0.5f + 0.33f * c, 0.6f + 0.33f * s)}, 0.03f));
                    parts.push_back(IconDisc(0.5f + 0.33f * c, 0.6f + 0.33f * s, 0.06f));
                }
                return Union(std::move(parts));
            }
            case 29: // an alien invasion: a flying saucer
                return Minus(Union({Intersect(IconDisc(0.5f, 0.5f, 0.22f), IconBox(0.0f, 0.5f, 1.0f, 1.0f, 0.0f)), IconEllipse(0.5f, 0.46f, 0.44f, 0.14f),
                                    IconPolygon({Vector2f(0.36f, 0.34f), Vector2f(0.64f, 0.34f), Vector2f(0.8f, 0.06f), Vector2f(0.2f, 0.06f)})}),
                             Union({IconDisc(0.28f, 0.45f, 0.04f), IconDisc(0.5f, 0.43f, 0.04f), IconDisc(0.72f, 0.45f, 0.04f)}));
            case 30: // mythology: a trident
                return Union({IconBox(0.46f, 0.04f, 0.54f, 0.7f, 0.0f), IconBox(0.2f, 0.6f, 0.8f, 0.68f, 0.03f), IconBox(0.2f, 0.6f, 0.28f, 0.86f, 0.0f),
                              IconBox(0.72f, 0.6f, 0.8f, 0.86f, 0.0f), IconPolygon({Vector2f(0.16f, 0.84f), Vector2f(0.32f, 0.84f), Vector2f(0.24f, 0.96f)}),
                              IconPolygon({Vector2f(0.68f, 0.84f), Vector2f(0.84f, 0.84f), Vector2f(0.76f, 0.96f)}),
                              IconPolygon({Vector2f(0.42f, 0.7f), Vector2f(0.58f, 0.7f), Vector2f(0.5f, 0.96f)})});
            case 31: // school life: a graduate's cap
                return Union({IconPolygon({Vector2f(0.04f, 0.62f), Vector2f(0.5f, 0.84f), Vector2f(0.96f, 0.62f), Vector2f(0.5f, 0.4f)}),
                              IconBox(0.26f, 0.26f, 0.74f, 0.52f, 0.06f), IconStrokes({Vector2f(0.84f, 0.6f), Vector2f(0.84f, 0.3f)}, 0.04f),
                              IconDisc(0.84f, 0.28f, 0.05f)});
            case 32: // medieval trade: a pair of scales
                return Union({IconBox(0.47f, 0.12f, 0.53f, 0.84f, 0.0f), IconBox(0.3f, 0.06f, 0.7f, 0.12f, 0.02f), IconBox(0.1f, 0.76f, 0.9f, 0.82f, 0.02f),
                              IconDisc(0.5f, 0.86f, 0.05f), IconStrokes({Vector2f(0.14f, 0.78f), Vector2f(0.06f, 0.44f)}, 0.03f),
                              IconStrokes({Vector2f(0.14f, 0.78f), Vector2f(0.3f, 0.44f)}, 0.03f), IconStrokes({Vector2f(0.86f, 0.78f), Vector2f(0.7f, 0.44f)}, 0.03f),
                              IconStrokes({Vector2f(0.86f, 0.78f), Vector2f(0.94f, 0.44f)}, 0.03f),
                              Intersect(IconDisc(0.18f, 0.44f, 0.16f), IconBox(0.0f, 0.0f, 1.0f, 0.44f, 0.0f)),
                              Intersect(IconDisc(0.82f, 0.44f, 0.16f), IconBox(0.0f, 0.0f, 1.0f, 0.44f, 0.0f))});
            case 33: // cyber crime: a padlock
                return Union({Intersect(IconRing(0.5f, 0.56f, 0.26f, 0.16f), IconBox(0.0f, 0.56f, 1.0f, 1.0f, 0.0f)), IconBox(0.24f, 0.4f, 0.34f, 0.56f, 0.0f),
                              IconBox(0.66f, 0.4f, 0.76f, 0.56f, 0.0f),
                              Minus(IconBox(0.14f, 0.06f, 0.86f, 0.5f, 0.06f), Union({IconDisc(0.5f, 0.32f, 0.07f), IconBox(0.47f, 0.14f, 0.53f, 0.3f, 0.0f)}))});
            case 34: // a survival island: a palm on its island
                return Union({Intersect(IconEllipse(0.5f, 0.06f, 0.46f, 0.16f), IconBox(0.0f, 0.06f, 1.0f, 1.0f, 0.0f)),
                              IconStrokes({Vector2f(0.52f, 0.1f), Vector2f(0.5f, 0.4f), Vector2f(0.56f, 0.7f)}, 0.08f),
                              IconPolygon({Vector2f(0.56f, 0.72f), Vector2f(0.16f, 0.62f), Vector2f(0.3f, 0.8f)}),
                              IconPolygon({Vector2f(0.56f, 0.72f), Vector2f(0.3f, 0.94f), Vector2f(0.56f, 0.9f)}),
                              IconPolygon({Vector2f(0.56f, 0.72f), Vector2f(0.84f, 0.92f), Vector2f(0.9f, 0.76f)}),
                              IconPolygon({Vector2f(0.56f, 0.72f), Vector2f(0.94f, 0.58f), Vector2f(0.76f, 0.56f)})});
            default: // tiny critters: a ladybird
                return Minus(Union({IconDisc(0.5f, 0.44f, 0.34f), IconDisc(0.5f, 0.82f, 0.13f), IconStrokes({Vector2f(0.44f, 0.9f), Vector2f(0.34f, 0.98f)}, 0.03f),
                                    IconStrokes({Vector2f(0.56f, 0.9f), Vector2f(0.66f, 0.98f)}, 0.03f)}),
                             Union({IconBox(0.485f, 0.1f, 0.515f, 0.78f, 0.0f), IconDisc(0.34f, 0.52f, 0.07f), IconDisc(0.66f, 0.52f, 0.07f),
                                    IconDisc(0.36f, 0.3f, 0.06f), IconDisc(0.64f, 0.3f, 0.06f)}));
            }
        }

        // The research items by the key of their picture, with the category
        // whose glyph they carry; the general ones carry a glyph of their
        // group: the office's (a building), the studio's features (a
        // sparkle), or the four shapes of no category.
        struct ResearchGlyph
        {
            const char* id;
            int category;
        };
        const ResearchGlyph kResearchGlyphs[] = {
            {"game_analysis", 5}, {"advanced_development", 5}, {"k1", 6}, {"k2", 6}, {"engine_series_a_2", 6}, {"k4", 6}, {"k5", 6}, {"k6", 6},
            {"k7", 6}, {"k8", 6}, {"k9", 6}, {"k10", 6}, {"engine_series_b_5", 6}, {"engine_series_b_6", 6}, {"engine_series_b_7", 6},
            {"engine_licensing", 6}, {"k3", 9}, {"multi_platform", 9}, {"platform_online_services", 9}, {"platform_gamepads", 9},
            {"platform_touch_controls", 9}, {"platform_streaming", 9}, {"graphics_sprite_pipeline", 0}, {"graphics_polygon_3d", 0},
            {"graphics_shader_effects", 0}, {"graphics_lifelike_lighting", 0}, {"story_branching_dialogue", 4}, {"story_voice_acting", 4},
            {"story_open_worlds", 4}, {"story_cinematic_scenes", 4}, {"story_emergent_plots", 4}, {"story_living_worlds", 4},
            {"story_shared_universe", 4}, {"design_guided_tutorials", 3}, {"design_skill_trees", 3}, {"design_strategic_layers", 3},
            {"design_procedural_levels", 3}, {"design_player_economies", 3}, {"design_online_multiplayer", 3}, {"design_seasonal_content", 3},
            {"design_accessibility", 3}, {"design_community_tools", 3}, {"design_modding_support", 3}, {"design_experimental_play", 3},
            {"market_press_kits", 10}, {"market_fan_club", 10}, {"market_trailers", 10}, {"market_playable_demos", 10},
            {"market_streamer_outreach", 10}, {"market_localisation", 10}, {"market_retail_partners", 10}, {"market_live_showcases", 10},
            {"market_worldwide_launch", 10}, {"sound_stereo_mixing", 2}, {"sound_orchestral_scores", 2}, {"sound_surround", 2},
            {"sound_adaptive_music", 2}, {"sound_foley_studio", 2}, {"sound_spatial_audio", 2}, {"sound_live_recordings", 2},
            {"hardware_prototyping", 11}, {"hardware_controllers", 11}, {"hardware_chipsets", 11}, {"hardware_cooling", 11},
            {"hardware_displays", 11}, {"hardware_console_design", 11}, {"ai_pathfinding", 7}, {"ai_behaviour_trees", 7}, {"ai_squad_tactics", 7},
            {"ai_learning_opponents", 7}, {"ai_companions", 7}, {"office_team_leads", 5}, {"office_marketing_department", 5},
            {"office_expo_pavilion", 5}, {"office_online_storefront", 5}, {"office_press_relations", 5}, {"office_publisher_network", 5},
            {"office_service_games", 5}, {"office_expansion_packs", 5}, {"office_cloud_saves", 5}, {"office_middleware_catalogue", 5},
            {"feature_own_engine", 5}, {"feature_hardware_lab", 5}, {"feature_fan_following", 5}, {"feature_engine_mastery_a", 5},
            {"feature_engine_mastery_b", 5}, {"feature_research_bundles", 5}, {"feature_sequels", 5}, {"feature_engine_licensing", 5},
            {"feature_large_projects", 5}, {"feature_casual_polish", 5}, {"feature_casual_polish_plus", 5}, {"lab_a_engine_rewrite", 6},
            {"lab_a_ai_sandbox", 6}, {"lab_a_toolchain_suite", 6}, {"lab_a_procedural_worlds", 6}, {"lab_b_dev_kit", 11},
            {"lab_b_controller_prototype", 11}, {"lab_b_handheld_prototype", 11}, {"lab_b_console_prototype", 11}, {"lab_own_platform", 6}, {"topic_research", 5},
        };

        constexpr int kOfficeGroup = 100, kFeatureGroup = 101;
        int ResearchGroup(const ResearchGlyph& glyph)
        {
            const std::string id = glyph.id;
            if (glyph.category == 5 && id.rfind("office_", 0) == 0)
                return kOfficeGroup;
            if (glyph.category == 5 && id.rfind("feature_", 0) == 0)
                return kFeatureGroup;
            return glyph.category;
        }
        std::string ResearchIconName(const char* id) { return std::string("research_icon_") + id; }

        Inside ResearchGroupGlyph(int group)
        {
            if (group == kOfficeGroup)
                return Minus(Union({IconBox(0.2f, 0.08f, 0.8f, 0.8f, 0.0f), IconPolygon({Vector2f(0.12f, 0.78f), Vector2f(0.5f, 0.96f), Vector2f(0.88f, 0.78f)})}),
                             Union({IconBox(0.3f, 0.52f, 0.44f, 0.66f, 0.0f), IconBox(0.56f, 0.52f, 0.7f, 0.66f, 0.0f), IconBox(0.3f, 0.3f, 0.44f, 0.44f, 0.0f),
                                    IconBox(0.56f, 0.3f, 0.7f, 0.44f, 0.0f), IconBox(0.42f, 0.08f, 0.58f, 0.22f, 0.0f)}));
            if (group == kFeatureGroup)
                return Union({IconStarN(4, 0.44f, 0.46f, 0.4f, 0.1f), IconStarN(4, 0.82f, 0.82f, 0.15f, 0.04f)});
            return CategoryInside(group);
        }

        // An item's place in its group as marks along the tile's foot: the
        // count (1 to 6) of one shape, the shape changing every six places.
        Inside PlaceMarks(int place)
        {
            const int count = place % 6 + 1, shape = (place / 6) % 6;
            std::vector<Inside> marks;
            const float step = 0.12f, first = 0.5f - step * (float)(count - 1) * 0.5f, y = 0.14f, r = 0.04f;
            for (int i = 0; i < count; ++i)
            {
                const float x = first + step * (float)i;
                switch (shape)
                {
                case 0: marks.push_back(IconDisc(x, y, r)); break;
                case 1: marks.push_back(IconBox(x - r, y - r, x + r, y + r, 0.0f)); break;
                case 2: marks.push_back(IconRegular(3, x, y, r * 1.3f)); break;
                case 3: marks.push_back(IconRegular(4, x, y, r * 1.3f)); break;
                case 4: marks.push_back(IconBox(x - r * 0.5f, y - r * 1.3f, x + r * 0.5f, y + r * 1.3f, 0.0f)); break;
                default: marks.push_back(IconRing(x, y, r * 1.2f, r * 0.6f)); break;
                }
            }
            return Union(std::move(marks));
        }

        // A research item: its group's glyph above its place's marks.
        Inside ResearchTile(int group, int place)
        {
            const Inside glyph = ResearchGroupGlyph(group);
            // The glyph in the upper part: scaled by 0.58 about (0.5, 0.6).
            const Inside raised = [glyph](float x, float y) { return glyph((x - 13.44f) / 0.58f, (y - 19.84f) / 0.58f); };
            return Tile(Union({raised, PlaceMarks(place)}));
        }

        // The stage's feature rows: graphics a brush, sound a speaker, the rest a wrench.
        Inside FeaturePictogram(const std::string& kind)
        {
            if (kind == "graphics")
                return Union({IconStrokes({Vector2f(0.86f, 0.9f), Vector2f(0.46f, 0.46f)}, 0.1f),
                              IconPolygon({Vector2f(0.36f, 0.54f), Vector2f(0.52f, 0.38f), Vector2f(0.3f, 0.1f), Vector2f(0.08f, 0.06f), Vector2f(0.16f, 0.3f)})});
            if (kind == "sound")
                return Union({IconBox(0.08f, 0.36f, 0.28f, 0.64f, 0.02f), IconPolygon({Vector2f(0.26f, 0.36f), Vector2f(0.52f, 0.14f), Vector2f(0.52f, 0.86f), Vector2f(0.26f, 0.64f)}),
                              IconSector(0.52f, 0.5f, 0.26f, 0.19f, -50.0f, 50.0f), IconSector(0.52f, 0.5f, 0.42f, 0.35f, -50.0f, 50.0f)});
            return Minus(Union({IconStrokes({Vector2f(0.16f, 0.16f), Vector2f(0.6f, 0.6f)}, 0.14f), IconDisc(0.68f, 0.68f, 0.24f)}),
                         Union({IconBox(0.64f, 0.7f, 0.98f, 0.98f, 0.0f), IconDisc(0.68f, 0.68f, 0.08f)}));
        }
        const char* const kFeatureKinds[] = {"graphics", "sound", "other"};

        // The release report's counters: the technology points' gear and the design points' star, as the office shows them.
        const char* const kStatIcons[] = {"stat_icon_tech", "stat_icon_design"};
        // A staff member's speed on the staff cards, beside the tech and design tiles.
        const char* const kSpeedStatIcon = "stat_icon_speed";

        // The side bar's notices, a tile for each type code of a notification
        // ("notification_type_<code>"), its pictogram telling the kind of news.
        constexpr int kNotificationTypes = 23;
        std::string NotificationIconName(int type) { return "notification_type_" + std::to_string(type); }
        // The pictures the game's notices name by file name (the founder's
        // notes and letters, the ratings, the sponsors and the news of the
        // industry), each the side bar's pictogram of its kind, smaller on
        // its tile: a page, an envelope, a target, a tag, a cup, a paper, a
        // star, an arrow, bars, a clock, a speech bubble, a stand, a marked ring.
        struct NoticeGlyph
        {
            const char* name;
            int pictogram;
        };
        constexpr NoticeGlyph kNoticeGlyphs[] = {
            {"icon_founder", 6},           {"icon_founder_letter", 4},        {"icon_rating", 5},         {"icon_sponsor", 8},
            {"news_icon_anniversary", 10}, {"news_icon_industry", 7},         {"news_icon_milestone", 11}, {"news_icon_next_generation", 19},
            {"news_icon_record", 15},      {"news_icon_retrospective", 21},   {"news_icon_rumours", 1},   {"news_icon_trade_fair", 2},
            {"news_icon_world_expo", 20},
        };

        Inside NotificationPictogram(int type)
        {
            // A page with lines, a speech bubble and a bell are shared by several codes.
            const auto page = [] {
                return Minus(IconBox(0.2f, 0.06f, 0.8f, 0.94f, 0.06f),
                             Union({IconBox(0.3f, 0.7f, 0.7f, 0.77f, 0.0f), IconBox(0.3f, 0.52f, 0.7f, 0.59f, 0.0f), IconBox(0.3f, 0.34f, 0.58f, 0.41f, 0.0f)}));
            };
            const auto bubble = [] {
                return Union({IconBox(0.06f, 0.3f, 0.94f, 0.9f, 0.16f), IconPolygon({Vector2f(0.2f, 0.34f), Vector2f(0.2f, 0.08f), Vector2f(0.46f, 0.34f)})});
            };
            const auto bell = [] {
                return Union({IconSector(0.5f, 0.42f, 0.36f, 0.0f, 0.0f, 180.0f), IconBox(0.14f, 0.24f, 0.86f, 0.44f, 0.04f), IconDisc(0.5f, 0.14f, 0.1f),
                              IconDisc(0.5f, 0.82f, 0.07f)});
            };
            switch (type)
            {
            case 0: // a decision: a way that forks
                return IconStrokes({Vector2f(0.5f, 0.06f), Vector2f(0.5f, 0.46f), Vector2f(0.16f, 0.86f), Vector2f(0.5f, 0.46f), Vector2f(0.84f, 0.86f)}, 0.13f);
            case 1: // its own answers: a speech bubble with two lines
                return Minus(bubble(), Union({IconBox(0.22f, 0.64f, 0.78f, 0.72f, 0.0f), IconBox(0.22f, 0.46f, 0.6f, 0.54f, 0.0f)}));
            case 2: // the yearly show: a stand under its pennant
                return Union({IconBox(0.1f, 0.06f, 0.9f, 0.44f, 0.04f), IconBox(0.46f, 0.44f, 0.54f, 0.94f, 0.0f),
                              IconPolygon({Vector2f(0.54f, 0.94f), Vector2f(0.9f, 0.82f), Vector2f(0.54f, 0.7f)})});
            case 3: // a warning: a triangle with its mark
                return Minus(IconPolygon({Vector2f(0.5f, 0.94f), Vector2f(0.96f, 0.08f), Vector2f(0.04f, 0.08f)}),
                             Union({IconBox(0.45f, 0.36f, 0.55f, 0.7f, 0.0f), IconDisc(0.5f, 0.23f, 0.06f)}));
            case 4: // news in general: an envelope
                return Minus(IconBox(0.06f, 0.18f, 0.94f, 0.82f, 0.06f),
                             IconStrokes({Vector2f(0.12f, 0.76f), Vector2f(0.5f, 0.44f), Vector2f(0.88f, 0.76f)}, 0.06f));
            case 5: // an outcome: a target
                return Union({IconRing(0.5f, 0.5f, 0.46f, 0.36f), IconRing(0.5f, 0.5f, 0.27f, 0.17f), IconDisc(0.5f, 0.5f, 0.08f)});
            case 6: // a report: a page
                return page();
            case 7: // the industry's news: a folded paper with its columns
                return Minus(IconBox(0.06f, 0.12f, 0.94f, 0.88f, 0.04f),
                             Union({IconBox(0.16f, 0.58f, 0.46f, 0.78f, 0.0f), IconBox(0.56f, 0.7f, 0.84f, 0.76f, 0.0f), IconBox(0.56f, 0.58f, 0.84f, 0.64f, 0.0f),
                                    IconBox(0.16f, 0.4f, 0.84f, 0.46f, 0.0f), IconBox(0.16f, 0.26f, 0.84f, 0.32f, 0.0f)}));
            case 8: // an offer: a price tag
                return Minus(IconPolygon({Vector2f(0.06f, 0.5f), Vector2f(0.34f, 0.86f), Vector2f(0.94f, 0.86f), Vector2f(0.94f, 0.14f), Vector2f(0.34f, 0.14f)}),
                             IconDisc(0.32f, 0.5f, 0.08f));
            case 9: // a hint: a light bulb
                return Union({IconDisc(0.5f, 0.62f, 0.3f), IconBox(0.36f, 0.14f, 0.64f, 0.36f, 0.04f), IconBox(0.4f, 0.04f, 0.6f, 0.12f, 0.03f)});
            case 10: // an event's result: a cup
                return Union({IconSector(0.5f, 0.66f, 0.34f, 0.0f, 180.0f, 360.0f), IconBox(0.16f, 0.66f, 0.84f, 0.92f, 0.0f),
                              IconBox(0.44f, 0.16f, 0.56f, 0.34f, 0.0f), IconBox(0.26f, 0.06f, 0.74f, 0.16f, 0.02f)});
            case 11: // the reviews' verdict: a star
                return IconStar(0.48f, 0.2f);
            case 12: // a topic found: a magnifying glass
                return Union({IconRing(0.42f, 0.58f, 0.32f, 0.2f), IconStrokes({Vector2f(0.64f, 0.34f), Vector2f(0.9f, 0.08f)}, 0.14f)});
            case 13: // a platform's news: a game pad
                return Minus(IconBox(0.04f, 0.22f, 0.96f, 0.78f, 0.24f),
                             Union({IconBox(0.16f, 0.45f, 0.4f, 0.55f, 0.0f), IconBox(0.23f, 0.38f, 0.33f, 0.62f, 0.0f), IconDisc(0.66f, 0.44f, 0.06f),
                                    IconDisc(0.8f, 0.56f, 0.06f)}));
            case 14: // an event's notice: a bell
                return bell();
            case 15: // a game's result: rising bars
                return Union({IconBox(0.08f, 0.06f, 0.3f, 0.42f, 0.02f), IconBox(0.39f, 0.06f, 0.61f, 0.66f, 0.02f), IconBox(0.7f, 0.06f, 0.92f, 0.92f, 0.02f)});
            case 16: // a research done: a flask
                return Union({IconPolygon({Vector2f(0.4f, 0.62f), Vector2f(0.1f, 0.06f), Vector2f(0.9f, 0.06f), Vector2f(0.6f, 0.62f)}),
                              IconBox(0.4f, 0.6f, 0.6f, 0.86f, 0.0f), IconBox(0.32f, 0.84f, 0.68f, 0.94f, 0.02f)});
            case 17: // the catalogue's news: an open book
                return Minus(Union({IconPolygon({Vector2f(0.04f, 0.2f), Vector2f(0.48f, 0.12f), Vector2f(0.48f, 0.84f), Vector2f(0.04f, 0.92f)}),
                                    IconPolygon({Vector2f(0.52f, 0.12f), Vector2f(0.96f, 0.2f), Vector2f(0.96f, 0.92f), Vector2f(0.52f, 0.84f)})}),
                             Union({IconBox(0.12f, 0.6f, 0.4f, 0.66f, 0.0f), IconBox(0.6f, 0.6f, 0.88f, 0.66f, 0.0f), IconBox(0.12f, 0.42f, 0.4f, 0.48f, 0.0f),
                                    IconBox(0.6f, 0.42f, 0.88f, 0.48f, 0.0f)}));
            case 18: // something opened up: an open padlock
                return Union({Minus(IconBox(0.14f, 0.06f, 0.86f, 0.54f, 0.06f), IconDisc(0.5f, 0.3f, 0.08f)), IconSector(0.62f, 0.62f, 0.26f, 0.14f, 0.0f, 180.0f),
                              IconBox(0.74f, 0.54f, 0.88f, 0.62f, 0.0f)});
            case 19: // a follow-up: an arrow onwards
                return Union({IconBox(0.06f, 0.4f, 0.6f, 0.6f, 0.0f), IconPolygon({Vector2f(0.56f, 0.84f), Vector2f(0.96f, 0.5f), Vector2f(0.56f, 0.16f)})});
            case 20: // a rule's notice: a mark in a ring
                return Union({IconRing(0.5f, 0.5f, 0.46f, 0.35f), IconBox(0.45f, 0.4f, 0.55f, 0.76f, 0.0f), IconDisc(0.5f, 0.27f, 0.06f)});
            case 21: // the game's flow: a clock
                return Union({IconRing(0.5f, 0.5f, 0.46f, 0.36f), IconStrokes({Vector2f(0.5f, 0.76f), Vector2f(0.5f, 0.5f), Vector2f(0.7f, 0.38f)}, 0.09f)});
            default: // a rule's message: a speech bubble with a mark
                return Minus(bubble(), Union({IconBox(0.45f, 0.5f, 0.55f, 0.8f, 0.0f), IconDisc(0.5f, 0.4f, 0.05f)}));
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
                return Tiled(IconPolygon({Vector2f(0.58f, 0.95f), Vector2f(0.2f, 0.45f), Vector2f(0.46f, 0.45f), Vector2f(0.38f, 0.05f), Vector2f(0.8f, 0.58f),
                                    Vector2f(0.54f, 0.58f)}));
            if (name == "genre_icon_adventure")
                return Tiled(Union({IconPolygon({Vector2f(0.02f, 0.12f), Vector2f(0.38f, 0.78f), Vector2f(0.7f, 0.12f)}),
                              IconPolygon({Vector2f(0.42f, 0.12f), Vector2f(0.7f, 0.58f), Vector2f(0.98f, 0.12f)}), IconDisc(0.8f, 0.82f, 0.1f)}));
            if (name == "genre_icon_roleplaying")
                return Tiled(IconPolygon({Vector2f(0.15f, 0.88f), Vector2f(0.85f, 0.88f), Vector2f(0.85f, 0.5f), Vector2f(0.5f, 0.05f), Vector2f(0.15f, 0.5f)}));
            if (name == "genre_icon_simulation")
                return Tiled(Minus(Union({IconPolygon({Vector2f(0.06f, 0.5f), Vector2f(0.5f, 0.92f), Vector2f(0.94f, 0.5f)}), IconBox(0.18f, 0.08f, 0.82f, 0.52f, 0.0f)}),
                             IconBox(0.42f, 0.08f, 0.58f, 0.34f, 0.0f)));
            if (name == "genre_icon_strategy")
                return Tiled(Union({IconBox(0.2f, 0.05f, 0.28f, 0.95f, 0.0f), IconPolygon({Vector2f(0.28f, 0.92f), Vector2f(0.86f, 0.73f), Vector2f(0.28f, 0.54f)})}));
            if (name == "genre_icon_puzzle")
                return Tiled(Minus(Union({IconBox(0.12f, 0.12f, 0.72f, 0.72f, 0.04f), IconDisc(0.42f, 0.82f, 0.12f), IconDisc(0.82f, 0.42f, 0.12f)}),
                             IconDisc(0.12f, 0.42f, 0.1f)));
            for (const PlatformGlyph& glyph : kPlatformGlyphs)
                if (name == glyph.name)
                    return Tiled(Union({PlatformOutline(glyph.family), PlatformDots(glyph.dots)}));
            // The list glyphs are drawn on a 48 x 48 square: the 64-unit figures scaled down.
            const auto scaled = [w](Inside figure) { return [figure, k = 64.0f / w](float x, float y) { return figure(x * k, y * k); }; };
            for (size_t i = 0; i < std::size(kTopicIds); ++i)
                if (name == TopicIconName(kTopicIds[i]))
                    return scaled(Tiled(TopicPictogram((int)i)));
            int place[9] = {};
            for (const AchievementGlyph& glyph : kAchievementGlyphs)
            {
                ++place[glyph.group];
                if (name == AchievementIconName(glyph.id))
                    return scaled(AchievementInside(glyph.group, place[glyph.group]));
            }
            for (Game::ResearchCategory category : Game::kResearchCategories)
                if (name == CategoryIconName(static_cast<int32_t>(category)))
                    return scaled(Tiled(CategoryInside(static_cast<int32_t>(category))));
            int places[128] = {};
            for (const ResearchGlyph& glyph : kResearchGlyphs)
            {
                const int group = ResearchGroup(glyph), place = places[group]++;
                if (name == ResearchIconName(glyph.id))
                    return scaled(ResearchTile(group, place));
            }
            for (const char* kind : kFeatureKinds)
                if (name == std::string("feature_icon_") + kind)
                    return scaled(Tiled(FeaturePictogram(kind)));
            // Larger on their tiles than the research categories' glyphs.
            if (name == kStatIcons[0])
                return scaled(Tile(Shrunk(IconGear(), 0.78f)));
            if (name == kStatIcons[1])
                return scaled(Tile(Shrunk(IconStar(0.48f, 0.2f), 0.78f)));
            // A stopwatch: its dial with one hand, the crown on top.
            if (name == kSpeedStatIcon)
                return scaled(Tile(Shrunk(Union({IconRing(0.5f, 0.44f, 0.4f, 0.3f), IconBox(0.46f, 0.8f, 0.54f, 0.88f, 0.0f),
                                                 IconBox(0.38f, 0.88f, 0.62f, 0.97f, 0.03f), IconStrokes({Vector2f(0.5f, 0.44f), Vector2f(0.64f, 0.62f)}, 0.08f),
                                                 IconDisc(0.5f, 0.44f, 0.07f)}),
                                          0.78f)));
            for (int type = 0; type < kNotificationTypes; ++type)
                if (name == NotificationIconName(type))
                    return scaled(Tiled(NotificationPictogram(type)));
            for (const NoticeGlyph& glyph : kNoticeGlyphs)
                if (name == glyph.name)
                    return scaled(Tiled(Shrunk(NotificationPictogram(glyph.pictogram), 0.8f)));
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
            for (Game::ResearchCategory category : Game::kResearchCategories)
                s_Names.push_back(CategoryIconName(static_cast<int32_t>(category)));
            for (const char* id : kTopicIds)
                s_Names.push_back(TopicIconName(id));
            for (const AchievementGlyph& glyph : kAchievementGlyphs)
                s_Names.push_back(AchievementIconName(glyph.id));
            // The office bubbles' symbols last, so the glyphs before keep their places.
            for (int i = 0; i < kSymbolCount; ++i)
                s_Names.push_back(SymbolName(i));
            // The research items', the features' and the report counters' tiles.
            for (const ResearchGlyph& glyph : kResearchGlyphs)
                s_Names.push_back(ResearchIconName(glyph.id));
            for (const char* kind : kFeatureKinds)
                s_Names.push_back(std::string("feature_icon_") + kind);
            for (const char* stat : kStatIcons)
                s_Names.push_back(stat);
            for (int type = 0; type < kNotificationTypes; ++type)
                s_Names.push_back(NotificationIconName(type));
            s_Names.push_back(kSpeedStatIcon);
            // After every glyph before, which keep their places.
            for (const NoticeGlyph& glyph : kNoticeGlyphs)
                s_Names.push_back(glyph.name);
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

    Atlas Pack(const std::vector<Shape>& shapes, int32_t width)
    {
        Atlas atlas;
        atlas.width = width;
        // Shelves from the bottom, left to right.
        int32_t x = kPadding, y = kPadding, shelf = 0;
        for (const Shape& shape : shapes)
        {
            if (x + shape.width + kPadding > width)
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

    // ---- the staff's faces, drawn in their colours ----

    namespace
    {
        // One layer of a coloured drawing: where it covers, in its colour.
        struct Layer
        {
            Inside inside;
            ColorRGBA32 colour;
        };

        // The layers over each other on a transparent square, each edge
        // smoothed as the white shapes' are.
        std::vector<ColorRGBA32> DrawLayers(int32_t width, int32_t height, const std::vector<Layer>& layers)
        {
            std::vector<ColorRGBA32> pixels(size_t(width) * height, ColorRGBA32(0, 0, 0, 0));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    float r = 0, g = 0, b = 0, a = 0;
                    for (const Layer& layer : layers)
                    {
                        int covered = 0;
                        for (int sy = 0; sy < kSamples; ++sy)
                            for (int sx = 0; sx < kSamples; ++sx)
                                covered += layer.inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) ? 1 : 0;
                        const float k = (float)covered / (kSamples * kSamples);
                        // Over what is drawn so far (premultiplied).
                        r = layer.colour.r * k + r * (1.0f - k);
                        g = layer.colour.g * k + g * (1.0f - k);
                        b = layer.colour.b * k + b * (1.0f - k);
                        a = k + a * (1.0f - k);
                    }
                    ColorRGBA32& out = pixels[size_t(y) * width + x];
                    out.r = (uint8_t)std::lround(a > 0 ? r / a : 0);
                    out.g = (uint8_t)std::lround(a > 0 ? g / a : 0);
                    out.b = (uint8_t)std::lround(a > 0 ? b / a : 0);
                    out.a = (uint8_t)std::lround(a * 255.0f);
                }
            return pixels;
        }

        // A face of the staff, round on its square: the skin tone and the
        // hair's colour and cut step with the look's number; the second
        // group's looks (9 to 12) wear their hair long. A busy member looks
        // down at the work with a drop on the brow.
        std::vector<Layer> FaceLayers(int look, bool busy)
        {
            const ColorRGBA32 skins[4] = {ColorRGBA32(246, 208, 172, 255), ColorRGBA32(224, 172, 128, 255), ColorRGBA32(176, 118, 78, 255),
                                          ColorRGBA32(122, 80, 52, 255)};
            const ColorRGBA32 hairs[6] = {ColorRGBA32(92, 58, 34, 255),  ColorRGBA32(34, 28, 26, 255),   ColorRGBA32(206, 150, 64, 255),
                                          ColorRGBA32(168, 74, 38, 255), ColorRGBA32(120, 112, 104, 255), ColorRGBA32(60, 40, 28, 255)};
            const ColorRGBA32 skin = skins[look % 4], hair = hairs[(look * 5) % 6];
            const ColorRGBA32 dark(40, 34, 40, 255), mouth(150, 62, 58, 255), drop(120, 190, 240, 255);
            const bool longHair = look >= 9;
            const float fringe = 0.62f + 0.02f * (float)(look % 3), slope = 0.03f * (float)(look % 5) - 0.06f;
            std::vector<Layer> layers;
            if (longHair)
                layers.push_back({IconBox(0.16f, 0.12f, 0.84f, 0.62f, 0.12f), hair});
            layers.push_back({Union({IconDisc(0.18f, 0.48f, 0.07f), IconDisc(0.82f, 0.48f, 0.07f)}), skin});
            layers.push_back({IconDisc(0.5f, 0.48f, 0.33f), skin});
            layers.push_back({Minus(IconDisc(0.5f, 0.52f, 0.36f),
                                    IconPolygon({Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(1.0f, fringe + slope), Vector2f(0.0f, fringe - slope)})),
                              hair});
            if (busy)
            {
                layers.push_back({Union({IconStrokes({Vector2f(0.33f, 0.47f), Vector2f(0.43f, 0.47f)}, 0.05f),
                                         IconStrokes({Vector2f(0.57f, 0.47f), Vector2f(0.67f, 0.47f)}, 0.05f)}),
                                  dark});
                layers.push_back({IconStrokes({Vector2f(0.42f, 0.3f), Vector2f(0.58f, 0.3f)}, 0.04f), mouth});
                layers.push_back({Union({IconDisc(0.72f, 0.6f, 0.05f), IconPolygon({Vector2f(0.675f, 0.615f), Vector2f(0.72f, 0.7f), Vector2f(0.765f, 0.615f)})}),
                                  drop});
            }
            else
            {
                layers.push_back({Union({IconDisc(0.38f, 0.48f, 0.045f), IconDisc(0.62f, 0.48f, 0.045f)}), dark});
                layers.push_back({IconSector(0.5f, 0.4f, 0.13f, 0.09f, 210.0f, 330.0f), mouth});
            }
            return layers;
        }
    }

    std::string CategoryIconName(int32_t category) { return "category_icon_" + std::to_string(category); }

    std::string StaffGroupIconName(int32_t group)
    {
        static const char* const kGroupGlyphs[] = {"kind_icon_contract", "icon_points", "category_icon_11", "category_icon_7", "category_icon_4"};
        return group >= 0 && group < static_cast<int32_t>(std::size(kGroupGlyphs)) ? kGroupGlyphs[group] : std::string();
    }

    std::string FaceName(int32_t look, bool busy) { return std::string(busy ? "face_busy_" : "face_") + std::to_string(look); }

    std::vector<ColorRGBA32> DrawFace(int32_t look, bool busy) { return DrawLayers(kFaceSide, kFaceSide, FaceLayers(look, busy)); }

    namespace
    {
        ColorRGBA32 Shade(ColorRGBA32 c, float k)
        {
            const auto f = [k](uint8_t v) { return (uint8_t)std::lround(Clamp((float)v * k, 0.0f, 255.0f)); };
            return ColorRGBA32(f(c.r), f(c.g), f(c.b), 255);
        }

        // A strip of round-capped strokes through pixel points.
        Inside Line(std::vector<Vector2f> points, float width) { return Strokes(1.0f, std::move(points), width); }

        // A screen on a stand or a wall: its frame, the lit picture with a
        // brighter band across it, as a game's title screen glows.
        void AddScreen(std::vector<Layer>& layers, float x0, float y0, float x1, float y1, ColorRGBA32 light)
        {
            const float frame = std::max(2.0f, (y1 - y0) * 0.08f);
            layers.push_back({Box(x0, y0, x1, y1, frame * 1.5f), ColorRGBA32(28, 32, 42, 255)});
            layers.push_back({Box(x0 + frame, y0 + frame, x1 - frame, y1 - frame, frame * 0.6f), light});
            const float h = y1 - y0 - 2 * frame;
            layers.push_back({Box(x0 + frame, y0 + frame + h * 0.18f, x1 - frame, y0 + frame + h * 0.42f, 0.0f), Shade(light, 1.12f)});
            layers.push_back({Disc((x0 + x1) * 0.5f, y0 + frame + h * 0.68f, h * 0.14f), ColorRGBA32(250, 250, 240, 255)});
        }

        // A lattice beam of light metal from x0 to x1 at height y, with lamps hanging from it.
        void AddTruss(std::vector<Layer>& layers, float x0, float x1, float y, float depth, int lamps)
        {
            const ColorRGBA32 metal(176, 184, 198, 255), lamp(44, 48, 58, 255), glow(255, 232, 160, 255);
            layers.push_back({Union({Line({Vector2f(x0, y), Vector2f(x1, y)}, 2.5f), Line({Vector2f(x0, y + depth), Vector2f(x1, y + depth)}, 2.5f)}), metal});
            std::vector<Inside> braces;
            const int steps = std::max(2, (int)((x1 - x0) / depth));
            for (int i = 0; i < steps; ++i)
            {
                const float a = x0 + (x1 - x0) * (float)i / (float)steps, b = x0 + (x1 - x0) * (float)(i + 1) / (float)steps;
                braces.push_back(Line({Vector2f(a, i % 2 == 0 ? y : y + depth), Vector2f(b, i % 2 == 0 ? y + depth : y)}, 1.5f));
            }
            layers.push_back({Union(std::move(braces)), metal});
            for (int i = 0; i < lamps; ++i)
            {
                const float cx = x0 + (x1 - x0) * ((float)i + 0.5f) / (float)lamps;
                layers.push_back({Polygon({Vector2f(cx - 6, y - 1), Vector2f(cx + 6, y - 1), Vector2f(cx + 4, y - 11), Vector2f(cx - 4, y - 11)}), lamp});
                layers.push_back({Box(cx - 4, y - 13, cx + 4, y - 10, 1.5f), glow});
            }
        }

        // Soft cones of light from the lamps down to the floor: pale, drawn under what they light.
        void AddBeams(std::vector<Layer>& layers, float x0, float x1, float top, float floor, int lamps, ColorRGBA32 wall)
        {
            std::vector<Inside> beams;
            for (int i = 0; i < lamps; ++i)
            {
                const float cx = x0 + (x1 - x0) * ((float)i + 0.5f) / (float)lamps;
                beams.push_back(Polygon({Vector2f(cx - 4, top), Vector2f(cx + 4, top), Vector2f(cx + 22, floor), Vector2f(cx - 22, floor)}));
            }
            layers.push_back({Union(std::move(beams)), Shade(wall, 1.18f)});
        }

        // A counter with a lighter top, a dark foot and the studio's stripe along its front.
        void AddCounter(std::vector<Layer>& layers, float x0, float y0, float x1, float y1, ColorRGBA32 wood, ColorRGBA32 stripe)
        {
            layers.push_back({Box(x0, y0, x1, y1, 3.0f), wood});
            layers.push_back({Box(x0 - 3, y1 - 5, x1 + 3, y1 + 1, 2.0f), Shade(wood, 1.25f)});
            layers.push_back({Box(x0, y0, x1, y0 + 4, 1.5f), Shade(wood, 0.6f)});
            layers.push_back({Box(x0 + 6, (y0 + y1) * 0.5f - 3, x1 - 6, (y0 + y1) * 0.5f + 3, 3.0f), stripe});
        }

        // A roll-up banner on its foot: the studio's colour under a bright head.
        void AddRollUp(std::vector<Layer>& layers, float x, float y0, float w, float h, ColorRGBA32 colour, ColorRGBA32 head)
        {
            layers.push_back({Box(x - w * 0.5f - 3, y0, x + w * 0.5f + 3, y0 + 4, 2.0f), ColorRGBA32(60, 64, 76, 255)});
            layers.push_back({Box(x - w * 0.5f, y0 + 3, x + w * 0.5f, y0 + h, 2.0f), colour});
            layers.push_back({Box(x - w * 0.5f, y0 + h - h * 0.22f, x + w * 0.5f, y0 + h, 2.0f), head});
            layers.push_back({Disc(x, y0 + h * 0.5f, w * 0.28f), Shade(colour, 1.35f)});
        }

        // The show's stands, from the shared table to the main hall's
        // stage, and the hall behind them: drawn in their colours on their
        // own sizes (not tinted), rows from the bottom.
        const ColorRGBA32 kStandBanner(240, 176, 48, 255), kStandRed(214, 92, 82, 255), kStandBlue(120, 196, 240, 255), kStandWood(158, 118, 78, 255);
        const ColorRGBA32 kStandWall(86, 104, 138, 255), kStandFloor(150, 160, 176, 255);

        std::vector<Layer> HallLayers(float w, float h)
        {
            const ColorRGBA32 wall(46, 54, 74, 255), floor(64, 72, 92, 255), trim(34, 40, 56, 255);
            std::vector<Layer> layers;
            layers.push_back({Box(0, 0, w, h, 10.0f), wall});
            // The floor runs towards the back wall; its seams meet far behind it.
            layers.push_back({Box(0, 0, w, 112, 10.0f), floor});
            std::vector<Inside> seams;
            for (int i = -6; i <= 6; ++i)
                seams.push_back(Line({Vector2f(w * 0.5f + (float)i * 22.0f, 110), Vector2f(w * 0.5f + (float)i * 90.0f, 0)}, 1.5f));
            for (const float y : {30.0f, 62.0f, 88.0f})
                seams.push_back(Line({Vector2f(0, y), Vector2f(w, y)}, 1.2f));
            layers.push_back({Minus(Union(std::move(seams)), Minus(Box(0, 0, w, h, 10.0f), Box(0, 0, w, 110, 10.0f))), Shade(floor, 1.16f)});
            layers.push_back({Box(0, 108, w, 116, 0.0f), trim});
            // The hall's pillars and the show's bunting on a line between them.
            for (const float x : {14.0f, w - 14.0f})
                layers.push_back({Box(x - 9, 112, x + 9, h, 2.0f), Shade(wall, 0.8f)});
            const ColorRGBA32 flags[3] = {kStandRed, kStandBanner, kStandBlue};
            const int count = 14;
            for (int i = 0; i < count; ++i)
            {
                const float a = 24 + (w - 48) * (float)i / (float)count, b = 24 + (w - 48) * (float)(i + 1) / (float)count;
                const auto sag = [&](float x) { const float t = (x - 24) / (w - 48) * 2 - 1; return h - 14 - 16 * (1 - t * t); };
                layers.push_back({Line({Vector2f(a, sag(a)), Vector2f(b, sag(b))}, 1.5f), ColorRGBA32(200, 204, 214, 255)});
                const float m = (a + b) * 0.5f;
                layers.push_back({Polygon({Vector2f(a + 3, sag(a + 3)), Vector2f(b - 3, sag(b - 3)), Vector2f(m, sag(m) - 22)}), flags[i % 3]});
            }
            // Lit signs of other exhibitors far along the back wall.
            for (int i = 0; i < 4; ++i)
            {
                const float x = 70 + (w - 140) * (float)i / 3.0f;
                layers.push_back({Box(x - 34, 150, x + 34, 172, 4.0f), Shade(wall, 1.4f)});
                layers.push_back({Box(x - 26, 158, x + 26, 164, 3.0f), Shade(flags[(i + 1) % 3], 0.75f)});
            }
            return layers;
        }

        std::vector<Layer> StandLayers(int tier, float w, float h)
        {
            std::vector<Layer> layers;
            const ColorRGBA32 floor = kStandFloor;
            if (tier == 1)
            {
                // A place at a shared table: a cloth-covered table, one screen and a roll-up banner.
                layers.push_back({Box(8, 0, w - 8, 46, 8.0f), floor});
                AddRollUp(layers, 30, 40, 26, 116, kStandRed, kStandBanner);
                layers.push_back({Box(56, 44, 92, 50, 2.0f), ColorRGBA32(60, 64, 76, 255)});
                layers.push_back({Box(71, 50, 77, 62, 1.0f), ColorRGBA32(60, 64, 76, 255)});
                AddScreen(layers, 46, 60, 102, 100, kStandBlue);
                layers.push_back({Box(30, 40, w - 20, 72, 3.0f), Shade(kStandRed, 0.85f)});
                layers.push_back({Box(36, 12, w - 26, 46, 2.0f), kStandRed});
                layers.push_back({Polygon({Vector2f(36, 46), Vector2f(w - 26, 46), Vector2f(w - 34, 34), Vector2f(44, 34)}), Shade(kStandRed, 1.12f)});
                layers.push_back({Box(30, 66, w - 20, 72, 3.0f), Shade(kStandRed, 1.2f)});
                layers.push_back({Box(w - 62, 72, w - 34, 86, 2.0f), ColorRGBA32(236, 236, 228, 255)});
                layers.push_back({Box(w - 58, 78, w - 38, 81, 1.0f), Shade(kStandBlue, 0.7f)});
                return layers;
            }
            if (tier == 4)
            {
                // The main hall's stage: a truss of lamps over the big screen between speaker towers and posters.
                const ColorRGBA32 back(40, 46, 64, 255);
                layers.push_back({Box(0, 46, w, h, 8.0f), back});
                AddBeams(layers, 60, w - 60, h - 26, 46, 6, back);
                layers.push_back({Box(0, 0, w, 50, 8.0f), floor});
                for (int i = 0; i < 4; ++i)
                {
                    const float x = i < 2 ? 26.0f + 52.0f * (float)i : w - 78.0f + 52.0f * (float)(i - 2);
                    layers.push_back({Box(x - 20, 66, x + 20, 128, 3.0f), i % 2 == 0 ? kStandRed : kStandBanner});
                    layers.push_back({Box(x - 14, 108, x + 14, 120, 2.0f), Shade(i % 2 == 0 ? kStandRed : kStandBanner, 1.25f)});
                    layers.push_back({Disc(x, 86, 10), Shade(i % 2 == 0 ? kStandRed : kStandBanner, 0.75f)});
                }
                for (const float x : {150.0f, w - 150.0f})
                {
                    layers.push_back({Box(x - 22, 50, x + 22, 128, 3.0f), ColorRGBA32(30, 32, 40, 255)});
                    for (const float y : {70.0f, 104.0f})
                    {
                        layers.push_back({Disc(x, y, 14), ColorRGBA32(70, 74, 88, 255)});
                        layers.push_back({Disc(x, y, 6), ColorRGBA32(20, 22, 28, 255)});
                    }
                }
                AddScreen(layers, w * 0.5f - 110, 62, w * 0.5f + 110, 146, kStandBlue);
                AddTruss(layers, 20, w - 20, h - 22, 10, 6);
                layers.push_back({Box(w * 0.5f - 200, 22, w * 0.5f + 200, 56, 3.0f), kStandWood});
                layers.push_back({Box(w * 0.5f - 204, 50, w * 0.5f + 204, 58, 3.0f), Shade(kStandWood, 1.25f)});
                layers.push_back({Box(w * 0.5f - 200, 22, w * 0.5f + 200, 28, 2.0f), Shade(kStandWood, 0.6f)});
                for (const float x : {-60.0f, 0.0f, 60.0f})
                    layers.push_back({Box(w * 0.5f + x - 16, 10, w * 0.5f + x + 16, 22, 2.0f), Shade(kStandWood, 0.85f)});
                layers.push_back({Box(w * 0.5f - 120, 34, w * 0.5f + 120, 40, 3.0f), kStandBanner});
                return layers;
            }
            // A booth (tier 2) or a large booth (tier 3): a wall with the studio's header, screens and a counter.
            const bool large = tier == 3;
            layers.push_back({Box(4, 0, w - 4, 48, 8.0f), floor});
            layers.push_back({Box(8, 44, w - 8, h - (large ? 26.0f : 8.0f), 4.0f), kStandWall});
            for (const float x : {8.0f, w - 18.0f})
                layers.push_back({Box(x, 44, x + 10, h - (large ? 26.0f : 8.0f), 2.0f), Shade(kStandWall, 0.78f)});
            const float headTop = h - (large ? 30.0f : 10.0f);
            layers.push_back({Box(18, headTop - 22, w - 18, headTop, 4.0f), kStandBanner});
            layers.push_back({Box(30, headTop - 14, w - 30, headTop - 8, 3.0f), Shade(kStandBanner, 0.72f)});
            if (large)
            {
                AddTruss(layers, 4, w - 4, h - 14, 9, 3);
                for (int i = 0; i < 6; ++i)
                {
                    const float x = w * 0.5f + ((float)(i % 3) - 1.0f) * 50.0f, y = 88.0f - 29.0f * (float)(i / 3);
                    AddScreen(layers, x - 22, y, x + 22, y + 28, i % 2 == 0 ? kStandBlue : Shade(kStandBlue, 0.86f));
                }
            }
            else
            {
                for (int i = 0; i < 2; ++i)
                {
                    const float x = w * 0.5f + (i == 0 ? -34.0f : 34.0f);
                    AddScreen(layers, x - 28, 74, x + 28, 114, kStandBlue);
                }
                AddRollUp(layers, 26, 40, 18, 80, kStandRed, kStandBanner);
            }
            AddCounter(layers, w * 0.5f - (large ? 70.0f : 56.0f), 20, w * 0.5f + (large ? 70.0f : 56.0f), 56, kStandWood, large ? kStandRed : kStandBanner);
            return layers;
        }
    }

    const std::vector<Shape>& StandPictures()
    {
        static const std::vector<Shape> s_Pictures = {
            {"event_hall", 600, 300, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},     {"event_stand_1", 180, 170, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
            {"event_stand_2", 180, 170, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},  {"event_stand_3", 180, 170, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
            {"event_stand_4", 580, 170, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
        };
        return s_Pictures;
    }

    std::vector<ColorRGBA32> DrawStandPicture(size_t index)
    {
        const Shape& shape = StandPictures()[index];
        const float w = (float)shape.width, h = (float)shape.height;
        return DrawLayers(shape.width, shape.height, index == 0 ? HallLayers(w, h) : StandLayers((int)index, w, h));
    }

    namespace
    {
        void PlanAtlas(Build& build, const char* textureName, const std::vector<Shape>& shapes, int32_t width = kAtlasWidth)
        {
            const Atlas atlas = Pack(shapes, width);
            Texture2D* texture = build.Make<Texture2D>();
            texture->SetName(textureName);
            texture->InitTexture(atlas.width, atlas.height, kRGBA32, 0);
            texture->SetPixels32(0, atlas.pixels.data(), (int64_t)atlas.pixels.size());
            texture->SetFilterMode(1);
            texture->SetWrapMode(1);
            // Only sampled, never read back: the player keeps no copy of its
            // texels once they are on the device.
            texture->SetIsReadable(false);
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

        // An atlas of pictures drawn in their own colours: packed as the
        // white shapes are, each shape's pixels replaced by its drawing.
        void PlanColouredAtlas(Build& build, const char* textureName, const std::vector<Shape>& shapes, int32_t width,
                               const std::function<std::vector<ColorRGBA32>(size_t)>& draw)
        {
            Atlas atlas = Pack(shapes, width);
            for (size_t i = 0; i < shapes.size(); ++i)
            {
                const std::vector<ColorRGBA32> pixels = draw(i);
                const int32_t left = (int32_t)atlas.rects[i].x, bottom = (int32_t)atlas.rects[i].y, across = shapes[i].width;
                for (int32_t row = 0; row < shapes[i].height; ++row)
                    std::memcpy(&atlas.pixels[size_t(bottom + row) * atlas.width + left], &pixels[size_t(row) * across], sizeof(ColorRGBA32) * across);
            }
            Texture2D* texture = build.Make<Texture2D>();
            texture->SetName(textureName);
            texture->InitTexture(atlas.width, atlas.height, kRGBA32, 0);
            texture->SetPixels32(0, atlas.pixels.data(), (int64_t)atlas.pixels.size());
            texture->SetFilterMode(1);
            texture->SetWrapMode(1);
            // Only sampled, never read back: the player keeps no copy of its
            // texels once they are on the device.
            texture->SetIsReadable(false);
            build.globalAssets.push_back({"", texture, nullptr});
            for (size_t i = 0; i < shapes.size(); ++i)
            {
                Sprite* sprite = build.Make<Sprite>();
                sprite->SetName(shapes[i].name);
                sprite->Initialize(texture, atlas.rects[i], Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, shapes[i].border, false, kPixelsPerUnit, -1.0f,
                                   false);
                build.globalAssets.push_back({std::string(kResourceFolder) + shapes[i].name, sprite, nullptr});
            }
        }

        // The faces' atlas: the looks in order, then their busy faces.
        void PlanFaces(Build& build)
        {
            std::vector<std::string> names;
            for (const bool busy : {false, true})
                for (int32_t look = 0; look < kFaceLooks; ++look)
                    names.push_back(FaceName(look, busy));
            std::vector<Shape> shapes;
            for (const std::string& name : names)
                shapes.push_back({name.c_str(), kFaceSide, kFaceSide, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)});
            PlanColouredAtlas(build, kFaceAtlasName, shapes, kAtlasWidth, [](size_t i) { return DrawFace((int32_t)(i % kFaceLooks), i >= (size_t)kFaceLooks); });
        }
    }

    void Plan(Build& build)
    {
        PlanAtlas(build, kAtlasName, Shapes());
        PlanAtlas(build, kIconAtlasName, Icons(), kIconAtlasWidth);
        PlanAtlas(build, kPortraitAtlasName, PortraitLayers());
        PlanAtlas(build, kFigureAtlasName, FigureFrames());
        PlanFaces(build);
        PlanColouredAtlas(build, kStandAtlasName, StandPictures(), kIconAtlasWidth, DrawStandPicture);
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
