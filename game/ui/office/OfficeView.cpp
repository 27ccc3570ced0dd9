/*
 * Turns the running company's state into what the office scene shows. Awake checks and empties the
 * layouts, and Refresh then picks the layout of the company's level, opens its rooms, shows the
 * desks through the view registry, aims the camera and moves the shared props over. The camera
 * stop in the company's progress ties the parts together: MoveCameraToRoom and SetRoomFromScroll
 * write it, while Update and Refresh read it to decide which side room's props run. Nothing here
 * watches the company, so a change of level or rooms shows only after another Refresh.
 */
#include "game/ui/office/OfficeView.h"
#include "game/ui/office/LabRooms.h"
#include "game/ui/office/OfficeBubbleLayer.h"

#include <algorithm>
#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/DirectorState.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/root/AchievementService.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/ui/office/DirectorHook.h"
#include "game/ui/widgets/EffectHolder.h"
#include "game/ui/office/LayeredSpriteFigure.h"
#include "game/ui/office/OfficeLayout.h"
#include "game/ui/office/OfficeTexts.h"
#include "game/ui/office/ViewRegistry.h"
#include "game/ui/office/RoomPanel.h"
#include "game/ui/office/SpeechBubbleWidget.h"
#include "game/flow/AppRoot.h"
#include "game/flow/AppRootStartup.h"
#include "game/rules/DragBlockers.h"
#include "managed/common-framework/Core/CoroutineHost.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "managed/engine/Scripting/GameObject.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::LogCategory;

    namespace
    {
        constexpr int32_t kLayouts = 4;
        // The one level whose layout has a left and a right room beside the middle one.
        constexpr int32_t kSideRoomLevel = 4;
    }

    // The lists start empty rather than null, so counting and looping over them needs no null
    // test.
    OfficeView::OfficeView()
        : logger(TallowinCommonCore::Logger::For<OfficeView>()), layouts(mrt::New<mrt::List<mrt::Ref<OfficeLayout>>>()),
          roomAnchors(mrt::New<mrt::List<mrt::Ref<VE::Transform>>>()), figurePrefabs(mrt::New<mrt::List<mrt::Ref<VE::GameObject>>>()),
          staffFigurePrefabs(mrt::New<mrt::List<mrt::Ref<VE::GameObject>>>()), labWorkerPrefabs(mrt::New<mrt::List<mrt::Ref<VE::GameObject>>>()),
          waypointPaths(mrt::New<mrt::List<mrt::Ref<VE::Transform>>>()),
          staffViews(mrt::New<mrt::List<mrt::Ref<ICharacterView>>>())
    {
    }

    // The pointer does not keep the company alive; use it within the call and do not store it.
    Company* OfficeView::CurrentCompany() const { return director ? director->GetCompany().Get() : nullptr; }

    // Null both without a company and for a company without progress. Callers take either case as
    // side rooms closed and no camera stop.
    CompanyProgress* OfficeView::Progress() const
    {
        Company* company = CurrentCompany();
        return company ? company->progress.Get() : nullptr;
    }

    // Switches the whole game object, whereas SetEnabled switches just the one behaviour on it.
    // The side rooms' props are controlled by both, and run only when both are on.
    void OfficeView::SetActive(const mrt::Ref<VE::Component>& component, bool active)
    {
        if (VE::Object::op_Inequality(component, nullptr))
            component->get_gameObject()->SetActive(active);
    }

    void OfficeView::SetEnabled(const mrt::Ref<VE::Behaviour>& behaviour, bool enabled)
    {
        // Update comes here for four props on every frame, so the state is written only when it
        // changes.
        if (VE::Object::op_Inequality(behaviour, nullptr) && behaviour->get_enabled() != enabled)
            behaviour->set_enabled(enabled);
    }

    void OfficeView::Awake()
    {
        if (layouts->Count() != kLayouts)
            logger->Error(mrt::Format(std::u16string_view(OfficeTexts::kLayoutCount), layouts->Count()));
        // The smaller count keeps the loop inside a short list. A wrong order is only logged,
        // since GetLayout searches by level and not by position.
        for (int32_t i = 0; i < std::min(kLayouts, layouts->Count()); ++i)
        {
            const mrt::Ref<OfficeLayout>& layout = (*layouts)[i];
            if (VE::Object::op_Inequality(layout, nullptr) && layout->get_Level() != i + 1)
                logger->Error(mrt::Format(std::u16string_view(OfficeTexts::kLayoutOutOfOrder), layout->get_gameObject()->get_name(), i,
                                          layout->get_Level()));
        }
        // Covers the whole list, including entries beyond the four checked above. Each layout ends
        // up hidden and without desks until Refresh shows one.
        for (const mrt::Ref<OfficeLayout>& layout : *layouts)
        {
            if (VE::Object::op_Equality(layout, nullptr))
                continue;
            // The layouts are the view's parts: they see the company and the camera through it.
            if (!layout->director)
                layout->director = director;
            if (!layout->cameraHolder)
                layout->cameraHolder = cameraHolder;
            layout->Init();
            layout->SetVisible(false);
            layout->HideAllDesks();
        }
        // Refresh sets the left room's pair but not this one, which is switched by the
        // SetRightRoomProp setters.
        SetActive(rightRoomPropA, false);
        SetActive(rightRoomPropB, false);
    }

    void OfficeView::OnEnable()
    {
        // With a host, each enabling brings the office up to date; without one the view turns
        // itself off again.
        if (VE::Object::op_Inequality(hostBehaviour, nullptr))
            Refresh();
        else
            get_gameObject()->SetActive(false);
    }

    void OfficeView::Start()
    {
        // The office's drag panel: the camera follows a finger over the
        // office while a game runs and no modal panel covers it.
        const auto host = mrt::As<RootPanelHost>(RunningGame::Panels());
        // One drag panel per host is enough: a panel already registered under this type is left in
        // place.
        if (!host || host->FindPanel(mrt::TypeOf<IOfficeDragPanel>::Get()))
            return;
        auto panel = mrt::New<OfficeDragPanel>();
        panel->director = director;
        panel->panels = host;
        panel->checker = GetComponent<DragBlockChecker>();
        host->Register(panel, mrt::TypeOf<IOfficeDragPanel>::Get());
    }

    void OfficeView::Update()
    {
        // The staff views' own per-frame steps come with the figures that
        // sit in the office.
        // The side rooms' workers show what they do.
        if (viewRegistry)
            viewRegistry->UpdateOfficeActors();
        const CompanyProgress* progress = Progress();
        if (!progress)
            return;
        // A stop without a value matches neither room, so all four props are disabled; stop 0
        // enables the left pair and disables the right one.
        const bool inRoom0 = progress->CameraStop.HasValue() && progress->CameraStop.Value() == 0;
        const bool inRoom2 = progress->CameraStop.HasValue() && progress->CameraStop.Value() == 2;
        SetEnabled(leftRoomPropA, inRoom0);
        SetEnabled(leftRoomPropB, inRoom0);
        SetEnabled(rightRoomPropB, inRoom2);
        SetEnabled(rightRoomPropA, inRoom2);
    }

    // The order of the steps counts. The rooms are opened before the camera moves, the camera stop
    // is settled before the left room's props are judged by it, and the props are attached before
    // their visibility is decided, because attaching turns them on.
    void OfficeView::Refresh()
    {
        Company* company = CurrentCompany();
        if (!company)
        {
            ShowEmptyOffice();
            return;
        }
        const int32_t level = company->officeLevel;
        const CompanyProgress* progress = company->progress.Get();
        // Missing progress counts as closed. This also protects the later test of the left room's
        // props, which reads progress only once leftOpen is true.
        const bool leftOpen = progress && progress->LabAOpen;
        const bool rightOpen = progress && progress->LabBOpen;
        const mrt::Ref<OfficeLayout> layout = GetCurrentLayout();
        if (VE::Object::op_Inequality(layout, nullptr))
        {
            // At level 4 the list holds left, middle and right as 0, 1 and 2, and the middle room
            // is always open. Lower levels use a single room, which is index 0 here although the
            // camera knows it as room 1.
            if (level == kSideRoomLevel)
            {
                layout->SetRoomOpen(0, leftOpen);
                layout->SetRoomOpen(1, true);
                layout->SetRoomOpen(2, rightOpen);
            }
            else
                layout->SetRoomOpen(0, true);
        }
        logger->Warning(mrt::Str(OfficeTexts::kObsoleteStep));
        ShowAllDesks();
        // The first level shows no company name.
        if (VE::Object::op_Inequality(layout, nullptr) && level >= 2)
            layout->ShowCompanyName();
        // Returns the camera at once to the stop last stored. Without one it goes to room 1 and
        // stores that, so CameraStop has a value afterwards whenever there is progress.
        MoveCameraToRoom(progress ? progress->CameraStop : mrt::Nullable<int32_t>(), false);
        // Hides the previous level's layout in the same pass, which is what makes a move to
        // another office visible.
        for (const mrt::Ref<OfficeLayout>& each : *layouts)
            if (VE::Object::op_Inequality(each, nullptr))
                each->SetVisible(each->get_Level() == level);
        const bool hasLayout = VE::Object::op_Inequality(layout, nullptr);
        // These props exist once and are shared by the layouts, so each refresh moves them to the
        // current layout's anchors. A missing layout or anchor passes null, which hides the prop.
        AttachProp(hasLayout ? layout->get_PropAnchor1() : nullptr, buildingAnimator);
        AttachProp(hasLayout ? layout->get_PropAnchor2() : nullptr, effectHolder);
        AttachProp(hasLayout ? layout->get_PropAnchor3() : nullptr, midLevelPropA);
        AttachProp(hasLayout ? layout->get_PropAnchor4() : nullptr, midLevelPropB);
        // Has to follow the two AttachProp calls above: at level 2 with the item not yet bought
        // they turn the props on at their anchors, and this turns them off again.
        SetMidLevelPropsVisible((level == 2 || level == 3) && progress && progress->OfficeItemBought);
        // Needs level 4, an open left room and the camera standing at it; with the camera at stop
        // 1 the props stay off even if the room is open.
        const bool leftProps = level == kSideRoomLevel && leftOpen && progress->CameraStop.HasValue() && progress->CameraStop.Value() == 0;
        SetActive(leftRoomPropB, leftProps);
        SetActive(leftRoomPropA, leftProps);
        SetActive(rightRoomIndicator, rightOpen);
        if (hasLayout)
            layout->ApplyCameraSize();
    }

    void OfficeView::ShowEmptyOffice()
    {
        // Before any company the start screen stands over the first office,
        // its room open and nobody at the desks.
        const mrt::Ref<OfficeLayout> first = GetLayout(1);
        // A missing first layout compares unequal to the others, so they are all hidden before the
        // return below.
        for (const mrt::Ref<OfficeLayout>& each : *layouts)
            if (VE::Object::op_Inequality(each, nullptr))
                each->SetVisible(each == first);
        if (VE::Object::op_Equality(first, nullptr))
            return;
        first->SetRoomOpen(0, true);
        // No room given means room 1. As there is no company there is no progress either, so only
        // the camera moves and no stop is stored.
        MoveCameraToRoom(mrt::Nullable<int32_t>(), false);
        first->ApplyCameraSize();
    }

    void OfficeView::AttachProp(const mrt::Ref<VE::Transform>& anchor, const mrt::Ref<VE::Component>& prop)
    {
        if (VE::Object::op_Equality(prop, nullptr))
            return;
        const bool exists = VE::Object::op_Inequality(anchor, nullptr);
        prop->get_gameObject()->SetActive(exists);
        if (!exists)
            return;
        const mrt::Ref<VE::Transform> t = prop->get_transform();
        // Scale and position are relative to the parent, so they are set after the prop has its
        // new anchor. The rotation is not touched here.
        t->SetParent(anchor, true);
        t->set_localScale(VE::Vector3(1, 1, 1));
        t->set_localPosition(VE::Vector3(0, 0, 0));
    }

    void OfficeView::ShowAllDesks()
    {
        Company* company = CurrentCompany();
        if (!company || !company->staff || !viewRegistry)
            return;
        // Sorts a copy, which leaves the company's staff order alone and keeps the loop steady if
        // the registry changes that list. Equal seats keep their staff order: seats 3, 0, 1, 0 are
        // shown as 0, 0, 1, 3. The comparison reads both entries, so the staff list must hold no
        // nulls.
        std::vector<mrt::Ref<Character>> byDesk(company->staff->begin(), company->staff->end());
        std::stable_sort(byDesk.begin(), byDesk.end(), [](const mrt::Ref<Character>& a, const mrt::Ref<Character>& b) {
            return a->seat < b->seat;
        });
        for (const mrt::Ref<Character>& staff : byDesk)
            viewRegistry->ShowDesk(staff.Get());
    }

    void OfficeView::SetDeskVisible(Character* staff, bool visible)
    {
        Company* company = CurrentCompany();
        // Seats count from 1; zero or less means the person has no desk, so nothing is looked up
        // and no error is logged.
        if (!staff || !company || staff->seat <= 0)
            return;
        const mrt::Ref<VE::GameObject> desk = GetDeskObject(company->officeLevel, staff->seat);
        if (VE::Object::op_Inequality(desk, nullptr))
            desk->SetActive(visible);
    }

    // Reaches only the current level's layout, so the sign has to be set again after the office
    // changes level.
    void OfficeView::SetSignSprite(const mrt::Ref<mrt::String>& fileName)
    {
        const mrt::Ref<OfficeLayout> layout = GetCurrentLayout();
        if (VE::Object::op_Inequality(layout, nullptr))
            layout->SetSignSprite(fileName);
    }

    void OfficeView::SetMidLevelPropsVisible(bool visible)
    {
        SetActive(midLevelPropA, visible);
        SetActive(midLevelPropB, visible);
    }

    void OfficeView::SetMoveCoverVisible(bool visible) { SetActive(moveCover, visible); }

    // These four switch the props' objects, while Update goes on enabling and disabling the
    // behaviours by camera stop. A choice made for the left pair lasts only until the next
    // Refresh.
    void OfficeView::SetLeftRoomPropAVisible(bool visible) { SetActive(leftRoomPropA, visible); }
    void OfficeView::SetLeftRoomPropBVisible(bool visible) { SetActive(leftRoomPropB, visible); }
    void OfficeView::SetRightRoomPropAVisible(bool visible) { SetActive(rightRoomPropA, visible); }
    void OfficeView::SetRightRoomPropBVisible(bool visible) { SetActive(rightRoomPropB, visible); }

    void OfficeView::PlayCelebration()
    {
        // The building's animator (where it has one) takes the celebration
        // trigger; the report comes 5 s later all the same.
        if (VE::Object::op_Inequality(buildingAnimator, nullptr))
            if (const mrt::Ref<VE::Animator> animator = buildingAnimator->GetComponent<VE::Animator>();
                VE::Object::op_Inequality(animator, nullptr))
                animator->SetTrigger(mrt::Str(OfficeTexts::kCelebrationTrigger));
        // The action holds a reference to this view until it runs. Each call schedules its own
        // report, so two celebrations report twice.
        TallowinCommonCore::InvokeExtensions::InvokeDelayed(
            hostBehaviour, mrt::Action<>::Create(mrt::Ref<OfficeView>(this), &OfficeView::ReportCelebration), kCelebrationReportSeconds);
    }

    void OfficeView::PlayEffect()
    {
        if (VE::Object::op_Equality(effectHolder, nullptr))
            return;
        // The field may hold the EffectHolder itself or another component on the same object, so
        // the cast is tried first and the object searched after it.
        mrt::Ref<EffectHolder> holder = mrt::As<EffectHolder>(effectHolder);
        if (!holder)
            holder = effectHolder->GetComponent<EffectHolder>();
        if (VE::Object::op_Inequality(holder, nullptr))
            holder->Play();
    }

    void OfficeView::ReportCelebration()
    {
        const mrt::Ref<IAchievementService> service = achievements ? achievements : RunningGame::Achievements();
        if (service)
            service->Report(mrt::Str(OfficeTexts::kCelebrationAchievement));
        // Runs after the report and does not depend on it: the director checks even when no
        // service was found.
        if (director)
            director->CheckAchievements();
    }

    // Levels 1 to 3 share one place and level 4 has its own; any other level gives the origin.
    VE::Vector3 OfficeView::DefaultFigurePosition(int32_t level)
    {
        if (level >= 1 && level <= 3)
            return VE::Vector3(-0.681f, 0.622f, 0);
        if (level == 4)
            return VE::Vector3(-0.624f, 0.83f, 0);
        return VE::Vector3(0, 0, 0);
    }

    mrt::Ref<VE::GameObject> OfficeView::CreateFigure(Company* company)
    {
        if (!company)
            return nullptr;
        const int32_t index = company->officeLevel - 1;
        // Prefabs are stored by level less one, so level 3 uses entry 2. The level test keeps
        // level 0 from reaching index -1, and a missing prefab gives null for the caller to
        // handle.
        if (company->officeLevel < 1 || index >= figurePrefabs->Count() || VE::Object::op_Equality((*figurePrefabs)[index], nullptr))
            return nullptr;
        const mrt::Ref<VE::GameObject> figure = mrt::Cast<VE::GameObject>(VE::Object::Instantiate((*figurePrefabs)[index]));
        if (VE::Object::op_Inequality(figure, nullptr))
            figure->get_transform()->set_position(DefaultFigurePosition(company->officeLevel));
        // The view keeps no reference to the figure; placing it further and removing it is up to
        // the caller.
        return figure;
    }

    mrt::Ref<OfficeLayout> OfficeView::GetLayout(int32_t level)
    {
        // Matches by the layout's own level, so gaps and a changed order do no harm; if two
        // layouts share a level, the first one wins.
        for (const mrt::Ref<OfficeLayout>& layout : *layouts)
            if (VE::Object::op_Inequality(layout, nullptr) && layout->get_Level() == level)
                return layout;
        return nullptr;
    }

    mrt::Ref<OfficeLayout> OfficeView::GetCurrentLayout()
    {
        Company* company = CurrentCompany();
        return company ? GetLayout(company->officeLevel) : nullptr;
    }

    // Anchors use the camera's room numbers: 0 left, 1 middle, 2 right. Those hold at each level,
    // unlike the index into a layout's rooms, where a single room is 0.
    mrt::Ref<VE::Transform> OfficeView::GetRoomAnchor(int32_t index)
    {
        return index >= 0 && index < roomAnchors->Count() ? (*roomAnchors)[index] : nullptr;
    }

    // Reads the company's progress and not the layouts' open flags, so the answer can be ahead of
    // the scene until the next Refresh.
    bool OfficeView::IsRoomOpen(int32_t room)
    {
        const CompanyProgress* progress = Progress();
        switch (room)
        {
        case 0: return progress && progress->LabAOpen;
        case 1: return true;
        case 2: return progress && progress->LabBOpen;
        default: return false;
        }
    }

    // Takes any level, not just the company's own, so a place in another office can be asked for
    // while its layout is hidden.
    VE::Vector3 OfficeView::GetDeskPosition(int32_t level, int32_t desk)
    {
        const mrt::Ref<OfficeLayout> layout = GetLayout(level);
        if (VE::Object::op_Equality(layout, nullptr))
        {
            logger->Error(mrt::Format(std::u16string_view(OfficeTexts::kNoLayoutForLevel), level));
            return VE::Vector3();
        }
        return layout->GetDeskPosition(desk);
    }

    mrt::Ref<VE::GameObject> OfficeView::GetDeskObject(int32_t level, int32_t desk)
    {
        const mrt::Ref<OfficeLayout> layout = GetLayout(level);
        if (VE::Object::op_Equality(layout, nullptr))
        {
            logger->Error(mrt::Format(std::u16string_view(OfficeTexts::kNoLayoutForLevel), level));
            return nullptr;
        }
        return layout->GetDeskObject(desk);
    }

    // Always asks the current layout, and the room is an index into that layout's list. Without a
    // company the error names level 0.
    VE::Vector2 OfficeView::GetSeatPosition(int32_t room, int32_t seat)
    {
        const mrt::Ref<OfficeLayout> layout = GetCurrentLayout();
        if (VE::Object::op_Equality(layout, nullptr))
        {
            const Company* company = CurrentCompany();
            logger->ErrorMessage(LogCategory::Tables,
                                 mrt::Format(std::u16string_view(OfficeTexts::kNoCurrentLayout), company ? company->officeLevel : 0));
            return VE::Vector2();
        }
        return layout->GetSeatPosition(room, seat);
    }

    void OfficeView::MoveCameraToRoom(mrt::Nullable<int32_t> room, bool smooth)
    {
        const int32_t target = room.HasValue() ? room.Value() : 1;
        // The camera is aimed even when the stop stays the same, which lets Refresh put it back in
        // place. Without an anchor the camera stays where it is, yet the stop below is still
        // updated.
        const mrt::Ref<VE::Transform> anchor = GetRoomAnchor(target);
        if (cameraHolder && VE::Object::op_Inequality(anchor, nullptr))
            cameraHolder->SetTargetX(anchor->get_position().x, smooth);
        CompanyProgress* progress = Progress();
        // A room that is already the stop ends here, so the registry is not told of a change that
        // did not happen.
        if (!progress || (progress->CameraStop.HasValue() && progress->CameraStop.Value() == target))
            return;
        // Told before the new stop is stored, so during this call CameraStop still names the room
        // being left.
        if (viewRegistry)
            viewRegistry->OnRoomChanged(target);
        progress->CameraStop = target;
    }

    mrt::Ref<ICharacterView> OfficeView::StaffViewAt(float screenX, float screenY, float screenZ)
    {
        if (!cameraHolder || VE::Object::op_Equality(cameraHolder->get_Camera(), nullptr))
            return nullptr;
        const VE::Vector3 world = cameraHolder->get_Camera()->ScreenToWorldPoint(VE::Vector3(screenX, screenY, screenZ));
        // Where figures overlap, the first view in the list wins. Null views and views without a
        // collider are passed over.
        for (const mrt::Ref<ICharacterView>& view : *staffViews)
        {
            const mrt::Ref<VE::Collider2D> collider = view ? view->GetFigureCollider() : nullptr;
            if (VE::Object::op_Inequality(collider, nullptr) && collider->OverlapPoint(VE::Vector2(world.x, world.y)))
                return view;
        }
        return nullptr;
    }

    // On false, a and b keep the caller's values. On true they are the limits for the rooms open
    // now, so they must be asked for again after a room opens.
    bool OfficeView::TryGetScrollRange(int32_t level, float& a, float& b)
    {
        const mrt::Ref<OfficeLayout> layout = GetLayout(level);
        if (VE::Object::op_Equality(layout, nullptr))
            return false;
        a = layout->GetScrollMin().x;
        b = layout->GetScrollMax().x;
        return true;
    }

    // Turns a scroll position into a room and stores it without aiming the camera. Below level 4
    // the answer is always the middle room. At level 4, 0.2 gives room 0 if the left room is open
    // and otherwise 1, and 0.8 gives room 2 or 1 in the same way; exactly 0.33 or 0.66 is the
    // middle.
    void OfficeView::SetRoomFromScroll(float fraction)
    {
        const Company* company = CurrentCompany();
        CompanyProgress* progress = Progress();
        if (!company || !progress)
            return;
        int32_t room = 1;
        if (company->officeLevel == kSideRoomLevel)
        {
            if (fraction < 0.33f && progress->LabAOpen)
                room = 0;
            else if (fraction > 0.66f)
                room = progress->LabBOpen ? 2 : 1;
        }
        // Stored before the registry is called, so the overlays are refreshed for the new room.
        // Unlike MoveCameraToRoom, this tells the registry even when the room has not changed.
        progress->CameraStop = room;
        if (viewRegistry)
        {
            viewRegistry->OnRoomChanged(room);
            viewRegistry->RefreshOverlays();
        }
    }

    void OfficeView::Bind(mrt::ClassBuilder<OfficeView>& c)
    {
        c.Field("director", &OfficeView::director).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("hostBehaviour", &OfficeView::hostBehaviour);
        // Not marked for injection, unlike the layouts' field of the same name; Awake hands this
        // one on to layouts that have none.
        c.Field("cameraHolder", &OfficeView::cameraHolder);
        c.Field("viewRegistry", &OfficeView::viewRegistry).Attr<injection::InjectAttribute>().NonSerialized();
        // The root's achievements unless a test hands the view its own (nothing binds the service).
        c.Field("achievements", &OfficeView::achievements).NonSerialized();
        c.Field("staffContainer", &OfficeView::staffContainer);
        c.Field("layouts", &OfficeView::layouts);
        c.Field("buildingAnimator", &OfficeView::buildingAnimator);
        c.Field("effectHolder", &OfficeView::effectHolder);
        c.Field("rightRoomIndicator", &OfficeView::rightRoomIndicator);
        c.Field("midLevelPropA", &OfficeView::midLevelPropA);
        c.Field("midLevelPropB", &OfficeView::midLevelPropB);
        c.Field("moveCover", &OfficeView::moveCover);
        c.Field("leftRoomPropA", &OfficeView::leftRoomPropA);
        c.Field("leftRoomPropB", &OfficeView::leftRoomPropB);
        c.Field("rightRoomPropA", &OfficeView::rightRoomPropA);
        c.Field("rightRoomPropB", &OfficeView::rightRoomPropB);
        c.Field("roomAnchors", &OfficeView::roomAnchors);
        c.Field("figurePrefabs", &OfficeView::figurePrefabs);
        c.Field("staffFigurePrefabs", &OfficeView::staffFigurePrefabs);
        c.Field("labWorkerPrefabs", &OfficeView::labWorkerPrefabs);
        c.Field("waypointPaths", &OfficeView::waypointPaths);
        c.Field("bubbleTemplate", &OfficeView::bubbleTemplate);
        c.Field("bubbleLayer", &OfficeView::bubbleLayer);
        // These methods are bound by their string names, so renaming one means keeping the name
        // and the pointer in step.
        c.Method("Awake", &OfficeView::Awake);
        c.Method("OnEnable", &OfficeView::OnEnable);
        c.Method("Start", &OfficeView::Start);
        c.Method("OnDestroy", &OfficeView::OnDestroy);
        c.Method("Update", &OfficeView::Update);
        c.Method("Refresh", &OfficeView::Refresh);
        c.Method("PlayEffect", &OfficeView::PlayEffect);
        c.Method("PlayCelebration", &OfficeView::PlayCelebration);
    }

    // One call registers all the office scene's classes: the helpers through their own functions,
    // then the layout, room and view directly. A new class of the scene has to be added here or in
    // one of those functions.
    void RegisterOfficeSceneClasses(mrt::Assembly& a)
    {
        RegisterDirectorHookClasses(a);
        RegisterLayeredSpriteFigureClasses(a);
        RegisterViewRegistryClasses(a);
        RegisterRoomPanelClasses(a);
        RegisterSpeechBubbleClasses(a);
        RegisterLabRoomsClasses(a);
        RegisterOfficeBubbleLayerClasses(a);
                a.Register<OfficeLayout>("Game", "OfficeLayout");
        a.Register<OfficeRoom>("Game", "OfficeRoom");
        a.Register<OfficeView>("Game", "OfficeView");
    }
}
