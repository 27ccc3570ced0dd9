#include "game/foundation/ui/FoundationUi.h"

#include "game/foundation/ui/AudienceWeights.h"
#include "game/foundation/ui/TextListConverter.h"
#include "game/foundation/ui/UiRecords.h"

namespace Game
{
    void RegisterFoundationUiClasses(mrt::Assembly& assembly)
    {
        RegisterAudienceWeightsClasses(assembly);
        RegisterTextListConverterClasses(assembly);
        RegisterUiRecordClasses(assembly);
    }
}
