/*
 * Gathers the class registrations of the model data area behind one call that fills the assembly
 * it is given. The work is handed on to Register functions that the included headers declare,
 * while ExperienceLevels is registered right here.
 */
#include "game/model/data/ModelDataClasses.h"

#include "game/model/company/NotificationCollection.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/RatingService.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/DatedNewsTable.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/data/SmallModelRecords.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/SaveManager.h"
#include "game/model/data/SaveTransfer.h"
#include "game/model/data/WebTransport.h"

namespace Game
{
    // Returns nothing and checks no result between the calls. A class belonging to one of the
    // called groups goes into that group's own function, so this list changes when a whole group
    // is added.
    void RegisterModelDataClasses(mrt::Assembly& a)
    {
        RegisterSaveStoreClasses(a);
        a.Register<ExperienceLevels>("Game", "ExperienceLevels");
        RegisterSmallModelRecordClasses(a);
        RegisterModelUtilityRecordClasses(a);
        RegisterSaveManagerClasses(a);
        RegisterKnowledgeClasses(a);
        RegisterRatingServiceClasses(a);
        RegisterDevelopmentConfigClasses(a);
        RegisterNotificationCollectionClasses(a);
        RegisterResearchCategory(a);
        RegisterMessageCatalogClasses(a);
        RegisterDatedNewsClasses(a);
        RegisterWebTransportClasses(a);
        RegisterSaveTransferClasses(a);
    }
}
