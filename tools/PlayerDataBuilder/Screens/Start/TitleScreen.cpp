/*
 * Lays out the title scene: a group loader on an object of its own, then a canvas whose stretched
 * title object carries the shade, the blur script and the panel script that ties them together.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Start/StartScreen.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Start
{
    using namespace Screens;

    bool PlanTitleScreen(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        GameObject* groups = scene.Object("Scene Groups");
        MonoBehaviour* loader = scene.Script(*groups, GameScript("SceneGroupLoader"));

        GameObject* canvas = Canvas(scene, "Title Canvas", 2);
        GameObject* object = scene.UIObject("Title", canvas, RectLayout::Stretch());
        GameObject* cover = Shade(scene, object);
        MonoBehaviour* blur = scene.Script(*object, GameScript("BackgroundBlur"));
        scene.fields.SetObject(blur, "cover", cover);

        MonoBehaviour* panel = Panel(scene, *object, "TitlePanel");
        // The panel's cameraHolder takes the blur script, and sceneLoader the loader from outside
        // the canvas, so both must be made before the panel is wired.
        scene.fields.SetObject(panel, "cameraHolder", blur);
        scene.fields.SetObject(panel, "sceneLoader", loader);
        return scene.ok();
    }
}
