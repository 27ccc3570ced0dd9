#pragma once

// The game's flat sprites, drawn by the builder and packed into one atlas
// texture ("Generated Art", RGBA32, bilinear, clamped, no mip levels); no
// image file of game art is kept. Every shape is drawn white with its edge
// smoothed into the alpha (4 x 4 samples a pixel), so an image's colour
// gives it its hue; the sliced shapes carry borders for nine-slice images.
//
// | name           | size    | shape                                              | border |
// |----------------|---------|----------------------------------------------------|--------|
// | "RoundedRect"  | 64 x 64 | a square with corners of radius 16                 | 16     |
// | "Circle"       | 64 x 64 | a disc filling the square                          | 0      |
// | "CheckMark"    | 48 x 48 | a tick of two strokes 7 pixels wide, round caps    | 0      |
// | "Arrow"        | 32 x 32 | a chevron pointing right, strokes 6 pixels wide    | 0      |
// | "BarFill"      | 32 x 16 | a bar with round ends (radius 8), for progress bars | 8 left and right |
//
// Shapes are packed in that order on shelves 256 pixels wide, 2 pixels
// apart and from the edges; the atlas is as high as its shelves, rounded up
// to a power of two. Each sprite is a global asset that Resources.Load
// finds under "Art/<name>", at 100 pixels per unit with its pivot at its
// centre. Later screens add their shapes to the table in GeneratedArt.cpp.
//
// The icons the widgets name by key are drawn the same way on 64 x 64 into
// a second atlas, "Generated Icons", so the shapes' atlas stays as it is;
// each loads under "Art/<key>" too:
//
// | key                  | glyph                                              |
// |----------------------|----------------------------------------------------|
// | "silhouette_first"   | head and broad shoulders (applicants of kind 1)    |
// | "silhouette_second"  | head with long hair, narrower shoulders (the rest) |
// | "kind_icon_contract" | a page with three lines                            |
// | "kind_icon_engine"   | a gear with eight teeth                            |
// | "kind_icon_game"     | a game pad                                         |
// | "icon_cash"          | a coin                                             |
// | "icon_points"        | a five-pointed star                                |
// | "genre_icon_<id>"    | one per genre of the game data: action a bolt,     |
// |                      | adventure mountains and a sun, roleplaying a       |
// |                      | shield, simulation a house, strategy a flag,       |
// |                      | puzzle a puzzle piece                              |
// | "platform_<id>",     | one per icon name the platform catalogue gives     |
// | "platform_alt_<id>"  | (its later stages "_2" to "_4" included): the      |
// | and their stages     | maker's device outline with as many dots below as  |
// |                      | its place in the maker's line                      |
//
// The genres, platforms and the list rows' glyphs of the topics and the
// research categories are tiles: a square with rounded corners and the
// pictogram cut out of its middle, so the tint colours the tile and what is
// behind shows through. On 48 x 48 after the office bubbles' symbols, as
// tiles too: "research_icon_<key>" for every research item's picture key
// of the game data (its category's glyph, or its group's among the
// general items, with its place in that group as marks along the foot),
// "feature_icon_graphics", "_sound" and "_other" (a brush, a speaker, a
// wrench) and the release report's "stat_icon_tech" and
// "stat_icon_design" (the office's gear and star, larger), and the side
// bar's "notification_type_<code>" for the 23 type codes of a notification
// (a fork, a speech bubble, a stand, a warning triangle, an envelope, a
// target, a page, a paper, a tag, a bulb, a cup, a star, a magnifier, a
// game pad, a bell, bars, a flask, a book, a padlock, an arrow, a marked
// ring, a clock, a marked bubble). This atlas's
// shelves are kIconAtlasWidth wide.
//
// The founder portrait's layers, 64 x 64 each, go into a third atlas,
// "Generated Portraits", under "Art/<name>": "portrait_base" (the card),
// "portrait_body_0" and "_1", the hair behind the head "portrait_back_0_4"
// to "_8", "portrait_back_0_a" and "portrait_back_1_a" to "_c", the faces
// "look_a_1" to "_12" and the front hair "look_b_1" to "_12" (the names the
// new company panel's name table gives; its sprite list holds them in
// this order).
//
// The office staff's figure frames, 48 x 48 each, go into a fourth atlas,
// "Generated Figures", under "Art/figure_<layer>_<frame>": the layers
// "body" (torso and legs), "arms", "head" and "hair", frames 0 to 11 in
// the figures' ranges (idle 0-1, work 2-5, walk 6-9, cheer 10-11).

#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

class Sprite;

namespace PlayerDataBuild
{
    namespace GeneratedArt
    {
        inline constexpr const char* kAtlasName = "Generated Art";
        inline constexpr const char* kIconAtlasName = "Generated Icons";
        inline constexpr const char* kPortraitAtlasName = "Generated Portraits";
        inline constexpr const char* kFigureAtlasName = "Generated Figures";
        // The figures' layers, bottom to top, and their frames.
        inline constexpr const char* kFigureLayers[4] = {"body", "arms", "head", "hair"};
        inline constexpr int32_t kFigureFrames = 12;
        inline constexpr const char* kResourceFolder = "Art/";
        inline constexpr int32_t kAtlasWidth = 256;
        // The icons' atlas is wider, so that its many tiles stay within a square texture.
        inline constexpr int32_t kIconAtlasWidth = 1024;
        inline constexpr int32_t kPadding = 2;

        // One shape of the table: its drawing is chosen by name.
        struct Shape
        {
            const char* name;
            int32_t width;
            int32_t height;
            // Nine-slice border in pixels: left, bottom, right, top.
            Vector4f border;
        };
        const std::vector<Shape>& Shapes();
        // The icons' table, packed into the second atlas.
        const std::vector<Shape>& Icons();
        // The founder portrait's layers, packed into the third.
        const std::vector<Shape>& PortraitLayers();
        // The staff figures' frames, layer after layer, packed into the fourth.
        const std::vector<Shape>& FigureFrames();
        // The name of a figure layer's frame ("figure_arms_3").
        std::string FigureFrameName(int32_t layer, int32_t frame);

        // One shape's pixels, rows from the bottom (as a texture stores
        // them): white, alpha the covered share of each pixel.
        std::vector<ColorRGBA32> Draw(const Shape& shape);

        // The staff's faces, drawn in their colours (not tinted) on 64 x 64
        // into a fifth atlas, "Generated Faces", under "Art/face_<look>"
        // and "Art/face_busy_<look>", looks 0 to 12 (the numbers a member's
        // first appearance takes; 0 a founder's who was never given one).
        inline constexpr const char* kFaceAtlasName = "Generated Faces";
        inline constexpr int32_t kFaceSide = 64;
        inline constexpr int32_t kFaceLooks = 13;
        std::string FaceName(int32_t look, bool busy);
        // A research category's list-row glyph, by the category's value.
        std::string CategoryIconName(int32_t category);
        // A staff action group's glyph, by the group's value, drawn from the
        // list glyphs: the office's tasks, the specialties, the lab, research
        // and training.
        std::string StaffGroupIconName(int32_t group);
        // A face's pixels, rows from the bottom.
        std::vector<ColorRGBA32> DrawFace(int32_t look, bool busy);

        // The yearly show's pictures, drawn in their colours into a sixth
        // atlas, "Generated Stands", under "Art/<name>": "event_hall" (600 x
        // 300, the show's hall: its floor, pillars, bunting and the lit
        // signs of the other exhibitors) and "event_stand_1" to "_4", the
        // four stands from the smallest (180 x 170: a place at a shared
        // table, a booth with two screens, a large booth with six under a
        // truss of lamps) to the main hall's stage (580 x 170).
        inline constexpr const char* kStandAtlasName = "Generated Stands";
        const std::vector<Shape>& StandPictures();
        // A stand picture's pixels by its place in that table, rows from the bottom.
        std::vector<ColorRGBA32> DrawStandPicture(size_t index);

        // The packed atlas: its pixels (rows from the bottom) and each
        // shape's rectangle in it, in pixels from its lower left, in table order.
        struct Atlas
        {
            int32_t width = 0;
            int32_t height = 0;
            std::vector<ColorRGBA32> pixels;
            std::vector<Rectf> rects;
        };
        Atlas Pack();
        // The same packing of any table on shelves that wide (the icons' atlas).
        Atlas Pack(const std::vector<Shape>& shapes, int32_t width = kAtlasWidth);

        // The six atlas textures and one sprite per shape, icon, portrait layer, figure frame, face and stand picture, as global assets.
        void Plan(Build& build);
        // The build's sprite of that name, or null (before Plan, or no such shape).
        Sprite* FindSprite(const Build& build, const char* name);
    }
}
