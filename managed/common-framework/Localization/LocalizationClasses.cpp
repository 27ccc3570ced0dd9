/*
 * Registers the localisation classes with the given assembly, all under one namespace, and then
 * lets the framework components add theirs to the same assembly.
 */
#include "managed/common-framework/Localization/LocalizationClasses.h"

#include "managed/common-framework/Localization/FrameworkComponents.h"
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/common-framework/Localization/LocalizedTextBase.h"
#include "managed/common-framework/Localization/LocalizedUiText.h"

namespace TallowinCommonCore
{
    void RegisterLocalizationClasses(mrt::Assembly& assembly)
    {
        const char* ns = "TallowinCommonCore";
        assembly.Register<LanguageCodes>(ns, "LanguageCodes");
        assembly.Register<LocaEntry>(ns, "LocaEntry");
        assembly.Register<LocaData>(ns, "LocaData");
        // The interface is registered as well because DefaultTextSerializer's Bind names it as
        // implemented.
        assembly.Register<ILocaSerializer>(ns, "ILocaSerializer");
        assembly.Register<DefaultTextSerializer>(ns, "DefaultTextSerializer");
        assembly.Register<Localization>(ns, "Localization");
        // Marked abstract: this entry stands for a base class, not for something to create by
        // itself.
        assembly.Register<LocalizedTextBase>(ns, "LocalizedTextBase").Abstract();
        assembly.Register<LocalizedUiText>(ns, "LocalizedUiText");
        RegisterFrameworkComponentClasses(assembly);
    }
}
