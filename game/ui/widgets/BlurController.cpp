/*
 * Remembers the requested blur state and passes the same value to the companion's active flag;
 * without a companion the state is still stored for get_IsBlurred.
 */
#include "game/ui/widgets/BlurController.h"

#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    void BlurController::SetBlur(bool on)
    {
        blurred = on;
        if (companion)
            companion->SetActive(on);
    }

    void BlurController::Bind(mrt::ClassBuilder<BlurController>& c)
    {
        c.Field("companion", &BlurController::companion);
        c.Method("SetBlur", &BlurController::SetBlur, {"on"});
    }

    void RegisterBlurControllerClasses(mrt::Assembly& a) { a.Register<BlurController>("Game", "BlurController"); }
}
