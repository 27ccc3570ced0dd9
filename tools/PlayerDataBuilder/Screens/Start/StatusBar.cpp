#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Start/StartScreen.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Start
{
    using namespace Screens;

    namespace
    {
        const VezozEngine::Color kBar(0.10f, 0.12f, 0.16f, 0.92f);
        const VezozEngine::Color kMark(0.30f, 0.70f, 0.45f, 1.0f);
    }

    bool PlanStatusBar(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        GameObject* object = Canvas(scene, "Status Bar", 3);
        GameObject* undocked = scene.UIObject("Undocked", object, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(640.0f, 64.0f)));
        GameObject* docked = scene.UIObject("Docked", object, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(480.0f, 64.0f)));
        GameObject* content = scene.UIObject("Content", undocked, RectLayout::Stretch());
        Widgets::Sprite(scene, *content, "RoundedRect", kBar, Widgets::kImageSliced);
        GameObject* cells = scene.UIObject("Cells", content, RectLayout::Stretch(20.0f, 0.0f, 20.0f, 0.0f));
        MonoBehaviour* grid = scene.Script(*cells, UIScript("GridLayoutGroup"));
        scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(200.0f, 64.0f));
        // The figures, each in its cell.
        MonoBehaviour* cash = nullptr;
        MonoBehaviour* date = nullptr;
        MonoBehaviour* fans = nullptr;
        GameObject* cashCell = Label(scene, cells, "Cash", RectLayout::Stretch(), "", 30.0f, kBody, &cash);
        GameObject* dateCell = Label(scene, cells, "Date", RectLayout::Stretch(), "", 24.0f, kBody, &date);
        Label(scene, cells, "Fans", RectLayout::Stretch(), "", 24.0f, kBody, &fans);
        GameObject* extra = scene.UIObject("Coin", cashCell, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(14.0f, 0.0f), Vector2f(20.0f, 20.0f)));
        Widgets::Sprite(scene, *extra, "Circle", kHeading);
        std::vector<Object*> marks;
        for (int i = 0; i < 4; ++i)
        {
            const std::string name = "Mark" + std::to_string(i);
            GameObject* mark = scene.UIObject(name.c_str(), dateCell, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(-27.0f + 18.0f * i, 8.0f), Vector2f(12.0f, 6.0f)));
            Widgets::Sprite(scene, *mark, "RoundedRect", kMark, Widgets::kImageSliced);
            marks.push_back(mark);
        }
        // The captions over the figures; the compact bar leaves them out.
        GameObject* full = scene.UIObject("Full", content, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, -14.0f), Vector2f(600.0f, 24.0f)));
        MonoBehaviour* caption = nullptr;
        Label(scene, full, "Caption", RectLayout::Stretch(), "cash           date           fans", 18.0f, kMuted, &caption);

        MonoBehaviour* bar = Panel(scene, *object, "CompanyStatusBar");
        SceneFields& fields = scene.fields;
        fields.SetObject(bar, "settings", FindSceneScript(scene.build(), "GameConfig"));
        fields.SetObject(bar, "cashText", cash);
        fields.SetObject(bar, "dateText", date);
        fields.SetObject(bar, "fansText", fans);
        fields.SetObject(bar, "extraObject", extra);
        fields.SetObjects(bar, "weekMarks", marks);
        fields.SetObject(bar, "cellGrid", grid);
        fields.SetObject(bar, "fullLayoutObject", full);
        fields.SetObject(bar, "content", content->QueryComponent<Transform>());
        fields.SetObject(bar, "dockedParent", docked->QueryComponent<Transform>());
        fields.SetObject(bar, "undockedParent", undocked->QueryComponent<Transform>());
        fields.SetObject(bar, "cashShakeTarget", cashCell->QueryComponent<Transform>());
        return scene.ok();
    }
}
