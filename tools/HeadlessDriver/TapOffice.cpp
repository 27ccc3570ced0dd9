// The tapped mode's decisions in the office between games: side entries,
// a service game's withdrawal, the command menu's errands, rests and the
// next game.

#include "tools/HeadlessDriver/TapScreens.h"

namespace driver
{
    using namespace taps;

    namespace
    {
        // The window point of a managed object's middle, where a tap there
        // lands on that very object (false while something else lies over it).
        bool TapPointOn(const mrt::Ref<VezozEngine::GameObject>& managed, appshell::Point& point)
        {
            GameObject* object = managed ? static_cast<GameObject*>(managed->GetCachedPtr()) : nullptr;
            Vector3f pixels;
            std::string why;
            if (!object || !screenscript::ScreenPointOf(*object, pixels, why))
                return false;
            const mrt::Ref<VezozEngine::UI::EventSystem> system = VezozEngine::UI::EventSystem::get_current();
            if (!system)
                return false;
            const mrt::Ref<VezozEngine::UI::PointerEventData> pointer = mrt::New<VezozEngine::UI::PointerEventData>(system);
            pointer->position = VezozEngine::Vector2(pixels.x, pixels.y);
            std::vector<VezozEngine::UI::RaycastResult> hits;
            system->RaycastAll(pointer, hits);
            const VezozEngine::UI::RaycastResult first = VezozEngine::UI::BaseInputModule::FindFirstRaycast(hits);
            // The object itself, or a part of it (its caption, its face).
            mrt::Ref<VezozEngine::Transform> hit = first.get_isValid() && first.get_gameObject() ? first.get_gameObject()->get_transform() : nullptr;
            while (hit && hit->get_gameObject() != managed)
                hit = hit->get_parent();
            return hit && screenscript::WindowPointOfPixels(pixels, point, why);
        }
    }

    bool TapDriver::WithdrawalTap(Want& want)
    {
        const mrt::Ref<Game::GameProject> game = m_Strategy.ServiceGameToWithdraw();
        if (!game)
            return false;
        std::string why;
        const auto board = screenscript::ScriptAt<Game::SalesChartBoard>(kSalesBoard, why);
        const mrt::Ref<Game::GameCard> card = board ? board->FindCard(game->id) : nullptr;
        if (!card || !card->dragHandle || !card->actionA)
            return false;
        // Its drawer pulled open by a tap on the handle; its first button
        // once the drawer stands open under it (the dialog then asks). While
        // the card slides or opens, or something lies over it, the office
        // goes on and the card is looked at again in the next frame.
        appshell::Point point;
        if (!card->get_IsReady())
            return false;
        if (!card->expanded)
        {
            if (!TapPointOn(card->dragHandle->get_gameObject(), point))
                return false;
            want.button = "the sales card's Drag Handle";
        }
        else
        {
            if (!card->actionA->IsInteractable() || !TapPointOn(card->actionA->get_gameObject(), point))
                return false;
            want.button = "the sales card's ActionA";
        }
        want.wait = false;
        want.atPoint = true;
        want.path.clear();
        want.x = point.x;
        want.y = point.y;
        return true;
    }

    bool TapDriver::SideEntryTap(Want& want)
    {
        // First an entry that asks for a reply (one left to leave the bar
        // unopened takes its default answer), then the one that has waited
        // longest: the newest stands on top and would always be opened
        // first, the older ones left to time out or be pushed out. Each is
        // tapped where it takes the tap, not while it slides in from beside
        // the screen.
        std::string why;
        const auto bar = screenscript::ScriptAt<Game::SideNotificationBar>(kSideBar, why);
        if (!bar)
            return false;
        for (const bool asking : {true, false})
            for (const mrt::Ref<Game::SideNotificationEntry>& entry : bar->Visible())
            {
                const Game::Notification* n = entry ? entry->notification.Get() : nullptr;
                if (!n || !entry->isLive || entry->isLeaving || !entry->tapHandler || (n->choices && n->choices->Count() > 1) != asking)
                    continue;
                const mrt::Ref<VezozEngine::GameObject> managed = entry->get_gameObject();
                GameObject* object = managed ? static_cast<GameObject*>(managed->GetCachedPtr()) : nullptr;
                Vector3f pixels;
                appshell::Point point;
                if (!object || !screenscript::ScreenPointOf(*object, pixels, why))
                    continue;
                const std::string hit = FirstHitAt(pixels.x, pixels.y);
                if (hit.empty() || !screenscript::WindowPointOfPixels(pixels, point, why))
                    continue;
                if (Trace())
                    std::fprintf(stderr, "taps: the tap at %.0f,%.0f meets %s, on the entry of %s\n", pixels.x, pixels.y, hit.c_str(), IdText(n->header).c_str());
                m_OpenedNotification = entry->notification;
                want.wait = false;
                want.atPoint = true;
                want.path.clear();
                want.x = point.x;
                want.y = point.y;
                want.button = "the side entry";
                return true;
            }
        return false;
    }

    TapDriver::Want TapDriver::DecideInGame(const std::string&)
    {
        Want want;
        want.screen = "Main Screen";
        want.wait = true;
        const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
        if (!director || !director->Company)
            return want;
        Game::GameDirector& d = *director;
        Game::Company& company = *d.Company;
        const bool menuOpen = ReadNumber("command-menu", kMainScreen) != 0;
        if (!menuOpen)
            m_MenuSeenSince = -1;
        // An office tap that opened no menu met the figure of a member who is
        // away (on a training, say), whose menu has no command: the office is
        // tapped at its next free spot, as a player taps beside him.
        if (m_OfficeTapOut && !menuOpen)
            m_OfficeSpot = m_OfficeSpot % (kOfficeSpotCount - 1) + 1;
        m_OfficeTapOut = false;

        // A notification waiting in the side bar is opened, as a player reads it.
        if (!menuOpen && SideEntryTap(want))
            return want;
        // A service game that stopped paying is withdrawn from its sales card.
        if (!menuOpen && WithdrawalTap(want))
            return want;
        if (m_Polished && !menuOpen)
        {
            want.wait = false;
            want.button = "ReleaseButton";
            want.path = kReleaseButton;
            return want;
        }
        const bool idle = d.CreationStep <= 1 && !company.currentProject;
        const int64_t week = m_Strategy.Week();
        if (!idle)
        {
            m_IdleSinceWeek = m_FreeIdleSinceWeek = -1;
            return menuOpen ? BackKey(want.screen, "the back key") : want;
        }
        if (m_IdleSinceWeek < 0)
            m_IdleSinceWeek = week;
        bool someoneFree = false;
        for (const mrt::Ref<Game::Character>& member : *company.staff)
            // The menu offers a new game while a member is at his desk (not away on research, a training or a rest).
            someoneFree = someoneFree || (member && member->state == Game::StaffState::Idle);
        // The weeks go by while the office stands idle: a way on that never
        // leads to the next game is no way on.
        if (!someoneFree)
            m_FreeIdleSinceWeek = -1;
        else if (m_FreeIdleSinceWeek < 0)
            m_FreeIdleSinceWeek = week;
        else if (week - m_FreeIdleSinceWeek > kIdleWeeks)
        {
            Fail(want.screen, std::string(kNewGameCommand) + " (a new game)",
                 "the office stood idle " + std::to_string(week - m_FreeIdleSinceWeek) + " game weeks with a member at his desk, no new game begun, after " +
                     (m_LastButton.empty() ? std::string("no input") : m_LastButton));
            return want;
        }
        const bool nothingQueued = !company.notificationQueue || company.notificationQueue->Count() == 0;
        if (!nothingQueued && !menuOpen)
            return want;
        // A member whose rest is overdue is sent on it from his own menu
        // before anything is spent, and the office waits until every rest
        // is over before it spends or begins a game, as the direct driver
        // does: a member never rested works at no efficiency at all.
        if (const mrt::Ref<Game::Character> due = m_Strategy.RestPick(); due && m_RestWaitWeek != week)
            return SendToRest(due, menuOpen, want);
        if (m_Strategy.AnyoneResting())
            return menuOpen ? BackKey(want.screen, "the back key") : want;
        if (week != m_LastSpendWeek && !menuOpen)
            PlanErrands(week, company);
        // An errand an earlier one of the week made void (the one free member
        // went on a training) is dropped before the menu is opened for it.
        while (!m_Errands.empty() && !menuOpen)
        {
            mrt::Ref<Game::Character> trainee;
            if (m_Errands.front() == Errand::Research && !m_Strategy.WantsResearch())
                m_Errands.erase(m_Errands.begin());
            else if (m_Errands.front() == Errand::Training && !m_Strategy.TrainingPick(trainee))
                m_Errands.erase(m_Errands.begin());
            else
                break;
        }
        if (!m_Errands.empty())
        {
            want.wait = false;
            if (m_Errands.front() == Errand::StaffSearch)
            {
                want.errand = true;
                want.button = "HireButton";
                want.path = kHireButton;
                return want;
            }
            return menuOpen ? ErrandFromMenu(want, week) : ErrandMenuTap(want, week, company);
        }
        // A player looks round the office for a week before the next game.
        if (week <= m_IdleSinceWeek || !someoneFree)
            return want;
        return NewGameTap(want, menuOpen);
    }

    void TapDriver::PlanErrands(int64_t week, Game::Company& company)
    {
        // Between games, once a week, what the strategy spends on: a staff
        // search booked at the hire spot, the founder's overdue training,
        // research and a training, each from the office's menu.
        m_LastSpendWeek = week;
        m_Errands.clear();
        mrt::Ref<Game::Character> trainee;
        const mrt::Ref<Game::ResearchItem> pick = m_Strategy.TrainingPick(trainee);
        m_Trainee = trainee;
        const bool training = static_cast<bool>(pick);
        // The staff research books it from the row of its id.
        m_TrainingWanted = pick ? IdText(pick->Id) : std::string();
        const double searchSlider = m_Strategy.StaffSearchSlider();
        if (Trace())
            std::fprintf(stderr, "taps: week %lld between games: cash %.0f, office level %d, staff search slider %.0f\n", static_cast<long long>(week),
                         company.cash, company.officeLevel, searchSlider);
        if (searchSlider >= 0)
            m_Errands.push_back(Errand::StaffSearch);
        // A command the menu did not offer is looked for again a year later.
        const auto offered = [&](int kind) { return m_ErrandMissingWeek[kind] < 0 || week - m_ErrandMissingWeek[kind] >= kWeeksBeforeAsking; };
        if (training && trainee.Get() == (*company.staff)[0].Get() && offered(1))
            m_Errands.push_back(Errand::Training);
        if (m_Strategy.WantsResearch() && offered(0))
            m_Errands.push_back(Errand::Research);
        if (training && offered(1) && (m_Errands.empty() || m_Errands.back() != Errand::Training))
            m_Errands.push_back(Errand::Training);
    }

    TapDriver::Want TapDriver::ErrandMenuTap(Want want, int64_t week, const Game::Company& company)
    {
        // The staff's tasks are a member's own commands: in an office
        // with room for staff his figure is tapped, else the office.
        if (m_Errands.front() == Errand::Training && company.officeLevel > 1)
        {
            if (m_FigureTapsWeek != week)
            {
                m_FigureTapsWeek = week;
                m_FigureTaps = 0;
            }
            Want figure = want;
            const Figure seen = m_FigureTaps < kFigureTries ? FigureTap(m_Trainee.Lock(), figure) : Figure::Covered;
            if (seen == Figure::Tapped)
            {
                ++m_FigureTaps;
                return figure;
            }
            if (seen == Figure::Covered)
            {
                // Nowhere to tap him, or taps that opened no menu: his
                // training waits for the next week, when he may stand elsewhere.
                if (!m_FigureCoveredNoted)
                {
                    m_FigureCoveredNoted = true;
                    std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld no tap reached the figure of the trainee: the training waits a week (said once)\n",
                                 static_cast<long long>(week));
                }
                m_Errands.erase(m_Errands.begin());
                want.wait = true;
                return want;
            }
        }
        return OfficeTap(want);
    }

    TapDriver::Want TapDriver::ErrandFromMenu(Want want, int64_t week)
    {
        const Errand errand = m_Errands.front();
        const std::string commands = kCommands;
        want.errand = true;
        want.screen = "Command Menu";
        want.button = errand == Errand::Research ? std::string(kResearchCommand) + " (research)" : std::string(kTrainingCommand) + " (a training)";
        want.path = commands + (errand == Errand::Research ? kResearchCommand : kTrainingCommand);
        // The menu's buttons come up with it.
        const double now = appshell::GetClockSeconds();
        if (m_MenuSeenSince < 0)
            m_MenuSeenSince = now;
        if (!Pressable(want.path) && now - m_MenuSeenSince < kMenuSeconds)
        {
            want.wait = true;
            return want;
        }
        if (!Pressable(want.path) && !Pressable(commands + kNewGameCommand))
        {
            // A member's own menu (the tap met a figure): closed, and the office tapped at its next free spot.
            m_OfficeSpot = m_OfficeSpot % (kOfficeSpotCount - 1) + 1;
            want.button = "the back key";
            want.path.clear();
            want.back = true;
            want.errand = false;
            return want;
        }
        if (!Pressable(want.path))
        {
            // The menu does not offer it: the game goes on without it,
            // and the run says so once.
            const int kind = errand == Errand::Research ? 0 : 1;
            m_ErrandMissingWeek[kind] = week;
            if (!m_ErrandMissingNoted[kind])
            {
                m_ErrandMissingNoted[kind] = true;
                std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the office's menu offers no %s, which the strategy wants: left out\n",
                             static_cast<long long>(week), want.button.c_str());
            }
            m_Errands.erase(m_Errands.begin());
            want.button = "the back key";
            want.path.clear();
            want.back = true;
            want.errand = false;
        }
        return want;
    }

    TapDriver::Want TapDriver::NewGameTap(Want want, bool menuOpen)
    {
        want.wait = false;
        if (!menuOpen)
            return OfficeTap(want);
        want.screen = "Command Menu";
        want.button = kNewGameCommand;
        want.path = std::string(kCommands) + kNewGameCommand;
        // A member's own menu (the tap met a figure) has no new game:
        // closed, and the office tapped at its next free spot.
        const double now = appshell::GetClockSeconds();
        if (m_MenuSeenSince < 0)
            m_MenuSeenSince = now;
        if (!Pressable(want.path) && now - m_MenuSeenSince >= kMenuSeconds)
        {
            m_OfficeSpot = m_OfficeSpot % (kOfficeSpotCount - 1) + 1;
            want.button = "the back key";
            want.path.clear();
            want.back = true;
        }
        return want;
    }

    TapDriver::Want TapDriver::SendToRest(const mrt::Ref<Game::Character>& member, bool menuOpen, Want want)
    {
        const int64_t week = m_Strategy.Week();
        if (m_RestTapsWeek != week)
        {
            m_RestTapsWeek = week;
            m_RestTaps = 0;
        }
        want.wait = false;
        if (!menuOpen)
        {
            Want figure = want;
            if (m_RestTaps < kFigureTries && FigureTap(member, figure) == Figure::Tapped)
            {
                ++m_RestTaps;
                return figure;
            }
            // Nowhere to tap him, or taps that opened no menu with the
            // command: his rest waits for the next week, when he may stand
            // elsewhere; the office goes on meanwhile.
            if (!m_RestWaitNoted)
            {
                m_RestWaitNoted = true;
                std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld no tap reached the figure of %s, whose rest is due: it waits a week (said once)\n",
                             static_cast<long long>(week), IdText(member->name).c_str());
            }
            m_RestWaitWeek = week;
            want.wait = true;
            return want;
        }
        want.screen = "Command Menu";
        want.button = std::string(kRestCommand) + " (a rest for " + IdText(member->name) + ")";
        want.path = std::string(kCommands) + kRestCommand;
        const double now = appshell::GetClockSeconds();
        if (m_MenuSeenSince < 0)
            m_MenuSeenSince = now;
        if (!Pressable(want.path))
        {
            // The menu's buttons come up with it; a menu that offers no rest
            // (the tap met the floor or someone else) is closed and he is tapped again.
            if (now - m_MenuSeenSince < kMenuSeconds)
                want.wait = true;
            else
            {
                want.button = "the back key";
                want.path.clear();
                want.back = true;
            }
        }
        return want;
    }

    TapDriver::Figure TapDriver::FigureTap(const mrt::Ref<Game::Character>& member, Want& want) const
    {
        // Where the member's figure takes a tap: about its place on the
        // screen, the first point the office itself finds him at.
        const mrt::Ref<Game::OfficeView> office = VezozEngine::Object::FindObjectOfType<Game::OfficeView>();
        if (!member || !office || !office->viewRegistry || !office->cameraHolder)
            return Figure::Unseen;
        const mrt::Ref<Game::ICharacterView> view = mrt::As<Game::ICharacterView>(office->viewRegistry->FindOrCreateView(member.Get(), true));
        const mrt::Ref<VezozEngine::Collider2D> collider = view ? view->GetFigureCollider() : nullptr;
        const mrt::Ref<VezozEngine::Camera> camera = office->cameraHolder->get_Camera();
        if (VezozEngine::Object::op_Equality(collider, nullptr) || VezozEngine::Object::op_Equality(camera, nullptr))
            return Figure::Unseen;
        bool found = false;
        const VezozEngine::Vector3 at = camera->WorldToScreenPoint(collider->get_transform()->get_position());
        for (const float dy : {0.0f, 20.0f, 40.0f, 60.0f, -20.0f, 80.0f})
            for (const float dx : {0.0f, 12.0f, -12.0f})
                if (office->StaffViewAt(at.x + dx, at.y + dy, 0.0f).Get() == view.Get())
                {
                    found = true;
                    // A point where something of the screen lies over him (the
                    // HUD, a side entry) takes the tap itself: the office never hears it.
                    if (const std::string hit = FirstHitAt(at.x + dx, at.y + dy); hit != kOfficeTapName)
                    {
                        if (Trace())
                            std::fprintf(stderr, "taps: the figure of %s at %.0f,%.0f lies under %s\n", IdText(member->name).c_str(), at.x + dx, at.y + dy,
                                         hit.empty() ? "nothing that takes taps" : hit.c_str());
                        continue;
                    }
                    appshell::Point point;
                    std::string why;
                    if (!screenscript::WindowPointOfPixels(Vector3f(at.x + dx, at.y + dy, 0), point, why))
                        return Figure::Unseen;
                    want.wait = false;
                    want.atPoint = true;
                    want.path.clear();
                    want.x = point.x;
                    want.y = point.y;
                    want.button = "the figure of " + IdText(member->name);
                    return Figure::Tapped;
                }
        return found ? Figure::Covered : Figure::Unseen;
    }

    TapDriver::Want TapDriver::OfficeTap(Want want) const
    {
        // The office takes the tap where no figure stands: its floor.
        want.wait = false;
        want.office = true;
        want.button = "OfficeTap";
        want.path = kOfficeTap;
        // The office's middle takes the tap unless something lies over it
        // there (the hire spot stands over a free desk, and a tap on it opens
        // a staff search): then a free spot of the floor.
        std::string hitAtMiddle;
        const bool middleHears = OfficeHearsWindowPoint(kOfficeSpots[0][0], kOfficeSpots[0][1], hitAtMiddle);
        if (m_OfficeSpot > 0 || !middleHears)
        {
            // A free spot that the HUD covers now (the development card stands
            // over the lower right between games) would take every tap itself:
            // the next spot where the floor hears the tap is tapped instead.
            const int32_t from = std::max(m_OfficeSpot, 1);
            int32_t spot = from;
            for (int32_t i = 0; i < kOfficeSpotCount - 1; ++i)
            {
                const int32_t next = 1 + (from - 1 + i) % (kOfficeSpotCount - 1);
                std::string hit;
                if (OfficeHearsWindowPoint(kOfficeSpots[next][0], kOfficeSpots[next][1], hit))
                {
                    spot = next;
                    break;
                }
                if (Trace())
                    std::fprintf(stderr, "taps: the office's floor at %.0f,%.0f lies under %s\n", kOfficeSpots[next][0], kOfficeSpots[next][1],
                                 hit.empty() ? "nothing that takes taps" : hit.c_str());
            }
            want.path.clear();
            want.atPoint = true;
            want.x = kOfficeSpots[spot][0];
            want.y = kOfficeSpots[spot][1];
            want.button = "the office's floor at " + std::to_string(static_cast<int>(want.x)) + "," + std::to_string(static_cast<int>(want.y));
        }
        return want;
    }
}
