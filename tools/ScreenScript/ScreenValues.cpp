#include "tools/ScreenScript/ScreenValues.h"
#include "tools/ScreenScript/ScreenPoints.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "Platform/AppShell/WindowBackend.h"
#include "Platform/GameAudio/AudioController.h"
#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Invoke.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "game/events/EventDefinitions.h"
#include "game/flow/CameraHolder.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/SessionParts.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/ui/WidgetCheckBoard.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/SaveManager.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/staff/StaffViews.h"
#include "game/plugin-helpers/BlurBehind.h"
#include "game/plugin-helpers/BlurBehindNames.h"
#include "game/services/recording/StreamingBridge.h"
#include "game/ui/GameUiController.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Image.h"
#include "game/ui/office/LabRooms.h"
#include "game/ui/office/OfficeBubbleLayer.h"
#include "game/ui/office/ViewRegistry.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "game/rules/GameEvent.h"
#include "game/ui/headless/HeadlessViewRegistry.h"
#include "game/ui/office/OfficeLayout.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/office/SpeechBubbleWidget.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/saves/SaveSlotController.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/Input/Input.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/ContinuePanel.h"
#include "game/ui/panels/SaveSlotsPanel.h"
#include "game/ui/widgets/WidgetCheckStage.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/TextBase.h"
#include "game/ui/lists/ScrollEnhancer.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Controls/Slider.h"
#include "nlohmann/json.hpp"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/StopMoment.h"

namespace screenscript
{
    namespace
    {
        mrt::Ref<Game::AppRoot>& RootSlot()
        {
            // Never destroyed: the root is not let go after the engine has shut down.
            static mrt::Ref<Game::AppRoot>* s_Root = new mrt::Ref<Game::AppRoot>();
            return *s_Root;
        }
    }

    void AttachRoot(const mrt::Ref<Game::AppRoot>& root) { RootSlot() = root; }

    const mrt::Ref<Game::AppRoot>& AttachedRoot() { return RootSlot(); }

    namespace
    {

        // The staff's live bubble widgets (templates, which are inactive, left
        // out); with speaking, only those whose speech shows.
        // The office's speech bubbles that show this text now.
        double CountBubblesSaying(const std::string& text)
        {
            dynamic_array<Object*> behaviours(kMemTempAlloc);
            Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours, false);
            double n = 0;
            for (Object* object : behaviours)
                if (const auto bubble = mrt::As<Game::SpeechBubbleWidget>(static_cast<MonoBehaviour*>(object)->GetInstance()))
                {
                    if (!bubble->get_gameObject()->get_activeInHierarchy() || !bubble->speechObject ||
                        !bubble->speechObject->get_gameObject()->get_activeInHierarchy())
                        continue;
                    const auto label = bubble->speechObject->get_gameObject()->GetComponentInChildren<VezozEngine::TextMesh::MTX_TextBase>();
                    n += label && label->get_Text() && label->get_Text()->ToUtf8() == text ? 1 : 0;
                }
            return n;
        }

        double CountBubbles(bool speaking)
        {
            dynamic_array<Object*> behaviours(kMemTempAlloc);
            Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours, false);
            double n = 0;
            for (Object* object : behaviours)
                if (const auto bubble = mrt::As<Game::SpeechBubbleWidget>(static_cast<MonoBehaviour*>(object)->GetInstance()))
                {
                    if (!bubble->get_gameObject()->get_activeInHierarchy())
                        continue;
                    const bool shows = bubble->speechObject && bubble->speechObject->get_gameObject()->get_activeInHierarchy();
                    n += !speaking || shows ? 1 : 0;
                }
            return n;
        }

        // The bubbles whose task bar shows a run's progress: drawn opaque,
        // its fill image ("Fill") filled above nought.
        double CountBubblesShowingProgress()
        {
            dynamic_array<Object*> behaviours(kMemTempAlloc);
            Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours, false);
            double n = 0;
            for (Object* object : behaviours)
                if (const auto bubble = mrt::As<Game::SpeechBubbleWidget>(static_cast<MonoBehaviour*>(object)->GetInstance()))
                {
                    const mrt::Ref<Game::FillBar>& bar = bubble->taskBar;
                    if (!bubble->get_gameObject()->get_activeInHierarchy() || !bar || !bar->get_gameObject()->get_activeInHierarchy() ||
                        bar->GetAlpha() < 1.0f)
                        continue;
                    const mrt::Ref<VezozEngine::Transform> fill = bar->get_transform()->Find(mrt::Str("Fill"));
                    const mrt::Ref<VezozEngine::UI::Image> image = fill ? fill->get_gameObject()->GetComponent<VezozEngine::UI::Image>() : nullptr;
                    n += image && image->get_fillAmount() > 0.0f ? 1 : 0;
                }
            return n;
        }

        // The company of the game that is up, else null with the reason.
        Game::Company* CurrentCompany(std::string& why)
        {
            const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
            const mrt::Ref<Game::Company> company = root && root->Director ? root->Director->GetCompany() : nullptr;
            if (!company)
            {
                why = "no game is up";
                return nullptr;
            }
            return company.Get();
        }

        Transform* ChildNamed(Transform& parent, const std::string& name)
        {
            for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
            {
                Transform* child = parent.GetChild((int)i);
                if (child != nullptr && child->GetGameObjectPtr() != nullptr && name == child->GetGameObjectPtr()->GetName())
                    return child;
            }
            return nullptr;
        }

        // The managed instance of the script of that class on the object at the path.
        template <class T> mrt::Ref<T> ScriptAt(const std::string& path, const char* what, std::string& why)
        {
            for (const mrt::Ref<mrt::Object>& script : ScriptsAt(path, why))
                if (mrt::Ref<T> instance = mrt::As<T>(script))
                    return instance;
            if (why.empty())
                why = path + " has no " + what;
            return nullptr;
        }
        // The parts of the running game the values below read.
        struct SessionRecords
        {
            Game::IGameSession& session;
            const Game::DirectorServices& services;
            const Game::DirectorRunState& run;
            const Game::ClockState& clock;
            const Game::CreationState& creation;
        };

        double BookedSearchWeek(const SessionRecords& game, bool end)
        {
            const auto search = game.run.UiState ? mrt::As<Game::StaffSearch>(game.run.UiState->StaffSearch) : nullptr;
            return search ? (end ? search->EndWeek : search->StartWeek) : -1.0;
        }

        // The services of the running game's session, null (saying why) before the game is up.
        Game::DirectorServices* RunningServices(std::string& why)
        {
            const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
            Game::DirectorServices* services = Game::SessionParts::ServicesOf(root ? root->Director.Get() : nullptr);
            if (!services)
                why = "no game session";
            return services;
        }

        // A value of the running game's session; missing before the game is up.
        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfSession(F read)
        {
            return [read](const std::string&, std::string& why) -> std::optional<Value> {
                const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
                Game::IGameSession* session = root ? root->Director.Get() : nullptr;
                const Game::DirectorServices* services = Game::SessionParts::ServicesOf(session);
                const Game::DirectorRunState* run = Game::SessionParts::RunStateOf(session);
                const Game::ClockState* clock = Game::SessionParts::ClockRecordOf(session);
                const Game::CreationState* creation = Game::SessionParts::CreationRecordOf(session);
                if (!services || !run || !clock || !creation)
                {
                    why = "no game session";
                    return std::nullopt;
                }
                return NumberValue(read(SessionRecords{*session, *services, *run, *clock, *creation}));
            };
        }

        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfCompany(F read)
        {
            return [read](const std::string&, std::string& why) -> std::optional<Value> {
                Game::Company* company = CurrentCompany(why);
                if (company == nullptr)
                    return std::nullopt;
                return NumberValue(read(*company));
            };
        }
    }

    namespace
    {
        // Which of an object's window rect a value reads.
        enum class Extent
        {
            Width,
            Height,
            Left,
            Right,
            Top
        };

        // The window rect of the object at the path; false, saying why, when
        // there is none or it has no rect on the window.
        bool WindowRectAt(const std::string& path, appshell::Point& lowerLeft, appshell::Point& upperRight, std::string& why)
        {
            GameObject* object = FindObjectByPath(path);
            if (object == nullptr)
            {
                why = "no object at " + path;
                return false;
            }
            std::string how;
            if (!WindowRectOfObject(*object, lowerLeft, upperRight, how))
            {
                why = path + ": " + how;
                return false;
            }
            return true;
        }

        // The width, height, left or right edge of an object's rect on the window, in points.
        std::optional<Value> WindowExtent(const std::string& path, Extent extent, std::string& why)
        {
            appshell::Point lowerLeft, upperRight;
            if (!WindowRectAt(path, lowerLeft, upperRight, why))
                return std::nullopt;
            double points = 0.0;
            switch (extent)
            {
            case Extent::Width: points = std::fabs(upperRight.x - lowerLeft.x); break;
            case Extent::Height: points = std::fabs(upperRight.y - lowerLeft.y); break;
            case Extent::Left: points = std::min(lowerLeft.x, upperRight.x); break;
            case Extent::Right: points = std::max(lowerLeft.x, upperRight.x); break;
            case Extent::Top: points = std::min(lowerLeft.y, upperRight.y); break;
            }
            return NumberValue(std::round(points * 10.0) / 10.0);
        }

        // Two objects named "first|second": their window rects (x right, y down).
        bool TwoWindowRects(const std::string& paths, double (&a)[4], double (&b)[4], std::string& why)
        {
            const size_t bar = paths.find('|');
            if (bar == std::string::npos)
            {
                why = "give two paths, as \"first|second\"";
                return false;
            }
            const std::string names[2] = {paths.substr(0, bar), paths.substr(bar + 1)};
            double* rects[2] = {a, b};
            for (int i = 0; i < 2; ++i)
            {
                appshell::Point lowerLeft, upperRight;
                if (!WindowRectAt(names[i], lowerLeft, upperRight, why))
                    return false;
                rects[i][0] = std::min(lowerLeft.x, upperRight.x);
                rects[i][1] = std::min(lowerLeft.y, upperRight.y);
                rects[i][2] = std::max(lowerLeft.x, upperRight.x);
                rects[i][3] = std::max(lowerLeft.y, upperRight.y);
            }
            return true;
        }

        // How far the first object's rect reaches past the second's on its
        // furthest side, in points (0 when it lies within).
        std::optional<Value> OutsideBy(const std::string& paths, std::string& why)
        {
            double inner[4], outer[4];
            if (!TwoWindowRects(paths, inner, outer, why))
                return std::nullopt;
            const double past = std::max({outer[0] - inner[0], outer[1] - inner[1], inner[2] - outer[2], inner[3] - outer[3], 0.0});
            return NumberValue(std::round(past * 10.0) / 10.0);
        }

        // How far two objects' rects reach into each other, in points: the
        // smaller of the shared part's width and height (0 when apart).
        std::optional<Value> OverlapBy(const std::string& paths, std::string& why)
        {
            double a[4], b[4];
            if (!TwoWindowRects(paths, a, b, why))
                return std::nullopt;
            const double width = std::min(a[2], b[2]) - std::max(a[0], b[0]);
            const double height = std::min(a[3], b[3]) - std::max(a[1], b[1]);
            const double shared = width > 0 && height > 0 ? std::min(width, height) : 0.0;
            return NumberValue(std::round(shared * 10.0) / 10.0);
        }

        // How far apart two objects' rects stand, in points: the larger of
        // the gaps across and up (0 when they touch or reach into each other),
        // for a title that must keep clear of its cross.
        std::optional<Value> GapBy(const std::string& paths, std::string& why)
        {
            double a[4], b[4];
            if (!TwoWindowRects(paths, a, b, why))
                return std::nullopt;
            const double across = std::max(a[0], b[0]) - std::min(a[2], b[2]);
            const double up = std::max(a[1], b[1]) - std::min(a[3], b[3]);
            return NumberValue(std::round(std::max({across, up, 0.0}) * 10.0) / 10.0);
        }

        // How far the first object's centre stands across from the second's,
        // in points (a lone button in its card's middle: 0).
        std::optional<Value> OffCentreBy(const std::string& paths, std::string& why)
        {
            double a[4], b[4];
            if (!TwoWindowRects(paths, a, b, why))
                return std::nullopt;
            return NumberValue(std::round(std::abs((a[0] + a[2]) - (b[0] + b[2])) * 5.0) / 10.0);
        }
    }

    namespace
    {
        // A part of the screen in window points (x to the right, y down).
        struct WindowBox
        {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            bool empty = true;
            void Add(const appshell::Point& p)
            {
                if (empty)
                    x0 = x1 = p.x, y0 = y1 = p.y, empty = false;
                else
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            // They share more than a point each way: an edge touching is no overlap.
            bool Meets(const WindowBox& b) const
            {
                return !empty && !b.empty && std::min(x1, b.x1) - std::max(x0, b.x0) > 1.0 && std::min(y1, b.y1) - std::max(y0, b.y0) > 1.0;
            }
        };

        // The drawn bounds of every shown renderer under the transform, on the window through the camera.
        void AddDrawnBounds(Transform& transform, Camera& camera, WindowBox& box)
        {
            GameObject* owner = transform.GetGameObjectPtr();
            if (owner == nullptr || !owner->IsActiveInHierarchy())
                return;
            if (Renderer* renderer = owner->QueryComponent<Renderer>(); renderer != nullptr && renderer->GetEnabled())
            {
                const AABB& bounds = renderer->GetWorldAABB();
                const Vector3f c = bounds.m_Center, e = bounds.m_Extent;
                for (const float dx : {-1.0f, 1.0f})
                    for (const float dy : {-1.0f, 1.0f})
                    {
                        appshell::Point point;
                        std::string ignored;
                        if (WindowPointOfPixels(camera.WorldToScreenPoint(Vector3f(c.x + dx * e.x, c.y + dy * e.y, c.z), 0), point, ignored))
                            box.Add(point);
                    }
            }
            for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
                if (Transform* child = transform.GetChild((int)i))
                    AddDrawnBounds(*child, camera, box);
        }

        // The window rect of the object at the path (WindowRectAt) as a box.
        bool WindowBoxAt(const std::string& path, WindowBox& box, std::string& why)
        {
            appshell::Point a, b;
            if (!WindowRectAt(path, a, b, why))
                return false;
            box.Add(a);
            box.Add(b);
            return true;
        }

        // Whether the object is shown and what it draws under the camera
        // meets the box.
        bool DrawnMeets(GameObject* object, Camera& camera, const WindowBox& box)
        {
            if (object == nullptr || !object->IsActiveInHierarchy())
                return false;
            WindowBox drawn;
            AddDrawnBounds(*object->QueryTransform(), camera, drawn);
            return drawn.Meets(box);
        }

        // How many of the office's shown desks (the current level's, each
        // with its chair, screen and base) the object's rect on the window
        // meets: a card or panel that stands over a desk hides who works there.
        std::optional<Value> DesksUnder(const std::string& path, std::string& why)
        {
            WindowBox over;
            if (!WindowBoxAt(path, over, why))
                return std::nullopt;
            const mrt::Ref<Game::OfficeView> office = VezozEngine::Object::FindObjectOfType<Game::OfficeView>();
            const mrt::Ref<Game::OfficeLayout> layout = office ? office->GetCurrentLayout() : nullptr;
            Camera* camera = MainCamera();
            if (!layout || !layout->deskObjects || camera == nullptr)
            {
                why = "no office layout under the main camera";
                return std::nullopt;
            }
            double desks = 0;
            for (const mrt::Ref<VezozEngine::GameObject>& desk : *layout->deskObjects)
            {
                auto* native = desk ? static_cast<GameObject*>(desk->GetCachedPtr()) : nullptr;
                desks += DrawnMeets(native, *camera, over) ? 1 : 0;
            }
            return NumberValue(desks);
        }
    }

    namespace
    {
        // How many of the office items the company bought (the office
        // view's two, while shown) the object's rect on the window meets: a
        // card over one hides what the company paid for.
        std::optional<Value> ItemsUnder(const std::string& path, std::string& why)
        {
            WindowBox over;
            if (!WindowBoxAt(path, over, why))
                return std::nullopt;
            const mrt::Ref<Game::OfficeView> office = VezozEngine::Object::FindObjectOfType<Game::OfficeView>();
            Camera* camera = MainCamera();
            if (!office || camera == nullptr)
            {
                why = "no office view under the main camera";
                return std::nullopt;
            }
            double items = 0;
            for (const mrt::Ref<VezozEngine::Component>& item : {office->midLevelPropA, office->midLevelPropB})
            {
                const mrt::Ref<VezozEngine::GameObject> managed = item ? item->get_gameObject() : nullptr;
                auto* owner = managed ? static_cast<GameObject*>(managed->GetCachedPtr()) : nullptr;
                items += DrawnMeets(owner, *camera, over) ? 1 : 0;
            }
            return NumberValue(items);
        }
    }

    namespace
    {
        // How many of the office's shown desks reach past an edge of the
        // window (a desk's base or shadow drawn off the screen's bottom).
        std::optional<Value> DesksCut(std::string& why)
        {
            const mrt::Ref<Game::OfficeView> office = VezozEngine::Object::FindObjectOfType<Game::OfficeView>();
            const mrt::Ref<Game::OfficeLayout> layout = office ? office->GetCurrentLayout() : nullptr;
            Camera* camera = MainCamera();
            if (!layout || !layout->deskObjects || camera == nullptr)
            {
                why = "no office layout under the main camera";
                return std::nullopt;
            }
            const appshell::Size window = appshell::GetMainScreen().GetBoundsSize();
            double cut = 0;
            for (const mrt::Ref<VezozEngine::GameObject>& desk : *layout->deskObjects)
            {
                auto* native = desk ? static_cast<GameObject*>(desk->GetCachedPtr()) : nullptr;
                if (native == nullptr || !native->IsActiveInHierarchy())
                    continue;
                WindowBox drawn;
                AddDrawnBounds(*native->QueryTransform(), *camera, drawn);
                // Half a point of rounding either way.
                cut += !drawn.empty && (drawn.x0 < -0.5 || drawn.y0 < -0.5 || drawn.x1 > window.width + 0.5 || drawn.y1 > window.height + 0.5) ? 1 : 0;
            }
            return NumberValue(cut);
        }
    }

    namespace
    {
        // The name of the staff member whose figure lies under the pointer,
        // as the office's own pick finds it (the pointer stays where the
        // last tap went); "" where no figure is there.
        std::optional<Value> StaffUnderPointer(std::string& why)
        {
            Game::Company* company = CurrentCompany(why);
            if (company == nullptr)
                return std::nullopt;
            const mrt::Ref<Game::OfficeView> office = VezozEngine::Object::FindObjectOfType<Game::OfficeView>();
            if (!office || !office->viewRegistry)
            {
                why = "no office view with its registry";
                return std::nullopt;
            }
            const VezozEngine::Vector3 pointer = VezozEngine::Input::get_mousePosition();
            const mrt::Ref<Game::ICharacterView> view = office->StaffViewAt(pointer.x, pointer.y, 0.0f);
            if (view && company->staff)
                for (const mrt::Ref<Game::Character>& member : *company->staff)
                    if (member && office->viewRegistry->FindOrCreateView(member.Get(), true).Get() == view.Get())
                        return TextValue(member->name ? member->name->ToUtf8() : std::string());
            return TextValue("");
        }
    }

    namespace
    {
        std::optional<Value> StaffDesk(const std::string& member, std::string& why)
        {
            Game::Company* company = CurrentCompany(why);
            if (company == nullptr)
                return std::nullopt;
            const mrt::Ref<Game::OfficeView> office = VezozEngine::Object::FindObjectOfType<Game::OfficeView>();
            if (!office || !office->viewRegistry || !company->staff)
            {
                why = "no office view with its registry";
                return std::nullopt;
            }
            for (const mrt::Ref<Game::Character>& c : *company->staff)
                if (c && c->name && c->name->ToUtf8() == member)
                {
                    const auto view = mrt::As<Game::CharacterView>(office->viewRegistry->FindOrCreateView(c.Get(), true));
                    if (!view || c->seat <= 0)
                        return NumberValue(-1);
                    const VezozEngine::Vector3 desk = office->GetDeskPosition(company->officeLevel, c->seat);
                    const bool there = std::fabs(view->localX - desk.x) < 0.01 && std::fabs(view->localY - desk.y) < 0.01;
                    return NumberValue(there ? c->seat : -1);
                }
            why = "no staff member is called \"" + member + "\" (the staff:";
            for (const mrt::Ref<Game::Character>& c : *company->staff)
                why += " \"" + (c && c->name ? c->name->ToUtf8() : std::string()) + "\"";
            why += ")";
            return std::nullopt;
        }
    }

    namespace
    {
        // The slot's metadata in the running game's save store: null for a
        // slot listed as empty; why is set when there is no store to ask.
        mrt::Ref<Game::SaveSlotMetadata> SlotMetadata(const std::string& slot, std::string& why)
        {
            const Game::DirectorServices* services = RunningServices(why);
            if (!services || !services->Saves)
            {
                why = "no save store";
                return nullptr;
            }
            return Game::SaveSlotController::ParseMetadata(services->Saves->Read(mrt::String::FromUtf8(slot)));
        }

        // A flag of the recording bridge as 1 or 0, once the bridge woke.
        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfBridge(F read)
        {
            return [read](const std::string&, std::string& why) -> std::optional<Value> {
                const mrt::Ref<Game::StreamingBridge> bridge = Game::StreamingBridge::get_Instance();
                if (!bridge)
                {
                    why = "no recording bridge woke";
                    return std::nullopt;
                }
                return NumberValue(read(*bridge) ? 1 : 0);
            };
        }

        // A number read from the script component of class T on the object
        // at the path (its argument).
        template <class T, class F>
        std::function<std::optional<Value>(const std::string&, std::string&)> OfScript(const char* what, F read)
        {
            return [what, read](const std::string& path, std::string& why) -> std::optional<Value> {
                if (const mrt::Ref<T> script = ScriptAt<T>(path, what, why))
                    return NumberValue(read(*script));
                return std::nullopt;
            };
        }
    }

    namespace
    {
        // A number of a slot's record (the summary the slot list reads).
        std::optional<double> SlotRecordNumber(const std::string& slot, const char* name, std::string& why)
        {
            if (!Game::FileStore::IsSafeSlotKey(mrt::String::FromUtf8(slot)))
            {
                why = "\"" + slot + "\" is no slot name";
                return std::nullopt;
            }
            std::ifstream in(Game::FileStore::GetPath(mrt::String::FromUtf8(slot))->ToUtf8());
            const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
            if (record.is_discarded() || !record.is_object() || !record.contains(name) || !record[name].is_number())
            {
                why = "slot " + slot + " has no record with its " + name;
                return std::nullopt;
            }
            return record[name].get<double>();
        }
    }

    namespace
    {
        // The main screen's sales board, once the scene has it.
        mrt::Ref<Game::SalesChartBoard> SalesBoard(std::string& why)
        {
            const mrt::Ref<Game::SalesChartBoard> board = VezozEngine::Object::FindObjectOfType<Game::SalesChartBoard>();
            if (!board)
                why = "no sales board";
            return board;
        }

        // A figure of the board's card at a place ("1" the first), missing
        // without that card.
        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfSalesCard(F read)
        {
            return [read](const std::string& place, std::string& why) -> std::optional<Value> {
                const mrt::Ref<Game::SalesChartBoard> board = SalesBoard(why);
                char* end = nullptr;
                const long n = std::strtol(place.c_str(), &end, 10);
                if (!board)
                    return std::nullopt;
                if (end == place.c_str() || *end != '\0' || n < 1 || n > board->GetActiveCount())
                {
                    why = "the board has no card " + place;
                    return std::nullopt;
                }
                return NumberValue(read(*(*board->active)[static_cast<int32_t>(n - 1)]));
            };
        }
    }

    // The object at "Root/Child/..." (active or not); the first root of
    // that name in load order.
    namespace
    {
        // The company-record hashes kept under their labels.
        std::map<std::string, std::string>& KeptHashes()
        {
            static std::map<std::string, std::string> s_Kept;
            return s_Kept;
        }
        // The hash of the record the last load made ("" before a load).
        std::string& LoadedHash()
        {
            static std::string s_Loaded;
            return s_Loaded;
        }
    }

    void NoteLoadedRecord()
    {
        // A load makes a new company from the record. It completes in the
        // frame's routines, after the frame's game step, so at the end of the
        // frame that first shows the new company the game has not run on yet.
        static mrt::WeakRef<Game::Company> s_Seen;
        const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
        const mrt::Ref<Game::IGameSession> session = root ? root->Director : nullptr;
        const mrt::Ref<Game::Company> company = session ? session->GetCompany() : nullptr;
        if (!company || s_Seen.Lock() == company)
            return;
        s_Seen = mrt::WeakRef<Game::Company>(company);
        LoadedHash() = driver::HashCompanyRecord(*session);
    }

    bool MakeStaffSpeak(const std::string& member, const std::string& text, std::string& why)
    {
        Game::Company* company = CurrentCompany(why);
        if (company == nullptr)
            return false;
        const Game::DirectorServices* services = RunningServices(why);
        if (!services || !services->Views || !company->staff)
        {
            why = "the game has no staff views";
            return false;
        }
        for (const mrt::Ref<Game::Character>& c : *company->staff)
            if (c && c->name && c->name->ToUtf8() == member)
            {
                const mrt::Ref<Game::ICharacterView> view = mrt::As<Game::ICharacterView>(services->Views->FindOrCreateView(c.Get(), true));
                if (!view)
                {
                    why = member + " has no view in the office";
                    return false;
                }
                // The seconds the game's staff speech asks for; the bubble shows for its pop clip's length.
                view->ShowSpeech(mrt::String::FromUtf8(text), services->GameConfig ? services->GameConfig->SpeechBubbleSeconds : 2.0);
                return true;
            }
        why = "no staff member is called \"" + member + "\"";
        return false;
    }

    bool OfferGameEvent(const std::string& id, std::string& why)
    {
        Game::Company* company = CurrentCompany(why);
        if (company == nullptr)
            return false;
        const Game::DirectorServices* services = RunningServices(why);
        if (!services || !services->Container || !services->Container->HasBinding(mrt::TypeOf<Game::EventDefinitions>::Get()) ||
            !company->scheduledNotifications)
        {
            why = "the game has no events";
            return false;
        }
        const mrt::Ref<Game::EventDefinitions> definitions = services->Container->Resolve<Game::EventDefinitions>();
        for (const auto events = definitions->GetEvents(); const mrt::Ref<Game::GameEvent>& e : *events)
            if (e && e->Id && e->Id->ToUtf8() == id)
            {
                const mrt::Ref<Game::Notification> n = e->BuildNotification ? e->BuildNotification(company, nullptr) : nullptr;
                if (!n)
                {
                    why = "the event " + id + " made no notification";
                    return false;
                }
                n->delay = 0;
                company->scheduledNotifications->Insert(0, n);
                return true;
            }
        why = "no game event has the id " + id;
        return false;
    }

    bool CallScriptMethod(const std::string& path, const std::string& method, std::string& why)
    {
        const std::vector<mrt::Ref<mrt::Object>> scripts = ScriptsAt(path, why);
        for (const mrt::Ref<mrt::Object>& script : scripts)
            if (const mrt::MethodInfo* info = script ? script->GetClass()->FindMethod(method, 0) : nullptr)
            {
                mrt::Ref<mrt::Exception> exception;
                mrt::Invoke(info, script.Get(), nullptr, 0, &exception);
                if (!exception)
                    return true;
                why = method + " threw " + exception->GetClass()->FullName();
                return false;
            }
        if (why.empty())
            why = "no script on " + path + " has the method " + method;
        return false;
    }

    GameObject* FindObjectByPath(const std::string& path)
    {
        std::vector<std::string> parts;
        std::string part;
        std::istringstream in(path);
        while (std::getline(in, part, '/'))
            if (!part.empty())
                parts.push_back(part);
        if (parts.empty())
            return nullptr;
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
        std::sort(objects.begin(), objects.end(), [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        for (Object* object : objects)
        {
            GameObject* root = static_cast<GameObject*>(object);
            Transform* transform = root->QueryTransform();
            if (transform == nullptr || transform->GetParent() != nullptr || parts[0] != root->GetName())
                continue;
            for (size_t i = 1; i < parts.size() && transform != nullptr; ++i)
                transform = ChildNamed(*transform, parts[i]);
            if (transform != nullptr)
                return transform->GetGameObjectPtr();
        }
        return nullptr;
    }

    std::string Value::Describe() const
    {
        if (isText)
            return "\"" + text + "\"";
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.17g", number);
        return buffer;
    }

    const std::vector<NamedValue>& ValueTable()
    {
        static const std::vector<NamedValue> s_Table = {
            {"cash", false, OfCompany([](const Game::Company& c) { return c.cash; })},
            // The blur behind the panels: its global keyword, and the blurred
            // copy the covers show (its width, 0 while none exists).
            {"blur-keyword", false,
             [](const std::string&, std::string&) -> std::optional<Value> {
                 const GlobalShaderState* state = GlobalShaderState::Get();
                 const int32_t keyword = GetShaderKeywordIndex(Game::PluginHelpers::BlurBehindNames::kKeyword, 1 /* a script's keyword */);
                 return NumberValue(state != nullptr && state->keywords.IsEnabled(keyword) ? 1.0 : 0.0);
             }},
            {"blur-texture", false,
             [](const std::string&, std::string&) -> std::optional<Value> {
                 const mrt::Ref<VezozEngine::RenderTexture> blurred = Game::PluginHelpers::BlurBehind::BlurredTexture();
                 return NumberValue(VezozEngine::Object::op_Implicit(blurred) ? (double)blurred->get_width() : 0.0);
             }},
            {"company-name", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 Game::Company* company = CurrentCompany(why);
                 if (company == nullptr)
                     return std::nullopt;
                 return TextValue(company->name ? company->name->ToUtf8() : std::string());
             }},
            // The founder's (the first staff member's) gender and look A; -1 without one.
            {"founder-gender", false,
             OfCompany([](const Game::Company& c) {
                 const mrt::Ref<Game::Character> founder = c.GetFirstStaff();
                 return founder ? (double)founder->gender : -1.0;
             })},
            {"founder-look-a", false,
             OfCompany([](const Game::Company& c) {
                 const mrt::Ref<Game::Character> founder = c.GetFirstStaff();
                 return founder && founder->condition ? (double)founder->condition->appearanceA : -1.0;
             })},
            {"week", false, OfCompany([](const Game::Company& c) { return std::floor(c.week); })},
            {"staff", false, OfCompany([](const Game::Company& c) { return c.staff ? (double)c.staff->Count() : 0.0; })},
            {"released", false, OfCompany([](const Game::Company& c) { return c.releasedGames ? (double)c.releasedGames->Count() : 0.0; })},
            // The released games taken off the market by the player (service games).
            {"withdrawn", false, OfCompany([](const Game::Company& c) {
                 double n = 0;
                 if (c.releasedGames)
                     for (const mrt::Ref<Game::GameProject>& g : *c.releasedGames)
                         n += g && g->details && g->details->Withdrawn ? 1 : 0;
                 return n;
             })},
            {"notifications", false,
             OfCompany([](const Game::Company& c) { return c.notificationQueue ? (double)c.notificationQueue->Count() : 0.0; })},
            // The cash log: its entries, the last one's amount and label ("" without one).
            {"cash-log-entries", false, OfCompany([](const Game::Company& c) { return c.cashLog ? (double)c.cashLog->Count() : 0.0; })},
            {"cash-log-amount", false,
             OfCompany([](const Game::Company& c) { return c.cashLog && c.cashLog->Count() > 0 ? (*c.cashLog)[c.cashLog->Count() - 1]->amount : 0.0; })},
            {"cash-log-label", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 Game::Company* company = CurrentCompany(why);
                 if (company == nullptr)
                     return std::nullopt;
                 const bool any = company->cashLog && company->cashLog->Count() > 0;
                 const mrt::Ref<mrt::String> label = any ? (*company->cashLog)[company->cashLog->Count() - 1]->label : nullptr;
                 return TextValue(label ? label->ToUtf8() : std::string());
             }},
            // The booked staff search's start and end weeks (-1 while none runs).
            {"booking-start-week", false, OfSession([](const SessionRecords& g) { return BookedSearchWeek(g, false); })},
            {"booking-end-week", false, OfSession([](const SessionRecords& g) { return BookedSearchWeek(g, true); })},
            // The office: the camera's room (-1 before it has one), the left
            // room's share and the office camera's x.
            {"current-room", false,
             OfCompany([](const Game::Company& c) {
                 return c.progress && c.progress->CameraStop.HasValue() ? (double)c.progress->CameraStop.Value() : -1.0;
             })},
            {"left-room-share", false, OfCompany([](const Game::Company& c) { return c.progress ? c.progress->LabABudgetShare : 0.0; })},
            {"office-camera-x", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 dynamic_array<Object*> behaviours(kMemTempAlloc);
                 Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours, false);
                 for (Object* object : behaviours)
                     if (const auto holder = mrt::As<Game::CameraHolder>(static_cast<MonoBehaviour*>(object)->GetInstance()))
                         return NumberValue(holder->GetCameraPosition().x);
                 why = "no office camera";
                 return std::nullopt;
             }},
            // The staff in the office: the member a tap picks, its level, the
            // hire spot's desk (-1 while hidden), the staff's bubbles on the
            // overlay and how many of them show a speech.
            {"tapped-staff", false, [](const std::string&, std::string& why) { return StaffUnderPointer(why); }},
            // The named member's desk while its figure stands there (the
            // office's place of that desk), -1 while it stands elsewhere or
            // has no figure.
            {"staff-desk", true, [](const std::string& member, std::string& why) { return StaffDesk(member, why); }},
            // 1 while the office's building animator plays its celebration
            // state, 0 while it rests; missing without an animator there.
            {"office-celebrating", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::OfficeView> office = VezozEngine::Object::FindObjectOfType<Game::OfficeView>();
                 const mrt::Ref<VezozEngine::Animator> animator =
                     office && VezozEngine::Object::op_Inequality(office->buildingAnimator, nullptr)
                         ? office->buildingAnimator->GetComponent<VezozEngine::Animator>()
                         : nullptr;
                 if (VezozEngine::Object::op_Equality(animator, nullptr))
                 {
                     why = "the office has no building animator";
                     return std::nullopt;
                 }
                 if (!animator->get_hasBoundPlayables())
                 {
                     why = "the building animator plays no controller";
                     return std::nullopt;
                 }
                 const int32_t playing = animator->GetCurrentStateInfo(0).m_Name;
                 return NumberValue(playing == VezozEngine::Animator::StringToHash(mrt::Str(u"Celebrate")) ? 1.0 : 0.0);
             }},
            {"office-level", false, OfCompany([](const Game::Company& c) { return (double)c.officeLevel; })},
            // What the developers' panel grants: points, researched items,
            // engines, and the extensions (1 the first, 2 the second, 3 both).
            {"research-points", false, OfCompany([](const Game::Company& c) { return (double)c.researchPoints; })},
            {"researched", false, OfCompany([](const Game::Company& c) { return c.researched ? (double)c.researched->Count() : 0.0; })},
            {"engines", false, OfCompany([](const Game::Company& c) { return c.researchBundles ? (double)c.researchBundles->Count() : 0.0; })},
            {"extensions-open", false, OfCompany([](const Game::Company& c) {
                 return c.progress ? (c.progress->extensionAOpen ? 1.0 : 0.0) + (c.progress->extensionBOpen ? 2.0 : 0.0) : 0.0;
             })},
            {"hire-desk", false, OfSession([](const SessionRecords& g) {
                 const auto views = mrt::As<Game::HeadlessViewRegistry>(g.services.Views);
                 return views && views->hireSpotShown ? (double)views->hireSpotDesk : -1.0;
             })},
            // The points rising over the labs' workers now.
            {"lab-points", false, OfSession([](const SessionRecords& g) {
                 const auto views = mrt::As<Game::ViewRegistry>(g.services.Views);
                 return views ? (double)views->GetLabRooms()->get_SymbolsInFlight() : 0.0;
             })},
            // The staff's points in flight over their figures and to the counters.
            {"staff-points", false, OfSession([](const SessionRecords& g) {
                 const auto views = mrt::As<Game::ViewRegistry>(g.services.Views);
                 const auto bubbles = views ? mrt::As<Game::OfficeBubbleLayer>(views->pointBubbles) : nullptr;
                 return bubbles ? (double)bubbles->get_BubblesInFlight() : 0.0;
             })},
            {"bubbles", false, [](const std::string&, std::string&) -> std::optional<Value> { return NumberValue(CountBubbles(false)); }},
            {"bubbles-speaking", false, [](const std::string&, std::string&) -> std::optional<Value> { return NumberValue(CountBubbles(true)); }},
            {"bubbles-saying", true, [](const std::string& text, std::string&) -> std::optional<Value> { return NumberValue(CountBubblesSaying(text)); }},
            {"bubbles-progress", false, [](const std::string&, std::string&) -> std::optional<Value> { return NumberValue(CountBubblesShowingProgress()); }},
            // The yearly show: the booked stand's value (-1 while none is
            // booked) and the current game's bonus points (0 without one).
            {"booked-offer", false, OfCompany([](const Game::Company& c) { return c.officeOffer.HasValue() ? c.officeOffer.Value() : -1.0; })},
            {"project-bonus", false, OfCompany([](const Game::Company& c) { return c.currentProject ? c.currentProject->bonus : 0.0; })},
            // The total the final score recorded as the best.
            {"final-score", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 dynamic_array<Object*> behaviours(kMemTempAlloc);
                 Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours, false);
                 for (Object* object : behaviours)
                     if (const auto panel = mrt::As<Game::FinalScorePanel>(static_cast<MonoBehaviour*>(object)->GetInstance()))
                         if (panel->get_RecordedTotal().HasValue())
                             return NumberValue(panel->get_RecordedTotal().Value());
                 why = "no final score has recorded its total";
                 return std::nullopt;
             }},
            {"slider-value", true,
             OfScript<VezozEngine::UI::Slider>("slider", [](VezozEngine::UI::Slider& slider) { return (double)slider.get_value(); })},
            {"clicks", true, OfScript<Game::WidgetCheckBoard>("widget-check board", [](Game::WidgetCheckBoard& board) { return (double)board.clicks; })},
            {"active", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 GameObject* object = FindObjectByPath(path);
                 if (object == nullptr)
                 {
                     why = "no object at " + path;
                     return std::nullopt;
                 }
                 return NumberValue(object->IsActiveInHierarchy() ? 1.0 : 0.0);
             }},
            // The name of the sprite an image shows ("" for none: the default white square).
            {"sprite", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<VezozEngine::UI::Image> image = ScriptAt<VezozEngine::UI::Image>(path, "image", why);
                 if (!image)
                     return std::nullopt;
                 const mrt::Ref<VezozEngine::Sprite> sprite = image->get_activeSprite();
                 return TextValue(sprite ? sprite->get_name()->ToUtf8() : "");
             }},
            // Whether an image is drawn: active and its canvas renderer not
            // culled; and the alpha of its tint.
            {"drawn", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<VezozEngine::UI::Image> image = ScriptAt<VezozEngine::UI::Image>(path, "image", why);
                 if (!image)
                     return std::nullopt;
                 const mrt::Ref<VezozEngine::CanvasRenderer> renderer = image->get_canvasRenderer();
                 const bool drawn = image->get_isActiveAndEnabled() && VezozEngine::Object::op_Implicit(renderer) && !renderer->get_cull();
                 return NumberValue(drawn ? 1.0 : 0.0);
             }},
            {"tint-alpha", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<VezozEngine::UI::Image> image = ScriptAt<VezozEngine::UI::Image>(path, "image", why);
                 if (!image)
                     return std::nullopt;
                 return NumberValue(image->get_color().a);
             }},
            // An image's colour, "r g b" to two decimals (an icon tinted into its background vanishes).
            {"tint", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<VezozEngine::UI::Image> image = ScriptAt<VezozEngine::UI::Image>(path, "image", why);
                 if (!image)
                     return std::nullopt;
                 const VezozEngine::Color c = image->get_color();
                 char text[48];
                 std::snprintf(text, sizeof(text), "%.2f %.2f %.2f", c.r, c.g, c.b);
                 return TextValue(text);
             }},
            // The sprite the running game's UI finds under a name ("" for none).
            {"ui-sprite", true,
             [](const std::string& name, std::string& why) -> std::optional<Value> {
                 const Game::DirectorServices* services = RunningServices(why);
                 const auto ui = services ? mrt::As<Game::GameUiController>(services->GameUiController) : nullptr;
                 if (!ui)
                 {
                     why = "no game is running";
                     return std::nullopt;
                 }
                 const auto sprite = mrt::As<VezozEngine::Sprite>(ui->GetSprite(mrt::String::FromUtf8(name)));
                 return TextValue(sprite ? sprite->get_name()->ToUtf8() : "");
             }},
            // A list's scrolling: the scroll rect's speed, and the factor its
            // enhancer's last release gave the velocity (the chain of quick
            // flicks so far picks it; 1 outside a chain).
            {"scroll-velocity", true,
             OfScript<VezozEngine::UI::ScrollRect>("scroll rect", [](VezozEngine::UI::ScrollRect& scroll) { return (double)scroll.get_velocity().get_magnitude(); })},
            {"flick-factor", true, OfScript<Game::ScrollEnhancer>("scroll enhancer", [](Game::ScrollEnhancer& e) {
                 const auto& factors = e.flickMultipliers;
                 if (e.chainCount == 0 || !factors || factors->Count() == 0)
                     return 1.0;
                 // As the settings write it (2.2, not the float's 2.2000000476...).
                 return std::round((*factors)[std::min(e.chainCount, factors->Count()) - 1] * 1000.0) / 1000.0;
             })},
            // A list's content as it scrolls.
            {"anchored-x", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 GameObject* object = FindObjectByPath(path);
                 UI::RectTransform* rect = object != nullptr ? object->QueryComponent<UI::RectTransform>() : nullptr;
                 if (rect == nullptr)
                 {
                     why = "no rect transform at " + path;
                     return std::nullopt;
                 }
                 return NumberValue(rect->GetAnchoredPosition().x);
             }},
            // Where an arrow's art points on the screen: its own x axis
            // through every parent's turn and mirror.
            {"facing", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 GameObject* object = FindObjectByPath(path);
                 Transform* transform = object != nullptr ? object->QueryTransform() : nullptr;
                 if (transform == nullptr)
                 {
                     why = "no object at " + path;
                     return std::nullopt;
                 }
                 const Vector3f along = transform->TransformDirection(Vector3f(1.0f, 0.0f, 0.0f));
                 if (std::fabs(along.x) >= std::fabs(along.y))
                     return TextValue(along.x >= 0.0f ? "right" : "left");
                 return TextValue(along.y >= 0.0f ? "up" : "down");
             }},
            // A column's content as it scrolls.
            {"anchored-y", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 GameObject* object = FindObjectByPath(path);
                 UI::RectTransform* rect = object != nullptr ? object->QueryComponent<UI::RectTransform>() : nullptr;
                 if (rect == nullptr)
                 {
                     why = "no rect transform at " + path;
                     return std::nullopt;
                 }
                 return NumberValue(rect->GetAnchoredPosition().y);
             }},
            // An object's rect on the window, in its points (a control's size
            // under a finger or a mouse).
            {"window-width", true, [](const std::string& path, std::string& why) { return WindowExtent(path, Extent::Width, why); }},
            {"window-height", true, [](const std::string& path, std::string& why) { return WindowExtent(path, Extent::Height, why); }},
            // Its edges, so that a check can say two objects stand apart.
            {"window-left", true, [](const std::string& path, std::string& why) { return WindowExtent(path, Extent::Left, why); }},
            {"window-right", true, [](const std::string& path, std::string& why) { return WindowExtent(path, Extent::Right, why); }},
            {"window-top", true, [](const std::string& path, std::string& why) { return WindowExtent(path, Extent::Top, why); }},
            // Of two objects ("first|second"): how far the first reaches out
            // of the second (a dialog's button past its edge), and how far
            // they reach into each other (a text under a button).
            {"outside-by", true, [](const std::string& paths, std::string& why) { return OutsideBy(paths, why); }},
            {"overlap-by", true, [](const std::string& paths, std::string& why) { return OverlapBy(paths, why); }},
            {"gap-by", true, [](const std::string& paths, std::string& why) { return GapBy(paths, why); }},
            {"off-centre-by", true, [](const std::string& paths, std::string& why) { return OffCentreBy(paths, why); }},
            // The office's desks the object stands over (the development card must leave them in sight).
            {"desks-under", true, [](const std::string& path, std::string& why) { return DesksUnder(path, why); }},
            {"items-under", true, [](const std::string& path, std::string& why) { return ItemsUnder(path, why); }},
            {"desks-cut", false, [](const std::string&, std::string& why) { return DesksCut(why); }},
            // An object's own scale along x (what an animator's scale curve writes).
            {"scale-x", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 GameObject* object = FindObjectByPath(path);
                 Transform* transform = object != nullptr ? object->QueryComponent<Transform>() : nullptr;
                 if (transform == nullptr)
                 {
                     why = "no transform at " + path;
                     return std::nullopt;
                 }
                 return NumberValue(transform->GetLocalScale().x);
             }},
            // The name hash of the state an object's animator plays on its
            // first layer; 0 while it plays no controller.
            {"animator-state", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 // Reached through a script of the object, as the game's code reaches it.
                 mrt::Ref<VezozEngine::Animator> animator;
                 for (const mrt::Ref<mrt::Object>& script : ScriptsAt(path, why))
                     if (const auto component = mrt::As<VezozEngine::Component>(script); component && !animator)
                         animator = component->GetComponent<VezozEngine::Animator>();
                 if (VezozEngine::Object::op_Equality(animator, nullptr))
                 {
                     why = "no animator at " + path;
                     return std::nullopt;
                 }
                 return NumberValue(animator->get_hasBoundPlayables() ? (double)animator->GetCurrentStateInfo(0).m_Name : 0.0);
             }},
            // Screen recording as the settings page reads it: available, and the record button shown.
            {"recording-available", false, OfBridge([](const Game::StreamingBridge& b) { return b.get_IsAvailable(); })},
            {"recording-overlay", false, OfBridge([](const Game::StreamingBridge& b) { return b.get_OverlayShown(); })},
            // The music item the sound's toolkit plays now, "" for none.
            {"music", false,
             [](const std::string&, std::string&) -> std::optional<Value> {
                 const auto playing = gameaudio::AudioController::Get().CurrentMusic();
                 return TextValue(playing ? playing->item : std::string());
             }},
            {"click-count", true,
             OfScript<Game::WidgetCheckStage>("widget-check stage", [](Game::WidgetCheckStage& stage) { return (double)stage.get_Clicks(); })},
            {"visible-characters", true,
             OfScript<VezozEngine::TextMesh::MTX_TextBase>("mesh text",
                                                         [](VezozEngine::TextMesh::MTX_TextBase& text) { return (double)text.get_VisibleCharacterCount(); })},
            {"ui-state", false, [](const std::string&, std::string&) -> std::optional<Value> { return TextValue(driver::CurrentFlowStateName(AttachedRoot())); }},
            // The screen's own UI state (the main screen's "InGame"), "" before the screen has its states.
            {"screen-state", false,
             [](const std::string&, std::string&) -> std::optional<Value> {
                 const mrt::Ref<Game::UiStateHost> host = Game::UiStateHost::Current();
                 const mrt::Ref<mrt::String> name = host ? host->get_CurrentStateName() : nullptr;
                 return TextValue(name ? name->ToUtf8() : std::string());
             }},
            // The root's debug switch (the developers' panel shows while it is on).
            {"debug-gui", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
                 if (!root)
                 {
                     why = "there is no application root";
                     return std::nullopt;
                 }
                 return NumberValue(root->get_ShowDebugGui() ? 1.0 : 0.0);
             }},
            // The game stands while a panel or the command menu holds it.
            {"paused", false, OfSession([](const SessionRecords& g) { return g.session.IsPausedBy(true) ? 1.0 : 0.0; })},
            // The settings the main menu's settings pages change: a key of
            // the settings store ("" when never written), the sound switch,
            // the hint mode "off", a notification category's flag and the
            // interface language's code.
            {"setting", true,
             [](const std::string& key, std::string& why) -> std::optional<Value> {
                 const Game::DirectorServices* services = RunningServices(why);
                 if (!services || !services->Saves)
                 {
                     why = "no settings store";
                     return std::nullopt;
                 }
                 const mrt::Ref<mrt::String> text = services->Saves->Read(mrt::String::FromUtf8(key));
                 return TextValue(text ? text->ToUtf8() : std::string());
             }},
            {"sound-on", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
                 if (!root || !root->sound)
                 {
                     why = "no sound";
                     return std::nullopt;
                 }
                 return NumberValue(root->sound->IsSoundOn() ? 1.0 : 0.0);
             }},
            {"hints-off", false,
             OfSession([](const SessionRecords& g) {
                 auto settings = mrt::New<Game::PersistentSettings>();
                 settings->saveManager = mrt::As<Game::SaveManager>(g.services.Saves);
                 return settings->saveManager && settings->IsHintsOff() ? 1.0 : 0.0;
             })},
            {"notify-switch", true,
             [](const std::string& category, std::string& why) -> std::optional<Value> {
                 const Game::DirectorServices* services = RunningServices(why);
                 char* end = nullptr;
                 const long n = std::strtol(category.c_str(), &end, 10);
                 if (!services || !services->Saves || end == category.c_str() || *end != '\0')
                 {
                     why = "no store, or \"" + category + "\" is no category";
                     return std::nullopt;
                 }
                 return NumberValue(services->Saves->GetNotificationSwitch(static_cast<int32_t>(n)) ? 1.0 : 0.0);
             }},
            {"language", false,
             [](const std::string&, std::string&) -> std::optional<Value> {
                 const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
                 const mrt::Ref<mrt::String> code = root ? root->get_LanguageCode() : nullptr;
                 return TextValue(code ? code->ToUtf8() : std::string());
             }},
            {"creation-step", false, OfSession([](const SessionRecords& g) { return (double)g.creation.CreationStep; })},
            // The current stage's share of focus area 0 to 2, from the
            // slider values the stage keeps.
            {"focus-share", true,
             [](const std::string& area, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::AppRoot>& root = AttachedRoot();
                 Game::IGameSession* session = root ? root->Director.Get() : nullptr;
                 const mrt::Ref<Game::Company> company = session ? session->GetCompany() : nullptr;
                 Game::DirectorCreation* creation = Game::SessionParts::AreasOf(session).creation;
                 if (!creation || !company || !company->currentProject)
                 {
                     why = "no game in development";
                     return std::nullopt;
                 }
                 if (area.size() != 1 || area[0] < '0' || area[0] > '2')
                 {
                     why = "\"" + area + "\" is no focus area (0 to 2)";
                     return std::nullopt;
                 }
                 std::vector<double> values = creation->StageDefaults[static_cast<size_t>(creation->CurrentStage() - 1)];
                 values.resize(3, 0.0);
                 return NumberValue(Game::CreationState::NormalizeShares(values)[static_cast<size_t>(area[0] - '0')]);
             }},
            {"command-menu", true,
             OfScript<Game::MainScreenPanel>("main screen", [](Game::MainScreenPanel& screen) { return screen.get_IsCommandMenuOpen() ? 1.0 : 0.0; })},
            // The start screen's button caption, "" before it is up.
            {"start-caption", false,
             [](const std::string&, std::string&) -> std::optional<Value> {
                 const mrt::Ref<Game::ContinuePanel> start = VezozEngine::Object::FindObjectOfType<Game::ContinuePanel>();
                 const bool up = start && VezozEngine::Object::op_Implicit(start->continueLabel);
                 return TextValue(up && start->continueLabel->get_Text() ? start->continueLabel->get_Text()->ToUtf8() : std::string());
             }},
            // The rows of the save-slot list (the autosave and new-game rows included).
            {"slot-rows", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::SaveSlotsPanel> slots = VezozEngine::Object::FindObjectOfType<Game::SaveSlotsPanel>();
                 if (!slots || !VezozEngine::Object::op_Implicit(slots->listContent))
                 {
                     why = "no save-slot list";
                     return std::nullopt;
                 }
                 return NumberValue(slots->listContent->get_childCount());
             }},
            // A slot's record: how far the company has played past the week it
            // holds, and the seconds since it was saved on the game's clock
            // (below 0 for a record saved by a run whose clock went further).
            {"slot-weeks-behind", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 Game::Company* company = CurrentCompany(why);
                 const std::optional<double> week = company ? SlotRecordNumber(slot, "week", why) : std::nullopt;
                 if (!week)
                     return std::nullopt;
                 return NumberValue(company->week - *week);
             }},
            // The week and the cash the slot's record was saved with.
            {"slot-week", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 const std::optional<double> week = SlotRecordNumber(slot, "week", why);
                 return week ? std::optional<Value>(NumberValue(*week)) : std::nullopt;
             }},
            {"slot-cash", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 const std::optional<double> cash = SlotRecordNumber(slot, "cash", why);
                 return cash ? std::optional<Value>(NumberValue(*cash)) : std::nullopt;
             }},
            {"slot-age", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 const std::optional<double> saved = SlotRecordNumber(slot, "saveTime", why);
                 if (!saved)
                     return std::nullopt;
                 return NumberValue((Game::GameDate::NowMilliseconds() - *saved) / 1000.0);
             }},
            // The sha-256 of the running company's save record, as the
            // driver's week hashes print it; and whether it is the hash first
            // read under the label (that first read keeps it and gives 1). The
            // record counts the play time of the wall clock also while the
            // game is paused, so it changes under the main menu too.
            {"company-hash", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 return session ? std::optional<Value>(TextValue(driver::HashCompanyRecord(*session))) : std::nullopt;
             }},
            {"company-hash-kept", true,
             [](const std::string& label, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 const std::string hash = driver::HashCompanyRecord(*session);
                 const auto [kept, first] = KeptHashes().emplace(label, hash);
                 return NumberValue(first || kept->second == hash ? 1.0 : 0.0);
             }},
            // The same for the company record saved in a slot: its first read
            // keeps the hash under "slot:<slot>" (and gives 1), later reads say
            // whether the slot still holds that record.
            {"slot-hash-kept", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::IGameSession> session = RunningSession(why);
                 if (!session)
                     return std::nullopt;
                 if (!Game::FileStore::IsSafeSlotKey(mrt::String::FromUtf8(slot)))
                 {
                     why = "\"" + slot + "\" is no slot name";
                     return std::nullopt;
                 }
                 const mrt::Ref<mrt::String> key = mrt::Str(Game::FileStore::kSlotPrefix) + mrt::String::FromUtf8(slot);
                 std::ifstream in(Game::FileStore::GetPath(key)->ToUtf8(), std::ios::binary);
                 const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                 const std::string hash = driver::HashSavedCompanyRecord(*session, mrt::String::FromUtf8(text));
                 if (hash.empty())
                 {
                     why = "slot " + slot + " holds no saved company";
                     return std::nullopt;
                 }
                 const auto [kept, first] = KeptHashes().emplace("slot:" + slot, hash);
                 return NumberValue(first || kept->second == hash ? 1.0 : 0.0);
             }},
            // Whether the record the last load made, as it stood before the
            // loaded game ran on, hashes equal to the one kept under the label
            // ("slot:1": the one slot-hash-kept(1) kept).
            {"loaded-hash-kept", true,
             [](const std::string& label, std::string& why) -> std::optional<Value> {
                 const auto kept = KeptHashes().find(label);
                 if (kept == KeptHashes().end())
                 {
                     why = "no hash is kept under \"" + label + "\"";
                     return std::nullopt;
                 }
                 if (LoadedHash().empty())
                 {
                     why = "no game has been loaded";
                     return std::nullopt;
                 }
                 return NumberValue(kept->second == LoadedHash() ? 1.0 : 0.0);
             }},
            // The save transfer's: the clipboard and a slot's metadata as the
            // save store holds it.
            {"clipboard", false,
             [](const std::string&, std::string&) -> std::optional<Value> {
                 const mrt::Ref<mrt::String> text = VezozEngine::GUIUtility::get_systemCopyBuffer();
                 return TextValue(text ? text->ToUtf8() : std::string());
             }},
            {"slot-key", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::SaveSlotMetadata> metadata = SlotMetadata(slot, why);
                 if (!metadata)
                 {
                     if (why.empty())
                         why = "slot " + slot + " holds no save";
                     return std::nullopt;
                 }
                 return TextValue(metadata->slotKey ? metadata->slotKey->ToUtf8() : std::string());
             }},
            {"slot-empty", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::SaveSlotMetadata> metadata = SlotMetadata(slot, why);
                 if (!why.empty())
                     return std::nullopt;
                 return NumberValue(metadata ? 0.0 : 1.0);
             }},
            {"save-file", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<mrt::String> key = mrt::Str(Game::FileStore::kSlotPrefix) + mrt::String::FromUtf8(slot);
                 if (!Game::FileStore::IsSafeSlotKey(mrt::String::FromUtf8(slot)))
                 {
                     why = "\"" + slot + "\" is no slot name";
                     return std::nullopt;
                 }
                 std::error_code ec;
                 return NumberValue(std::filesystem::is_regular_file(Game::FileStore::GetPath(key)->ToUtf8(), ec) ? 1.0 : 0.0);
             }},
            // The main screen's sales board: its cards, and a card's week
            // columns and whether its drawer is open.
            {"sales-cards", false,
             [](const std::string&, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::SalesChartBoard> board = SalesBoard(why);
                 return board ? std::optional<Value>(NumberValue(board->GetActiveCount())) : std::nullopt;
             }},
            {"card-weeks", true, OfSalesCard([](const Game::GameCard& card) { return card.markers ? (double)card.markers->Count() : 0.0; })},
            {"card-expanded", true, OfSalesCard([](const Game::GameCard& card) { return card.get_IsExpanded() ? 1.0 : 0.0; })},
            {"card-kind", true, OfSalesCard([](const Game::GameCard& card) { return (double)card.get_Kind(); })},
            {"game-speed", false, OfSession([](const SessionRecords& g) { return g.clock.GameSpeed; })},
            {"game-ms", false, OfSession([](const SessionRecords& g) { return g.clock.ElapsedGameMs; })},
        };
        return s_Table;
    }

    std::vector<mrt::Ref<mrt::Object>> ScriptsAt(const std::string& path, std::string& why)
    {
        std::vector<mrt::Ref<mrt::Object>> scripts;
        GameObject* object = FindObjectByPath(path);
        if (object == nullptr)
        {
            why = "no object at " + path;
            return scripts;
        }
        for (size_t i = 0; i < object->GetComponentCount(); ++i)
            if (Vezoz::Component* component = object->GetComponentAtIndex(i); component != nullptr && component->Is<MonoBehaviour>())
                if (mrt::Ref<mrt::Object> instance = static_cast<MonoBehaviour*>(component)->GetInstance())
                    scripts.push_back(instance);
        return scripts;
    }

    const NamedValue* FindValue(const std::string& name)
    {
        for (const NamedValue& value : ValueTable())
            if (name == value.name)
                return &value;
        for (const NamedValue& value : ReleaseValueTable())
            if (name == value.name)
                return &value;
        for (const NamedValue& value : CreationValueTable())
            if (name == value.name)
                return &value;
        for (const NamedValue& value : EventValueTable())
            if (name == value.name)
                return &value;
        for (const NamedValue& value : PageValueTable())
            if (name == value.name)
                return &value;
        for (const NamedValue& value : ListValueTable())
            if (name == value.name)
                return &value;
        return nullptr;
    }
}
