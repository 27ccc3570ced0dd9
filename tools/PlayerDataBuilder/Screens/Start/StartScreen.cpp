/*
 * Builds the start screen on a canvas of its own: backdrop, title, tagline, waiting text, continue
 * button and a line for the newest save. The parts are made first, then the panel script on the
 * screen's root receives references to those it drives. Steps are not checked one by one; the
 * scene's ok() gives the result at the end.
 */
#include "tools/PlayerDataBuilder/Screens/Start/StartScreen.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Start
{
    using namespace Screens;

    bool PlanStartScreen(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        // The status bar's canvas uses 3 and so draws over this one.
        GameObject* canvas = Canvas(scene, "Start Canvas", 2);
        GameObject* object = scene.UIObject("Start Screen", canvas, RectLayout::Stretch());
        GameObject* backdrop = scene.UIObject("Backdrop", object, RectLayout::Stretch());
        Widgets::Sprite(scene, *backdrop, "RoundedRect", kShade, Widgets::kImageSliced);
        // Over the title's cover of the same shape: one shade of the two's
        // darkness is drawn in place of both.
        scene.Script(*backdrop, GameScript("StackedShade"));

        MonoBehaviour* title = nullptr;
        Label(scene, object, "Title", Box(0.0f, 150.0f, 900.0f, 120.0f), "VEZOZ", 96.0f, kHeading, &title);
        MonoBehaviour* tagline = nullptr;
        Label(scene, object, "Tagline", Box(0.0f, 70.0f, 900.0f, 48.0f), "Run your own game studio", 32.0f, kBody, &tagline);
        LocalizedCaption(scene, tagline, "start_tagline");
        MonoBehaviour* loadingMesh = nullptr;
        GameObject* loading = Label(scene, object, "Loading", Box(0.0f, -60.0f, 600.0f, 48.0f), "Getting ready", 28.0f, kMuted, &loadingMesh);
        // The animated script gets the text and the caption key itself, so LocalizedCaption is not
        // called for this label.
        MonoBehaviour* loadingText = scene.Script(*loading, GameScript("AnimatedText"));
        scene.fields.SetObject(loadingText, "text", loadingMesh);
        scene.fields.SetText(loadingText, "captionKey", "start_loading");

        // Centred on the same point as the waiting text, which it replaces. Its caption is left
        // empty, as the panel receives it as continueLabel. At 88 high it ends at -104, 16 above
        // the newest save's line.
        GameObject* button = Widgets::Button(scene, object, Box(0.0f, -60.0f, 360.0f, 88.0f), "ContinueButton", "");
        MonoBehaviour* newest = nullptr;
        Label(scene, object, "NewestSlot", Box(0.0f, -140.0f, 600.0f, 40.0f), "", 24.0f, kMuted, &newest);

        // After its parts, so that they have woken when it wakes.
        MonoBehaviour* panel = Panel(scene, *object, "ContinuePanel");
        MonoBehaviour* widget = ButtonWidgetOf(scene, button);
        // Both fields share one widget, so closing and continuing are the same press.
        scene.fields.SetObject(panel, "closeButton", widget);
        scene.fields.SetObject(panel, "continueButton", widget);
        scene.fields.SetObject(panel, "continueLabel", CaptionOf(scene, button));
        scene.fields.SetObject(panel, "newestSlotText", newest);
        scene.fields.SetObject(panel, "loadingText", loadingText);
        return scene.ok();
    }
}
