/*
 * Plans a self-contained research order page and the stage object that holds it. The widgets come
 * first, because the page and price scripts attached after them are linked to those widgets, and
 * to each other, through named fields. The canvas is then stored inactive, while the stage stands
 * on an object of its own and keeps references to the canvas, the page and the cash text.
 */
#include "tools/PlayerDataBuilder/Screens/Pages/OrderCheck.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Pages
{
    using namespace Screens;

    namespace
    {
        const VezozEngine::Color kTrack(0.25f, 0.29f, 0.36f, 1.0f);

        // Bottom-centred at (x, y) of the size.
        RectLayout Bottom(float x, float y, float width, float height)
        {
            // The anchor is the middle of the parent's bottom edge, so x counts from the centre.
            // On the 640-unit panel the Continue button covers -280 to -100, the name input -60 to
            // 180 and the Buy button 190 to 290.
            return RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(x, y), Vector2f(width, height));
        }
    }

    void OrderCheck(SceneAuthoring& scene)
    {
        GameObject* canvas = scene.ScreenCanvas("ResearchOrder", Vector2f(640.0f, 360.0f));
        // Order 4 draws over the Release Canvas (2) and under the Toast Canvas (5). The canvas
        // component is used unchecked, so ScreenCanvas has to supply one.
        canvas->QueryComponent<UI::Canvas>()->SetSortingOrder(4);
        // Negative insets push the backdrop 32 units past each edge, so it covers 704 x 424 behind
        // the 640 x 360 canvas.
        Widgets::Sprite(scene, *scene.UIObject("Backdrop", canvas, RectLayout::Stretch(-32.0f, -32.0f, -32.0f, -32.0f)), "RoundedRect",
                        VezozEngine::Color(0.05f, 0.06f, 0.09f, 1.0f), Widgets::kImageSliced);
        GameObject* panel = scene.UIObject("Panel", canvas, RectLayout::Stretch());
        // Label hands its text back through a pointer. Captions that nothing links later share
        // this one, and its value is not read.
        MonoBehaviour* unused = nullptr;
        Label(scene, panel, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(-80.0f, -26.0f), Vector2f(440.0f, 36.0f)), "Order a research", 26.0f,
              kHeading, &unused, Widgets::kAlignLeftMiddle);
        MonoBehaviour* cash = nullptr;
        Label(scene, panel, "Cash", RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-100.0f, -26.0f), Vector2f(180.0f, 32.0f)), "", 20.0f, kBody, &cash);

        // The page: the options, the amount and continue.
        GameObject* pageObject = scene.UIObject("OrderPage", panel, RectLayout::Stretch());
        GameObject* options = scene.UIObject("Options", pageObject, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -64.0f), Vector2f(590.0f, 142.0f)));
        // The cells fill the area exactly: two columns take 2 x 290 + 10 = 590 units and three
        // rows take 3 x 42 + 2 x 8 = 142, so six options fit.
        MonoBehaviour* grid = scene.Script(*options, UIScript("GridLayoutGroup"));
        scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(290.0f, 42.0f));
        scene.fields.SetVector(grid, "m_Spacing", VezozEngine::Vector2(10.0f, 8.0f));
        // A template for the page's list. It hangs under the page rather than under Options, so
        // the grid gives it no cell.
        GameObject* row = Rows::LabelRow(scene, pageObject, Box(0.0f, 0.0f, 290.0f, 42.0f), "Option");
        scene.build().storedInactive.push_back(row);
        Label(scene, pageObject, "Amount Caption", Bottom(-250.0f, 112.0f, 100.0f, 28.0f), "Amount", 18.0f, kMuted, &unused, Widgets::kAlignLeftMiddle);
        MonoBehaviour* amount = Widgets::PlainSlider(scene, pageObject, "Amount", Bottom(-20.0f, 112.0f, 340.0f, 26.0f), 1.0, kHeading, kTrack);
        GameObject* next = Widgets::Button(scene, pageObject, Bottom(-190.0f, 44.0f, 180.0f, 48.0f), "ContinueButton", "Continue");

        GameObject* name = Widgets::TextInput(scene, pageObject, Bottom(60.0f, 44.0f, 240.0f, 48.0f), "NameInput");

        // The price widget beside it; the page's showing hides its purchase row until continue.
        GameObject* priceObject = scene.UIObject("Price", panel, RectLayout::Stretch());
        MonoBehaviour* priceText = nullptr;
        Label(scene, priceObject, "PriceText", Bottom(228.0f, 112.0f, 170.0f, 28.0f), "", 20.0f, kHeading, &priceText);
        // The purchase row has its own parent, apart from the price text, so hiding it leaves the
        // price in view.
        GameObject* confirm = scene.UIObject("Confirm", priceObject, RectLayout::Stretch());
        GameObject* buy = Widgets::Button(scene, confirm, Bottom(240.0f, 44.0f, 100.0f, 48.0f), "BuyButton", "Buy");

        MonoBehaviour* page = scene.Script(*pageObject, GameScript("ResearchOrderPage"));
        MonoBehaviour* price = scene.Script(*priceObject, GameScript("ResearchPriceWidget"));
        scene.fields.SetObject(page, "nameInput", ScriptOn(scene, name, "TextInputWidget"));
        scene.fields.SetObject(page, "amountSlider", amount);
        scene.fields.SetObject(page, "buyButton", ButtonWidgetOf(scene, buy));
        scene.fields.SetObject(page, "continueButton", ButtonWidgetOf(scene, next));
        scene.fields.SetObject(page, "listItemPrefab", ScriptOn(scene, row, "LabelEntryView"));
        scene.fields.SetObject(page, "listItemParent", options->QueryComponent<Transform>());
        scene.fields.SetObject(page, "priceWidget", price);
        // The page and the widget point at each other, so both scripts must exist before either
        // link is set.
        scene.fields.SetObject(price, "page", page);
        scene.fields.SetObject(price, "priceText", priceText);
        scene.fields.SetObject(price, "confirmGroup", confirm);

        scene.build().storedInactive.push_back(canvas);
        // The stage must not sit on the canvas, which is stored inactive: it is the stage that
        // holds the reference for showing it.
        MonoBehaviour* stage = scene.Script(*scene.Object("OrderCheck"), GameScript("OrderCheckStage"));
        scene.fields.SetObject(stage, "stage", canvas);
        scene.fields.SetObject(stage, "page", page);
        scene.fields.SetObject(stage, "cashText", cash);
    }
}
