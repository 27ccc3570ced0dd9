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
    class Company;

    struct PriceLine
    {
        // True when the company's cash covers the price.
        static bool Show(const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& text, const mrt::Ref<mrt::String>& patternKey,
                         const VezozEngine::Color& normalColour, double price, const Company* company);
    };
}
