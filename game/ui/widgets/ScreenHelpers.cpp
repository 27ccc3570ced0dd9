#include "game/ui/widgets/ScreenHelpers.h"

#include "game/flow/CameraHolder.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/SideNotificationEntry.h"
#include "managed/engine/Scripting/CoreModulePeers.h"

namespace Game
{
    void TouchBlocker::Bind(mrt::ClassBuilder<TouchBlocker>& c)
    {
        c.Method("get_Enabled", &TouchBlocker::get_Enabled);
        c.Method("set_Enabled", &TouchBlocker::set_Enabled, {"value"});
    }

    void BackgroundBlur::SetBlurred(bool blurred)
    {
        if (cover)
            cover->SetActive(blurred);
        if (blurred == isBlurred)
            return;
        isBlurred = blurred;
        ++changeCount;
        BlurChanged.Invoke(blurred);
        if (!VezozEngine::Object::op_Implicit(holder))
            holder = VezozEngine::Object::FindObjectOfType<CameraHolder>();
        if (VezozEngine::Object::op_Implicit(holder))
            holder->SetBlurActive(blurred);
    }

    void BackgroundBlur::Bind(mrt::ClassBuilder<BackgroundBlur>& c)
    {
        c.Field("cover", &BackgroundBlur::cover);
        c.Method("SetBlurred", &BackgroundBlur::SetBlurred, {"blurred"});
    }

    void RegisterScreenHelperClasses(mrt::Assembly& a)
    {
        a.Register<IconRegistry>("Game", "IconRegistry");
        a.Register<TouchBlocker>("Game", "TouchBlocker");
        a.Register<BackgroundBlur>("Game", "BackgroundBlur");
        RegisterSideNotificationEntryClasses(a);
    }

    void SetShownIfChanged(const mrt::Ref<VezozEngine::GameObject>& go, bool shown)
    {
        if (VezozEngine::Object::op_Implicit(go) && go->get_activeSelf() != shown)
            go->SetActive(shown);
    }
}
