#pragma once

// The UI package's assembly: the event system, the controls and their
// helpers. A program registers it after the engine's assemblies and before
// the layers whose components derive from its classes (the framework's UI
// components, the game's screens).

namespace mrt
{
    class Assembly;
}

namespace VezozEngine::UI
{
    inline constexpr const char* kUIPackageAssembly = "VezozEngine.UI.dll";

    void RegisterUIPackageClasses(mrt::Assembly& ui);
}
