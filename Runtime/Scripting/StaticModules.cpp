#include "Runtime/Scripting/StaticModules.h"

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/JSONSerialize/JsonManagedFields.h"

void RegisterStaticModules()
{
    // Registration order is the module table's; each module appends its
    // native-type pairs and its initialise and clean-up callbacks.
    RegisterAssetBundleModule();
    JsonSerializeModuleRegistration();
}
