/*
 * Finds the name to show for the player, preferring the account's alias over a localized default.
 */
#include "game/model/data/ModelRecords.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/PlatformAccount.h"

namespace Game
{
    mrt::Ref<mrt::String> Platform::GetPlayerName()
    {
        const mrt::Ref<IPlatformAccount> account = IRootServices::Running()->GetPlatformAccount();
        // A missing account gives a null alias, so the check below covers no account, no alias and
        // an empty alias alike.
        mrt::Ref<mrt::String> alias = account ? account->GetPlayerAlias() : nullptr;
        if (alias && alias->Length() > 0)
            return alias;
        return StaticHelpers::LocaGet(mrt::Str(std::u16string_view(Company::kFounderNameKey)));
    }
}
