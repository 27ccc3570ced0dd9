/*
 * Lays out the newsletter sign-up dialog as scene objects and hands its parts to the script that
 * runs it. A full-screen root holds a centred card with the texts, the e-mail field, the consent
 * box, the privacy link and the buttons. The root is stored inactive, and so are the check mark
 * and the error, sending and thank-you labels, so that opening the dialog does not reveal them
 * too. The panel script comes last because its fields refer to objects and scripts made before it.
 */
#include <string>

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

    // Returns nothing: the objects go into the caller's scene, so success has to be read from that
    // scene's ok().
    void PlanNewsletter(SceneAuthoring& scene, GameObject* parent)
    {
        GameObject* object = scene.UIObject("Newsletter", parent, RectLayout::Stretch());
        // Hidden until the menu opens it.
        scene.build().storedInactive.push_back(object);
        Shade(scene, object);
        GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, 640.0f, 460.0f));
        Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
        // Label returns the object and hands back its text script through the pointer. Captions,
        // text settings and panel fields take the script; hiding and adding further scripts take
        // the object.
        MonoBehaviour* title = nullptr;
        Label(scene, card, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -44.0f), Vector2f(540.0f, 52.0f)), "Studio news", 32.0f, kHeading,
              &title);
        LocalizedCaption(scene, title, "caption_newsletter_title");
        MonoBehaviour* intro = nullptr;
        Label(scene, card, "Intro", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -110.0f), Vector2f(560.0f, 64.0f)),
              "Hear first about updates and new games from our studio.", 22.0f, kBody, &intro);
        LocalizedCaption(scene, intro, "caption_newsletter_intro");
        scene.fields.SetBool(intro, "wrap", true);
        GameObject* close = Widgets::Button(scene, card, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-44.0f, -44.0f), Vector2f(56.0f, 52.0f)), "CloseButton", "X");

        GameObject* input = Widgets::TextInput(scene, card, Box(0.0f, 40.0f, 540.0f, 60.0f), "EmailInput");
        MonoBehaviour* inputWidget = ScriptOn(scene, input, "TextInputWidget");

        // The consent box: the check shows the selected state.
        GameObject* consent = scene.UIObject("ConsentCheckbox", card, Box(-246.0f, -40.0f, 48.0f, 48.0f));
        MonoBehaviour* face = Widgets::Sprite(scene, *consent, "RoundedRect", kMuted, Widgets::kImageSliced);
        MonoBehaviour* button = scene.Script(*consent, UIScript("Button"));
        scene.fields.SetObject(button, "m_TargetGraphic", face);
        // The inset of 8 on each side leaves a 32 by 32 check inside the 48 by 48 box, with the
        // face showing around it.
        GameObject* check = scene.UIObject("Check", consent, RectLayout::Stretch(8.0f, 8.0f, 8.0f, 8.0f));
        Widgets::Sprite(scene, *check, "CheckMark", kHeading);
        // Stored inactive, so the consent starts out not given.
        scene.build().storedInactive.push_back(check);
        MonoBehaviour* checkbox = scene.Script(*consent, GameScript("SelectableButtonWidget"));
        scene.fields.SetObject(checkbox, "selectionMarker", check);

        MonoBehaviour* privacy = nullptr;
        // The 460 units centred on x = 30 start at -200, which leaves a gap of 22 to the consent
        // box (-270 to -222).
        GameObject* privacyObject =
            Label(scene, card, "PrivacyLink", RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(30.0f, -40.0f), Vector2f(460.0f, 56.0f)),
                  "I agree to receive the newsletter and have read the <link=\"privacy\"><u>privacy policy</u></link>.", 20.0f, kBody, &privacy,
                  Widgets::kAlignLeftMiddle);
        scene.fields.SetBool(privacy, "wrap", true);
        MonoBehaviour* link = scene.Script(*privacyObject, GameScript("LinkText"));

        GameObject* send = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 64.0f), Vector2f(300.0f, 64.0f)), "SendButton", "Sign me up");
        // Placed at 128 above the card's foot, where the send button (64 high, starting at 64)
        // ends, so an error can show while the button stays visible.
        MonoBehaviour* error = nullptr;
        GameObject* errorObject =
            Label(scene, card, "Error", RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 128.0f), Vector2f(560.0f, 40.0f)), "", 20.0f, kHeading, &error);
        scene.build().storedInactive.push_back(errorObject);
        // Has the same rectangle as the send button, and the thank-you label below uses the same
        // height at a greater width. They are meant to take turns: two of them active at once
        // would be drawn over each other.
        MonoBehaviour* sending = nullptr;
        GameObject* sendingObject =
            Label(scene, card, "Sending", RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 64.0f), Vector2f(300.0f, 64.0f)), "Sending…", 24.0f, kMuted, &sending);
        LocalizedCaption(scene, sending, "caption_newsletter_sending");
        scene.build().storedInactive.push_back(sendingObject);
        MonoBehaviour* thanks = nullptr;
        GameObject* thanksObject = Label(scene, card, "ThankYou", RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 64.0f), Vector2f(560.0f, 64.0f)),
                                         "Thank you! Look out for our first letter.", 24.0f, kHeading, &thanks);
        LocalizedCaption(scene, thanks, "caption_newsletter_thanks");
        scene.build().storedInactive.push_back(thanksObject);

        // The names below must match the panel script's own field names. The text fields get
        // scripts, not objects.
        MonoBehaviour* panel = Panel(scene, *object, "NewsletterPanel");
        SceneFields& fields = scene.fields;
        fields.SetObject(panel, "closeButton", ButtonWidgetOf(scene, close));
        fields.SetObject(panel, "sendButton", ButtonWidgetOf(scene, send));
        fields.SetObject(panel, "emailInput", inputWidget);
        fields.SetObject(panel, "errorText", error);
        fields.SetObject(panel, "sendingIndicator", sending);
        fields.SetObject(panel, "thankYou", thanks);
        fields.SetObject(panel, "consentCheckbox", checkbox);
        fields.SetObject(panel, "privacyLink", link);
    }
}
