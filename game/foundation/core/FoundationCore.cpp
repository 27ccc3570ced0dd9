/*
 * Fills an assembly of the managed runtime with the reflected core classes, passing it to one
 * registration function after another. Each such function registers its own group of classes,
 * while the flag table is registered directly because its header supplies only the template and no
 * such function. No state is kept here between calls.
 */
#include "game/foundation/core/FoundationCore.h"

#include "game/foundation/core/AchievementIdTable.h"
#include "game/foundation/core/ByteArrayHelpers.h"
#include "game/foundation/core/ColorText.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/DeferredLog.h"
#include "game/foundation/core/EasingRegistry.h"
#include "game/foundation/core/FlagTable.h"
#include "game/foundation/core/GenreWeights.h"
#include "game/foundation/core/MainThreadDispatcher.h"
#include "game/foundation/core/RelativeTimeText.h"
#include "game/foundation/core/SmallRecords.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextCompression.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/core/ValueRecords.h"
#include "game/foundation/core/VectorArrayExtensions.h"

namespace Game
{
    // A new group of core classes has to get its call here, as this function discovers nothing by
    // itself.
    void RegisterFoundationCoreClasses(mrt::Assembly& assembly)
    {
        RegisterEasingRegistryClasses(assembly);
        RegisterStaticHelpersClasses(assembly);
        RegisterCoroutineKitRunnerClasses(assembly);
        RegisterTimedRoutinesClasses(assembly);
        RegisterTextFormatClasses(assembly);
        RegisterGenreWeightsClasses(assembly);
        // The name ends in the arity mark of a generic type with one parameter, and
        // GenericArguments names the text key that fills it. This covers just the text-keyed
        // table; a table with another key type would need a registration of its own.
        assembly.Register<TextFlagTable>("Game", "FlagTable`1").GenericArguments<mrt::Ref<mrt::String>>();
        RegisterColorTextClasses(assembly);
        RegisterVectorArrayExtensionsClasses(assembly);
        RegisterSmallRecordsClasses(assembly);
        RegisterMainThreadDispatcherClasses(assembly);
        RegisterByteArrayHelpersClasses(assembly);
        RegisterValueRecordsClasses(assembly);
        RegisterDeferredLogClasses(assembly);
        RegisterTextCompressionClasses(assembly);
        RegisterAchievementIdTableClasses(assembly);
        RegisterRelativeTimeClasses(assembly);
    }
}
