#include "tools/PlayerDataBuilder/Screens/Office/OfficeScene.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "game/flow/LabWorker.h"
#include "game/foundation/office/SpriteDefinition.h"
#include "game/plugin-helpers/BlurBehindNames.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "tools/PlayerDataBuilder/AnimatorAssets.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"

namespace PlayerDataBuild::Office
{
    namespace
    {
        // The camera's second preset: the view raised over the desks.
        constexpr float kRaisedPresetY = 1.2f;
        // The blur behind the panels, in pixels of the captured frame.
        constexpr float kBlurRadiusPixels = 100.0f;
        // While the decision button stands at the bottom of the main screen
        // the camera steps down this far, so the front row's desks rise
        // above the button; easing in and out over 0.3 s.
        constexpr float kShiftedCameraY = -1.0f;
        constexpr double kShiftSeconds = 0.3;
        // A swipe faster than two screen widths a second flings the camera
        // on to the next room; a slower one settles at the nearest.
        constexpr double kFlingScreensPerSecond = 2.0;
        // Sorting orders, back to front: the room, what hangs on its wall,
        // the back row's figures and desks, the front row's, the covers.
        constexpr int32_t kOrderWall = 0;
        constexpr int32_t kOrderWallItem = 2;
        constexpr int32_t kOrderFloorItem = 4;
        constexpr int32_t kOrderBackRow = 20;
        constexpr int32_t kOrderFrontRow = 40;
        constexpr int32_t kOrderProp = 60;
        constexpr int32_t kOrderCover = 80;
        // Over every figure and bubble-less prop of the office.
        constexpr int32_t kOrderMoveCover = 1000;
        // The rounded rectangle's corners are 16 pixels at 100 a unit.
        constexpr float kCircleUnits = 0.64f;

        constexpr int32_t kLevels = 4;
        constexpr int32_t kDesks = 6;
        // The level-4 rooms, left to right; the camera stops sit at their centres.
        const float kRoomX[3] = {-22.0f, 0.0f, 22.0f};
        // The founder's desk in the middle of the back row (the founder holds
        // no desk number; the figure stands where the office view puts it),
        // desks 1 and 2 beside it, 3 to 6 in the front row.
        const Vector2f kFounderDeskAt(-0.41f, -0.12f);
        const Vector2f kDeskAt[kDesks] = {{-6.6f, -0.1f}, {5.8f, -0.1f}, {-8.0f, -4.2f}, {-2.9f, -4.2f}, {2.2f, -4.2f}, {7.3f, -4.2f}};
        // The headquarters seat seven: their slimmer workstations stand in a
        // closer front row, left of the development card, which keeps the
        // floor's lower right corner (right of x 4.2 at the phone's camera)
        // whenever a game is made.
        const Vector2f kHeadquartersDeskAt[kDesks] = {{-6.6f, -0.1f}, {5.8f, -0.1f}, {-8.4f, -4.2f}, {-4.9f, -4.2f}, {-1.4f, -4.2f}, {2.1f, -4.2f}};
        // The desk top's width, before the furniture's scale.
        constexpr float kDeskWidth = 3.0f;
        constexpr float kHeadquartersDeskWidth = 2.4f;
        // The company's sign: between the windows, its top under the status
        // bar, its bottom over the founder's head, left of the trophy shelf.
        const Vector2f kSignAt(-1.0f, 3.0f);
        constexpr float kSignWidth = 4.6f;
        constexpr float kSignHeight = 0.84f;
        constexpr float kSignFontSize = 4.4f;
        // Desks and figures are drawn at this scale.
        constexpr float kFurnitureScale = 1.35f;
        // A figure sits behind its desk, its middle this far above the desk's top.
        constexpr float kSeatAbove = 0.55f * 1.35f;
        constexpr float kSeatLeft = 0.2f * 1.35f;

        ColorRGBAf Rgb(int r, int g, int b, float a = 1.0f) { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a); }

        struct Palette
        {
            const char* title;
            ColorRGBAf wall, wallTrim, floor, floorEdge, rug, deskTop, deskFront, monitor, screen, window, windowFrame, accent;
        };
        const Palette kPalettes[kLevels] = {
            // The garage: concrete, a roll-up door, plywood desks.
            {"Garage", Rgb(124, 130, 134), Rgb(92, 98, 102), Rgb(104, 106, 106), Rgb(80, 82, 84), Rgb(120, 84, 60), Rgb(196, 160, 112),
             Rgb(160, 124, 82), Rgb(40, 44, 48), Rgb(92, 170, 210), Rgb(150, 190, 205), Rgb(70, 74, 78), Rgb(222, 170, 60)},
            // The small office: beige walls, blue carpet, white desks.
            {"Office", Rgb(226, 212, 186), Rgb(196, 178, 148), Rgb(70, 96, 140), Rgb(54, 76, 114), Rgb(150, 70, 64), Rgb(236, 236, 232),
             Rgb(196, 198, 196), Rgb(44, 48, 54), Rgb(110, 190, 230), Rgb(160, 208, 236), Rgb(246, 244, 238), Rgb(214, 92, 72)},
            // The studio: teal walls, light wood floor.
            {"Studio", Rgb(72, 148, 150), Rgb(56, 120, 122), Rgb(196, 164, 118), Rgb(170, 138, 96), Rgb(236, 196, 84), Rgb(248, 248, 246),
             Rgb(60, 66, 74), Rgb(34, 38, 44), Rgb(130, 220, 190), Rgb(186, 226, 240), Rgb(236, 240, 240), Rgb(242, 126, 84)},
            // The headquarters: navy walls, dark oak, glass.
            {"Headquarters", Rgb(44, 62, 92), Rgb(34, 48, 72), Rgb(128, 92, 64), Rgb(104, 74, 50), Rgb(176, 58, 64), Rgb(168, 120, 80),
             Rgb(120, 84, 56), Rgb(26, 28, 34), Rgb(96, 200, 255), Rgb(120, 170, 220), Rgb(200, 206, 214), Rgb(240, 186, 60)},
        };
        // Shirt, skin and hair of a figure.
        struct Looks
        {
            ColorRGBAf shirt, skin, hair;
        };
        // The founder is the same man in every office, dressed for it: a worn
        // grey hoodie in the garage, a teal polo in the small office, a wine
        // blazer in the studio and a navy suit at the headquarters (darker
        // would vanish against the chair's back).
        const ColorRGBAf kFounderSkin = Rgb(232, 188, 146), kFounderHair = Rgb(104, 66, 38);
        const Looks kFounderLooks[kLevels] = {
            {Rgb(120, 126, 134), kFounderSkin, kFounderHair},
            {Rgb(34, 146, 148), kFounderSkin, kFounderHair},
            {Rgb(134, 38, 58), kFounderSkin, kFounderHair},
            {Rgb(40, 60, 122), kFounderSkin, kFounderHair},
        };
        // The hired staff's four looks, the same in every office.
        constexpr int32_t kStaffLooks = 4;
        const Looks kFigureLooks[kStaffLooks] = {
            {Rgb(220, 88, 64), Rgb(240, 200, 160), Rgb(70, 46, 30)},
            {Rgb(64, 132, 220), Rgb(206, 150, 110), Rgb(30, 26, 24)},
            {Rgb(96, 180, 96), Rgb(250, 214, 180), Rgb(196, 120, 48)},
            {Rgb(150, 92, 200), Rgb(150, 100, 70), Rgb(20, 20, 24)},
        };
        // The side rooms' workers, two looks a room: the research lab's in
        // white coats, the hardware lab's in work overalls.
        constexpr int32_t kLabLooks = 4;
        const Looks kLabWorkerLooks[kLabLooks] = {
            {Rgb(242, 244, 246), Rgb(236, 194, 152), Rgb(92, 60, 36)},
            {Rgb(232, 238, 242), Rgb(160, 110, 78), Rgb(230, 200, 120)},
            {Rgb(52, 88, 128), Rgb(214, 160, 120), Rgb(40, 34, 30)},
            {Rgb(224, 128, 40), Rgb(244, 206, 170), Rgb(168, 72, 40)},
        };
        // The thirteen workplaces of a lab, along its two benches (clear of
        // the prototype on the back bench and the printer on the front one):
        // seven behind the back bench, six behind the front one.
        constexpr int32_t kLabSeats = 13;
        // The workers stand further back than the desks' staff: drawn smaller.
        constexpr float kLabWorkerScale = 1.05f;
        const Vector2f kLabSeatAt[kLabSeats] = {{-7.4f, -0.2f}, {-5.6f, -0.2f}, {-1.6f, -0.2f}, {0.0f, -0.2f}, {1.6f, -0.2f},
                                                {3.2f, -0.2f},  {4.8f, -0.2f},  {-7.0f, -3.6f}, {-5.2f, -3.6f}, {-3.4f, -3.6f},
                                                {-1.6f, -3.6f}, {0.2f, -3.6f},  {4.6f, -3.6f}};
        // The labs' walkway right of their benches, entered by the door at its end.
        constexpr float kLabWalkwayX = 7.4f;
        constexpr float kLabEntranceY = 0.4f;
        // The numbers of the labs' walking paths (the highest is 32).
        constexpr size_t kLabPathCount = 33;
        const ColorRGBAf kLabScreenCase = Rgb(40, 44, 52);
        const ColorRGBAf kLabScreenDark = Rgb(22, 26, 32);
        const ColorRGBAf kCoverColour = Rgb(24, 30, 36);
        const ColorRGBAf kCoverBoard = Rgb(64, 70, 76);
        const ColorRGBAf kShadow = Rgb(0, 0, 0, 0.18f);

        MonoBehaviour* FindSceneScript(const Build& build, const char* className)
        {
            for (Object* object : build.sceneObjects)
                if (object->Is<MonoBehaviour>() && static_cast<MonoBehaviour*>(object)->GetScriptClassName() == className)
                    return static_cast<MonoBehaviour*>(object);
            return nullptr;
        }

        GameObject* FindSceneObject(const Build& build, const char* name)
        {
            for (Object* object : build.sceneObjects)
                if (object->Is<GameObject>() && static_cast<GameObject*>(object)->GetName() == std::string(name))
                    return static_cast<GameObject*>(object);
            return nullptr;
        }

        class Painter
        {
        public:
            Painter(SceneAuthoring& scene) : scene(scene)
            {
                rounded = GeneratedArt::FindSprite(scene.build(), "RoundedRect");
                circle = GeneratedArt::FindSprite(scene.build(), "Circle");
            }

            GameObject* Node(const char* name, GameObject* parent, Vector2f at)
            {
                GameObject* object = scene.Object(name, parent);
                object->QueryTransform()->SetLocalPosition(Vector3f(at.x, at.y, 0.0f));
                return object;
            }

            // A rounded rectangle of that size centred on the point.
            SpriteRenderer* Box(const char* name, GameObject* parent, Vector2f at, Vector2f size, const ColorRGBAf& colour, int32_t order)
            {
                GameObject* object = Node(name, parent, at);
                SpriteRenderer* renderer = Renderer(*object, rounded, colour, order);
                renderer->SetDrawMode(kSpriteDrawModeSliced);
                renderer->SetSize(size);
                return renderer;
            }

            // The generated art's chevron, pointing right, that many units across.
            SpriteRenderer* Arrow(const char* name, GameObject* parent, Vector2f at, float width, const ColorRGBAf& colour, int32_t order)
            {
                GameObject* object = Node(name, parent, at);
                const float scale = width / 0.32f;
                object->QueryTransform()->SetLocalScale(Vector3f(scale, scale, 1.0f));
                return Renderer(*object, GeneratedArt::FindSprite(scene.build(), "Arrow"), colour, order);
            }

            SpriteRenderer* Disc(const char* name, GameObject* parent, Vector2f at, float diameter, const ColorRGBAf& colour, int32_t order)
            {
                GameObject* object = Node(name, parent, at);
                object->QueryTransform()->SetLocalScale(Vector3f(diameter / kCircleUnits, diameter / kCircleUnits, 1.0f));
                return Renderer(*object, circle, colour, order);
            }

            SceneAuthoring& scene;

        private:
            SpriteRenderer* Renderer(GameObject& object, Sprite* sprite, const ColorRGBAf& colour, int32_t order)
            {
                SpriteRenderer* renderer = scene.Native<SpriteRenderer>(object);
                renderer->SetMaterialCount(1);
                if (scene.build().spritesDefaultMaterial != nullptr)
                    renderer->SetMaterial(scene.build().spritesDefaultMaterial->GetInstanceID(), 0);
                if (sprite != nullptr)
                    renderer->SetSprite(sprite->GetInstanceID());
                renderer->SetColor(colour);
                renderer->SetSortingOrder(order);
                return renderer;
            }

            Sprite* rounded = nullptr;
            Sprite* circle = nullptr;
        };

        ColorRGBAf Darker(const ColorRGBAf& c, float by) { return ColorRGBAf(c.r * by, c.g * by, c.b * by, c.a); }

        // One room's shell: wall with trim and windows, floor with its rug.
        void PaintRoom(Painter& paint, GameObject* room, const Palette& p, int32_t level, bool lab)
        {
            paint.Box("Wall", room, Vector2f(0.0f, 3.6f), Vector2f(22.4f, 6.4f), p.wall, kOrderWall);
            paint.Box("Floor", room, Vector2f(0.0f, -3.4f), Vector2f(22.4f, 7.8f), p.floor, kOrderWall);
            paint.Box("Skirting", room, Vector2f(0.0f, 0.5f), Vector2f(22.4f, 0.3f), p.wallTrim, kOrderWall + 1);
            paint.Box("Floor Edge", room, Vector2f(0.0f, 0.22f), Vector2f(22.4f, 0.26f), p.floorEdge, kOrderWall + 1);
            if (level == 1 && !lab)
            {
                // The roll-up door with its slats, a work bench light above.
                GameObject* door = paint.Node("Garage Door", room, Vector2f(-5.5f, 3.3f));
                paint.Box("Frame", door, Vector2f(0.0f, 0.0f), Vector2f(7.2f, 5.4f), p.windowFrame, kOrderWallItem);
                for (int i = 0; i < 6; ++i)
                    paint.Box("Slat", door, Vector2f(0.0f, -2.2f + 0.85f * i), Vector2f(6.6f, 0.7f), Darker(p.wall, 1.12f), kOrderWallItem + 1);
                paint.Box("Window", room, Vector2f(5.5f, 4.2f), Vector2f(4.0f, 2.2f), p.windowFrame, kOrderWallItem);
                paint.Box("Glass", room, Vector2f(5.5f, 4.2f), Vector2f(3.6f, 1.8f), p.window, kOrderWallItem + 1);
                paint.Box("Shelf", room, Vector2f(5.5f, 1.8f), Vector2f(5.0f, 0.2f), p.deskFront, kOrderWallItem);
                paint.Box("Paint Can", room, Vector2f(4.0f, 2.2f), Vector2f(0.6f, 0.6f), p.accent, kOrderWallItem + 1);
                paint.Box("Toolbox", room, Vector2f(6.4f, 2.15f), Vector2f(1.2f, 0.5f), Rgb(190, 60, 50), kOrderWallItem + 1);
                // Painted bay lines on the concrete, boxes by the door, a work lamp.
                for (int i = 0; i < 3; ++i)
                    paint.Box("Bay Line", room, Vector2f(-5.45f + 5.1f * i, -4.3f), Vector2f(0.22f, 3.4f), Rgb(210, 180, 70, 0.55f), kOrderWall + 1);
                paint.Box("Box", room, Vector2f(-9.8f, -0.7f), Vector2f(1.6f, 1.3f), Rgb(176, 132, 84), kOrderFloorItem);
                paint.Box("Box Tape", room, Vector2f(-9.8f, -0.3f), Vector2f(1.6f, 0.14f), Rgb(214, 186, 132), kOrderFloorItem + 1);
                paint.Box("Small Box", room, Vector2f(-9.6f, 0.55f), Vector2f(1.1f, 0.9f), Rgb(190, 146, 96), kOrderFloorItem);
                paint.Box("Lamp Cord", room, Vector2f(1.2f, 6.0f), Vector2f(0.06f, 1.6f), Rgb(30, 30, 30), kOrderWallItem);
                paint.Box("Lamp Shade", room, Vector2f(1.2f, 5.1f), Vector2f(1.2f, 0.5f), Rgb(60, 120, 90), kOrderWallItem + 1);
                paint.Disc("Lamp Glow", room, Vector2f(1.2f, 4.8f), 0.4f, Rgb(255, 236, 170), kOrderWallItem + 2);
                return;
            }
            // Windows along the wall; the labs get a whiteboard and a server rack.
            const int windows = lab ? 1 : 2;
            for (int i = 0; i < windows; ++i)
            {
                const float x = windows == 1 ? 3.0f : -6.0f + 12.0f * i / float(windows - 1);
                paint.Box("Window", room, Vector2f(x, 3.9f), Vector2f(4.4f, 3.0f), p.windowFrame, kOrderWallItem);
                paint.Box("Glass", room, Vector2f(x, 3.9f), Vector2f(4.0f, 2.6f), p.window, kOrderWallItem + 1);
                paint.Box("Mullion", room, Vector2f(x, 3.9f), Vector2f(0.16f, 2.6f), p.windowFrame, kOrderWallItem + 2);
            }
            if (lab)
            {
                paint.Box("Whiteboard", room, Vector2f(-5.0f, 3.8f), Vector2f(5.0f, 2.8f), Rgb(240, 242, 244), kOrderWallItem);
                for (int i = 0; i < 3; ++i)
                    paint.Box("Sketch", room, Vector2f(-6.0f + 1.0f * i, 3.6f + 0.4f * (i % 2)), Vector2f(1.6f, 0.14f), p.accent,
                              kOrderWallItem + 1);
                // The door the lab's people come in by, at the walkway right of the benches.
                paint.Box("Door Frame", room, Vector2f(kLabWalkwayX, 1.85f), Vector2f(1.8f, 2.9f), p.windowFrame, kOrderWallItem);
                paint.Box("Door", room, Vector2f(kLabWalkwayX, 1.8f), Vector2f(1.5f, 2.7f), Darker(p.wallTrim, 0.8f), kOrderWallItem + 1);
                paint.Disc("Door Handle", room, Vector2f(kLabWalkwayX - 0.5f, 1.7f), 0.1f, Rgb(210, 190, 120), kOrderWallItem + 2);
                // Two long work benches the lab's people and prototypes share.
                for (int i = 0; i < 2; ++i)
                {
                    const float y = i == 0 ? -0.9f : -4.3f;
                    const int32_t order = i == 0 ? kOrderBackRow + 5 : kOrderFrontRow + 5;
                    paint.Box("Bench Top", room, Vector2f(-1.0f, y), Vector2f(14.0f, 0.34f), p.deskTop, order + 1);
                    // The front panel: the workers behind it show from the waist up.
                    paint.Box("Bench Front", room, Vector2f(-1.0f, y - 0.6f), Vector2f(13.4f, 0.9f), p.deskFront, order + 1);
                    paint.Box("Bench Left Leg", room, Vector2f(-7.4f, y - 0.75f), Vector2f(0.3f, 1.3f), p.deskFront, order);
                    paint.Box("Bench Right Leg", room, Vector2f(5.4f, y - 0.75f), Vector2f(0.3f, 1.3f), p.deskFront, order);
                    paint.Box("Bench Shadow", room, Vector2f(-1.0f, y - 1.45f), Vector2f(14.6f, 0.36f), kShadow, kOrderWall + 3);
                }
                for (int i = 0; i < 3; ++i)
                {
                    paint.Box("Pendant Cord", room, Vector2f(-2.5f + 5.0f * i, 6.3f), Vector2f(0.05f, 0.9f), Rgb(20, 22, 26), kOrderWallItem);
                    paint.Box("Pendant", room, Vector2f(-2.5f + 5.0f * i, 5.8f), Vector2f(0.9f, 0.3f), p.windowFrame, kOrderWallItem + 3);
                }
                paint.Box("Rack", room, Vector2f(9.2f, -0.6f), Vector2f(1.6f, 4.4f), Rgb(36, 40, 46), kOrderFloorItem);
                for (int i = 0; i < 5; ++i)
                    paint.Disc("Light", room, Vector2f(9.2f, -2.2f + 0.8f * i), 0.2f, i % 2 ? Rgb(80, 220, 120) : p.screen, kOrderFloorItem + 1);
            }
            else
            {
                // Low enough on the wall to stand clear of the Menu button over its top right corner.
                paint.Disc("Clock", room, Vector2f(9.0f, 3.7f), 0.9f, Darker(p.wallTrim, 0.6f), kOrderWallItem);
                paint.Disc("Clock Face", room, Vector2f(9.0f, 3.7f), 0.72f, Rgb(250, 250, 250), kOrderWallItem + 1);
                paint.Box("Hour Hand", room, Vector2f(9.0f, 3.82f), Vector2f(0.06f, 0.26f), Rgb(40, 40, 44), kOrderWallItem + 2);
                paint.Box("Minute Hand", room, Vector2f(9.12f, 3.7f), Vector2f(0.26f, 0.05f), Rgb(40, 40, 44), kOrderWallItem + 2);
                paint.Box("Plant Pot", room, Vector2f(9.8f, -0.2f), Vector2f(0.9f, 0.9f), p.deskFront, kOrderFloorItem + 1);
                paint.Disc("Plant", room, Vector2f(9.8f, 0.8f), 1.4f, Rgb(70, 150, 80), kOrderFloorItem);
                paint.Disc("Plant Top", room, Vector2f(9.6f, 1.5f), 0.9f, Rgb(90, 176, 96), kOrderFloorItem);
            }
            if (lab)
                return;
            paint.Box("Rug", room, Vector2f(0.0f, -2.6f), Vector2f(15.0f, 4.6f), Darker(p.rug, 1.0f), kOrderWall + 1);
            paint.Box("Rug Border", room, Vector2f(0.0f, -2.6f), Vector2f(14.4f, 4.0f), Darker(p.rug, 0.86f), kOrderWall + 2);
        }

        // A desk seen from the front: its top, its front panel, the back of
        // the monitor and a mug; the row decides what it is drawn over.
        GameObject* PaintDesk(Painter& paint, GameObject* parent, int32_t desk, Vector2f at, const Palette& p, float width)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "Desk %d", desk);
            GameObject* object = paint.Node(name, parent, at);
            object->QueryTransform()->SetLocalScale(Vector3f(kFurnitureScale, kFurnitureScale, 1.0f));
            const int32_t order = (desk <= 2 ? kOrderBackRow : kOrderFrontRow) + 5;
            // The front row's shadow is a narrower band under its front
            // panel: it ends above the screen's bottom edge.
            const bool front = desk > 2;
            paint.Box("Shadow", object, Vector2f(0.0f, front ? -1.2f : -1.25f), Vector2f(width + 0.2f, front ? 0.2f : 0.4f), kShadow, order - 6);
            paint.Box("Monitor", object, Vector2f(0.25f, 0.55f), Vector2f(1.5f, 1.0f), p.monitor, order);
            paint.Box("Stand", object, Vector2f(0.25f, 0.1f), Vector2f(0.24f, 0.3f), p.monitor, order);
            paint.Box("Top", object, Vector2f(0.0f, 0.0f), Vector2f(width, 0.3f), p.deskTop, order + 1);
            paint.Box("Front", object, Vector2f(0.0f, -0.62f), Vector2f(width - 0.3f, 1.0f), p.deskFront, order + 1);
            paint.Box("Drawer", object, Vector2f(width * 0.5f - 0.65f, -0.55f), Vector2f(0.7f, 0.12f), Darker(p.deskFront, 0.75f), order + 2);
            paint.Box("Mug", object, Vector2f(-width * 0.5f + 0.45f, 0.3f), Vector2f(0.26f, 0.32f), p.accent, order + 2);
            paint.Box("Glow", object, Vector2f(0.25f, 0.55f), Vector2f(1.3f, 0.8f), Darker(p.screen, 0.35f), order);
            return object;
        }

        // The sign's board with its logo square and the name beside it,
        // shrunk to fit the board when the name is long.
        void PaintSign(Painter& paint, GameObject* room, MonoBehaviour* layout, const Palette& p)
        {
            SceneAuthoring& scene = paint.scene;
            GameObject* sign = paint.Node("Sign", room, kSignAt);
            paint.Box("Board", sign, Vector2f(0.0f, 0.0f), Vector2f(kSignWidth, kSignHeight), Rgb(34, 38, 46), kOrderWallItem);
            paint.Box("Face", sign, Vector2f(0.0f, 0.0f), Vector2f(kSignWidth - 0.12f, kSignHeight - 0.12f), Rgb(50, 56, 68), kOrderWallItem + 1);
            paint.Box("Stripe", sign, Vector2f(0.0f, -kSignHeight / 2.0f + 0.1f), Vector2f(kSignWidth - 0.3f, 0.06f), p.accent, kOrderWallItem + 2);
            // The logo square shows the accent until the headquarters hang a platform's icon on it.
            const float logoAt = -kSignWidth / 2.0f + 0.5f;
            paint.Box("Logo Plate", sign, Vector2f(logoAt, 0.0f), Vector2f(0.62f, 0.62f), p.accent, kOrderWallItem + 2);
            SpriteRenderer* logo = paint.Box("Logo", sign, Vector2f(logoAt, 0.0f), Vector2f(0.56f, 0.56f), p.accent, kOrderWallItem + 3);
            scene.fields.SetObject(layout, "signRenderer", logo);

            // A world-space text: 0.1 units a point, drawn by its mesh renderer.
            const float textLeft = logoAt + 0.5f, textWidth = kSignWidth / 2.0f - 0.15f - textLeft;
            GameObject* name = scene.UIObject("Name", sign,
                                              RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(textLeft + textWidth / 2.0f, 0.0f),
                                                             Vector2f(textWidth, kSignHeight - 0.2f)));
            MeshRenderer* renderer = scene.Native<MeshRenderer>(*name);
            renderer->SetSortingOrder(kOrderWallItem + 3);
            MonoBehaviour* text = scene.Script(*name, TextMeshScript("MTX_MeshText"));
            SceneFields& f = scene.fields;
            f.SetText(text, "text", "");
            f.SetObject(text, "fontAsset", DefaultFontAsset(scene.build()));
            f.SetNumber(text, "fontSize", kSignFontSize);
            f.SetNumber(text, "baseFontSize", kSignFontSize);
            f.SetBool(text, "autoFit", true);
            f.SetNumber(text, "autoFitMin", kSignFontSize / 2.0f);
            f.SetNumber(text, "autoFitMax", kSignFontSize);
            f.SetBool(text, "wrap", false);
            f.SetColor(text, "color", VezozEngine::Color(0.97f, 0.95f, 0.90f, 1.0f));
            f.SetNumber(text, "alignment", Widgets::kAlignLeftMiddle);
            f.SetBool(text, "alignmentMigrated", true);
            f.SetObject(layout, "signText", text);
        }

        struct LayoutParts
        {
            MonoBehaviour* layout = nullptr;
            std::vector<Object*> deskAnchors;
            std::vector<Object*> deskObjects;
            std::vector<MonoBehaviour*> rooms;
            Transform* propAnchors[5] = {};
        };

        // A room with its seats and the cover shown while it is closed: a
        // main room's four around its middle desks, a lab's thirteen
        // workplaces at its benches.
        // Workplaces with a screen, by lab: the left lab's first and third,
        // the right lab's first three (bit i for workplace i).
        constexpr uint32_t kLeftLabScreens = 0b101;
        constexpr uint32_t kRightLabScreens = 0b111;
        constexpr int32_t kLabScreenSlots = 3;

        MonoBehaviour* PlanRoom(Painter& paint, GameObject* room, Build& build, bool lab, const Palette& p, uint32_t screens)
        {
            SceneAuthoring& scene = paint.scene;
            MonoBehaviour* script = scene.Script(*room, GameScript("OfficeRoom"));
            std::vector<Object*> seats;
            std::vector<Object*> elements;
            for (int i = 0; i < (lab ? kLabSeats : 4); ++i)
            {
                char name[32];
                std::snprintf(name, sizeof(name), "Seat %d", i + 1);
                const Vector2f at = lab ? kLabSeatAt[i] : Vector2f(-4.5f + 3.0f * i, -2.4f);
                GameObject* seat = paint.Node(name, room, at);
                seats.push_back(seat->QueryTransform());
                if (!lab || i >= kLabScreenSlots)
                    continue;
                // The list is indexed by workplace: one without a screen keeps its place with an empty marker.
                if ((screens & (1u << i)) == 0)
                {
                    elements.push_back(paint.Node("No Screen", room, at));
                    continue;
                }
                // The first workplaces have a screen on the bench beside
                // them, lit while their worker is in.
                std::snprintf(name, sizeof(name), "Bench Screen %d", i + 1);
                GameObject* screen = paint.Node(name, room, Vector2f(at.x + 0.8f, -0.42f));
                paint.Box("Stand", screen, Vector2f(0.0f, -0.24f), Vector2f(0.14f, 0.2f), kLabScreenCase, kOrderBackRow + 7);
                paint.Box("Case", screen, Vector2f(0.0f, 0.06f), Vector2f(0.78f, 0.54f), kLabScreenCase, kOrderBackRow + 7);
                paint.Box("Dark", screen, Vector2f(0.0f, 0.06f), Vector2f(0.66f, 0.42f), kLabScreenDark, kOrderBackRow + 8);
                GameObject* lit = paint.Node("Lit", screen, Vector2f(0.0f, 0.06f));
                paint.Box("Glow", lit, Vector2f(0.0f, 0.0f), Vector2f(0.66f, 0.42f), p.screen, kOrderBackRow + 9);
                paint.Box("Line", lit, Vector2f(-0.08f, 0.08f), Vector2f(0.4f, 0.06f), Rgb(255, 255, 255, 0.7f), kOrderBackRow + 10);
                paint.Box("Line", lit, Vector2f(-0.14f, -0.06f), Vector2f(0.28f, 0.06f), Rgb(255, 255, 255, 0.5f), kOrderBackRow + 10);
                build.storedInactive.push_back(lit);
                elements.push_back(lit);
            }
            scene.fields.SetObjects(script, "seatAnchors", seats);
            scene.fields.SetObjects(script, "slotElements", elements);
            {
                GameObject* cover = paint.Node("Closed Cover", room, Vector2f(0.0f, 0.0f));
                paint.Box("Shutter", cover, Vector2f(0.0f, 0.0f), Vector2f(22.4f, 14.4f), kCoverColour, kOrderCover);
                for (int i = 0; i < 4; ++i)
                    paint.Box("Board", cover, Vector2f(0.0f, -3.0f + 2.0f * i), Vector2f(16.0f, 0.5f), kCoverBoard, kOrderCover + 1);
                paint.Box("Lock", cover, Vector2f(0.0f, 0.0f), Vector2f(1.4f, 1.8f), Rgb(200, 160, 60), kOrderCover + 2);
                paint.Disc("Keyhole", cover, Vector2f(0.0f, 0.2f), 0.4f, kCoverColour, kOrderCover + 3);
                scene.fields.SetObject(script, "closedCover", cover);
                build.storedInactive.push_back(cover);
            }
            return script;
        }

        LayoutParts PlanLayout(Painter& paint, GameObject* parent, int32_t level, Build& build)
        {
            SceneAuthoring& scene = paint.scene;
            const Palette& p = kPalettes[level - 1];
            char name[32];
            std::snprintf(name, sizeof(name), "Office Level %d", level);
            GameObject* root = paint.Node(name, parent, Vector2f(0.0f, 0.0f));
            LayoutParts parts;
            parts.layout = scene.Script(*root, GameScript("OfficeLayout"));

            const int rooms = level == kLevels ? 3 : 1;
            GameObject* main = nullptr;
            for (int r = 0; r < rooms; ++r)
            {
                const bool side = rooms == 3 && r != 1;
                std::snprintf(name, sizeof(name), rooms == 3 ? (r == 0 ? "Left Lab" : r == 1 ? "Main Room" : "Right Lab") : "Main Room");
                GameObject* room = paint.Node(name, root, Vector2f(rooms == 3 ? kRoomX[r] : 0.0f, 0.0f));
                PaintRoom(paint, room, p, level, side);
                parts.rooms.push_back(PlanRoom(paint, room, build, side, p, !side ? 0u : r == 0 ? kLeftLabScreens : kRightLabScreens));
                if (!side)
                    main = room;
            }

            // Index 0 of the desk lists is no staff member's desk: its anchor
            // and desk object are empty markers at the room's middle.
            GameObject* anchor0 = paint.Node("Desk Anchor 0", main, Vector2f(0.0f, 0.0f));
            GameObject* desk0 = paint.Node("Desk 0", main, Vector2f(0.0f, 0.0f));
            parts.deskAnchors.push_back(anchor0->QueryTransform());
            parts.deskObjects.push_back(desk0);
            // The studio fills all four of its front desks: at full width the
            // last two stood under the development card, so it takes the
            // headquarters' slimmer desks, the back row's too (at full width
            // the right one reached under the side bar's entries).
            const bool slim = level >= kLevels - 1;
            const float deskWidth = slim ? kHeadquartersDeskWidth : kDeskWidth;
            PaintDesk(paint, main, 0, kFounderDeskAt, p, deskWidth)->SetName("Founder Desk");
            for (int d = 1; d <= kDesks; ++d)
            {
                const Vector2f at = (slim ? kHeadquartersDeskAt : kDeskAt)[d - 1];
                std::snprintf(name, sizeof(name), "Desk Anchor %d", d);
                GameObject* anchor = paint.Node(name, main, Vector2f(at.x - kSeatLeft, at.y + kSeatAbove));
                parts.deskAnchors.push_back(anchor->QueryTransform());
                parts.deskObjects.push_back(PaintDesk(paint, main, d, at, p, deskWidth));
            }
            // The company's sign from the small office on (the garage has
            // none): the logo and the name on a board between the windows,
            // under the status bar and over the founder's head, the trophy
            // shelf to its right.
            if (level >= 2)
                PaintSign(paint, main, parts.layout, p);
            // 1 the building, 2 the effects, 3 and 4 the office items, 5 free.
            // The second item (the coffee counter) stands at the room's right
            // wall, above the development card's corner: in the corner itself
            // the card hid it whenever a game was made, all but a strip of
            // the counter past the card's edges.
            const Vector2f propAt[5] = {{2.6f, 2.2f}, {0.0f, 2.0f}, {-9.6f, -1.4f}, {9.2f, -2.2f}, {-8.0f, 4.8f}};
            for (int i = 0; i < 5; ++i)
            {
                // The garage has no room for the office items.
                if (level == 1 && (i == 2 || i == 3))
                    continue;
                std::snprintf(name, sizeof(name), "Prop Anchor %d", i + 1);
                parts.propAnchors[i] = paint.Node(name, main, propAt[i])->QueryTransform();
            }

            SceneFields& f = scene.fields;
            f.SetNumber(parts.layout, "level", level);
            f.SetNumber(parts.layout, "phoneCameraSize", 6.0);
            f.SetNumber(parts.layout, "tabletCameraSize", 6.6);
            f.SetObjects(parts.layout, "deskAnchors", parts.deskAnchors);
            f.SetObjects(parts.layout, "deskObjects", parts.deskObjects);
            std::vector<Object*> roomObjects(parts.rooms.begin(), parts.rooms.end());
            f.SetObjects(parts.layout, "rooms", roomObjects);
            const char* const anchorFields[5] = {"propAnchor1", "propAnchor2", "propAnchor3", "propAnchor4", "propAnchor5"};
            for (int i = 0; i < 5; ++i)
                if (parts.propAnchors[i] != nullptr)
                    f.SetObject(parts.layout, anchorFields[i], parts.propAnchors[i]);
            return parts;
        }

        // A staff figure on its chair: the look's layered sprites (body,
        // arms, head, hair) played by the figure's player over the chair
        // back, eyes on the head; its box collider takes the taps. Without
        // a definition (no game scripts) the figure is the chair alone.
        // A lab's worker stands at the bench: the same figure without its chair.
        // The founder wears his round glasses in every office: his face tells
        // him from the staff whatever he is dressed in.
        GameObject* PlanFigurePrefab(Build& build, const char* path, MonoBehaviour* definition, bool seated, std::string& error,
                                     bool founder = false)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, path, error);
            Painter paint(prefab);
            GameObject* root = prefab.Object("Figure");
            const float scale = seated ? kFurnitureScale : kLabWorkerScale;
            root->QueryTransform()->SetLocalScale(Vector3f(scale, scale, 1.0f));
            if (seated)
                paint.Box("Chair Back", root, Vector2f(0.0f, 0.05f), Vector2f(1.5f, 1.5f), Rgb(52, 56, 64), kOrderBackRow - 1);
            // A frame is 48 pixels at 100 a unit, its parts drawn at twice
            // that: three times more is the size of the chair's sitter, the
            // head's middle at 0.85 over the figure's.
            GameObject* layers = paint.Node("Layers", root, Vector2f(0.0f, 0.1f));
            layers->QueryTransform()->SetLocalScale(Vector3f(3.0f, 3.0f, 1.0f));
            if (definition != nullptr)
            {
                MonoBehaviour* player = prefab.Script(*root, GameScript("FigureSpritePlayer"));
                prefab.fields.SetObject(player, "definition", definition);
                prefab.fields.SetObject(player, "layers", layers->QueryTransform());
                prefab.fields.SetNumber(player, "sortingBase", kOrderBackRow);
            }
            int32_t eyeOrder = kOrderBackRow + 4;
            if (founder)
            {
                const ColorRGBAf frame = Rgb(36, 34, 40), lens = Rgb(214, 232, 240);
                for (const float x : {-0.15f, 0.15f})
                {
                    paint.Disc("Glasses Rim", root, Vector2f(x, 0.8f), 0.26f, frame, kOrderBackRow + 4);
                    paint.Disc("Glasses Lens", root, Vector2f(x, 0.8f), 0.19f, lens, kOrderBackRow + 5);
                }
                paint.Box("Glasses Bridge", root, Vector2f(0.0f, 0.82f), Vector2f(0.1f, 0.03f), frame, kOrderBackRow + 4);
                eyeOrder = kOrderBackRow + 6;
            }
            paint.Disc("Left Eye", root, Vector2f(-0.14f, 0.8f), 0.1f, Rgb(30, 30, 36), eyeOrder);
            paint.Disc("Right Eye", root, Vector2f(0.14f, 0.8f), 0.1f, Rgb(30, 30, 36), eyeOrder);
            // What a tap on the figure hits: its body and head, 1.2 wide and 2 high.
            const Vector2f outline[] = {{-0.6f, -0.65f}, {0.6f, -0.65f}, {0.6f, 1.35f}, {-0.6f, 1.35f}};
            prefab.Native<PolygonCollider2D>(*root)->SetPoints(outline, 4);
            return prefab.ok() ? root : nullptr;
        }
    }

    namespace
    {
        // The staff figures as layered sprites: per look, one part prefab a
        // layer (its renderer tinted with the look's colour for that layer)
        // and a sprite definition naming the layers' frames, the frame size
        // and the four animations' ranges; Resources finds each definition
        // under "Office/Figure Definition <look>".
        // Null when the build has no game scripts or a frame is missing (the
        // error says which).
        MonoBehaviour* PlanFigureDefinition(Build& build, const Looks& looks, const char* lookName, const char* sheet, std::string& error)
        {
            const ColorRGBAf tints[4] = {looks.shirt, Darker(looks.shirt, 0.85f), looks.skin, looks.hair};
            const char* const partNames[4] = {"Body", "Arms", "Head", "Hair"};
            std::vector<mrt::Ref<mrt::Object>> layers;
            for (int32_t layer = 0; layer < 4; ++layer)
            {
                char path[64];
                std::snprintf(path, sizeof(path), "Office/Figure Part %s %s", lookName, partNames[layer]);
                SceneAuthoring prefab = SceneAuthoring::Prefab(build, path, error);
                GameObject* root = prefab.Object(partNames[layer]);
                SpriteRenderer* renderer = prefab.Native<SpriteRenderer>(*root);
                renderer->SetMaterialCount(1);
                if (build.spritesDefaultMaterial != nullptr)
                    renderer->SetMaterial(build.spritesDefaultMaterial->GetInstanceID(), 0);
                renderer->SetColor(tints[layer]);
                renderer->SetSortingOrder(kOrderBackRow);
                auto record = mrt::New<Game::SpriteLayer>();
                record->key = mrt::String::FromUtf8(GeneratedArt::kFigureLayers[layer]);
                for (int32_t frame = 0; frame < GeneratedArt::kFigureFrames; ++frame)
                {
                    Sprite* sprite = GeneratedArt::FindSprite(build, GeneratedArt::FigureFrameName(layer, frame).c_str());
                    if (sprite == nullptr)
                    {
                        error = "the figure frame " + GeneratedArt::FigureFrameName(layer, frame) + " was not drawn";
                        return nullptr;
                    }
                    if (frame == 0)
                        renderer->SetSprite(sprite->GetInstanceID());
                    record->sprites->Add(mrt::Cast<VezozEngine::Sprite>(SceneFields::Managed(sprite)));
                }
                MonoBehaviour* part = prefab.Script(*root, GameScript("FigureLayerPart"));
                prefab.fields.SetObject(part, "renderer", renderer);
                prefab.fields.SetNumber(part, "baseSortingOrder", kOrderBackRow);
                record->partPrefab = mrt::Cast<VezozEngine::GameObject>(SceneFields::Managed(root));
                layers.push_back(record);
                if (!prefab.ok())
                    return nullptr;
            }

            const ScriptName name = GameScript("SpriteDefinition");
            if (!IsScriptClass(name))
                return nullptr;
            MonoBehaviour* asset = MakeScriptHost(build, name);
            char assetName[48];
            std::snprintf(assetName, sizeof(assetName), "Figure Definition %s", lookName);
            asset->SetName(assetName);
            SceneFields fields(error);
            // The frames are drawn at full size: the sheet names say so, so no index is halved.
            fields.SetTexts(asset, "imageNames", {sheet});
            fields.SetText(asset, "definitionName", assetName);
            auto spec = mrt::New<Game::SpriteFrameSpec>();
            spec->width = 48.0f;
            spec->height = 48.0f;
            spec->pivotX = 0.5f;
            spec->pivotY = 0.5f;
            spec->count = GeneratedArt::kFigureFrames;
            fields.SetManaged(asset, "frameSpec", spec);
            auto table = mrt::New<Game::SpriteAnimationTable>();
            const auto range = [](int32_t first, int32_t last) {
                auto list = mrt::New<mrt::List<int32_t>>();
                list->Add(first);
                list->Add(last);
                return list;
            };
            table->idle = range(0, 1);
            table->work = range(2, 5);
            table->walk = range(6, 9);
            table->cheer = range(10, 11);
            fields.SetManaged(asset, "animations", table);
            // The figure stands on its desk anchor, its feet half a unit below it.
            fields.SetNumber(asset, "placementA", 0.0);
            fields.SetNumber(asset, "placementB", -0.5);
            fields.SetManagedList(asset, "layers", layers);
            std::snprintf(assetName, sizeof(assetName), "Office/Figure Definition %s", lookName);
            build.globalAssets.push_back(Build::GlobalAsset{assetName, asset, asset->GetScript()});
            return fields.ok() ? asset : nullptr;
        }
    }

    namespace
    {
        using VezozEngine::Color;
        const Color kCard(0.13f, 0.16f, 0.21f, 0.94f);
        const Color kGlow(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        const Color kBody(0.92f, 0.94f, 0.96f, 1.0f);
        const Color kMuted(0.62f, 0.68f, 0.75f, 1.0f);
        const Color kTrack(0.28f, 0.32f, 0.38f, 1.0f);
        const Color kFill(0.30f, 0.70f, 0.45f, 1.0f);
        const Color kShade(0.0f, 0.0f, 0.0f, 0.6f);
        constexpr int64_t kHorizontal = 0;

        GameObject* Part(SceneAuthoring& scene, const char* name, GameObject* parent, Vector2f at, Vector2f size,
                         Vector2f anchor = Vector2f(0.5f, 0.5f))
        {
            return scene.UIObject(name, parent, RectLayout::At(anchor, at, size));
        }

        // A slider of the share: a track with its fill and a round handle.
        MonoBehaviour* PlanShareSlider(SceneAuthoring& scene, GameObject* parent)
        {
            Build& build = scene.build();
            GameObject* slider = Part(scene, "Slider", parent, Vector2f(-44.0f, -44.0f), Vector2f(176.0f, 20.0f));
            GameObject* track = scene.UIObject("Background", slider, RectLayout::Stretch(0.0f, 5.0f, 0.0f, 5.0f));
            Widgets::Sprite(scene, *track, "BarFill", kTrack, Widgets::kImageSliced);
            GameObject* fillArea = scene.UIObject("Fill Area", slider, RectLayout::Stretch(6.0f, 5.0f, 6.0f, 5.0f));
            RectLayout fillLayout = RectLayout::Stretch();
            fillLayout.anchorMax = Vector2f(0.5f, 1.0f);
            GameObject* fill = scene.UIObject("Fill", fillArea, fillLayout);
            Widgets::Sprite(scene, *fill, "BarFill", kFill, Widgets::kImageSliced);
            GameObject* area = scene.UIObject("Handle Slide Area", slider, RectLayout::Stretch(10.0f, 0.0f, 10.0f, 0.0f));
            RectLayout handleLayout;
            handleLayout.anchorMin = Vector2f(0.0f, 0.0f);
            handleLayout.anchorMax = Vector2f(0.0f, 1.0f);
            handleLayout.sizeDelta = Vector2f(22.0f, 2.0f);
            GameObject* handle = scene.UIObject("Handle", area, handleLayout);
            MonoBehaviour* handleImage = Widgets::Sprite(scene, *handle, "Circle", kBody);
            MonoBehaviour* control = scene.Script(*slider, UIScript("Slider"));
            SceneFields& f = scene.fields;
            f.SetObject(control, "m_TargetGraphic", handleImage);
            f.SetObject(control, "m_FillRect", fill->QueryComponent<UI::RectTransform>());
            f.SetObject(control, "m_HandleRect", handle->QueryComponent<UI::RectTransform>());
            f.SetNumber(control, "m_MinValue", 0);
            f.SetNumber(control, "m_MaxValue", 1);
            f.SetNumber(control, "m_Value", 0.5);
            (void)build;
            return control;
        }

        // The room panel over the office, left of the headquarters' rooms:
        // the template entry (copied once per side room), the column the
        // copies stack in and the three marks of the room in view.
        void PlanRoomPanel(SceneAuthoring& scene, MonoBehaviour* view)
        {
            Build& build = scene.build();
            GameObject* canvas = FindSceneObject(build, "Main Canvas");
            if (canvas == nullptr)
                return;
            SceneFields& f = scene.fields;
            GameObject* root = scene.UIObject("Room Panel", canvas, RectLayout::Stretch());
            GameObject* entries = Part(scene, "Room Entries", root, Vector2f(24.0f, 40.0f), Vector2f(320.0f, 300.0f), Vector2f(0.0f, 0.5f));
            entries->QueryComponent<UI::RectTransform>()->SetPivot(Vector2f(0.0f, 0.5f));
            MonoBehaviour* column = scene.Script(*entries, UIScript("VerticalLayoutGroup"));
            f.SetNumber(column, "m_Spacing", 12);
            f.SetBool(column, "m_ChildForceExpandHeight", false);
            f.SetBool(column, "m_ChildControlHeight", false);

            GameObject* entryObject = Part(scene, "Room Entry", root, Vector2f(24.0f, 220.0f), Vector2f(320.0f, 136.0f), Vector2f(0.0f, 0.5f));
            GameObject* highlight = scene.UIObject("Highlight", entryObject, RectLayout::Stretch(-4.0f, -4.0f, -4.0f, -4.0f));
            Widgets::Sprite(scene, *highlight, "RoundedRect", kGlow, Widgets::kImageSliced);
            build.storedInactive.push_back(highlight);
            GameObject* card = scene.UIObject("Card", entryObject, RectLayout::Stretch());
            MonoBehaviour* cardImage = Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            MonoBehaviour* button = scene.Script(*card, UIScript("Button"));
            f.SetObject(button, "m_TargetGraphic", cardImage);

            MonoBehaviour* title = nullptr;
            GameObject* titleObject = Part(scene, "Title", entryObject, Vector2f(0.0f, 48.0f), Vector2f(296.0f, 28.0f));
            title = Widgets::Text(scene, *titleObject, "Research Lab", 22.0f, kGlow, Widgets::kAlignLeftMiddle);
            GameObject* portraitObject = Part(scene, "Portrait", entryObject, Vector2f(-118.0f, 2.0f), Vector2f(56.0f, 56.0f));
            MonoBehaviour* portrait = Widgets::Sprite(scene, *portraitObject, "Circle", kBody);
            GameObject* nameObject = Part(scene, "Name", entryObject, Vector2f(30.0f, 14.0f), Vector2f(220.0f, 24.0f));
            MonoBehaviour* name = Widgets::Text(scene, *nameObject, "", 18.0f, kBody, Widgets::kAlignLeftMiddle);
            GameObject* barObject = Part(scene, "Bar", entryObject, Vector2f(0.0f, -10.0f), Vector2f(160.0f, 12.0f));
            GameObject* barTrack = scene.UIObject("Track", barObject, RectLayout::Stretch());
            Widgets::Sprite(scene, *barTrack, "BarFill", kTrack, Widgets::kImageSliced);
            GameObject* barFill = scene.UIObject("Fill", barObject, RectLayout::Stretch());
            MonoBehaviour* bar = Widgets::Sprite(scene, *barFill, "BarFill", kFill, Widgets::kImageFilled);
            f.SetEnum(bar, "m_FillMethod", kHorizontal);
            f.SetNumber(bar, "m_FillAmount", 0);
            GameObject* valueObject = Part(scene, "Value", entryObject, Vector2f(120.0f, -10.0f), Vector2f(64.0f, 24.0f));
            MonoBehaviour* valueLabel = Widgets::Text(scene, *valueObject, "", 18.0f, kMuted, Widgets::kAlignRightMiddle);
            GameObject* badge = Part(scene, "Badge", valueObject, Vector2f(38.0f, 0.0f), Vector2f(10.0f, 10.0f));
            Widgets::Sprite(scene, *badge, "Circle", kFill);
            MonoBehaviour* value = scene.Script(*valueObject, GameScript("LabelWithBadge"));
            f.SetObject(value, "text", valueLabel);
            f.SetObject(value, "badge", badge);
            MonoBehaviour* slider = PlanShareSlider(scene, entryObject);
            // The amount, and again in the bubble over the slider while it
            // moves. On the dark card the amount's drop shadow would not show
            // and only blur its figure: the shadow's text is kept clear.
            GameObject* shadowObject = Part(scene, "Amount Shadow", entryObject, Vector2f(106.0f, -46.0f), Vector2f(100.0f, 26.0f));
            MonoBehaviour* shadow = Widgets::Text(scene, *shadowObject, "", 18.0f, Color(kShade.r, kShade.g, kShade.b, 0.0f), Widgets::kAlignRightMiddle);
            GameObject* amountObject = Part(scene, "Amount", entryObject, Vector2f(105.0f, -45.0f), Vector2f(100.0f, 26.0f));
            MonoBehaviour* amount = Widgets::Text(scene, *amountObject, "", 18.0f, kBody, Widgets::kAlignRightMiddle);
            GameObject* bubble = Part(scene, "Bubble", entryObject, Vector2f(-44.0f, -84.0f), Vector2f(150.0f, 34.0f));
            Widgets::Sprite(scene, *bubble, "RoundedRect", kGlow, Widgets::kImageSliced);
            GameObject* bubbleTextObject = scene.UIObject("Text", bubble, RectLayout::Stretch(6.0f, 2.0f, 6.0f, 2.0f));
            MonoBehaviour* bubbleText = Widgets::Text(scene, *bubbleTextObject, "", 18.0f, Color(0.1f, 0.1f, 0.12f, 1.0f));
            build.storedInactive.push_back(bubble);

            MonoBehaviour* entry = scene.Script(*entryObject, GameScript("RoomPanelEntry"));
            // A finger on an entry works its slider or button, never the office camera.
            scene.Script(*entryObject, GameScript("DragBlocker"));
            f.SetObject(entry, "button", button);
            f.SetObject(entry, "portrait", portrait);
            f.SetObject(entry, "nameText", name);
            f.SetObject(entry, "valueText", value);
            f.SetObject(entry, "bar", bar);
            f.SetObject(entry, "titleText", title);
            f.SetList(entry, "amountTexts", {amount, shadow, bubbleText});
            f.SetObject(entry, "slider", slider);
            f.SetObject(entry, "highlight", highlight);
            f.SetObject(entry, "bubble", bubble);

            // The room in view: a lit dot of three over the office's top edge.
            GameObject* marks = Part(scene, "Room Marks", root, Vector2f(0.0f, -92.0f), Vector2f(96.0f, 20.0f), Vector2f(0.5f, 1.0f));
            std::vector<Object*> lit;
            for (int i = 0; i < 3; ++i)
            {
                GameObject* mark = Part(scene, i == 0 ? "Left Room Mark" : i == 1 ? "Main Room Mark" : "Right Room Mark", marks,
                                        Vector2f(-32.0f + 32.0f * i, 0.0f), Vector2f(14.0f, 14.0f));
                Widgets::Sprite(scene, *mark, "Circle", kGlow);
                build.storedInactive.push_back(mark);
                lit.push_back(mark);
            }

            MonoBehaviour* panel = scene.Script(*root, GameScript("RoomPanel"));
            f.SetObject(panel, "officeView", view);
            f.SetObject(panel, "appRoot", FindSceneScript(build, "AppRoot"));
            f.SetObject(panel, "templateEntry", entry);
            f.SetObject(panel, "entriesParent", entries->QueryTransform());
            f.SetObjects(panel, "roomIndicator", lit);
        }
    }

    namespace
    {
        // A bar of the bubble: its track, its fill (filled horizontally), a
        // label and the canvas group its alpha goes through.
        MonoBehaviour* PlanBubbleBar(SceneAuthoring& scene, GameObject* parent, const char* name, const char* script, Vector2f at,
                                     Vector2f size, Color fillColour, MonoBehaviour** secondFill = nullptr)
        {
            SceneFields& f = scene.fields;
            GameObject* root = Part(scene, name, parent, at, size);
            // The bar fills the first image it holds: the fill comes first,
            // the track over it lets it through.
            GameObject* fillObject = scene.UIObject("Fill", root, RectLayout::Stretch(1.0f, 1.0f, 1.0f, 1.0f));
            MonoBehaviour* fill = Widgets::Sprite(scene, *fillObject, "BarFill", fillColour, Widgets::kImageFilled);
            f.SetEnum(fill, "m_FillMethod", kHorizontal);
            f.SetNumber(fill, "m_FillAmount", 0);
            GameObject* track = scene.UIObject("Track", root, RectLayout::Stretch());
            Widgets::Sprite(scene, *track, "BarFill", Color(kTrack.r, kTrack.g, kTrack.b, 0.45f), Widgets::kImageSliced);
            if (secondFill != nullptr)
            {
                GameObject* colourObject = Part(scene, "Colour", root, Vector2f(-size.x / 2.0f - 7.0f, 0.0f), Vector2f(10.0f, 10.0f));
                *secondFill = Widgets::Sprite(scene, *colourObject, "Circle", kBody);
            }
            GameObject* labelObject = scene.UIObject("Label", root, RectLayout::Stretch());
            Widgets::Text(scene, *labelObject, "", 11.0f, kBody);
            scene.Native<UI::CanvasGroup>(*root);
            MonoBehaviour* bar = scene.Script(*root, GameScript(script));
            if (secondFill != nullptr && *secondFill != nullptr)
                f.SetObject(bar, "secondFill", *secondFill);
            return bar;
        }

        // The bubble's pop: from nothing past its full size and back within
        // a fifth of a second, then held until the clip ends at 0.8 s, the
        // time a speech shows. A legacy clip on the bubble, played by the
        // widget (not on its own).
        ::Object* PlanBubblePop(Build& build, SceneAuthoring& scene, GameObject& speech)
        {
            AnimationClip* pop = build.Make<AnimationClip>();
            pop->SetName("Speech Bubble Pop");
            pop->SetLegacy(true);
            AnimationCurveVector3 scale;
            scale.GetArray().push_back(KeyframeVector3(0.0f, Vector3f(0.2f, 0.2f, 1.0f)));
            scale.GetArray().push_back(KeyframeVector3(0.12f, Vector3f(1.1f, 1.1f, 1.0f)));
            scale.GetArray().push_back(KeyframeVector3(0.2f, Vector3f(1.0f, 1.0f, 1.0f)));
            scale.GetArray().push_back(KeyframeVector3(0.8f, Vector3f(1.0f, 1.0f, 1.0f)));
            pop->AddScaleCurve(scale, "");
            build.sceneAssets.push_back(pop);
            Animation* animation = scene.Native<Animation>(speech);
            animation->m_PlayAutomatically = false;
            animation->SetClip(pop);
            animation->AddClip(pop, pop->GetName());
            return animation;
        }

        // The symbol's pop when the bubble's symbol changes: a quick swell
        // of the icon and back, then it rests.
        using animator_controllers::TransitionSpec;

        Animator* PlanSymbolAnimator(SceneAuthoring& scene, GameObject& symbol, std::string& error)
        {
            AnimationClip* pop = scene.build().Make<AnimationClip>();
            pop->SetName("Symbol Pop");
            AnimationCurveVector3 scale;
            scale.GetArray().push_back(KeyframeVector3(0.0f, Vector3f(1.0f, 1.0f, 1.0f)));
            scale.GetArray().push_back(KeyframeVector3(0.12f, Vector3f(1.35f, 1.35f, 1.0f)));
            scale.GetArray().push_back(KeyframeVector3(0.3f, Vector3f(1.0f, 1.0f, 1.0f)));
            pop->AddScaleCurve(scale, "");
            AnimatorPlan plan;
            plan.controllerName = "Speech Bubble Symbol";
            plan.parameters = {{"SymbolPop", kValueTrigger}};
            plan.states = {{"Rest"}, {"Pop", 0}};
            plan.transitions = {{"SymbolPop", "Pop"}, TransitionSpec::AtExit("Pop", "Rest")};
            plan.clips = {pop};
            return PlanAnimator(scene, symbol, plan, error);
        }

        // The trophy shelf's celebration: the cup hops twice and the
        // trophy swells with it, then both rest where they stand.
        Animator* PlanCelebrationAnimator(SceneAuthoring& scene, GameObject& shelf, std::string& error)
        {
            AnimationClip* cheer = scene.build().Make<AnimationClip>();
            cheer->SetName("Office Celebration");
            AnimationCurveVector3 hop;
            const float cupX = -0.5f, cupY = 0.8f;
            for (const auto& [t, up] : {std::pair{0.0f, 0.0f}, {0.2f, 0.55f}, {0.4f, 0.0f}, {0.55f, 0.3f}, {0.7f, 0.0f}, {1.2f, 0.0f}})
                hop.GetArray().push_back(KeyframeVector3(t, Vector3f(cupX, cupY + up, 0.0f)));
            cheer->AddPositionCurve(hop, "Cup");
            AnimationCurveVector3 swell;
            for (const auto& [t, size] : {std::pair{0.0f, 1.0f}, {0.2f, 1.25f}, {0.4f, 1.0f}, {0.55f, 1.12f}, {0.7f, 1.0f}, {1.2f, 1.0f}})
                swell.GetArray().push_back(KeyframeVector3(t, Vector3f(size, size, 1.0f)));
            cheer->AddScaleCurve(swell, "Trophy");
            AnimatorPlan plan;
            plan.controllerName = "Office Celebration";
            plan.parameters = {{"Celebrate", kValueTrigger}};
            plan.states = {{"Idle"}, {"Celebrate", 0}};
            plan.transitions = {{"Celebrate", "Celebrate"}, TransitionSpec::AtExit("Celebrate", "Idle")};
            plan.clips = {cheer};
            return PlanAnimator(scene, shelf, plan, error);
        }

        // The canvas under the panels that carries the office's overlays:
        // the staff's bubbles and the floating markers, each a hidden
        // template its layer's copies are made from.
        void PlanOfficeOverlay(SceneAuthoring& scene, MonoBehaviour* view, std::string& error)
        {
            Build& build = scene.build();
            SceneFields& f = scene.fields;
            GameObject* canvas = Screens::Canvas(scene, "Office Overlay Canvas", 1);
            GameObject* bubbles = scene.UIObject("Bubble Layer", canvas, RectLayout::Stretch());
            GameObject* markers = scene.UIObject("Marker Layer", canvas, RectLayout::Stretch());

            // Placed by canvas points from the lower left corner.
            GameObject* root = Part(scene, "Speech Bubble", bubbles, Vector2f(0.0f, 0.0f), Vector2f(120.0f, 40.0f), Vector2f(0.0f, 0.0f));
            // The speech in the game's smallest readable type (12 pixels at
            // 1280 x 720), on two lines where a line of news needs them.
            GameObject* speech = Part(scene, "Speech", root, Vector2f(0.0f, 64.0f), Vector2f(300.0f, 76.0f));
            MonoBehaviour* speechFace = Widgets::Sprite(scene, *speech, "RoundedRect", kBody, Widgets::kImageSliced);
            GameObject* speechText = scene.UIObject("Text", speech, RectLayout::Stretch(12.0f, 6.0f, 12.0f, 6.0f));
            MonoBehaviour* speechLine = Widgets::Text(scene, *speechText, "", 18.0f, Color(0.1f, 0.1f, 0.12f, 1.0f));
            f.SetBool(speechLine, "wrap", true);
            // The research or training under way: a bar tall enough to be
            // seen over the office, ending left of the symbol beside it.
            MonoBehaviour* task = PlanBubbleBar(scene, root, "Task Bar", "FillBar", Vector2f(-8.0f, 16.0f), Vector2f(80.0f, 12.0f), kFill);
            MonoBehaviour* status = PlanBubbleBar(scene, root, "Status Bar", "FillBar", Vector2f(0.0f, 4.0f), Vector2f(64.0f, 6.0f), kFill);
            MonoBehaviour* levelColour = nullptr;
            MonoBehaviour* level = PlanBubbleBar(scene, root, "Level Bar", "LevelBar", Vector2f(0.0f, -8.0f), Vector2f(64.0f, 10.0f), kGlow,
                                                 &levelColour);
            f.SetColor(level, "activeColour", kGlow);
            f.SetColor(level, "inactiveColour", kMuted);
            MonoBehaviour* levelButton = Widgets::ButtonObject(scene, level->GetGameObjectPtr(), "Level Button",
                                                               RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(14.0f, 0.0f), Vector2f(22.0f, 22.0f)),
                                                               "Arrow", nullptr);
            GameObject* symbol = Part(scene, "Symbol", root, Vector2f(48.0f, 30.0f), Vector2f(28.0f, 28.0f));
            Widgets::Sprite(scene, *symbol, "Circle", kBody);
            MonoBehaviour* symbolImage = scene.Script(*symbol, GameScript("VectorImage"));
            // The skill's figures at the same smallest readable type.
            GameObject* popupObject = Part(scene, "Skill Popup", root, Vector2f(0.0f, 76.0f), Vector2f(128.0f, 36.0f));
            Widgets::Sprite(scene, *popupObject, "RoundedRect", kCard, Widgets::kImageSliced);
            GameObject* iconObject = Part(scene, "Icon", popupObject, Vector2f(-45.0f, 0.0f), Vector2f(26.0f, 26.0f));
            MonoBehaviour* icon = Widgets::Sprite(scene, *iconObject, "Circle", kGlow);
            GameObject* valueObject = Part(scene, "Value", popupObject, Vector2f(3.0f, 0.0f), Vector2f(54.0f, 32.0f));
            MonoBehaviour* value = Widgets::Text(scene, *valueObject, "", 18.0f, kBody);
            GameObject* gainObject = Part(scene, "Gain", popupObject, Vector2f(45.0f, 0.0f), Vector2f(48.0f, 32.0f));
            MonoBehaviour* gain = Widgets::Text(scene, *gainObject, "", 18.0f, kFill);
            MonoBehaviour* popup = scene.Script(*popupObject, GameScript("SkillPopup"));
            f.SetObject(popup, "icon", icon);
            f.SetObject(popup, "valueText", value);
            f.SetObject(popup, "gainText", gain);

            MonoBehaviour* widget = scene.Script(*root, GameScript("SpeechBubbleWidget"));
            f.SetObject(widget, "speechObject", speechFace);
            f.SetObject(widget, "speechAnimation", PlanBubblePop(build, scene, *speech));
            f.SetNumber(widget, "popClipSeconds", 0.8);
            f.SetObject(widget, "taskBar", task);
            f.SetObject(widget, "statusBar", status);
            f.SetObject(widget, "levelBar", level);
            f.SetObject(widget, "levelButton", levelButton);
            f.SetObject(widget, "rootRect", root->QueryComponent<UI::RectTransform>());
            f.SetObject(widget, "popupTemplate", popup);
            // Levels 1 to 5: bronze, silver, gold, jade and violet.
            f.SetColors(widget, "levelColours",
                        {Color(0.80f, 0.50f, 0.25f, 1.0f), Color(0.75f, 0.78f, 0.82f, 1.0f), Color(0.94f, 0.69f, 0.19f, 1.0f),
                         Color(0.30f, 0.75f, 0.55f, 1.0f), Color(0.62f, 0.42f, 0.86f, 1.0f)});
            f.SetObject(widget, "symbolImage", symbolImage);
            PlanSymbolAnimator(scene, *symbol, error);
            f.SetObject(widget, "symbolAnimator", symbol->QueryTransform());
            for (GameObject* hidden : {root, speech, popupObject})
                build.storedInactive.push_back(hidden);

            GameObject* markerObject = Part(scene, "Marker", markers, Vector2f(0.0f, 0.0f), Vector2f(32.0f, 32.0f), Vector2f(0.0f, 0.0f));
            MonoBehaviour* markerFace = Widgets::Sprite(scene, *markerObject, "Circle", kGlow);
            Object* group = scene.Native<UI::CanvasGroup>(*markerObject);
            GameObject* countObject = Part(scene, "Count", markerObject, Vector2f(0.0f, 0.0f), Vector2f(32.0f, 32.0f));
            MonoBehaviour* count = Widgets::Text(scene, *countObject, "", 14.0f, Color(0.1f, 0.1f, 0.12f, 1.0f));
            MonoBehaviour* marker = scene.Script(*markerObject, GameScript("MarkerWidget"));
            f.SetObject(marker, "countText", count);
            f.SetObject(marker, "graphic", markerFace);
            f.SetObject(marker, "canvasGroup", group);
            build.storedInactive.push_back(markerObject);
            // The status HUD's marker pool copies this template into this
            // layer: the markers' places are points of this canvas.
            if (MonoBehaviour* hud = FindSceneScript(build, "CompanyStatusHud"))
            {
                f.SetObject(hud, "markerPrefab", marker);
                f.SetObject(hud, "markerParent", markers->QueryTransform());
            }

            f.SetObject(view, "bubbleTemplate", widget);
            f.SetObject(view, "bubbleLayer", bubbles->QueryTransform());
        }
    }

    bool PlanOfficeScene(Build& build, std::string& error)
    {
        if (build.options.renderCheck || build.options.widgetCheck)
            return true;
        std::vector<Object*> figures, staffFigures;
        for (int32_t level = 1; level <= kLevels; ++level)
        {
            char look[32], path[64];
            std::snprintf(look, sizeof(look), "Founder Level %d", level);
            MonoBehaviour* definition = PlanFigureDefinition(build, kFounderLooks[level - 1], look, "figure_founder_full", error);
            if (!error.empty())
                return false;
            std::snprintf(path, sizeof(path), "Office/Figure %s", look);
            GameObject* figure = PlanFigurePrefab(build, path, definition, true, error, true);
            if (figure == nullptr)
                return false;
            figures.push_back(figure);
        }
        const char* const sheets[kStaffLooks] = {"figure_coder_full", "figure_artist_full", "figure_designer_full", "figure_tester_full"};
        for (int32_t i = 0; i < kStaffLooks; ++i)
        {
            char look[32], path[64];
            std::snprintf(look, sizeof(look), "Staff %d", i + 1);
            MonoBehaviour* definition = PlanFigureDefinition(build, kFigureLooks[i], look, sheets[i], error);
            if (!error.empty())
                return false;
            std::snprintf(path, sizeof(path), "Office/Figure %s", look);
            GameObject* figure = PlanFigurePrefab(build, path, definition, true, error);
            if (figure == nullptr)
                return false;
            staffFigures.push_back(figure);
        }
        std::vector<Object*> labFigures;
        for (int32_t i = 0; i < kLabLooks; ++i)
        {
            char look[32], path[64];
            std::snprintf(look, sizeof(look), "Lab %d", i + 1);
            MonoBehaviour* definition = PlanFigureDefinition(build, kLabWorkerLooks[i], look, i < 2 ? "figure_researcher_full" : "figure_engineer_full", error);
            if (!error.empty())
                return false;
            std::snprintf(path, sizeof(path), "Office/Lab Worker %d", i + 1);
            GameObject* figure = PlanFigurePrefab(build, path, definition, false, error);
            if (figure == nullptr)
                return false;
            labFigures.push_back(figure);
        }
        SceneAuthoring scene(build, error);
        Painter paint(scene);
        SceneFields& f = scene.fields;

        GameObject* root = scene.Object("Office Scene");
        std::vector<Object*> layouts;
        std::vector<LayoutParts> parts;
        for (int32_t level = 1; level <= kLevels; ++level)
        {
            parts.push_back(PlanLayout(paint, root, level, build));
            layouts.push_back(parts.back().layout);
        }

        GameObject* anchors = paint.Node("Room Anchors", root, Vector2f(0.0f, 0.0f));
        std::vector<Object*> stops;
        for (int i = 0; i < 3; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "Stop %d", i);
            stops.push_back(paint.Node(name, anchors, Vector2f(kRoomX[i], 0.0f))->QueryTransform());
        }

        // The props the view moves to the current layout's anchors.
        GameObject* props = paint.Node("Props", root, Vector2f(0.0f, 0.0f));
        GameObject* building = paint.Node("Trophy Shelf", props, Vector2f(0.0f, 0.0f));
        paint.Box("Shelf", building, Vector2f(0.0f, 0.0f), Vector2f(2.4f, 0.16f), Rgb(120, 84, 56), kOrderWallItem + 2);
        paint.Box("Trophy", building, Vector2f(-0.5f, 0.42f), Vector2f(0.36f, 0.6f), Rgb(240, 190, 60), kOrderWallItem + 3);
        paint.Disc("Cup", building, Vector2f(-0.5f, 0.8f), 0.5f, Rgb(240, 190, 60), kOrderWallItem + 3);
        paint.Box("Award", building, Vector2f(0.5f, 0.38f), Vector2f(0.7f, 0.6f), Rgb(200, 206, 214), kOrderWallItem + 3);
        GameObject* effects = paint.Node("Celebration Effects", props, Vector2f(0.0f, 0.0f));
        GameObject* itemA = paint.Node("Arcade Cabinet", props, Vector2f(0.0f, 0.0f));
        paint.Box("Cabinet", itemA, Vector2f(0.0f, 0.0f), Vector2f(1.4f, 2.8f), Rgb(70, 40, 110), kOrderProp);
        paint.Box("Screen", itemA, Vector2f(0.0f, 0.55f), Vector2f(1.0f, 0.8f), Rgb(110, 230, 200), kOrderProp + 1);
        paint.Box("Panel", itemA, Vector2f(0.0f, -0.2f), Vector2f(1.2f, 0.3f), Rgb(230, 80, 90), kOrderProp + 1);
        GameObject* itemB = paint.Node("Coffee Machine", props, Vector2f(0.0f, 0.0f));
        paint.Box("Counter", itemB, Vector2f(0.0f, -0.6f), Vector2f(2.0f, 1.0f), Rgb(220, 220, 216), kOrderProp);
        paint.Box("Machine", itemB, Vector2f(-0.3f, 0.3f), Vector2f(0.9f, 1.0f), Rgb(50, 52, 58), kOrderProp + 1);
        paint.Box("Cup", itemB, Vector2f(0.5f, 0.05f), Vector2f(0.3f, 0.34f), Rgb(250, 250, 250), kOrderProp + 1);
        // Every prop waits hidden until the view puts it at the company's layout.
        for (GameObject* prop : {building, effects, itemA, itemB})
            build.storedInactive.push_back(prop);
        // The side rooms' props: shown while the camera is in that room.
        struct SideProp
        {
            const char* name;
            float x, y;
            ColorRGBAf colour;
        };
        // Each stands on one of its lab's benches.
        const SideProp sideProps[4] = {{"Left Lab Prototype", kRoomX[0] - 3.5f, -0.15f, Rgb(90, 200, 240)},
                                       {"Left Lab Printer", kRoomX[0] + 2.5f, -3.55f, Rgb(230, 230, 226)},
                                       {"Right Lab Console", kRoomX[2] - 3.5f, -0.15f, Rgb(240, 120, 80)},
                                       {"Right Lab Rig", kRoomX[2] + 2.5f, -3.55f, Rgb(160, 120, 220)}};
        MonoBehaviour* sideScripts[4] = {};
        for (int i = 0; i < 4; ++i)
        {
            GameObject* prop = paint.Node(sideProps[i].name, props, Vector2f(sideProps[i].x, sideProps[i].y));
            SpriteRenderer* shape = paint.Box("Shape", prop, Vector2f(0.0f, 0.0f), Vector2f(1.8f, 1.2f), sideProps[i].colour, kOrderProp);
            paint.Box("Panel", prop, Vector2f(0.0f, 0.1f), Vector2f(1.3f, 0.6f), Darker(sideProps[i].colour, 0.55f), kOrderProp + 1);
            paint.Disc("Lamp", prop, Vector2f(0.6f, -0.38f), 0.18f, Rgb(120, 240, 140), kOrderProp + 2);
            sideScripts[i] = scene.Script(*prop, GameScript("SpriteSlot"));
            f.SetObject(sideScripts[i], "spriteRenderer", shape);
            build.storedInactive.push_back(prop);
        }
        // The arrow at the main room's right edge while the right lab is open.
        GameObject* indicator = paint.Node("Right Room Indicator", props, Vector2f(10.2f, -0.2f));
        paint.Disc("Badge", indicator, Vector2f(0.0f, 0.0f), 0.9f, Rgb(240, 186, 60), kOrderProp + 2);
        paint.Arrow("Arrow", indicator, Vector2f(0.06f, 0.0f), 0.5f, Rgb(40, 40, 48), kOrderProp + 3);
        build.storedInactive.push_back(indicator);

        // The labs' walking paths, numbered as the workers name them: each
        // worker comes in by the door, down the walkway right of the benches
        // and along behind its bench to its workplace (a worker reached in two legs
        // stops at the bench's end first). A path's waypoints are its
        // children; numbers no workplace names keep their place empty.
        GameObject* walks = paint.Node("Walk Paths", root, Vector2f(0.0f, 0.0f));
        std::vector<std::vector<Vector2f>> walkPoints(kLabPathCount);
        for (const int32_t kind : {0, 2})
            for (int32_t slot = 0; slot < kLabSeats; ++slot)
            {
                const float x = kRoomX[kind];
                const Vector2f seat(x + kLabSeatAt[slot].x, kLabSeatAt[slot].y);
                const Vector2f entrance(x + kLabWalkwayX, kLabEntranceY), corner(x + kLabWalkwayX, seat.y);
                const Game::LabWorker::PathPlan plan = Game::LabWorker::PathFor(kind, slot);
                if (plan.twoLegs)
                {
                    walkPoints[static_cast<size_t>(plan.first.path)] = {entrance, corner};
                    walkPoints[static_cast<size_t>(plan.second.path)] = {corner, seat};
                }
                else
                    walkPoints[static_cast<size_t>(plan.first.path)] = {entrance, corner, seat};
            }
        std::vector<Object*> walkPaths;
        for (size_t i = 0; i < walkPoints.size(); ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "Path %d", static_cast<int>(i));
            GameObject* path = paint.Node(name, walks, Vector2f(0.0f, 0.0f));
            for (const Vector2f& point : walkPoints[i])
                paint.Node("Waypoint", path, point);
            walkPaths.push_back(path->QueryTransform());
        }

        GameObject* staff = paint.Node("Staff", root, Vector2f(0.0f, 0.0f));

        MonoBehaviour* view = scene.Script(*root, GameScript("OfficeView"));
        MonoBehaviour* checker = scene.Script(*root, GameScript("DragBlockChecker"));
        f.SetObject(view, "hostBehaviour", view);
        f.SetObject(view, "staffContainer", staff);
        f.SetObjects(view, "layouts", layouts);
        if (PlanCelebrationAnimator(scene, *building, error) == nullptr)
            return false;
        f.SetObject(view, "buildingAnimator", building->QueryTransform());
        f.SetObject(view, "effectHolder", effects->QueryTransform());
        f.SetObject(view, "rightRoomIndicator", indicator->QueryTransform());
        f.SetObject(view, "midLevelPropA", itemA->QueryTransform());
        f.SetObject(view, "midLevelPropB", itemB->QueryTransform());
        f.SetObject(view, "leftRoomPropA", sideScripts[0]);
        f.SetObject(view, "leftRoomPropB", sideScripts[1]);
        f.SetObject(view, "rightRoomPropA", sideScripts[2]);
        f.SetObject(view, "rightRoomPropB", sideScripts[3]);
        f.SetObjects(view, "roomAnchors", stops);
        f.SetObjects(view, "figurePrefabs", figures);
        f.SetObjects(view, "staffFigurePrefabs", staffFigures);
        f.SetObjects(view, "labWorkerPrefabs", labFigures);
        f.SetObjects(view, "waypointPaths", walkPaths);

        // The camera holder on the office camera.
        GameObject* camera = FindSceneObject(build, "Main Camera");
        MonoBehaviour* holder = camera != nullptr ? scene.Script(*camera, GameScript("CameraHolder")) : nullptr;
        if (camera != nullptr)
        {
            // While the company moves the camera sees the removal van's
            // cartons, not the old office; it moves with the camera.
            GameObject* cover = paint.Node("Move Cover", camera, Vector2f(0.0f, 0.0f));
            // In front of the camera, well within its clipping range.
            cover->QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 5.0f));
            paint.Box("Backdrop", cover, Vector2f(0.0f, 0.0f), Vector2f(48.0f, 28.0f), Rgb(38, 44, 58), kOrderMoveCover);
            paint.Box("Floor", cover, Vector2f(0.0f, -4.6f), Vector2f(48.0f, 3.0f), Rgb(58, 64, 80), kOrderMoveCover + 1);
            const struct
            {
                float x, y, w, h;
            } cartons[5] = {{-3.4f, -2.3f, 2.6f, 1.8f}, {-0.6f, -2.5f, 2.2f, 1.4f}, {2.2f, -2.2f, 2.8f, 2.0f}, {-2.2f, -0.5f, 2.0f, 1.6f}, {1.6f, -0.3f, 1.8f, 1.5f}};
            for (const auto& c : cartons)
            {
                paint.Box("Carton", cover, Vector2f(c.x, c.y + 0.0f), Vector2f(c.w, c.h), Rgb(196, 150, 96), kOrderMoveCover + 2);
                paint.Box("Tape", cover, Vector2f(c.x, c.y + 0.0f), Vector2f(0.3f, c.h), Rgb(226, 200, 150), kOrderMoveCover + 3);
            }
            f.SetObject(view, "moveCover", cover->QueryTransform());
            build.storedInactive.push_back(cover);
        }
        if (holder != nullptr)
        {
            f.SetObject(holder, "OfficeScene", view);
            f.SetObject(holder, "Camera", camera->QueryComponent<Camera>());
            // Preset 0, where the camera starts, is where the scene puts it;
            // preset 1 raises the view over the desks.
            f.SetVectors(holder, "Presets", {VezozEngine::Vector2(0.0f, 0.0f), VezozEngine::Vector2(0.0f, kRaisedPresetY)});
            f.SetNumber(holder, "FlingThreshold", kFlingScreensPerSecond);
            f.SetNumber(holder, "ShiftFromY", 0.0);
            f.SetNumber(holder, "ShiftToY", kShiftedCameraY);
            f.SetNumber(holder, "ShiftSeconds", kShiftSeconds);
            Screens::SetCurve(scene, holder, "ShiftCurve", {VezozEngine::Keyframe(0.0f, 0.0f, 0.0f, 0.0f), VezozEngine::Keyframe(1.0f, 1.0f, 0.0f, 0.0f)});
            f.SetObject(view, "cameraHolder", holder);

            // The blur behind the panels: one frame of the office, shrunk
            // about elevenfold and blurred twice, for the covers' material.
            // It waits switched off until a panel opens.
            if (Shader* blurShader = FindBuiltShader(build, Game::PluginHelpers::BlurBehindNames::kShader))
            {
                MonoBehaviour* blur = scene.Script(*camera, GameScript("BlurBehind"));
                f.SetObject(blur, "shader", blurShader);
                f.SetNumber(blur, "radius", kBlurRadiusPixels);
                f.SetNumber(blur, "quality", 0);
                blur->SetEnabled(false);
                f.SetObject(holder, "Blur", blur);
            }
        }

        PlanRoomPanel(scene, view);
        PlanOfficeOverlay(scene, view, error);
        if (!error.empty())
            return false;

        // The main screen (where the scene has one) finds the staff under a tap through the office.
        if (MonoBehaviour* mainScreen = FindSceneScript(build, "MainScreenPanel"))
            f.SetObject(mainScreen, "officeScene", view);

        MonoBehaviour* installer = FindSceneScript(build, "GameInstaller");
        f.SetObject(installer, "officeView", view);
        f.SetObject(installer, "officeCamera", holder);
        f.SetObject(installer, "dragBlockChecker", checker);
        return scene.ok();
    }
}
