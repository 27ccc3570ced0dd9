#pragma once

// The widget-check screen's research order page (game/ui/pages
// OrderCheckStage): "ResearchOrder", a canvas of 640 x 360 units scaled to
// the screen, hidden until a tap in the screen's bottom left corner, with
// "Panel/Title", "Panel/Cash", the page "Panel/OrderPage" (its options in
// two columns under "Options", the "Amount" slider, "NameInput",
// "ContinueButton") and the price widget "Panel/Price" ("PriceText";
// "Confirm", hidden from the page's showing until continue, with
// "BuyButton"); "OrderCheck" holds the stage.

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::Pages
{
    void OrderCheck(SceneAuthoring& scene);
}
