/*
 * Writes panel titles and lets other code reach a header from a component at or above it.
 * Localized variants turn their key into text first and then take the same path as plain text,
 * which ends in the right-to-left text setter. The page type reports whether its override objects
 * still exist, and the chart bar changes its look and size through its graphic and transform. The
 * bind functions publish members to the runtime under string names, and the registration function
 * at the end adds the classes to an assembly.
 */
#include "game/ui/widgets/PanelHeader.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Graphic.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::Logger;

    namespace
    {
        constexpr const char* kNoHeaderError = "PanelHeader: no panel header below ";

        // Uses the engine's own conversion rather than a plain null test, because a reference to a
        // destroyed object is itself not null; the conversion gives false for both cases.
        bool IsAlive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Implicit(o); }
    }

    // PanelHeader

    const mrt::Ref<Logger>& PanelHeader::Log()
    {
        // Created at the first call and kept for the rest of the run, so no logger is requested
        // while static objects are still being initialized.
        static const mrt::Ref<Logger> s_Log = Logger::For<PanelHeader>();
        return s_Log;
    }

    void PanelHeader::SetText(const mrt::Ref<mrt::String>& text) { VE::TextMesh::RtlTextSetter::SetCanvasText(titleText, text); }

    void PanelHeader::SetTextLocalized(const mrt::Ref<mrt::String>& key) { SetText(StaticHelpers::LocaGet(key)); }

    // The alive test has to come first: it keeps the hierarchy query from running on a missing or
    // destroyed button. A button that is switched on itself still counts as not shown while one of
    // its parents is inactive.
    bool PanelHeader::get_IsBackButtonShown() { return IsAlive(backButton) && backButton->get_IsActiveInHierarchy(); }

    void PanelHeader::Bind(mrt::ClassBuilder<PanelHeader>& c)
    {
        c.Field("titleText", &PanelHeader::titleText);
        c.Field("backButton", &PanelHeader::backButton);
        c.Method("SetText", &PanelHeader::SetText, {"text"});
        c.Method("SetTextLocalized", &PanelHeader::SetTextLocalized, {"key"});
    }

    // WidgetExtensions

    void WidgetExtensions::SetVisible(const mrt::Ref<PanelHeader>& header, bool visible)
    {
        // A missing header throws here, while SetChildText quietly ignores a missing root. The
        // flag goes to the back button; the header object itself is not switched.
        if (!header)
            mrt::ThrowNullReference();
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(header->get_BackButton(), visible);
    }

    void WidgetExtensions::SetChildText(const mrt::Ref<VE::Component>& root, const mrt::Ref<mrt::String>& text)
    {
        if (!IsAlive(root))
            return;
        mrt::Ref<PanelHeader> header = root->GetComponentInChildren<PanelHeader>();
        if (!header)
        {
            // The message ends with the root's text form, so the log names the object the search
            // started from.
            PanelHeader::Log()->Error(mrt::String::Concat(mrt::Str(kNoHeaderError), root->ToString()));
            return;
        }
        header->SetText(text);
    }

    void WidgetExtensions::SetChildTextLocalized(const mrt::Ref<VE::Component>& root, const mrt::Ref<mrt::String>& key)
    {
        const mrt::Ref<mrt::String> text = StaticHelpers::LocaGet(key);
        SetChildText(root, text);
    }

    void WidgetExtensions::Bind(mrt::ClassBuilder<WidgetExtensions>& c)
    {
        c.Method("SetChildText", &WidgetExtensions::SetChildText, {"root", "text"});
        c.Method("SetChildTextLocalized", &WidgetExtensions::SetChildTextLocalized, {"root", "key"});
    }

    // PanelPage

    bool PanelPage::get_HasPrimaryOverride() const { return IsAlive(primaryOverride); }
    bool PanelPage::get_HasSecondaryOverride() const { return IsAlive(secondaryOverride); }

    void PanelPage::Bind(mrt::ClassBuilder<PanelPage>& c)
    {
        c.Field("index", &PanelPage::index);
        c.Field("secondaryOverride", &PanelPage::secondaryOverride);
        c.Field("primaryOverride", &PanelPage::primaryOverride);
    }

    // ChartBar

    void ChartBar::SetColor(const VE::Color& colour)
    {
        if (!graphic)
            mrt::ThrowNullReference();
        graphic->set_color(colour);
    }

    void ChartBar::AttachTo(const mrt::Ref<VE::Transform>& parent)
    {
        // The parent is set first because the size and position below are measured from the
        // anchors within it. Zero for both then replaces whatever the reparenting left and makes
        // the bar cover its anchor rectangle exactly.
        get_transform()->SetParent(parent);
        const mrt::Ref<VE::RectTransform> rect = mrt::Cast<VE::RectTransform>(get_transform());
        rect->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
        rect->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));
    }

    double ChartBar::GetHeightScale() { return get_transform()->get_localScale().y; }

    void ChartBar::SetHeightScale(double value)
    {
        const mrt::Ref<VE::Transform> t = get_transform();
        // Width and depth are read back and written unchanged, so only the height moves. The value
        // is narrowed to float, so 0.1 comes back from GetHeightScale as about 0.1000000015; don't
        // compare the two for equality.
        const VE::Vector3 scale = t->get_localScale();
        t->set_localScale(VE::Vector3(scale.x, static_cast<float>(value), scale.z));
    }

    void ChartBar::Bind(mrt::ClassBuilder<ChartBar>& c) { c.Field("graphic", &ChartBar::graphic); }

    void RegisterPanelHeaderClasses(mrt::Assembly& a)
    {
        a.Register<PanelHeader>("Game", "PanelHeader");
        a.Register<WidgetExtensions>("Game", "WidgetExtensions");
        a.Register<PanelPage>("Game", "PanelPage");
        a.Register<ChartBar>("Game", "ChartBar");
    }
}
