/*
 * Keeps the office scene in step with the running company, on top of what the headless registry
 * does for the staff views. RefreshOfficeViews, EnsureStaffViews, PlaceNewView and RemoveView let
 * the base class act first, then update the office and call ShowFigures, which matches the figures
 * at the desks with the seats in the staff list. Changes of room go to the scene's room panel
 * through FindRoomPanel. Without an office the scene steps are skipped and the base class's work
 * still stands.
 */
#include "game/ui/office/OfficeViewRegistry.h"

#include "Platform/Injection/Container.h"
#include "Platform/Injection/Injectable.h"
#include "game/flow/GameDirector.h"
#include "game/flow/PanelServices.h"
#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "game/ui/office/OfficeLayout.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/root/AppRoot.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/office/RoomPanel.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    void OfficeViewRegistry::ShowDesk(Character* character)
    {
        if (office)
            office->ShowDesk(character);
    }

    void OfficeViewRegistry::RefreshOfficeViews()
    {
        HeadlessViewRegistry::RefreshOfficeViews();
        if (office)
            office->Refresh();
        ShowFigures();
        RefreshRoomPanel();
    }

    mrt::Ref<RoomPanel> OfficeViewRegistry::FindRoomPanel()
    {
        // The scene holds one or none: it is looked for once.
        if (!roomPanelSought)
        {
            // Set before the search, so a scene without a panel costs one search and later calls
            // go straight to the last test.
            roomPanelSought = true;
            roomPanel = VE::Object::FindObjectOfType<RoomPanel>();
            if (VE::Object::op_Equality(roomPanel, nullptr))
                return nullptr;
            // Only gaps are filled: a director, office or container the panel already has stays.
            if (!roomPanel->director && office)
                roomPanel->director = office->director;
            if (VE::Object::op_Equality(roomPanel->officeView, nullptr))
                roomPanel->officeView = office;
            if (!roomPanel->container && AppRoot::Get())
                roomPanel->container = AppRoot::Get()->Container;
        }
        // Tested again on each call, because a panel found earlier may have been destroyed with
        // its scene while the reference is still held. Callers then get a plain null and need no
        // engine comparison of their own.
        return VE::Object::op_Inequality(roomPanel, nullptr) ? roomPanel : nullptr;
    }

    void OfficeViewRegistry::RefreshRoomPanel()
    {
        const mrt::Ref<RoomPanel> panel = FindRoomPanel();
        if (!panel || !office || !office->director || !office->director->Company)
            return;
        // Both entries are ensured before ApplyRoom marks the current room.
        panel->EnsureLeftEntry();
        panel->EnsureRightEntry();
        const Company& company = *office->director->Company;
        // The marks of the rooms mean something only where there are side rooms.
        panel->ApplyRoom(company.officeLevel > 3 && company.progress ? company.progress->CameraStop : mrt::Nullable<int32_t>());
    }

    // Takes the room from the caller and not from the company's progress, unlike RefreshRoomPanel.
    // The level rule is the same: at level 4 room 2 is passed on as 2, at level 3 it becomes an
    // empty value.
    void OfficeViewRegistry::OnRoomChanged(mrt::Nullable<int32_t> room)
    {
        const mrt::Ref<RoomPanel> panel = FindRoomPanel();
        const Company* company = office && office->director ? office->director->Company.Get() : nullptr;
        if (panel && company)
            panel->ApplyRoom(company->officeLevel > 3 ? room : mrt::Nullable<int32_t>());
    }

    void OfficeViewRegistry::RefreshOverlays()
    {
        // Every frame the camera reports its room: the entries' caches keep this cheap.
        if (const mrt::Ref<RoomPanel> panel = FindRoomPanel())
        {
            panel->RefreshEntry(panel->get_LeftEntry());
            panel->RefreshEntry(panel->get_RightEntry());
        }
    }

    void OfficeViewRegistry::ResetOfficeView()
    {
        if (office)
            office->Refresh();
    }

    void OfficeViewRegistry::StartOfficeMove()
    {
        HeadlessViewRegistry::StartOfficeMove();
        if (office)
            office->Refresh();
    }

    void OfficeViewRegistry::EnsureStaffViews()
    {
        HeadlessViewRegistry::EnsureStaffViews();
        if (office)
            office->ShowAllDesks();
        ShowFigures();
    }

    void OfficeViewRegistry::PlaceNewView(Character* character)
    {
        HeadlessViewRegistry::PlaceNewView(character);
        ShowDesk(character);
        ShowFigures();
    }

    void OfficeViewRegistry::RemoveView(Character* character)
    {
        // The character is still used after this call, so it must outlive it. Its figure goes only
        // if no member of the staff list holds the seat by the time ShowFigures runs, since that
        // method reads the list and not this character.
        HeadlessViewRegistry::RemoveView(character);
        if (office)
            office->HideDesk(character);
        ShowFigures();
    }

    // Can be called at any time and as often as needed: figures already in place are kept, and
    // only differences from the company's level and seats lead to work.
    void OfficeViewRegistry::ShowFigures()
    {
        Company* company = office && office->director ? office->director->Company.Get() : nullptr;
        if (!company)
            return;
        // The founder is made anew when the level differs from the one last drawn, because each
        // level has its own look, and also when the scene has destroyed the figure.
        if (VE::Object::op_Equality(founderFigure, nullptr) || founderLevel != company->officeLevel)
        {
            if (VE::Object::op_Inequality(founderFigure, nullptr))
                VE::Object::Destroy(founderFigure);
            founderFigure = office->CreateFigure(company);
            founderLevel = company->officeLevel;
            // True keeps the figure's world position while it moves under the staff container.
            if (VE::Object::op_Inequality(founderFigure, nullptr) && VE::Object::op_Inequality(office->staffContainer, nullptr))
                founderFigure->get_transform()->SetParent(office->staffContainer->get_transform(), true);
        }
        const mrt::Ref<OfficeLayout> layout = office->GetLayout(company->officeLevel);
        if (VE::Object::op_Equality(layout, nullptr) || office->figurePrefabs->Count() == 0)
            return;
        // Starts at 1, so the anchor at index 0 gets no staff figure here. A seat number is used
        // directly as the index of its anchor.
        for (int32_t desk = 1; desk < layout->deskAnchors->Count(); ++desk)
        {
            const mrt::Ref<VE::Transform>& anchor = (*layout->deskAnchors)[desk];
            if (VE::Object::op_Equality(anchor, nullptr))
                continue;
            bool held = false;
            if (company->staff)
                for (const mrt::Ref<Character>& member : *company->staff)
                    held = held || (member && member->seat == desk);
            if (!held)
            {
                // An unheld desk is emptied on every pass, which also clears the figure of someone
                // who has left or changed seats.
                DestroyChildren(anchor);
                continue;
            }
            // Any child counts as the desk's figure, so a desk that passes from one member to
            // another between two calls keeps the look it had.
            if (anchor->get_childCount() > 0)
                continue;
            // The looks go round the figures of the four levels, starting after the founder's.
            const int32_t looks = office->figurePrefabs->Count();
            // With four looks at level 3 the founder uses index 2, desk 1 gets (1 + 3 - 1) % 4 = 3
            // and desk 2 gets 0. The look depends on desk and level alone, so it is the same
            // whenever the figure is made again.
            const mrt::Ref<VE::GameObject>& prefab = (*office->figurePrefabs)[(desk + company->officeLevel - 1) % looks];
            if (VE::Object::op_Equality(prefab, nullptr))
                continue;
            const mrt::Ref<VE::GameObject> figure = mrt::Cast<VE::GameObject>(VE::Object::Instantiate(prefab));
            if (VE::Object::op_Equality(figure, nullptr))
                continue;
            // False keeps the local values instead of the world ones, and the zero position then
            // puts the figure exactly on its anchor.
            figure->get_transform()->SetParent(anchor, false);
            figure->get_transform()->set_localPosition(VE::Vector3(0, 0, 0));
        }
    }

    void OfficeViewRegistry::Bind(mrt::ClassBuilder<OfficeViewRegistry>& c)
    {
        c.Field("office", &OfficeViewRegistry::office).Attr<injection::InjectAttribute>().NonSerialized();
    }

    bool OfficeDragPanel::IsVisible()
    {
        const mrt::Ref<IPanelHost> host = panels.Lock();
        // A host that no longer exists counts as showing no modal panel, so the weak reference
        // alone never hides the drag panel.
        return director && director->Company && !(host && host->AnyModalShown(false));
    }

    void RegisterOfficeViewRegistryClasses(mrt::Assembly& a)
    {
        a.Register<OfficeViewRegistry>("Game", "OfficeViewRegistry");
        a.Register<OfficeDragPanel>("Game", "OfficeDragPanel");
    }
}
