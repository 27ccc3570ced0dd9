#include "game/ui/office/OfficeViewRegistry.h"

#include "Platform/Injection/Injectable.h"
#include "game/flow/GameDirector.h"
#include "game/flow/PanelServices.h"
#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "game/ui/office/OfficeLayout.h"
#include "game/ui/office/OfficeView.h"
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
        HeadlessViewRegistry::RemoveView(character);
        if (office)
            office->HideDesk(character);
        ShowFigures();
    }

    void OfficeViewRegistry::ShowFigures()
    {
        Company* company = office && office->director ? office->director->Company.Get() : nullptr;
        if (!company)
            return;
        if (VE::Object::op_Equality(founderFigure, nullptr) || founderLevel != company->officeLevel)
        {
            if (VE::Object::op_Inequality(founderFigure, nullptr))
                VE::Object::Destroy(founderFigure);
            founderFigure = office->CreateFigure(company);
            founderLevel = company->officeLevel;
            if (VE::Object::op_Inequality(founderFigure, nullptr) && VE::Object::op_Inequality(office->staffContainer, nullptr))
                founderFigure->get_transform()->SetParent(office->staffContainer->get_transform(), true);
        }
        const mrt::Ref<OfficeLayout> layout = office->GetLayout(company->officeLevel);
        if (VE::Object::op_Equality(layout, nullptr) || office->figurePrefabs->Count() == 0)
            return;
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
                DestroyChildren(anchor);
                continue;
            }
            if (anchor->get_childCount() > 0)
                continue;
            // The looks go round the figures of the four levels, starting after the founder's.
            const int32_t looks = office->figurePrefabs->Count();
            const mrt::Ref<VE::GameObject>& prefab = (*office->figurePrefabs)[(desk + company->officeLevel - 1) % looks];
            if (VE::Object::op_Equality(prefab, nullptr))
                continue;
            const mrt::Ref<VE::GameObject> figure = mrt::Cast<VE::GameObject>(VE::Object::Instantiate(prefab));
            if (VE::Object::op_Equality(figure, nullptr))
                continue;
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
        return director && director->Company && !(panels && panels->AnyModalShown(false));
    }

    void RegisterOfficeViewRegistryClasses(mrt::Assembly& a)
    {
        a.Register<OfficeViewRegistry>("Game", "OfficeViewRegistry");
        a.Register<OfficeDragPanel>("Game", "OfficeDragPanel");
    }
}
