/*
 * Keeps the office scene in step with the company: a view for each staff member, figures at the
 * desks and in the side rooms, the hire marker, the wall sign and the room panel. Staff views sit
 * both in the registry's own list and in the office's, and the two must be changed together.
 * Side-room figures live in officeActors, which is torn down and rebuilt as a whole. An office
 * move covers the scene, loads the level's assets and then rebuilds the views, with moveRunning
 * and moveQueued letting one move run at a time.
 */
#include "game/ui/office/ViewRegistry.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Format.h"
#include "game/events/EventServices.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/rules/PlatformCatalog.h"
#include "game/model/staff/StaffState.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/ui/charts/SalesCards.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/office/OfficeTexts.h"
#include "game/ui/GameUiController.h"
#include "game/ui/office/SpeechBubbleWidget.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "game/ui/widgets/SmallWidgets.h"
#include "managed/common-framework/Core/CoroutineHost.h"
#include "managed/common-framework/Core/Logger.h"

#include "Platform/Injection/Container.h"
#include "Platform/Injection/Injectable.h"
#include "game/flow/DirectorLabs.h"
#include "game/flow/SessionParts.h"
#include "game/flow/UiFacade.h"
#include "game/flow/PanelServices.h"
#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "game/ui/office/OfficeLayout.h"
#include "game/model/company/CompanyProgress.h"
#include "game/flow/AppRoot.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/office/LabRooms.h"
#include "game/ui/office/OfficeBubbleLayer.h"
#include "game/ui/office/LayeredSpriteFigure.h"
#include "game/ui/office/RoomPanel.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // The registry's session where it is the running game's (the office
        // works its labs, assets and display), else null.
        mrt::Ref<IGameSession> RunningSession(const mrt::Ref<IGameSession>& session) { return SessionParts::ServicesOf(session.Get()) ? session : nullptr; }
    }
    using TallowinCommonCore::LogCategory;

    void ViewRegistry::ShowDesk(Character* character)
    {
        if (office)
            office->ShowDesk(character);
    }

    // The office refreshes before the figures because they are parented to anchors in its layout.
    // RebuildOfficeActors returns early without a running game, before it reaches its own
    // RefreshRoomPanel, so the panel is refreshed here as well.
    void ViewRegistry::RefreshOfficeViews()
    {
        HeadlessViewRegistry::RefreshOfficeViews();
        if (office)
            office->Refresh();
        ShowFigures();
        RebuildOfficeActors();
        RefreshRoomPanel();
        // A game started or loaded shows what it has on the market.
        if (office && office->director)
            SalesCardsAnswer::ShowCompanyOnScreen(office->director->GetCompany());
    }

    mrt::Ref<RoomPanel> ViewRegistry::FindRoomPanel()
    {
        // The scene holds one or none: it is looked for once.
        if (!roomPanelSought)
        {
            // Set before the search, so that a scene without a panel is not searched again on
            // every frame by RefreshOverlays.
            roomPanelSought = true;
            roomPanel = VE::Object::FindObjectOfType<RoomPanel>();
            if (VE::Object::op_Equality(roomPanel, nullptr))
                return nullptr;
            // The panel's links are filled where they are still empty and just on this first call;
            // a link that is already set is kept. The office must be known by then for its
            // director to be passed on.
            if (!roomPanel->director && office)
                roomPanel->director = office->director;
            if (VE::Object::op_Equality(roomPanel->officeView, nullptr))
                roomPanel->officeView = office;
            if (!roomPanel->container)
                roomPanel->container = RunningGame::Container();
        }
        // The stored panel is tested again on each call through the engine's own comparison, so
        // callers get either a usable panel or a plain null.
        return VE::Object::op_Inequality(roomPanel, nullptr) ? roomPanel : nullptr;
    }

    // Brings the panel's two entries and its room marks up to date. At office level 4 with the
    // camera stop at 2 the panel is given 2; at level 3 it is given an empty value, whatever the
    // stop says.
    void ViewRegistry::RefreshRoomPanel()
    {
        const mrt::Ref<RoomPanel> panel = FindRoomPanel();
        if (!panel || !office || !office->director || !office->director->GetCompany())
            return;
        panel->EnsureLeftEntry();
        panel->EnsureRightEntry();
        const Company& company = *office->director->GetCompany();
        // The marks of the rooms mean something only where there are side rooms.
        panel->ApplyRoom(company.officeLevel > 3 && company.progress ? company.progress->CameraStop : mrt::Nullable<int32_t>());
    }

    // Rooms count from the left: 0 is the left side room and 2 the right one. Other values reach
    // the panel but announce nothing, and an empty value ends the method before it is read. The
    // panel and the announcer are independent, so a scene that lacks one still gets the other.
    void ViewRegistry::OnRoomChanged(mrt::Nullable<int32_t> room)
    {
        const mrt::Ref<RoomPanel> panel = FindRoomPanel();
        const Company* company = office && office->director ? office->director->GetCompany().Get() : nullptr;
        if (panel && company)
            panel->ApplyRoom(company->officeLevel > 3 ? room : mrt::Nullable<int32_t>());
        if (!company || !roomAnnouncer || !room.HasValue())
            return;
        if (room.get_Value() == 2)
            roomAnnouncer->AnnounceRightRoom(office->director->GetCompany().Get());
        else if (room.get_Value() == 0)
            roomAnnouncer->AnnounceLeftRoom(office->director->GetCompany().Get());
    }

    // Turns a skill's point kind into its sprite by comparing the text with the four known kinds.
    // A null kind, an unknown kind or a missing sprite lookup gives null, so callers must cope
    // with having no picture.
    mrt::Ref<mrt::Object> ViewRegistry::GetSkillGainStyle(const mrt::Ref<mrt::String>& kind)
    {
        // The glyphs the staff card shows beside the same four skills.
        static constexpr std::pair<const char16_t*, const char16_t*> kGlyphs[] = {{Character::kDesignPoint, u"stat_icon_design"},
                                                                                  {Character::kTechPoint, u"stat_icon_tech"},
                                                                                  {Character::kResearchPoint, u"category_icon_11"},
                                                                                  {Character::kSpeedPoint, u"stat_icon_speed"}};
        const mrt::Ref<ISpriteLookup> lookup = RunningGame::Sprites();
        if (!lookup || !kind)
            return nullptr;
        for (const auto& [point, glyph] : kGlyphs)
            if (kind->View() == point)
            {
                const mrt::Ref<mrt::String> name = mrt::Str(glyph);
                const mrt::Ref<mrt::Object> byId = lookup->FindById(name);
                // The glyph name is tried as a sprite id first and as a file name second, because
                // the lookup keeps these as two separate searches.
                return byId ? byId : lookup->FindByFileName(name);
            }
        return nullptr;
    }

    void ViewRegistry::RefreshOverlays()
    {
        // Runs every frame while the camera moves: only places what exists.
        for (int32_t i = 0; i < views->Count(); ++i)
            (*views)[i]->PlaceBubble();
        // Each side-room worker's bubble 1.5 units over its figure.
        for (OfficeActorEntry& entry : officeActors)
            if (entry.bubble && VE::Object::op_Inequality(entry.figure, nullptr))
            {
                // The figure's present position is read, not its seat's, since UpdateOfficeActor
                // moves the figure along its walk. A figure at height 2 has its bubble at 3.5.
                const VE::Vector3 at = entry.figure->get_transform()->get_position();
                entry.bubble->SetAnchoredPosition(at.x, at.y + 1.5);
            }
        // The staff's points over their figures.
        if (const mrt::Ref<OfficeBubbleLayer> bubbles = mrt::As<OfficeBubbleLayer>(pointBubbles))
            bubbles->DrawAll();
        // Every frame the camera reports its room: the entries' caches keep this cheap.
        if (const mrt::Ref<RoomPanel> panel = FindRoomPanel())
        {
            // Both entries are refreshed here, whichever room the camera is showing.
            panel->RefreshEntry(panel->get_LeftEntry());
            panel->RefreshEntry(panel->get_RightEntry());
        }
        // The hire marker over its desk moves with the office.
        if (DirectorServices* d = SessionParts::ServicesOf(director.Get()))
            if (const mrt::Ref<UiFacade> ui = d->GetUiFacade())
                ui->RefreshMarkerPosition();
    }

    void ViewRegistry::ResetOfficeView()
    {
        if (office)
            office->Refresh();
    }

    void ViewRegistry::ShowEventItem()
    {
        if (office)
            office->SetMidLevelPropsVisible(true);
    }

    // Guards the methods that need a whole scene. A true result means that the director, its
    // company, the staff list and the office are all there, and callers use them afterwards
    // without testing again.
    bool ViewRegistry::HasScene(const char* operation)
    {
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        // The first gap found is the one named, in the order company, staff list, office. A
        // missing director also reads as a missing company.
        const char16_t* missing = !company ? u"company" : !company->staff ? u"staff list" : !office ? u"office" : nullptr;
        if (!missing)
            return true;
        TallowinCommonCore::Logger::For<ViewRegistry>()->ErrorMessage(
            LogCategory::Tables, mrt::Format(std::u16string_view(OfficeTexts::kRegistryMissing), mrt::Str(operation), mrt::Str(missing)));
        return false;
    }

    // Makes the check that CreateView relies on: CreateView itself uses the director, the company
    // and the office without any test.
    mrt::Ref<CharacterView> ViewRegistry::MakeView(Character* character)
    {
        if (!HasScene("FindOrCreateView"))
            return nullptr;
        return CreateView(character);
    }

    // Builds the view, places it for the current office level and the member's seat, then enters
    // it in both lists. Whoever removes a view has to undo both entries, because RemoveStaffView
    // clears the office's list alone.
    mrt::Ref<CharacterView> ViewRegistry::CreateView(Character* character)
    {
        const mrt::Ref<CharacterView> view = viewFactory->Create(mrt::Ref<Character>(character));
        PlaceView(*view, director->GetCompany()->officeLevel, character->seat);
        views->Add(view);
        // Seated like any other, whatever its desk.
        office->staffViews->Add(view);
        // The widget on the overlay reads its member through the view.
        if (const mrt::Ref<SpeechBubbleView> bubble = mrt::As<SpeechBubbleView>(view->bubble); bubble && bubble->widget)
            bubble->widget->Init(view);
        // Comes last, once the view has its position and the bubble's widget knows which view it
        // belongs to.
        view->PlaceBubble();
        return view;
    }

    // Sets the view's local position and, for some desks, gives it two extra scene objects. A desk
    // of 0 or below means the member has no desk.
    void ViewRegistry::PlaceView(CharacterView& view, int32_t level, int32_t desk)
    {
        // Without a desk the figure stands where the office puts the founder.
        const VE::Vector3 point = desk > 0 ? office->GetDeskPosition(level, desk) : OfficeView::DefaultFigurePosition(level);
        view.SetLocalX(point.x);
        view.SetLocalY(point.y);
        // Attachments need both an office level from 2 to 4 and a desk in kAttachmentDesks. At
        // level 1, even a listed desk gets none.
        const bool attached = level >= 2 && level <= 4 && std::find(std::begin(kAttachmentDesks), std::end(kAttachmentDesks), desk) != std::end(kAttachmentDesks);
        if (!attached)
            return;
        // Each call makes a separate scene object and returns the component on it, so the two
        // slots can be destroyed independently. RemoveStaffView finds the object again through
        // that component.
        const auto attachment = [] {
            const mrt::Ref<VE::GameObject> go = VE::GameObject::New(mrt::Str(OfficeTexts::kAttachmentName));
            return mrt::Ref<mrt::Object>(go->AddComponent<PlaceholderBehaviour>());
        };
        view.attachmentA = attachment();
        view.attachmentB = attachment();
    }

    // Takes a view off the office's list and destroys what belongs to it. It leaves the registry's
    // own views list alone, so callers can walk that list or a copy of it, and must drop the entry
    // or replace the list themselves.
    void ViewRegistry::RemoveStaffView(const mrt::Ref<CharacterView>& view)
    {
        if (!view)
            return;
        if (office)
            office->staffViews->Remove(view);
        for (mrt::Ref<mrt::Object>* slot : {&view->attachmentA, &view->attachmentB})
        {
            // The component's whole game object is destroyed, since PlaceView made that object
            // just to carry it. Clearing the slot afterwards leaves the view with no reference to
            // a destroyed part.
            if (const mrt::Ref<VE::Component> part = mrt::As<VE::Component>(*slot); VE::Object::op_Inequality(part, nullptr))
                VE::Object::Destroy(part->get_gameObject());
            *slot = nullptr;
        }
        view->Destroy();
    }

    // The figures come last because ShowFigures hands each one's collider to the member's view,
    // and a member whose view cannot be found yet would get no tap target.
    void ViewRegistry::EnsureStaffViews()
    {
        if (!HasScene("EnsureStaffViews"))
            return;
        HeadlessViewRegistry::EnsureStaffViews();
        office->ShowAllDesks();
        ShowFigures();
    }

    void ViewRegistry::RefreshAllViews()
    {
        for (int32_t i = 0; i < views->Count(); ++i)
            (*views)[i]->CheckState();
    }

    // Throws away every staff view and makes them anew. State held in the old views is lost here;
    // RebuildAfterMove has its own version of these steps because it must carry that state over.
    void ViewRegistry::RebuildViews()
    {
        if (!HasScene("RebuildViews"))
            return;
        // A copy holds references to the old views while they are taken down one by one.
        std::vector<mrt::Ref<CharacterView>> old(views->begin(), views->end());
        for (const mrt::Ref<CharacterView>& view : old)
            RemoveStaffView(view);
        // The list is replaced before EnsureStaffViews runs, so that no destroyed view is still
        // listed when the staff are gone through again. Anything that kept the former list object
        // no longer sees the current views.
        views = mrt::New<mrt::List<mrt::Ref<CharacterView>>>();
        EnsureStaffViews();
        RefreshAllViews();
        CheckFreeDesk();
    }

    // Brings a member who has just joined into the scene. If no view can be had, the desk, the
    // figures and the hire marker are still brought up to date.
    void ViewRegistry::PlaceNewView(Character* character)
    {
        // The cast matters because Refresh is called on the concrete CharacterView; a null result
        // skips that call.
        if (const mrt::Ref<CharacterView> view = mrt::As<CharacterView>(FindOrCreateView(character, false)))
            view->Refresh();
        ShowDesk(character);
        ShowFigures();
        CheckFreeDesk();
    }

    void ViewRegistry::RemoveView(Character* character) { RemoveCharacter(character); }

    // Removes the member's view and desk from the scene, but not the member from the company.
    // ShowFigures decides by the staff list which desks are held, so the figure disappears only if
    // the member has left that list before this call.
    void ViewRegistry::RemoveCharacter(Character* character)
    {
        if (!HasScene("RemoveCharacter"))
            return;
        if (const mrt::Ref<CharacterView> view = FindView(character))
        {
            // The view is dropped from the registry's list first, because RemoveStaffView does not
            // do so, and the later RefreshAllViews would otherwise reach a destroyed view.
            views->Remove(view);
            RemoveStaffView(view);
        }
        office->HideDesk(character);
        RefreshAllViews();
        CheckFreeDesk();
        RefreshStaffButtons();
        ShowFigures();
    }

    void ViewRegistry::RefreshStaffButtons()
    {
        // The loop walks a copy, so a change to the views list while bubbles are being fetched
        // does not disturb it. Views without a model and bubbles without a live widget are passed
        // over.
        const std::vector<mrt::Ref<CharacterView>> shown(views->begin(), views->end());
        for (const mrt::Ref<CharacterView>& view : shown)
            if (view && view->model)
                if (const mrt::Ref<SpeechBubbleView> bubble = mrt::As<SpeechBubbleView>(GetSymbolBubble(view->model.Get())))
                    if (VE::Object::op_Implicit(bubble->widget))
                        bubble->widget->SetupButton();
    }

    // Works out afresh whether a hire marker belongs in the office, and where. The old marker is
    // hidden first, so each early return leaves none on show.
    void ViewRegistry::CheckFreeDesk()
    {
        hireSpotShown = false;
        HideHireSpot();
        if (!HasScene("CheckFreeDesk"))
            return;
        const mrt::Ref<Company> company = director->GetCompany();
        const int32_t desk = HireSpotDesk(*company);
        // A negative desk means that no marker is wanted. Desk 0 is logged as having no free desk
        // and is still marked, and a positive number marks that desk.
        if (desk < 0)
            return;
        if (desk == 0)
            TallowinCommonCore::Logger::For<ViewRegistry>()->ErrorMessage(
                LogCategory::Tables, mrt::Format(std::u16string_view(OfficeTexts::kNoFreeDesk), company->officeLevel, company->staff->Count()));
        hireSpotShown = true;
        // Level and desk are stored together, so the remembered spot matches the marker now on
        // show.
        hireSpotLevel = company->officeLevel;
        hireSpotDesk = desk;
        ShowHireSpot(hireSpotLevel, desk);
    }

    // Needs the status panel to be in the scene; without it nothing is shown, although the
    // registry still remembers the spot.
    void ViewRegistry::ShowHireSpot(int32_t level, int32_t desk)
    {
        const mrt::Ref<CompanyStatusHud> hud = ViewLookup::Find<CompanyStatusHud>();
        if (!VE::Object::op_Implicit(hud))
            return;
        // The panel lives in the main canvas's scene: it learns the office and its camera here.
        if (!VE::Object::op_Implicit(hud->officeScene) && office)
            hud->officeScene = office;
        // The scene is searched for a camera holder just while the panel has none, so later calls
        // skip the search once one has been found.
        if (!VE::Object::op_Implicit(hud->cameraHolder))
            hud->cameraHolder = VE::Object::FindObjectOfType<CameraHolder>();
        hud->ShowHireMarker(level, desk);
    }

    void ViewRegistry::HideHireSpot()
    {
        if (const mrt::Ref<CompanyStatusHud> hud = ViewLookup::Find<CompanyStatusHud>(); VE::Object::op_Implicit(hud))
            hud->HideHireMarker();
    }

    // Says how far a room's budget has come towards bringing in the worker at this index. With a
    // threshold of 100, an amount of 50 gives -0.5, 100 gives 1 and 250 gives 2.5. For amounts
    // above zero the sign alone therefore tells whether the threshold is reached.
    double ViewRegistry::RoomActorRatio(double amount, int64_t capacity, int32_t index)
    {
        // No budget at all gets its own value. A tiny amount comes out close to -1, so -4 keeps an
        // unfunded room apart from a barely funded one.
        if (amount == 0)
            return -4;
        const double x = amount / static_cast<double>(RoomActorThreshold(capacity, index));
        return x < 1 ? x - 1 : x;
    }

    // Destroys all side-room figures and bubbles and builds them again from the company's workers.
    // The old ones go before the game is checked, so without a running game the rooms end up empty
    // and not out of date.
    void ViewRegistry::RebuildOfficeActors()
    {
        for (OfficeActorEntry& entry : officeActors)
            RemoveOfficeActor(entry);
        officeActors.clear();
        const mrt::Ref<IGameSession> d = RunningSession(director);
        // The room's capacity counts the staff.
        if (!d || !d->GetCompany() || !d->GetCompany()->progress || !d->GetCompany()->staff)
            return;
        // The same workers the company's lists keep (made once, or restored
        // from a load's records) and wired as the headless office wires them.
        LabWorker::EnsureWorkers(d->GetCompany().Get(), [&](LabWorker& w) { LabWorker::Wire(w, d.Get()); });
        // Rooms are built after EnsureWorkers, because the lists they read are the ones that the
        // company's workers are kept in.
        BuildRoomActors(0);
        BuildRoomActors(2);
        RefreshRoomPanel();
        // At level 4 the camera's stored room is reported again, which sets the marks and, for
        // rooms 0 and 2, makes the announcement too.
        if (d->GetCompany()->officeLevel == 4)
            OnRoomChanged(d->GetCompany()->progress->CameraStop);
    }

    // Builds the actors of one side room. The kind picks the lab, with 0 for lab A and any other
    // value for lab B, and is also the room's index in the office layout. The caller must already
    // have checked the session, the company and its progress.
    void ViewRegistry::BuildRoomActors(int32_t kind)
    {
        const mrt::Ref<IGameSession> d = RunningSession(director);
        Company& company = *d->GetCompany();
        const bool open = kind == 0 ? company.progress->LabAOpen : company.progress->LabBOpen;
        // The side rooms' workers need office level 4, and each lab must have been opened
        // separately, so one room can be filled while the other stays empty.
        if (company.officeLevel < 4 || !open)
            return;
        const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& list = kind == 0 ? company.activityListA : company.activityListB;
        if (!list)
            return;
        const DirectorLabs& labs = *SessionParts::AreasOf(d.Get()).labs;
        // The capacity is read once for the whole room and kept by each worker's function, so a
        // change in capacity takes effect at the next rebuild.
        const int64_t capacity = kind == 0 ? labs.GetLabBudgetCapA() : labs.GetLabBudgetCapB();
        IGameSession* dir = d.Get();
        std::vector<OfficeActorEntry> heldBack;
        for (int32_t i = 0; i < list->Count() && i < kRoomActorCount; ++i)
        {
            const mrt::Ref<LabWorker> worker = mrt::As<LabWorker>((*list)[i]);
            // An entry of another type is skipped, but the index still moves on, so the remaining
            // workers keep the thresholds of their places in the list.
            if (!worker)
                continue;
            // On screen the workers light their workplaces and show their points.
            worker->Office = GetLabRooms();
            // A sound that the worker already has is kept; the office's sound fills an empty
            // place.
            if (!worker->Sound)
                worker->Sound = officeSound;
            // The share is read at every call: the room panel's slider moves it.
            OfficeActorEntry entry{worker, [dir, kind, capacity, i] {
                                       const CompanyProgress* p = dir->GetCompany() ? dir->GetCompany()->progress.Get() : nullptr;
                                       const double share = !p ? 0.0 : kind == 0 ? p->LabABudgetShare : p->LabBBudgetShare;
                                       // The share is turned into an amount before it is compared.
                                       // A share of 0.25 with a capacity of 1000 gives 250, which
                                       // is then measured against this index's threshold. The
                                       // function holds a plain pointer to the session, so the
                                       // entry must not be used after that session is gone.
                                       return RoomActorRatio(share * static_cast<double>(capacity), capacity, i);
                                   },
                                   nullptr, nullptr};
            ShowOfficeActor(entry, kind);
            // Some workers go to the end of the order: index 7 in both rooms, index 3 in room 0
            // and index 5 in room 2. With eight workers, room 0 is kept as 0, 1, 2, 4, 5, 6, 3, 7
            // and room 2 as 0, 1, 2, 3, 4, 6, 5, 7.
            const bool held = i == 7 || (kind == 0 ? i == 3 : i == 5);
            (held ? heldBack : officeActors).push_back(std::move(entry));
        }
        // The held-back workers join the shared list before the next room is built, so they follow
        // their own room's workers and not those of both rooms.
        for (OfficeActorEntry& entry : heldBack)
            officeActors.push_back(std::move(entry));
        // The sign depends on the left room's lab, so it is worked out once, with that room.
        if (kind == 0)
            ShowSignPlatform();
    }

    // Makes the room helper on first use and hands out the same one afterwards, so that all
    // workers share it. It takes the office as known at that moment.
    mrt::Ref<LabRooms> ViewRegistry::GetLabRooms()
    {
        if (!labRooms)
        {
            labRooms = mrt::New<LabRooms>();
            labRooms->office = office;
            // A point rises over its worker's figure where it stands.
            const mrt::WeakRef<ViewRegistry> self(mrt::Ref<ViewRegistry>(this));
            // The function holds the registry weakly. The registry owns the helper, and a strong
            // reference back would keep both alive for good. Once the registry is gone, the
            // function answers false.
            labRooms->figurePlace = [self](int32_t kind, int32_t slot, VE::Vector3& at) {
                const mrt::Ref<ViewRegistry> registry = self.Lock();
                if (!registry)
                    return false;
                // The worker is matched by both its lab and its slot, because slot numbers repeat
                // between the rooms. If no figure matches, the caller's position is left as it
                // was.
                for (const OfficeActorEntry& entry : registry->officeActors)
                    if (entry.actor->LabKind == kind && entry.actor->Slot == slot && VE::Object::op_Inequality(entry.figure, nullptr))
                    {
                        at = entry.figure->get_transform()->get_position();
                        return true;
                    }
                return false;
            };
        }
        return labRooms;
    }

    // Gives an entry its figure and bubble at the worker's seat. Without a usable layout, room or
    // seat number, the entry stays without both, and the update and removal methods accept it in
    // that state.
    void ViewRegistry::ShowOfficeActor(OfficeActorEntry& entry, int32_t room)
    {
        if (!office)
            return;
        const mrt::Ref<OfficeLayout> layout = office->GetCurrentLayout();
        mrt::Ref<OfficeRoom> side;
        const int32_t slot = entry.actor->Slot;
        // The tests depend on their order: the room's index is checked before the room is read
        // into side, and side is known to exist before its seats are counted.
        if (VE::Object::op_Equality(layout, nullptr) || !layout->rooms || room >= layout->rooms->Count() ||
            VE::Object::op_Equality(side = (*layout->rooms)[room], nullptr) || !side->seatAnchors || slot < 0 ||
            slot >= side->seatAnchors->Count())
            return;
        const mrt::Ref<VE::Transform> seat = (*side->seatAnchors)[slot];
        // Two looks a room, taken in turn along the workplaces.
        const int32_t look = (room == 0 ? 0 : 2) + slot % 2;
        const mrt::Ref<mrt::List<mrt::Ref<VE::GameObject>>>& looks = office->labWorkerPrefabs;
        if (VE::Object::op_Inequality(seat, nullptr) && looks && look < looks->Count() && VE::Object::op_Inequality((*looks)[look], nullptr))
        {
            entry.figure = mrt::Cast<VE::GameObject>(VE::Object::Instantiate((*looks)[look]));
            if (VE::Object::op_Inequality(entry.figure, nullptr))
            {
                entry.figure->get_transform()->SetParent(seat, false);
                entry.figure->get_transform()->set_localPosition(VE::Vector3(0, 0, 0));
                // The figure starts hidden, and the UpdateOfficeActor call at the end shows it if
                // its worker is visible, so a worker not yet brought in does not flash up.
                entry.figure->SetActive(false);
            }
        }
        // The bubble shows the worker's bar and its working symbol, never a speech.
        const mrt::Ref<SpeechBubbleFactory> bubbles = mrt::New<SpeechBubbleFactory>();
        bubbles->office = office;
        bubbles->director = RunningSession(director);
        // The bubble is made without a staff member, because a lab worker is no member of the
        // staff.
        entry.bubble = bubbles->Create(nullptr);
        if (entry.bubble && VE::Object::op_Inequality(seat, nullptr))
        {
            const VE::Vector3 at = seat->get_position();
            entry.bubble->SetAnchoredPosition(at.x, at.y + 1.5);
        }
        UpdateOfficeActor(entry);
    }

    // Removes what the scene shows of a worker; the worker itself stays with the company. With
    // both references cleared, a second call finds nothing to destroy.
    void ViewRegistry::RemoveOfficeActor(OfficeActorEntry& entry)
    {
        if (VE::Object::op_Inequality(entry.figure, nullptr))
            VE::Object::Destroy(entry.figure);
        if (entry.bubble)
            entry.bubble->Destroy();
        entry.figure = nullptr;
        entry.bubble = nullptr;
    }

    // Carries the worker's state over to its figure and bubble. Most values are compared before
    // they are written, so an actor that has not changed causes little work in the scene.
    void ViewRegistry::UpdateOfficeActor(OfficeActorEntry& entry)
    {
        const LabWorker& worker = *entry.actor;
        // A worker shows once the room's budget has brought it in.
        const bool shown = worker.Visibility > 0;
        if (VE::Object::op_Inequality(entry.figure, nullptr) && entry.figure->get_activeSelf() != shown)
            entry.figure->SetActive(shown);
        // It walks its path as its activity grows and works once there.
        VE::Vector3 at;
        // WalkPoint fills in the position and reports whether it has one. When it has none, the
        // figure stays where it is and its animation is left alone.
        if (shown && worker.Walker && VE::Object::op_Inequality(entry.figure, nullptr) && GetLabRooms()->WalkPoint(*worker.Walker, at))
        {
            const mrt::Ref<VE::Transform> figure = entry.figure->get_transform();
            if (figure->get_position() != at)
            {
                figure->set_position(at);
                if (entry.bubble)
                    entry.bubble->SetAnchoredPosition(at.x, at.y + 1.5);
            }
            // Progress below 1 means the worker is still on its way; from 1 on it is at its
            // workplace and the working animation takes over.
            const bool walking = worker.Walker->Progress < 1;
            if (walking != entry.walking || !entry.animated)
                if (const mrt::Ref<FigureSpritePlayer> player = entry.figure->GetComponent<FigureSpritePlayer>();
                    VE::Object::op_Inequality(player, nullptr) && player->Figure())
                {
                    player->Play(mrt::Str(walking ? SpriteAnimationSet::kWalk : SpriteAnimationSet::kWork));
                    // The flags change only after the animation has been started. If the sprite
                    // player or its figure is not ready yet, they stay as they were and the next
                    // update tries again.
                    entry.walking = walking;
                    entry.animated = true;
                }
        }
        if (!entry.bubble)
            return;
        // A hidden worker keeps its bubble object, emptied by symbol 0 and a bar opacity of 0, so
        // it can return without a new bubble.
        const int32_t symbol = shown ? worker.BubbleSymbol : 0;
        if (entry.bubble->GetSymbol() != symbol)
            entry.bubble->SetSymbol(symbol);
        const double alpha = shown ? worker.BarAlpha : 0.0;
        if (entry.bubble->GetProgressOpacity() != alpha)
            entry.bubble->SetProgressOpacity(alpha);
        entry.bubble->SetProgressValue(worker.BarValue);
    }

    void ViewRegistry::UpdateOfficeActors()
    {
        for (OfficeActorEntry& entry : officeActors)
            UpdateOfficeActor(entry);
    }

    void ViewRegistry::ApplySignSprite(const mrt::Ref<mrt::String>& fileName)
    {
        if (office)
            office->SetSignSprite(fileName);
    }

    // Chooses the picture for the office sign. The lab project named by kSignHeadProjectId comes
    // first, then a custom platform of the company, then the first platform of the current
    // project, then that of a released game, searched from the end of the list. If none fits, the
    // sign keeps what it shows.
    void ViewRegistry::ShowSignPlatform()
    {
        const mrt::Ref<IGameSession> d = RunningSession(director);
        if (!d || !d->GetCompany() || !d->GetCompany()->progress)
            return;
        Company& company = *d->GetCompany();
        if (company.officeLevel != 4 || !company.progress->LabAOpen)
            return;
        // The left room's own project puts its picture on the sign.
        const mrt::Ref<ResearchItem>& head = SessionParts::LabRecordOf(d.Get())->LabProjectA;
        if (head && head->Id == mrt::Str(OfficeTexts::kSignHeadProjectId))
        {
            ApplySignSprite(head->IconName);
            return;
        }
        // Tells whether a platform may appear on the sign: null and the listed exclusions may not.
        // The company's own custom platforms are not put through this test.
        const auto shown = [](const mrt::Ref<Platform>& p) {
            if (!p)
                return false;
            for (const char16_t* id : OfficeTexts::kSignExcludedPlatforms)
                if (p->id == mrt::Str(id))
                    return false;
            return true;
        };
        // Only a game's first platform counts. If that one is excluded, the whole game is passed
        // over, even when it has others.
        const auto firstPlatform = [](const mrt::Ref<GameProject>& game) {
            return game && game->platforms && game->platforms->Count() > 0 ? (*game->platforms)[0] : mrt::Ref<Platform>();
        };
        mrt::Ref<Platform> platform;
        // The loop runs on after a match, so with several custom platforms the last one in the
        // list is taken.
        if (company.ownPlatforms)
            for (const mrt::Ref<Platform>& p : *company.ownPlatforms)
                if (p && p->IsCustom)
                    platform = p;
        if (!platform && shown(firstPlatform(company.currentProject)))
            platform = firstPlatform(company.currentProject);
        // The loop stops as soon as a platform is found, so the entry nearest the end of the list
        // wins.
        if (!platform && company.releasedGames)
            for (int32_t i = company.releasedGames->Count() - 1; i >= 1 && !platform; --i)
                if (shown(firstPlatform((*company.releasedGames)[i])))
                    platform = firstPlatform((*company.releasedGames)[i]);
        if (!platform)
            return;
        // The icon is looked up for the company's current week. Without a name the sign is left
        // unchanged, as ApplySignSprite is not called.
        if (const mrt::Ref<mrt::String> icon = SignIconName(platform.Get(), company.week))
            ApplySignSprite(icon);
    }

    mrt::Ref<mrt::String> ViewRegistry::SignIconName(Platform* platform, double week)
    {
        const mrt::Ref<PlatformCatalog> platforms = RunningGame::LoadedPlatforms();
        return platforms ? platforms->GetIconName(platform, week) : nullptr;
    }

    // Sets the whole scene up for a running game in a fixed order: workers first, then the office,
    // the staff views, the side rooms and finally the counters and panels that report on them. A
    // registry without a running game leaves at once.
    void ViewRegistry::InitScene()
    {
        const mrt::Ref<IGameSession> d = RunningSession(director);
        if (!d || !HasScene("InitScene"))
            return;
        const mrt::Ref<Company> company = d->GetCompany();
        // 1. The side rooms' workers take up what a load saved of them.
        LabWorker::EnsureWorkers(company.Get(), [&](LabWorker& w) { LabWorker::Wire(w, d.Get()); });
        // 2.
        office->Refresh();
        // 3. The display shows again what the director tells it of the game.
        const mrt::Ref<UiFacade> facade = SessionParts::ServicesOf(d.Get())->GetUiFacade();
        // The facade is used here and twice more below without a test, so the session's services
        // must be able to supply one by the time the scene is set up.
        facade->CloseHud();
        // 4. Every staff member's view made again, the founder at the office's place.
        RebuildViews();
        ShowFigures();
        // 5.
        RebuildOfficeActors();
        // 6. The display's counters, the point balance among them.
        facade->RefreshCounters();
        // 7.
        facade->ShowProjectTitle();
        // 8, 9. The cards and charts of what the company has on the market.
        ShowSalesCards(company);
        // 10. The game screen has no sliding panel to snap back.
        // 11.
        RefreshMainScreen(true);
        // 12.
        RefreshStatusPanels(company.Get());
    }

    void ViewRegistry::ShowSalesCards(const mrt::Ref<Company>& company) { SalesCardsAnswer::ShowCompanyOnScreen(company); }

    void ViewRegistry::RefreshMainScreen(bool force)
    {
        if (const mrt::Ref<MainScreenPanel> panel = ViewLookup::Find<MainScreenPanel>(); VE::Object::op_Implicit(panel))
            panel->RefreshDecisionButton(force);
    }

    // Hands the company to the main screen through the interface services. Without services or
    // without their interface part, it does nothing.
    void ViewRegistry::RefreshStatusPanels(Company* company)
    {
        if (const DirectorServices* services = SessionParts::ServicesOf(director.Get()); services && services->Ui)
            services->Ui->GetPanel<IMainScreen>()->Refresh(company);
    }

    // Swaps the loaded asset groups over to one office level and calls done afterwards. Level 3,
    // for example, unloads the groups of 1, 2 and 4 and loads that of 3. A level outside 1 to 4
    // would unload all four and ask for an empty list.
    void ViewRegistry::LoadLevelAssets(int32_t level, mrt::Function<void()> done)
    {
        const DirectorServices* services = SessionParts::ServicesOf(director.Get());
        if (!services || !services->AssetGroups || !services->AssetLoader)
        {
            // With no loader there is nothing to wait for, so done runs inside this call.
            // StartOfficeMove has to allow for its rebuild happening before LoadLevelAssets
            // returns.
            done();
            return;
        }
        auto others = mrt::New<mrt::List<int32_t>>();
        auto own = mrt::New<mrt::List<int32_t>>();
        for (int32_t l = 1; l <= 4; ++l)
            (l == level ? own : others)->Add(l);
        // The other levels are given up before the new one is requested, so their assets are not
        // deliberately held through the load.
        services->AssetLoader->Unload(services->AssetGroups->GetAssetNames(others));
        services->AssetLoader->LoadAsync(services->AssetGroups->GetAssetNames(own), TallowinCommonCore::Action::FromCallable(std::move(done)));
    }

    double ViewRegistry::NowMs() { return GameDate::NowMilliseconds(); }

    // Runs a step after a wait in seconds. The delay needs a scene object to run on; without one
    // the step runs at once, inside the call, so that the work is not lost.
    void ViewRegistry::RunDelayed(mrt::Function<void()> step, float seconds)
    {
        const mrt::Ref<VE::MonoBehaviour> host = office ? office->hostBehaviour : nullptr;
        if (VE::Object::op_Equality(host, nullptr))
        {
            step();
            return;
        }
        TallowinCommonCore::InvokeExtensions::InvokeDelayed(host, TallowinCommonCore::Action::FromCallable(std::move(step)), seconds);
    }

    // Starts the move to the company's present office level and returns, while loading and
    // rebuilding may finish later. Requests made during a move collapse into one: three calls
    // while one is running lead to a single further move.
    void ViewRegistry::StartOfficeMove()
    {
        const mrt::Ref<IGameSession> d = RunningSession(director);
        if (!d || !HasScene("StartOfficeMove"))
            return;
        if (moveRunning)
        {
            // One move at a time: the next starts once this one has rebuilt.
            if (!moveQueued)
                TallowinCommonCore::Logger::For<ViewRegistry>()->Warning(mrt::Str(OfficeTexts::kMoveQueued));
            moveQueued = true;
            return;
        }
        // Set before anything is started, because the rebuild that clears it can run before this
        // method ends.
        moveRunning = true;
        const int32_t level = d->GetCompany()->officeLevel;
        // The callbacks hold this reference, which keeps the registry alive until the load and any
        // delay are over.
        const mrt::Ref<ViewRegistry> self(this);
        // The dialog pause, unless the move is over by then.
        AppRoot::RunAfterFrames([self, d] {
            // The pause comes some frames later. If the move has finished by then, pausing would
            // come after RebuildAfterMove's resume and leave the game standing still.
            if (self->moveRunning)
                d->PauseGame(true);
        });
        // The transition panel holds the taps and the cover hides the office until the rebuild.
        if (const mrt::Ref<IGameResultController> result = ViewLookup::Find<IGameResultController>())
            result->ShowPanelAndInvoke({});
        office->SetMoveCoverVisible(true);
        const double start = NowMs();
        LoadLevelAssets(level, [self, start] {
            const double elapsed = self->NowMs() - start;
            // A fast load is padded to the minimum time. If the minimum were 1000 ms and the load
            // took 300, the rebuild would wait 0.7 seconds. The division by 1000 is needed because
            // RunDelayed counts in seconds.
            if (elapsed < kMinimumMoveMs)
                self->RunDelayed([self] { self->RebuildAfterMove(); }, static_cast<float>((kMinimumMoveMs - elapsed) / 1000.0));
            else
                self->RebuildAfterMove();
        });
    }

    // Ends a move: rebuilds the office for the new level, then uncovers the screen and resumes the
    // game. The scene is tested again because time has passed since the start. If it is
    // incomplete, the rebuild is skipped, but the steps that release the screen still run.
    void ViewRegistry::RebuildAfterMove()
    {
        const mrt::Ref<IGameSession> d = RunningSession(director);
        if (HasScene("StartOfficeMove"))
        {
            office->Refresh();
            // Each figure keeps its look, symbol and points in flight across the move.
            std::vector<std::pair<mrt::Ref<Character>, mrt::Ref<CharacterViewFigures>>> saved;
            std::vector<mrt::Ref<CharacterView>> old(views->begin(), views->end());
            for (const mrt::Ref<CharacterView>& view : old)
            {
                // The figure state is taken before the view is destroyed, and stored with the
                // member and not the view, since the view is about to be replaced.
                saved.emplace_back(view->model, view->GetFigureState());
                RemoveStaffView(view);
            }
            views = mrt::New<mrt::List<mrt::Ref<CharacterView>>>();
            EnsureStaffViews();
            // Each saved state is matched to the member's new view. A member with no view now is
            // skipped, and the state is dropped.
            for (const auto& [member, state] : saved)
                if (const mrt::Ref<CharacterView> view = FindView(member.Get()))
                    view->ApplyFigureState(state);
            RefreshAllViews();
            CheckFreeDesk();
            const mrt::Ref<Company> company = d->GetCompany();
            // Members who are researching get their item progress shown again, because the new
            // views have not yet been told to show it.
            for (const mrt::Ref<Character>& member : *company->staff)
                if (member && member->state == StaffState::Researching)
                    if (const mrt::Ref<CharacterView> view = mrt::As<CharacterView>(FindOrCreateView(member.Get(), false)))
                        view->ShowItemProgress();
            RefreshStaffButtons();
            RefreshRoomPanel();
        }
        if (office)
            office->SetMoveCoverVisible(false);
        if (const mrt::Ref<IGameResultController> result = ViewLookup::Find<IGameResultController>())
            result->HidePanelAndInvoke({});
        // Cleared before the queued move is started below; otherwise StartOfficeMove would take
        // this move as still running and only queue itself again.
        moveRunning = false;
        if (d)
            d->ResumeGame(true);
        if (moveQueued)
        {
            // Also cleared first, so that the new move starts with no request waiting and a later
            // request can be noted afresh.
            moveQueued = false;
            StartOfficeMove();
        }
    }

    // Puts the founder's figure and one figure at each held desk, and links them to the members'
    // views for taps. It can be called repeatedly: figures already in place are kept and only
    // linked again, which matters after the views have been rebuilt.
    void ViewRegistry::ShowFigures()
    {
        Company* company = office && office->director ? office->director->GetCompany().Get() : nullptr;
        if (!company)
            return;
        // The founder's figure belongs to one office level, so it is replaced when the level
        // changes and otherwise kept.
        if (VE::Object::op_Equality(founderFigure, nullptr) || founderLevel != company->officeLevel)
        {
            if (VE::Object::op_Inequality(founderFigure, nullptr))
                VE::Object::Destroy(founderFigure);
            founderFigure = office->CreateFigure(company);
            founderLevel = company->officeLevel;
            if (VE::Object::op_Inequality(founderFigure, nullptr) && VE::Object::op_Inequality(office->staffContainer, nullptr))
                founderFigure->get_transform()->SetParent(office->staffContainer->get_transform(), true);
        }
        // A tap on a figure picks its member through the member's view.
        const auto pickedBy = [this, company](bool founder, int32_t desk, const mrt::Ref<VE::GameObject>& figure) {
            if (!company->staff || VE::Object::op_Equality(figure, nullptr))
                return;
            // The founder is taken as the first member without a desk, others by their seat
            // number. The search ends at the first match, and a member without a view leaves the
            // figure unlinked.
            for (const mrt::Ref<Character>& member : *company->staff)
                if (member && (founder ? member->seat <= 0 : member->seat == desk))
                {
                    if (const mrt::Ref<CharacterView> view = FindView(member.Get()))
                        view->figureCollider = figure->GetComponentInChildren<VE::Collider2D>();
                    return;
                }
        };
        pickedBy(true, 0, founderFigure);
        const mrt::Ref<OfficeLayout> layout = office->GetLayout(company->officeLevel);
        if (VE::Object::op_Equality(layout, nullptr) || office->staffFigurePrefabs->Count() == 0)
            return;
        // Counting starts at 1 because 0 stands for having no desk; that member's figure was dealt
        // with above.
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
                // Nobody sits here any more, so whatever figure was left under the anchor is
                // cleared away.
                DestroyChildren(anchor);
                continue;
            }
            // A desk that already has a figure gets no second one. Its first child is linked to
            // the present holder's view, and its look stays as it is.
            if (anchor->get_childCount() > 0)
            {
                pickedBy(false, desk, anchor->GetChild(0)->get_gameObject());
                continue;
            }
            // The staff's looks go round by the members' order on the staff:
            // a member keeps his look through an office move, whichever desk
            // he takes.
            const int32_t looks = office->staffFigurePrefabs->Count();
            int32_t order = desk;
            for (int32_t i = 0; i < company->staff->Count(); ++i)
                if (const mrt::Ref<Character>& member = (*company->staff)[i]; member && member->seat == desk)
                    order = i;
            // The remainder keeps the index inside the list: the member at index 4 with three
            // looks gets look 1. The count was checked above to be other than zero, so the
            // division is defined.
            const mrt::Ref<VE::GameObject>& prefab = (*office->staffFigurePrefabs)[order % looks];
            if (VE::Object::op_Equality(prefab, nullptr))
                continue;
            const mrt::Ref<VE::GameObject> figure = mrt::Cast<VE::GameObject>(VE::Object::Instantiate(prefab));
            // A figure that could not be made leaves the desk empty, and the next call tries again
            // because the anchor still has no child.
            if (VE::Object::op_Equality(figure, nullptr))
                continue;
            figure->get_transform()->SetParent(anchor, false);
            figure->get_transform()->set_localPosition(VE::Vector3(0, 0, 0));
            pickedBy(false, desk, figure);
        }
    }

    // The four fields are marked for injection and kept out of serialization, as they are links to
    // live scene parts and services and not data of a saved game.
    void ViewRegistry::Bind(mrt::ClassBuilder<ViewRegistry>& c)
    {
        c.Field("office", &ViewRegistry::office).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("roomAnnouncer", &ViewRegistry::roomAnnouncer).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("officeSound", &ViewRegistry::officeSound).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("pointBubbles", &ViewRegistry::pointBubbles).Attr<injection::InjectAttribute>().NonSerialized();
    }

    bool OfficeDragPanel::IsVisible()
    {
        // The host is held weakly. If it is gone, no modal panel can be showing, so the answer
        // then rests on the director and its company alone.
        const mrt::Ref<IPanelHost> host = panels.Lock();
        return director && director->GetCompany() && !(host && host->AnyModalShown(false));
    }

    void RegisterViewRegistryClasses(mrt::Assembly& a)
    {
        a.Register<ViewRegistry>("Game", "ViewRegistry");
        a.Register<OfficeDragPanel>("Game", "OfficeDragPanel");
    }
}
