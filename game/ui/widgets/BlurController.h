#pragma once

// Switches the screen's blur behind the dialogs and the object that goes
// with it. No blur effect exists in this player yet, so only the companion
// object shows the switch.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
}

namespace Game
{
    class BlurController final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(BlurController, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::GameObject> companion;

        bool get_IsBlurred() const { return blurred; }
        void SetBlur(bool on);

        static void Bind(mrt::ClassBuilder<BlurController>& c);

    private:
        bool blurred = false;
    };

    void RegisterBlurControllerClasses(mrt::Assembly& assembly);
}
