/*
 * Binds the fields of ContractWork under their C++ names. IGameSession needs no code here: its
 * optional calls have neutral defaults in the header, and an implementer must supply only the ones
 * left pure virtual.
 */
#include "game/model/DirectorSeams.h"

namespace Game
{
    void ContractWork::Bind(mrt::ClassBuilder<ContractWork>& c)
    {
        c.Field("active", &ContractWork::active);
        c.Field("designNeeded", &ContractWork::designNeeded);
        c.Field("techNeeded", &ContractWork::techNeeded);
        c.Field("designEmitted", &ContractWork::designEmitted);
        c.Field("techEmitted", &ContractWork::techEmitted);
        c.Field("designToEmit", &ContractWork::designToEmit);
        c.Field("techToEmit", &ContractWork::techToEmit);
        c.Field("designToDeliver", &ContractWork::designToDeliver);
        c.Field("techToDeliver", &ContractWork::techToDeliver);
        c.Field("researchFactor", &ContractWork::researchFactor);
    }
}
