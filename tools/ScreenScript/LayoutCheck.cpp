#include "tools/ScreenScript/LayoutCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "Platform/AppShell/WindowBackend.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Core/RawImage.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Controls/Selectable.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "managed/ui/Text/Text.h"
#include "tools/ScreenScript/ScreenPoints.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace screenscript
{
    // Named apart from the runner's own helpers, which a batched build may put beside these.
    namespace layoutrules
    {
        namespace VUI = VezozEngine::UI;
        namespace VTM = VezozEngine::TextMesh;

        constexpr float kLeastPixels = 12.0f;
        constexpr float kReferenceHeight = 720.0f;
        constexpr double kLeastContrast = 4.5;
        // A text's ink may pass its rect by this much (rect units): the
        // rounding of a laid-out glyph, not a fault anyone sees.
        constexpr float kBoxSlack = 1.0f;
        // Two texts overlap when their ink shares more than this (pixels) both ways.
        constexpr float kOverlapSlack = 1.0f;
        // A graphic under a text is its background when it takes in the
        // text's ink within this much (pixels): the ink's rounding at an edge.
        constexpr float kBackgroundSlack = 2.0f;
        // A graphic at least this opaque hides what is drawn under it.
        constexpr float kCoverAlpha = 0.9f;
        // A graphic at least this opaque over another puts it out of sight.
        constexpr float kShadeAlpha = 0.5f;
        // The screens' own canvases sort at this order or below; the status
        // bar, dialogs and toasts sort above and are meant to come over the
        // office and what it draws.
        constexpr int kScreenLayerOrder = 2;
        // A tint this close to white in every channel is the default square's white.
        constexpr float kWhite = 0.95f;
        // Below this drawn alpha nothing shows.
        constexpr float kShownAlpha = 0.02f;

        struct Box
        {
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            bool empty = true;
            void Add(float x, float y)
            {
                if (empty)
                {
                    x0 = x1 = x, y0 = y1 = y;
                    empty = false;
                    return;
                }
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
            bool Contains(float x, float y) const { return !empty && x >= x0 && x <= x1 && y >= y0 && y <= y1; }
            bool Covers(const Box& b) const { return !empty && !b.empty && b.x0 >= x0 - 0.5f && b.x1 <= x1 + 0.5f && b.y0 >= y0 - 0.5f && b.y1 <= y1 + 0.5f; }
            Box Intersection(const Box& b) const
            {
                Box out;
                if (empty || b.empty)
                    return out;
                out.x0 = std::max(x0, b.x0), out.x1 = std::min(x1, b.x1), out.y0 = std::max(y0, b.y0), out.y1 = std::min(y1, b.y1);
                out.empty = out.x1 <= out.x0 || out.y1 <= out.y0;
                return out;
            }
        };

        struct Rgba
        {
            double r = 0, g = 0, b = 0, a = 1;
        };

        // One graphic as it is drawn.
        struct Drawn
        {
            GameObject* object = nullptr;
            std::string path;
            mrt::Ref<VUI::Graphic> graphic;
            mrt::Ref<VTM::MTX_TextBase> meshText;
            mrt::Ref<VUI::Text> uiText;
            // Where it draws: the sorting canvas's place, then the hierarchy's.
            std::tuple<int, int, int, int> sorting;
            const UI::Canvas* sortingCanvas = nullptr;
            std::vector<int> order;
            // Its rect and (texts) its ink on the screen, in pixels; the
            // part a mask leaves shown, when a mask clips it.
            Box rect, ink, clip;
            bool clipped = false;
            Rgba tint;
            // Under 1 while a canvas group above it fades it (a cash row
            // sliding in): its contrast is the fade's, not the layout's.
            float groupAlpha = 1;
            // The glyphs' colours (texts).
            std::vector<Rgba> glyphColours;
            // The smallest glyph, in the text's own units.
            float leastSize = 0;
            // Screen pixels a unit of the object's rect, upwards.
            float pixelsPerUnit = 1;
            bool checked = false;
            // A text the office scene draws in the world (the company's
            // sign), under every canvas, seen through the main camera.
            bool inScene = false;
            // A button's own graphic (the object holds a button or a selectable).
            bool button = false;
            // The ways the list it stands in scrolls (none outside a list):
            // across them its mask must leave it whole.
            bool inList = false, scrollsAcross = false, scrollsUp = false;
            bool IsText() const { return meshText || uiText; }
        };

        bool Before(const Drawn& a, const Drawn& b)
        {
            if (a.sorting != b.sorting)
                return a.sorting < b.sorting;
            return a.order < b.order;
        }

        std::string NameOf(Transform* t) { return t != nullptr && t->GetGameObjectPtr() != nullptr ? t->GetGameObjectPtr()->GetName() : ""; }

        // The object's path; among siblings of one name (a list's rows made
        // from one template) each step says which it is: "Row[2]".
        std::string PathOf(Transform* transform)
        {
            std::string path;
            for (Transform* t = transform; t != nullptr; t = t->GetParent())
            {
                std::string name = NameOf(t);
                if (Transform* parent = t->GetParent())
                {
                    int same = 0, place = 0;
                    for (size_t i = 0; i < parent->GetChildrenCount(); ++i)
                        if (Transform* sibling = parent->GetChild((int)i); NameOf(sibling) == name)
                        {
                            if (sibling == t)
                                place = same;
                            ++same;
                        }
                    if (same > 1)
                        name += "[" + std::to_string(place) + "]";
                }
                path = path.empty() ? name : name + "/" + path;
            }
            return path;
        }

        // The camera a canvas draws through; none for an overlay, whose
        // world is the screen.
        Camera* CameraOf(const UI::Canvas& root) { return root.GetRenderMode() == UI::kRenderModeOverlay ? nullptr : root.GetCamera(); }

        // A point of the rect transform's own space on the screen, in pixels from the lower left.
        Vector3f OnScreen(UI::RectTransform& rect, Camera* camera, float x, float y)
        {
            const Vector3f world = rect.TransformPoint(Vector3f(x, y, 0.0f));
            return camera != nullptr ? camera->WorldToScreenPoint(world, 0) : world;
        }

        Box ScreenBox(UI::RectTransform& rect, Camera* camera, float x0, float y0, float x1, float y1)
        {
            Box box;
            for (const Vector3f p : {OnScreen(rect, camera, x0, y0), OnScreen(rect, camera, x1, y0), OnScreen(rect, camera, x0, y1), OnScreen(rect, camera, x1, y1)})
                box.Add(p.x, p.y);
            return box;
        }

        double Luminance(const Rgba& c)
        {
            const auto linear = [](double v) {
                v = std::clamp(v, 0.0, 1.0);
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
        }

        Rgba Over(const Rgba& top, const Rgba& under)
        {
            const double a = std::clamp(top.a, 0.0, 1.0);
            return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1.0};
        }

        std::string Format(const char* pattern, double a, double b = 0, double c = 0, double d = 0)
        {
            char buffer[160];
            std::snprintf(buffer, sizeof(buffer), pattern, a, b, c, d);
            return buffer;
        }

        // The glyphs of a mesh text as laid out: their ink in the rect's
        // space, the smallest size and the colours.
        void MeasureMeshText(Drawn& d, UI::RectTransform& rect, Camera* camera, Box& localInk)
        {
            const mrt::Ref<VTM::TextLayoutInfo>& info = d.meshText->get_TextInfo();
            if (!info)
                return;
            const int32_t n = std::min(info->numChars, static_cast<int32_t>(info->characters.size()));
            for (int32_t i = 0; i < n; ++i)
            {
                const VTM::MTX_CharacterInfo& c = info->characters[static_cast<size_t>(i)];
                if (!c.shown || c.code == u' ' || c.code == u'\t' || c.code == u'\n' || c.code == 0x200B || c.code == 0xA0)
                    continue;
                // Across, the pen's advance over the glyph (what the layout
                // fits into the rect); up, the glyph's quad without the
                // distance field's padding above and below.
                const float x0 = std::min(c.penX, c.nextPenX), x1 = std::max(c.penX, c.nextPenX);
                float y0 = c.bottomLeftCorner.y, y1 = c.topLeftCorner.y;
                if (c.elementKind == VTM::TextElementKind::Glyph && c.textElement && c.glyphScale > 0.0f)
                {
                    const float padY = std::max(0.0f, ((y1 - y0) - c.glyphScale * c.textElement->height) * 0.5f);
                    y0 += padY, y1 -= padY;
                }
                if (x1 <= x0 && y1 <= y0)
                    continue;
                localInk.Add(x0, y0);
                localInk.Add(x1, y1);
                d.leastSize = d.leastSize == 0 ? c.size : std::min(d.leastSize, c.size);
                const Rgba colour{c.vertexColor.r / 255.0, c.vertexColor.g / 255.0, c.vertexColor.b / 255.0, c.vertexColor.a / 255.0};
                if (std::none_of(d.glyphColours.begin(), d.glyphColours.end(),
                                 [&](const Rgba& k) { return k.r == colour.r && k.g == colour.g && k.b == colour.b && k.a == colour.a; }))
                    d.glyphColours.push_back(colour);
            }
            if (!localInk.empty)
                d.ink = ScreenBox(rect, camera, localInk.x0, localInk.y0, localInk.x1, localInk.y1);
        }

        bool IsBlank(const mrt::Ref<mrt::String>& text)
        {
            if (!text)
                return true;
            const std::string s = text->ToUtf8();
            return s.find_first_not_of(" \t\r\n") == std::string::npos;
        }

        struct Gathered
        {
            std::vector<Drawn> drawn;
            float screenHeight = 720.0f;
            Rgba background{0, 0, 0, 1};
            const ScenePixels* scene = nullptr;

            // What the cameras drew at the screen point (pixels from the
            // lower left): the scene's pixel, or the background colour.
            Rgba SceneAt(float x, float y) const
            {
                if (scene == nullptr || scene->width <= 0 || scene->height <= 0 ||
                    scene->rgba.size() < size_t(scene->width) * size_t(scene->height) * 4)
                    return background;
                const int px = std::clamp(int(std::floor(x)), 0, scene->width - 1), py = std::clamp(int(std::floor(y)), 0, scene->height - 1);
                const uint8_t* p = &scene->rgba[(size_t(py) * size_t(scene->width) + size_t(px)) * 4];
                return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1.0};
            }
        };

        using SceneRoots = std::vector<std::pair<decltype(std::declval<Object*>()->GetInstanceID()), Transform*>>;

        // The object's place in the hierarchy: its scene root's load order,
        // then each step's sibling index.
        std::vector<int> HierarchyOrder(Transform* transform, const SceneRoots& roots)
        {
            std::vector<int> order;
            for (Transform* t = transform; t != nullptr; t = t->GetParent())
                if (t->GetParent() != nullptr)
                    order.push_back(t->GetSiblingIndex());
                else
                {
                    const auto at = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.second == t; });
                    order.push_back((int)(at - roots.begin()));
                }
            std::reverse(order.begin(), order.end());
            return order;
        }

        bool IsUnder(Transform* transform, Transform* root)
        {
            if (root == nullptr)
                return true;
            for (Transform* t = transform; t != nullptr; t = t->GetParent())
                if (t == root)
                    return true;
            return false;
        }

        // A mesh text of the scene (the office's sign) as the main camera
        // shows it: drawn before every canvas, so that each graphic of the
        // screen comes after it.
        void GatherSceneText(Gathered& g, const mrt::Ref<VUI::Graphic>& graphic, GameObject& owner, UI::RectTransform& rect, const SceneRoots& roots,
                             Transform* rootTransform)
        {
            const mrt::Ref<VTM::MTX_TextBase> text = mrt::As<VTM::MTX_TextBase>(graphic);
            auto* renderer = owner.QueryComponent<MeshRenderer>();
            Camera* camera = MainCamera();
            if (!text || renderer == nullptr || !renderer->GetEnabled() || camera == nullptr)
                return;
            Drawn d;
            d.object = &owner;
            d.path = PathOf(owner.QueryTransform());
            d.graphic = graphic;
            d.meshText = text;
            d.inScene = true;
            d.sorting = {-1, 0, 0, 0};
            d.order = HierarchyOrder(owner.QueryTransform(), roots);
            d.checked = IsUnder(owner.QueryTransform(), rootTransform);
            const VezozEngine::Color colour = graphic->get_color();
            d.tint = {colour.r, colour.g, colour.b, colour.a};
            const UI::RectTransform::Rect r = rect.GetRect();
            d.rect = ScreenBox(rect, camera, r.x, r.y, r.x + r.width, r.y + r.height);
            const Vector3f a = OnScreen(rect, camera, 0.0f, 0.0f), b = OnScreen(rect, camera, 0.0f, 1.0f);
            d.pixelsPerUnit = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
            Box localInk;
            MeasureMeshText(d, rect, camera, localInk);
            const Box screen{0, 0, 1e9f, g.screenHeight, false};
            if (d.ink.empty || d.ink.Intersection(screen).empty)
                return;
            g.drawn.push_back(std::move(d));
        }

        // Every graphic drawn now, in draw order.
        Gathered Gather(GameObject* root)
        {
            Gathered g;
            if (appshell::WindowBackend* backend = appshell::WindowBackend::Current(); backend != nullptr && backend->GetPixelHeight() > 0)
                g.screenHeight = (float)backend->GetPixelHeight();
            if (Camera* camera = MainCamera())
            {
                const ColorRGBAf& c = camera->GetBackgroundColor();
                g.background = {c.r, c.g, c.b, 1.0};
            }
            dynamic_array<Object*> behaviours(kMemTempAlloc);
            Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours, false);
            // The scene roots in load order, so that hierarchy orders compare.
            dynamic_array<Object*> objects(kMemTempAlloc);
            Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
            SceneRoots roots;
            for (Object* object : objects)
                if (Transform* t = static_cast<GameObject*>(object)->QueryTransform(); t != nullptr && t->GetParent() == nullptr)
                    roots.emplace_back(object->GetInstanceID(), t);
            std::sort(roots.begin(), roots.end());
            Transform* rootTransform = root != nullptr ? root->QueryTransform() : nullptr;
            std::set<GameObject*> buttons;
            // The lists: each scroll view's object, with the ways it scrolls.
            std::map<GameObject*, std::pair<bool, bool>> lists;
            for (Object* object : behaviours)
            {
                MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
                const mrt::Ref<mrt::Object> instance = behaviour->GetInstance();
                if (mrt::As<Game::ButtonWidget>(instance) || mrt::As<VUI::Selectable>(instance))
                    buttons.insert(behaviour->GetGameObjectPtr());
                if (const auto scroll = mrt::As<VUI::ScrollRect>(instance); scroll && behaviour->GetEnabled())
                    lists[behaviour->GetGameObjectPtr()] = {scroll->get_horizontal(), scroll->get_vertical()};
            }

            for (Object* object : behaviours)
            {
                MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
                const mrt::Ref<VUI::Graphic> graphic = mrt::As<VUI::Graphic>(behaviour->GetInstance());
                if (!graphic || !behaviour->GetEnabled())
                    continue;
                GameObject* owner = behaviour->GetGameObjectPtr();
                if (owner == nullptr || !owner->IsActiveInHierarchy())
                    continue;
                auto* rect = owner->QueryComponent<UI::RectTransform>();
                Transform* transform = owner->QueryTransform();
                UI::Canvas* canvas = UI::FindCanvasUpwards(transform);
                if (rect != nullptr && canvas == nullptr)
                {
                    GatherSceneText(g, graphic, *owner, *rect, roots, rootTransform);
                    continue;
                }
                if (rect == nullptr || canvas == nullptr || !canvas->GetEnabled())
                    continue;
                const UI::Canvas& rootCanvas = canvas->GetRootCanvas();
                if (!rootCanvas.GetEnabled() || rootCanvas.GetGameObjectPtr() == nullptr || !rootCanvas.GetGameObjectPtr()->IsActiveInHierarchy())
                    continue;
                auto* renderer = owner->QueryComponent<UI::CanvasRenderer>();
                if (renderer == nullptr || renderer->GetCull())
                    continue;

                Drawn d;
                d.object = owner;
                d.path = PathOf(transform);
                d.graphic = graphic;
                d.meshText = mrt::As<VTM::MTX_TextBase>(graphic);
                d.uiText = mrt::As<VUI::Text>(graphic);
                d.button = !d.meshText && !d.uiText && buttons.count(owner) > 0;
                for (Transform* t = transform->GetParent(); t != nullptr && !d.inList; t = t->GetParent())
                    if (const auto list = lists.find(t->GetGameObjectPtr()); list != lists.end())
                        d.inList = true, d.scrollsAcross = list->second.first, d.scrollsUp = list->second.second;
                const UI::Canvas& sorting = canvas->GetSortingRoot();
                d.sortingCanvas = &sorting;
                d.sorting = {rootCanvas.GetRenderMode() == UI::kRenderModeOverlay ? 1 : 0, sorting.GetSortingLayerValue(), sorting.GetSortingOrder(),
                             rootCanvas.GetRenderOrder()};
                d.order = HierarchyOrder(transform, roots);
                d.checked = IsUnder(transform, rootTransform);

                const float groupAlpha = UI::GetGroupAlpha(transform, rootCanvas.GetGameObjectPtr()->QueryTransform(), 1.0f);
                d.groupAlpha = groupAlpha;
                const ColorRGBAf& tint = renderer->GetColor();
                const VezozEngine::Color colour = graphic->get_color();
                d.tint = {colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * tint.a * groupAlpha};
                const UI::RectTransform::Rect r = rect->GetRect();
                Camera* camera = CameraOf(rootCanvas);
                d.rect = ScreenBox(*rect, camera, r.x, r.y, r.x + r.width, r.y + r.height);
                if (renderer->GetRectClipping())
                    if (auto* rootRect = rootCanvas.GetGameObjectPtr()->QueryComponent<UI::RectTransform>())
                    {
                        const Vector4f& c = renderer->GetClipRect();
                        d.clip = ScreenBox(*rootRect, camera, c.x, c.y, c.x + c.z, c.y + c.w);
                        d.clipped = true;
                    }
                const Vector3f a = OnScreen(*rect, camera, 0.0f, 0.0f), b = OnScreen(*rect, camera, 0.0f, 1.0f);
                d.pixelsPerUnit = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
                if (d.meshText)
                {
                    Box localInk;
                    MeasureMeshText(d, *rect, camera, localInk);
                    // The glyphs' colours carry the text's own; the renderer's
                    // tint and the groups' alpha come on top.
                    for (Rgba& c : d.glyphColours)
                        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * groupAlpha};
                }
                else if (d.uiText)
                {
                    d.ink = d.rect;
                    d.leastSize = (float)(d.uiText->get_resizeTextForBestFit() && d.uiText->get_cachedTextGenerator()
                                              ? d.uiText->get_cachedTextGenerator()->get_fontSizeUsedForBestFit()
                                              : d.uiText->get_fontSize());
                    d.glyphColours.push_back(d.tint);
                    if (IsBlank(d.uiText->get_text()))
                        d.ink = Box();
                }
                // Nothing of it shows: out of the screen or fully faded.
                const bool faded = d.IsText() ? std::all_of(d.glyphColours.begin(), d.glyphColours.end(), [](const Rgba& c) { return c.a < kShownAlpha; })
                                              : d.tint.a < kShownAlpha;
                const Box screen{0, 0, 1e9f, g.screenHeight, false};
                if (d.rect.Intersection(screen).empty && (d.ink.empty || d.ink.Intersection(screen).empty))
                    continue;
                if (faded && !(d.IsText() && d.glyphColours.empty()))
                    continue;
                g.drawn.push_back(std::move(d));
            }
            std::stable_sort(g.drawn.begin(), g.drawn.end(), Before);
            return g;
        }

        // Under a graphic drawn later that hides most of what is under it
        // (the shade of a dialog over the screen behind it), a text or
        // image is not part of the screen a person reads now.
        bool OutOfSight(const Gathered& g, size_t at)
        {
            const Drawn& d = g.drawn[at];
            const Box& own = d.ink.empty ? d.rect : d.ink;
            for (size_t k = at + 1; k < g.drawn.size(); ++k)
                if (!g.drawn[k].IsText() && g.drawn[k].tint.a >= kShadeAlpha && g.drawn[k].rect.Covers(own))
                    return true;
            return false;
        }

        void CheckBox(const Drawn& d, std::vector<LayoutFault>& faults)
        {
            auto* rect = d.object->QueryComponent<UI::RectTransform>();
            const UI::RectTransform::Rect r = rect->GetRect();
            if (d.meshText)
            {
                if (d.meshText->get_IsTruncated() || (d.meshText->get_IsOverflowing() && d.meshText->get_Overflow() != VTM::RunPast))
                {
                    faults.push_back({d.path, "box", "the text is cut in its box of " + Format("%.0f x %.0f", r.width, r.height)});
                    return;
                }
                const mrt::Ref<VTM::TextLayoutInfo>& info = d.meshText->get_TextInfo();
                if (!info)
                    return;
                // A wrapped line that ends inside a word: the word is cut in two.
                const int32_t count = std::min(info->numChars, static_cast<int32_t>(info->characters.size()));
                const auto inWord = [](char16_t c) { return c > u' ' && c != u'-' && c != 0xAD && c != 0x200B && c != 0x2010 && c != 0x2013; };
                for (int32_t i = 1; i < count; ++i)
                {
                    const VTM::MTX_CharacterInfo& before = info->characters[static_cast<size_t>(i - 1)];
                    const VTM::MTX_CharacterInfo& after = info->characters[static_cast<size_t>(i)];
                    if (after.lineIndex != before.lineIndex && before.shown && after.shown && inWord(before.code) && inWord(after.code))
                    {
                        faults.push_back({d.path, "box", "a word is broken over two lines in its box of " + Format("%.0f x %.0f", r.width, r.height)});
                        return;
                    }
                }
                Box ink;
                Drawn scratch;
                scratch.meshText = d.meshText;
                const UI::Canvas* canvas = UI::FindCanvasUpwards(d.object->QueryTransform());
                MeasureMeshText(scratch, *rect, canvas != nullptr ? CameraOf(canvas->GetRootCanvas()) : MainCamera(), ink);
                if (ink.empty)
                    return;
                const float left = r.x - ink.x0, right = ink.x1 - (r.x + r.width), below = r.y - ink.y0, above = ink.y1 - (r.y + r.height);
                if (std::max({left, right, below, above}) > kBoxSlack)
                    faults.push_back({d.path, "box",
                                      Format("the text runs out of its box: its ink is %.0f x %.0f, the box %.0f x %.0f", ink.x1 - ink.x0, ink.y1 - ink.y0,
                                             r.width, r.height) +
                                          Format(" (past it by %.0f left, %.0f right, %.0f below, %.0f above)", std::max(0.0f, left), std::max(0.0f, right),
                                                 std::max(0.0f, below), std::max(0.0f, above))});
                return;
            }
            if (d.uiText && !IsBlank(d.uiText->get_text()) && !d.uiText->get_resizeTextForBestFit())
            {
                // The UI text: on one line it must fit the width, wrapped the height.
                const bool oneLine = d.uiText->get_horizontalOverflow() == 1;
                const float width = d.uiText->get_preferredWidth(), height = d.uiText->get_preferredHeight();
                if (oneLine && width > r.width + kBoxSlack)
                    faults.push_back({d.path, "box", Format("the text runs out of its box: it is %.0f wide, the box %.0f", width, r.width)});
                else if (!oneLine && height > r.height + kBoxSlack)
                    faults.push_back({d.path, "box", Format("the text does not fit its box: it is %.0f high, the box %.0f", height, r.height)});
            }
        }

        // What is drawn under the point before the graphic at index `at`.
        Rgba BehindAt(const Gathered& g, size_t at, float x, float y)
        {
            Rgba colour = g.SceneAt(x, y);
            for (size_t i = 0; i < at; ++i)
            {
                const Drawn& under = g.drawn[i];
                if (under.IsText() || !under.rect.Contains(x, y))
                    continue;
                colour = Over(under.tint, colour);
            }
            return colour;
        }

        void CheckContrast(const Gathered& g, size_t at, std::vector<LayoutFault>& faults)
        {
            const Drawn& d = g.drawn[at];
            if (d.ink.empty)
                return;
            // Nine points over the ink (its middle among them): a bright
            // patch of the office behind one end of a text counts.
            double worst = 1e9;
            Rgba behind;
            for (int j = 1; j <= 3; ++j)
                for (int i = 1; i <= 3; ++i)
                {
                    const float x = d.ink.x0 + (d.ink.x1 - d.ink.x0) * (float)i / 4.0f, y = d.ink.y0 + (d.ink.y1 - d.ink.y0) * (float)j / 4.0f;
                    const Rgba under = BehindAt(g, at, x, y);
                    for (const Rgba& c : d.glyphColours)
                    {
                        const double a = Luminance(Over(c, under)), b = Luminance(under);
                        const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
                        if (ratio < worst)
                            worst = ratio, behind = under;
                    }
                }
            if (worst < kLeastContrast)
                faults.push_back({d.path, "contrast",
                                  Format("the text's contrast with what is behind it (%.2f, %.2f, %.2f) is %.2f:1, under 4.5:1", behind.r, behind.g, behind.b, worst)});
        }

        // A list's mask cuts a row at the edges it scrolls past (a row half
        // scrolled in); across the way it does not scroll (a strip of
        // columns under a viewport too short for them) nothing scrolls the
        // rest into sight, and a text the mask cuts there stays cut.
        void CheckMaskCut(const Drawn& d, std::vector<LayoutFault>& faults)
        {
            if (!d.inList || !d.clipped || d.ink.empty)
                return;
            const Box shown = d.ink.Intersection(d.clip);
            // Wholly outside the mask is a row scrolled away, not a cut one.
            if (shown.empty)
                return;
            const bool cutUpOrDown = d.ink.y0 < d.clip.y0 - kBoxSlack || d.ink.y1 > d.clip.y1 + kBoxSlack;
            const bool cutAcross = d.ink.x0 < d.clip.x0 - kBoxSlack || d.ink.x1 > d.clip.x1 + kBoxSlack;
            if (cutUpOrDown && !d.scrollsUp)
                faults.push_back({d.path, "box",
                                  Format("its list's mask cuts the text above or below, where the list does not scroll (%.0f of its %.0f px high show)",
                                         shown.y1 - shown.y0, d.ink.y1 - d.ink.y0)});
            else if (cutAcross && !d.scrollsAcross)
                faults.push_back({d.path, "box",
                                  Format("its list's mask cuts the text at a side, where the list does not scroll (%.0f of its %.0f px wide show)",
                                         shown.x1 - shown.x0, d.ink.x1 - d.ink.x0)});
        }

        void CheckSize(const Gathered& g, const Drawn& d, std::vector<LayoutFault>& faults)
        {
            if (d.leastSize <= 0 || d.ink.empty)
                return;
            const float pixels = d.leastSize * d.pixelsPerUnit * kReferenceHeight / g.screenHeight;
            if (pixels < kLeastPixels - 0.05f)
                faults.push_back({d.path, "size", Format("the text is %.1f px high at 1280 x 720, under 12 px", pixels)});
        }

        void CheckOverlaps(const Gathered& g, size_t at, std::vector<LayoutFault>& faults)
        {
            const Drawn& d = g.drawn[at];
            if (d.ink.empty)
                return;
            for (size_t j = 0; j < at; ++j)
            {
                const Drawn& earlier = g.drawn[j];
                // A text of the screen's own canvases over the scene's sign counts as over a text of its own canvas.
                const bool overScene = earlier.inScene && d.sortingCanvas != nullptr && std::get<2>(d.sorting) <= kScreenLayerOrder;
                // Canvases drawn over each other (a toast over a panel's
                // title) are one picture to the eye: their texts are compared too.
                if (!earlier.IsText() || earlier.ink.empty || (earlier.inScene != d.inScene && !overScene))
                    continue;
                const Box shared = earlier.ink.Intersection(d.ink);
                if (shared.empty || shared.x1 - shared.x0 <= kOverlapSlack || shared.y1 - shared.y0 <= kOverlapSlack)
                    continue;
                bool covered = false;
                for (size_t k = j + 1; k < at && !covered; ++k)
                    covered = !g.drawn[k].IsText() && g.drawn[k].tint.a >= kCoverAlpha && g.drawn[k].rect.Covers(shared);
                if (!covered)
                    faults.push_back({d.path, "overlap", "the text is drawn over " + earlier.path});
            }
        }

        // Two rows made from one template ("Entry(Clone)[0]" and "[1]"): a
        // list's items, which pass over each other as they slide to their places.
        bool RowsOfOneList(const std::string& a, const std::string& b)
        {
            size_t common = 0;
            while (common < a.size() && common < b.size() && a[common] == b[common])
                ++common;
            return common > 0 && a[common - 1] == '[' && common < a.size() && common < b.size() && std::isdigit((unsigned char)a[common]) &&
                   std::isdigit((unsigned char)b[common]);
        }

        // A graphic drawn after the text over part of its ink (a chart's
        // bars, a menu's button) hides that part: the text no longer reads.
        // One that covers the whole text is a cover (a card over it, a
        // dialog's shade) and takes the text out of sight instead.
        void CheckCovered(const Gathered& g, size_t at, std::vector<LayoutFault>& faults)
        {
            const Drawn& d = g.drawn[at];
            // What of the ink shows: a list's mask cuts a row at its edge.
            const Box shown = d.clipped ? d.ink.Intersection(d.clip) : d.ink;
            if (shown.empty)
                return;
            for (size_t k = at + 1; k < g.drawn.size(); ++k)
            {
                // A graphic of a canvas sorted over the text's (a toast over
                // a panel's title) hides it as one of its own canvas would;
                // a dialog's shade takes the text out of sight instead.
                const Drawn& later = g.drawn[k];
                // Over the scene's sign, every graphic of the screens' own canvases counts.
                const bool drawnOver =
                    d.inScene ? later.sortingCanvas != nullptr && std::get<2>(later.sorting) <= kScreenLayerOrder : later.sortingCanvas != nullptr;
                if (later.IsText() || later.tint.a < kCoverAlpha || !drawnOver || RowsOfOneList(d.path, later.path))
                    continue;
                const Box over = later.clipped ? later.rect.Intersection(later.clip) : later.rect;
                if (over.Covers(shown))
                    continue;
                const Box shared = over.Intersection(shown);
                if (shared.empty || shared.x1 - shared.x0 <= kOverlapSlack || shared.y1 - shared.y0 <= kOverlapSlack)
                    continue;
                faults.push_back({d.path, "overlap", "the text is partly hidden under " + later.path});
                return;
            }
        }

        // A text drawn over part of a graphic drawn before it on its canvas
        // (an icon under a caption, a label over a neighbour's plate) reads
        // against two things at once. One that takes in the whole text is
        // its background (a card, a button); an opaque graphic drawn between
        // them over the place (a card over the page below) stands in between.
        void CheckOverEarlier(const Gathered& g, size_t at, std::vector<LayoutFault>& faults)
        {
            const Drawn& d = g.drawn[at];
            if (d.inScene)
                return;
            const Box shown = d.clipped ? d.ink.Intersection(d.clip) : d.ink;
            if (shown.empty)
                return;
            for (size_t j = 0; j < at; ++j)
            {
                const Drawn& earlier = g.drawn[j];
                if (earlier.IsText() || earlier.inScene || earlier.tint.a < kCoverAlpha || earlier.sortingCanvas != d.sortingCanvas ||
                    RowsOfOneList(d.path, earlier.path))
                    continue;
                Box under = earlier.clipped ? earlier.rect.Intersection(earlier.clip) : earlier.rect;
                const Box shared = under.Intersection(shown);
                if (shared.empty || shared.x1 - shared.x0 <= kOverlapSlack || shared.y1 - shared.y0 <= kOverlapSlack)
                    continue;
                under.x0 -= kBackgroundSlack, under.y0 -= kBackgroundSlack, under.x1 += kBackgroundSlack, under.y1 += kBackgroundSlack;
                if (under.Covers(shown))
                    continue;
                bool between = false;
                for (size_t k = j + 1; k < at && !between; ++k)
                    between = !g.drawn[k].IsText() && g.drawn[k].tint.a >= kCoverAlpha && g.drawn[k].sortingCanvas == d.sortingCanvas &&
                              g.drawn[k].rect.Covers(shared);
                if (between)
                    continue;
                faults.push_back({d.path, "overlap", "the text is drawn over part of " + earlier.path});
                return;
            }
        }

        // A graphic or text of a canvas drawn over the button's (a side
        // entry over the office's hire button) over part of it: the button
        // no longer reads as one, and a tap on the covered part misses it.
        void CheckButtonCovered(const Gathered& g, size_t at, std::vector<LayoutFault>& faults)
        {
            const Drawn& d = g.drawn[at];
            if (!d.button || d.tint.a < kShownAlpha)
                return;
            const Box own = d.clipped ? d.rect.Intersection(d.clip) : d.rect;
            if (own.empty)
                return;
            for (size_t k = at + 1; k < g.drawn.size(); ++k)
            {
                const Drawn& later = g.drawn[k];
                if (later.sortingCanvas == nullptr || later.inScene)
                    continue;
                // On its own canvas only another button counts (its own
                // caption and icon stand on it): two buttons over each
                // other read as one. One inside the other (a row's menu
                // button on the row) is placed there.
                if (later.sortingCanvas == d.sortingCanvas)
                {
                    const bool nested = later.path.compare(0, d.path.size() + 1, d.path + "/") == 0;
                    if (!later.button || nested || RowsOfOneList(d.path, later.path) || later.tint.a < kCoverAlpha)
                        continue;
                    const Box theirs = later.clipped ? later.rect.Intersection(later.clip) : later.rect;
                    if (theirs.Covers(own) || own.Covers(theirs))
                        continue;
                    const Box shared = theirs.Intersection(own);
                    if (shared.empty || shared.x1 - shared.x0 <= kOverlapSlack || shared.y1 - shared.y0 <= kOverlapSlack)
                        continue;
                    faults.push_back({d.path, "overlap", "the button overlaps the button " + later.path});
                    return;
                }
                Box over;
                if (later.IsText())
                    over = later.clipped ? later.ink.Intersection(later.clip) : later.ink;
                else if (later.tint.a >= kCoverAlpha)
                    over = later.clipped ? later.rect.Intersection(later.clip) : later.rect;
                if (over.empty || over.Covers(own))
                    continue;
                const Box shared = over.Intersection(own);
                if (shared.empty || shared.x1 - shared.x0 <= kOverlapSlack || shared.y1 - shared.y0 <= kOverlapSlack)
                    continue;
                faults.push_back({d.path, "overlap", "the button is partly hidden under " + later.path});
                return;
            }
        }

        void CheckSprite(const Drawn& d, std::vector<LayoutFault>& faults)
        {
            bool hasOwn = true;
            if (const auto image = mrt::As<VUI::Image>(d.graphic))
                hasOwn = static_cast<bool>(image->get_activeSprite());
            else if (const auto raw = mrt::As<VUI::RawImage>(d.graphic))
                hasOwn = static_cast<bool>(raw->get_texture());
            else
                return;
            if (hasOwn || d.tint.r < kWhite || d.tint.g < kWhite || d.tint.b < kWhite)
                return;
            faults.push_back({d.path, "sprite", "the image has no sprite of its own and draws the default white square"});
        }

        void CheckValue(const Drawn& d, std::vector<LayoutFault>& faults)
        {
            if (d.object->GetName() != std::string("Value") || !d.IsText() || d.tint.a < kShownAlpha)
                return;
            const mrt::Ref<mrt::String> text = d.meshText ? d.meshText->get_Text() : d.uiText->get_text();
            if (IsBlank(text))
                faults.push_back({d.path, "value", "the row shows no value"});
        }
    }

    std::vector<LayoutFault> CheckLayout(const std::string& rootPath, std::string& why, const ScenePixels& scene)
    {
        using namespace layoutrules;
        GameObject* root = nullptr;
        if (!rootPath.empty())
        {
            root = FindObjectByPath(rootPath);
            if (root == nullptr)
            {
                why = "no object at " + rootPath;
                return {};
            }
            if (!root->IsActiveInHierarchy())
            {
                why = rootPath + " is not active";
                return {};
            }
        }
        Gathered g = Gather(root);
        g.scene = &scene;
        std::vector<LayoutFault> faults;
        for (size_t i = 0; i < g.drawn.size(); ++i)
        {
            const Drawn& d = g.drawn[i];
            if (!d.checked || OutOfSight(g, i))
                continue;
            if (d.IsText())
            {
                CheckBox(d, faults);
                CheckOverlaps(g, i, faults);
                CheckCovered(g, i, faults);
                CheckOverEarlier(g, i, faults);
                CheckMaskCut(d, faults);
                CheckSize(g, d, faults);
                // The scene's pixels hold the scene's own text: its board is what it reads against.
                if (!d.inScene && d.groupAlpha >= 1.0f)
                    CheckContrast(g, i, faults);
                CheckValue(d, faults);
            }
            else
            {
                CheckSprite(d, faults);
                CheckButtonCovered(g, i, faults);
            }
        }
        return faults;
    }
}
