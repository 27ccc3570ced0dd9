#pragma once

// The price line of the selection panels that build or price something: the
// localized pattern with the price in short form, the designed colour while
// the company can pay it, else the settings' warning colour and a blink of
// the status display's cash.

#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Math/Color.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    class AppRoot;
    class Company;

    struct PriceLine
    {
        // The budget curves' ease: 2s² - 3.5s³ + 3s⁴ - 0.5s⁵ of s = t / d,
        // from 0 at s = 0 to 1 at s = 1, scaled to start b and change c.
        static double EaseBudget(double t, double b, double c, double d);
        // True when the company's cash covers the price. The root the
        // panel was handed gives the warning colour and the status display.
        static bool Show(const mrt::Ref<AppRoot>& root, const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& text, const mrt::Ref<mrt::String>& patternKey,
                         const VezozEngine::Color& normalColour, double price, const Company* company);
        // The status bar over the panel (docked) or back in its place, so the
        // cash stays in view while a panel asks for it.
        static void DockStatusBar(const mrt::Ref<AppRoot>& root, bool docked);
    };
}
