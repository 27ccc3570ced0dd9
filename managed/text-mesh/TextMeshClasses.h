#pragma once

// The text package's managed classes, registered into its assembly, which a
// program adds after the UI package's.

namespace mrt
{
    class Assembly;
}

namespace VezozEngine::TextMesh
{
    inline constexpr const char* kTextMeshAssembly = "VezozEngine.TextMesh.dll";

    void RegisterTextMeshClasses(mrt::Assembly& textMesh);
}
