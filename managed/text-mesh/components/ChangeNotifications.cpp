/*
 * Raises the package's notifications by forwarding each call to one callback list in a shared set.
 * Get makes that set on the first call, whether it comes from a raise or from code adding a
 * handler, and all later calls reach the same lists. The raising methods keep no state and pass
 * their arguments on unchanged, in the order given.
 */
#include "managed/text-mesh/components/ChangeNotifications.h"

namespace VezozEngine::TextMesh
{
    MTX_ChangeNotifications::Lists& MTX_ChangeNotifications::Get()
    {
        // Made on first use and kept for the process, as the lists keep
        // their handlers until those are removed.
        static Lists* s_Lists = new Lists();
        // C++ runs the initialiser of a local static once, even if several threads arrive
        // together. The set is reached through a pointer that is never deleted, so handlers can
        // still be removed while other static objects are being destroyed at exit.
        return *s_Lists;
    }

    void MTX_ChangeNotifications::TextRebuilt(const mrt::Ref<Object>& text) { Get().textRebuilt.Invoke(text); }
    void MTX_ChangeNotifications::MaterialPropertyChanged(const mrt::Ref<Object>& material, bool changed)
    {
        // The flag is handed to the handlers as it is; a false value does not hold the call back.
        Get().materialPropertyChanged.Invoke(material, changed);
    }
    void MTX_ChangeNotifications::FontPropertyChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b) { Get().fontPropertyChanged.Invoke(a, b); }
    void MTX_ChangeNotifications::SpriteAssetPropertyChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b)
    {
        Get().spriteAssetPropertyChanged.Invoke(a, b);
    }
    void MTX_ChangeNotifications::TextMeshPropertyChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b)
    {
        Get().textMeshPropertyChanged.Invoke(a, b);
    }
    void MTX_ChangeNotifications::DragAndDropMaterialChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b)
    {
        Get().dragAndDropMaterialChanged.Invoke(a, b);
    }
    void MTX_ChangeNotifications::TextStylePropertyChanged(const mrt::Ref<Object>& style, bool first, bool second)
    {
        Get().textStylePropertyChanged.Invoke(style, first, second);
    }
    void MTX_ChangeNotifications::ColorGradientPropertyChanged(const mrt::Ref<Object>& gradient) { Get().colorGradientPropertyChanged.Invoke(gradient); }
    void MTX_ChangeNotifications::TextPropertyChanged(const mrt::Ref<Object>& text) { Get().textPropertyChanged.Invoke(text); }
    void MTX_ChangeNotifications::ResourcesLoaded() { Get().resourcesLoaded.Invoke(); }
    void MTX_ChangeNotifications::TextMeshGeometryChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b)
    {
        Get().textMeshGeometryChanged.Invoke(a, b);
    }
    void MTX_ChangeNotifications::SettingsChanged() { Get().settingsChanged.Invoke(); }
}
