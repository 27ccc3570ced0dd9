#pragma once

// The text package's managed classes, registered into its assembly.

namespace mrt
{
    class Assembly;
}

namespace VezozEngine::TextMesh
{
    void RegisterTextMeshClasses(mrt::Assembly& textMesh);
}
