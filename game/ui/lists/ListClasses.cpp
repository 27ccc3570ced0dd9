/*
 * Gathers the registration of the list classes into one call, passing the same assembly to each
 * group's own function.
 */
#include "game/ui/lists/ListClasses.h"

#include "game/ui/lists/AchievementViews.h"
#include "game/ui/lists/EventOfferView.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/lists/ListCheckStage.h"
#include "game/ui/lists/ListItemParts.h"
#include "game/ui/lists/OfferEntryView.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/lists/ProgressEntries.h"
#include "game/ui/lists/ResearchRows.h"
#include "game/ui/lists/ScrollEnhancer.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/lists/TopicEntryView.h"

namespace Game
{
    // Each callee registers the classes of its own group, so a new view file takes part through
    // one include and one call here. If the check stage comes to show its rows, that call belongs
    // above the stage's.
    void RegisterListClasses(mrt::Assembly& assembly)
    {
        RegisterAchievementViewClasses(assembly);
        RegisterEventOfferViewClasses(assembly);
        RegisterGenreViewClasses(assembly);
        RegisterInteractionWidgetClasses(assembly);
        RegisterListItemPartClasses(assembly);
        RegisterOfferEntryViewClasses(assembly);
        RegisterPlatformEntryViewClasses(assembly);
        RegisterProgressEntryClasses(assembly);
        RegisterResearchRowClasses(assembly);
        RegisterScrollEnhancerClasses(assembly);
        RegisterSimpleRowClasses(assembly);
        RegisterTopicEntryViewClasses(assembly);
        // After the rows it shows.
        RegisterListCheckStageClasses(assembly);
    }
}
