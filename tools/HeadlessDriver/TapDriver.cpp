// The tapped mode, in this order: reading the screens (objects by path,
// their rows and buttons), the screens' decisions (the overlays, the flow
// states' panels, the creation panel, the office between games), and the
// frame: input handed to the feeder, the settling after it, a screen that
// stays without a way on.

#include "tools/HeadlessDriver/TapDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/PngImage.h"
#include "Platform/AppShell/WindowBackend.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "managed/ui/EventSystems/BaseInputModule.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "game/flow/GameDirector.h"
#include "game/flow/AppRoot.h"
#include "game/flow/GameFlowStates.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffState.h"
#include "game/rules/Contracts.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/lists/TopicEntryView.h"
#include "game/ui/UiStates.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/ui/panels/GameEndDialog.h"
#include "game/ui/panels/HireCandidatePanel.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/pages/PlatformSlotPickPage.h"
#include "game/ui/charts/GameCard.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "game/ui/panels/SideNotificationBar.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/widgets/DraggableFace.h"
#include "game/ui/widgets/SideNotificationEntry.h"
#include "tools/HeadlessDriver/StopMoment.h"
#include "tools/HeadlessDriver/XEventRelay.h"
#include "tools/ScreenScript/ScreenPoints.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace driver
{
    namespace
    {
        // Frames while input is fed or a panel is up: a tap's down and up
        // fall into frames of their own, as a finger's do.
        constexpr double kPanelFrameSeconds = 0.1;
        // After input the screens settle this many frames: longer than the
        // buttons' lock of half a second after a tap.
        constexpr int32_t kSettleFrames = 6;
        // A game month at the game's own speed (a week is 4 s).
        constexpr int64_t kMonthWeeks = 4;
        constexpr double kMonthSeconds = kMonthWeeks * Game::GameDirector::kWeekMs / 1000.0;
        // How long a button looked for may take to come up before the screen counts as showing none.
        constexpr double kMissingSeconds = 5;

        constexpr const char* kStartButton = "Start Canvas/Start Screen/ContinueButton";
        constexpr const char* kNewCompanyStart = "Dialog Canvas/New Company/Card/StartButton";
        constexpr const char* kDialogRoot = "Dialog Canvas/Dialog/Root";
        constexpr const char* kDialogFirst = "Dialog Canvas/Dialog/Root/Card/FirstButton";
        constexpr const char* kNoticeRoot = "Dialog Canvas/Notification Dialog/Root";
        constexpr const char* kNoticeDialog = "Dialog Canvas/Notification Dialog";
        constexpr const char* kSideBar = "Main Canvas/Side Notification Bar";
        constexpr const char* kNoticeContent = "Dialog Canvas/Notification Dialog/Root/Card/Content/";
        constexpr const char* kPagesContinue = "Dialog Canvas/Notification Pages/ContinueButton";
        constexpr const char* kMainScreen = "Main Canvas/Main Screen";
        constexpr const char* kOfficeTap = "Main Canvas/Main Screen/OfficeTap";
        constexpr const char* kSalesBoard = "Main Canvas/Main Screen/Sales Board";
        constexpr const char* kOfficeTapName = "OfficeTap";
        constexpr const char* kCommands = "Main Canvas/Main Screen/Command Menu/Command Layout/";
        constexpr const char* kCreationPanel = "Dialog Canvas/Game Creation";
        constexpr const char* kCreationCard = "Dialog Canvas/Game Creation/Card/";
        constexpr const char* kStageCard = "Development Canvas/Development Stage/Card/";
        constexpr const char* kStageConfirm = "Development Canvas/Development Stage/Card/ConfirmButton";
        constexpr const char* kStagePanel = "Development Canvas/Development Stage";
        constexpr const char* kReleaseButton = "Development Canvas/Development HUD/Display/Card/ReleaseButton";
        constexpr const char* kReportRelease = "Release Canvas/Release Report/Card/ReleaseButton";
        constexpr const char* kReviewsContinue = "Release Canvas/Review Reveal/Card/ContinueButton";
        constexpr const char* kFinalContinue = "Career Canvas/Final Score/Card/ContinueButton";
        constexpr const char* kEndDialog = "Career Canvas/Game End Dialog";
        constexpr const char* kEndCard = "Career Canvas/Game End Dialog/Card";
        constexpr const char* kEndPrimary = "Career Canvas/Game End Dialog/Card/PrimaryButton";
        constexpr const char* kEndSecondary = "Career Canvas/Game End Dialog/Card/SecondaryButton";
        constexpr const char* kBookingCard = "Career Canvas/Yearly Event Booking/Card/";
        constexpr const char* kResultContinue = "Career Canvas/Yearly Event Result/Card/ContinueButton";
        constexpr const char* kSearchConfirm = "Development Canvas/Staff Search Booking/Card/ConfirmButton";
        constexpr const char* kCandidatesCard = "Development Canvas/Hire Candidate/Card/";
        constexpr const char* kHireButton = "HUD Canvas/Company HUD/HireButton";
        constexpr const char* kResearchPanel = "Career Canvas/Research Choice";
        constexpr const char* kResearchCard = "Career Canvas/Research Choice/Card/";
        constexpr const char* kStaffResearchCard = "Career Canvas/Staff Research/Card/";
        // Sections a research screen's strip holds at most.
        constexpr int32_t kMaxSections = 16;
        // The research command and the founder's task (its trainings) of the office's menu.
        constexpr const char* kResearchCommand = "Command05";
        constexpr const char* kTrainingCommand = "Command10";
        // A member's own command that sends him to rest.
        constexpr const char* kRestCommand = "Command13";
        // The new-game command of the office's menu.
        constexpr const char* kNewGameCommand = "Command01";
        // A list's drag: slow, so that it does not fling on.
        constexpr double kDragSeconds = 0.8;
        // A game year: how long a command the menu did not offer is not asked for.
        constexpr int64_t kWeeksBeforeAsking = 48;
        // How long a pick page takes to list all its rows.
        constexpr double kListFillSeconds = 2.0;
        // Where the office is tapped for its menu: its middle, else free
        // spots of the floor (window points) where no figure stands.
        constexpr int32_t kOfficeSpotCount = 4;
        constexpr double kOfficeSpots[kOfficeSpotCount][2] = {{640, 360}, {640, 640}, {300, 620}, {980, 640}};
        // How long the office's menu takes to show its commands.
        constexpr double kMenuSeconds = 1.0;
        // Rows a pick page lists at most.
        constexpr int32_t kMaxRows = 64;
        // Taps on the trainee's figure in a week before his training waits for the next.
        constexpr int32_t kFigureTries = 3;
        // A focus slider is dragged until it stands within this many points
        // of the strategy's weight, at most this many times.
        constexpr double kSliderTolerance = 2;
        constexpr int32_t kSliderTries = 3;
        // Game weeks the office may stand idle with a member at his desk
        // before the main screen counts as showing no way on to the next game:
        // half a game year (a side entry of the yearly show can take some
        // weeks to open its dialog; a dead end lasts for years).
        constexpr int64_t kIdleWeeks = 24;

        // ---- reading the screens ----

        bool Active(const std::string& path)
        {
            GameObject* object = screenscript::FindObjectByPath(path);
            return object != nullptr && object->IsActiveInHierarchy();
        }

        // The active places of a row of faces (the children of the object
        // at the path), in the row's order.
        std::vector<GameObject*> RowFaces(const std::string& path)
        {
            std::vector<GameObject*> faces;
            GameObject* row = screenscript::FindObjectByPath(path);
            Transform* transform = row != nullptr && row->IsActiveInHierarchy() ? row->QueryTransform() : nullptr;
            for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChild(static_cast<int>(i)); child != nullptr && child->GetGameObjectPtr() != nullptr &&
                                                                               child->GetGameObjectPtr()->IsActiveInHierarchy())
                    faces.push_back(child->GetGameObjectPtr());
            return faces;
        }

        // The face a place of the row shows (on the place or one of its children).
        mrt::Ref<Game::DraggableFace> FaceOn(GameObject& place)
        {
            Transform* transform = place.QueryTransform();
            std::vector<GameObject*> objects = {&place};
            for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChild(static_cast<int>(i)); child != nullptr && child->GetGameObjectPtr() != nullptr)
                    objects.push_back(child->GetGameObjectPtr());
            for (GameObject* object : objects)
                for (size_t i = 0; i < object->GetComponentCount(); ++i)
                    if (Vezoz::Component* component = object->GetComponentAtIndex(i); component != nullptr && component->Is<MonoBehaviour>())
                        if (const auto face = mrt::As<Game::DraggableFace>(static_cast<MonoBehaviour*>(component)->GetInstance()))
                            return face;
            return nullptr;
        }

        std::string ReadText(const char* value, const std::string& path)
        {
            std::string why;
            const screenscript::NamedValue* named = screenscript::FindValue(value);
            const std::optional<screenscript::Value> read = named ? named->read(path, why) : std::nullopt;
            return read && read->isText ? read->text : std::string();
        }

        double ReadNumber(const char* value, const std::string& path)
        {
            std::string why;
            const screenscript::NamedValue* named = screenscript::FindValue(value);
            const std::optional<screenscript::Value> read = named ? named->read(path, why) : std::nullopt;
            return read && !read->isText ? read->number : 0;
        }

        // A button that is up and takes taps (an object without a button widget counts when it is up).
        bool Pressable(const std::string& path)
        {
            if (!Active(path))
                return false;
            std::string why;
            const screenscript::NamedValue* named = screenscript::FindValue("interactable");
            const std::optional<screenscript::Value> read = named ? named->read(path, why) : std::nullopt;
            return !read || read->number != 0;
        }

        // A row whose middle lies within the sideways strip's view.
        bool InStripView(const std::string& strip, const std::string& row)
        {
            GameObject* view = screenscript::FindObjectByPath(strip);
            GameObject* item = screenscript::FindObjectByPath(row);
            appshell::Point low, high, at;
            std::string why;
            if (!view || !item || !screenscript::WindowRectOfObject(*view, low, high, why) || !screenscript::WindowPointOfObject(*item, at, why))
                return false;
            const double left = std::min(low.x, high.x), right = std::max(low.x, high.x);
            const double margin = 8;
            return at.x >= left + margin && at.x <= right - margin;
        }

        // The drag of a slider's knob to the point of the value (0 to 1) along
        // its slide area; false when the slider is not on the screen.
        bool SliderDrag(const std::string& slider, double value, TapDriver::Want& want)
        {
            GameObject* area = screenscript::FindObjectByPath(slider + "/Slide Area");
            GameObject* knob = screenscript::FindObjectByPath(slider + "/Slide Area/Knob");
            appshell::Point low, high, at;
            std::string why;
            if (!area || !knob || !Active(slider + "/Slide Area/Knob") || !screenscript::WindowRectOfObject(*area, low, high, why) ||
                !screenscript::WindowPointOfObject(*knob, at, why))
                return false;
            const double left = std::min(low.x, high.x), right = std::max(low.x, high.x);
            want.drag = true;
            want.x = at.x;
            want.y = at.y;
            want.toX = left + std::clamp(value, 0.0, 1.0) * (right - left);
            want.toY = at.y;
            return true;
        }

        // A row out of its list's view: the drag that brings it towards the
        // middle of the view (at most half the view a drag, slowly, so the
        // list does not fling on).
        bool ScrollIntoView(const std::string& viewport, const std::string& row, TapDriver::Want& want);

        std::string IdText(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }

        bool Same(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return a && b && mrt::String::Equals(a, b); }

        int32_t IndexOf(const char16_t* const* texts, int32_t count, const mrt::Ref<mrt::String>& text)
        {
            for (int32_t i = 0; i < count; ++i)
                if (text && mrt::String::Equals(text, mrt::String::New(texts[i])))
                    return i;
            return -1;
        }

        const char16_t* const kSizeTexts[4] = {Game::WeeklyProcessor::kSize1, Game::WeeklyProcessor::kSize2, Game::WeeklyProcessor::kSize3,
                                           Game::WeeklyProcessor::kSize4};
        const char16_t* const kAudienceTexts[3] = {u"young", u"everyone", u"mature"};

        std::string Name(const char16_t* name) { return mrt::String::New(name)->ToUtf8(); }

        // The trace of every press on standard error, for a developer following a run.
        bool Trace() { return std::getenv("VZ_DRIVE_TAPS_TRACE") != nullptr; }

        // The screen's own UI state ("InGame" under the main screen).
        std::string ScreenState() { return ReadText("screen-state", ""); }

        // The name of the object a tap at the screen point (pixels, from the
        // lower left) meets first, as the event system finds it ("" for none).
        std::string FirstHitAt(float x, float y)
        {
            const mrt::Ref<VezozEngine::UI::EventSystem> system = VezozEngine::UI::EventSystem::get_current();
            if (!system)
                return std::string();
            const mrt::Ref<VezozEngine::UI::PointerEventData> pointer = mrt::New<VezozEngine::UI::PointerEventData>(system);
            pointer->position = VezozEngine::Vector2(x, y);
            std::vector<VezozEngine::UI::RaycastResult> hits;
            system->RaycastAll(pointer, hits);
            const VezozEngine::UI::RaycastResult first = VezozEngine::UI::BaseInputModule::FindFirstRaycast(hits);
            const mrt::Ref<VezozEngine::GameObject> object = first.get_isValid() ? first.get_gameObject() : nullptr;
            return object ? IdText(object->get_name()) : std::string();
        }

        // Whether a tap at the window point reaches the office's floor (and not
        // the development card, a side entry or the HUD lying over it there).
        bool OfficeHearsWindowPoint(double x, double y, std::string& hit)
        {
            appshell::Point origin, unit;
            std::string why;
            if (!screenscript::WindowPointOfPixels(Vector3f(0, 0, 0), origin, why) || !screenscript::WindowPointOfPixels(Vector3f(1, 0, 0), unit, why) ||
                unit.x <= 0)
                return true;
            const double scale = 1.0 / unit.x;
            hit = FirstHitAt(static_cast<float>(x * scale), static_cast<float>((origin.y - y) * scale));
            return hit == kOfficeTapName;
        }

    }

    namespace
    {
        bool ScrollIntoView(const std::string& viewport, const std::string& row, TapDriver::Want& want)
        {
            GameObject* view = screenscript::FindObjectByPath(viewport);
            GameObject* item = screenscript::FindObjectByPath(row);
            appshell::Point low, high, at;
            std::string why;
            if (!view || !item || !screenscript::WindowRectOfObject(*view, low, high, why) || !screenscript::WindowPointOfObject(*item, at, why))
                return false;
            // Window points count from the top: the view's lower edge has the larger y.
            const double top = std::min(low.y, high.y), bottom = std::max(low.y, high.y);
            // A row whose middle shows takes the tap there.
            const double margin = 4;
            if (Trace())
                std::fprintf(stderr, "taps: the view of %s spans %.1f to %.1f, its row %s stands at %.1f\n", viewport.c_str(), top, bottom, row.c_str(), at.y);
            if (at.y >= top + margin && at.y <= bottom - margin)
                return false;
            const double middle = (top + bottom) / 2;
            // Nearly the whole view a drag: a long list scrolls a page at a time.
            const double most = (bottom - top) * 0.4;
            const double by = std::clamp(at.y - middle, -most, most);
            want.drag = true;
            // The row coming nearer is the screen changing.
            want.progress = std::to_string(static_cast<int>(at.y));
            want.x = (low.x + high.x) / 2;
            want.y = middle;
            want.toX = want.x;
            want.toY = middle - by;
            return true;
        }
    }

    TapDriver::TapDriver(HeadlessDriver& driver) : m_Driver(driver), m_Strategy(driver.Strategy()), m_FrameSeconds(kPanelFrameSeconds) {}

    TapDriver::~TapDriver()
    {
        if (appshell::WindowBackend* backend = appshell::WindowBackend::Current(); backend && backend->GetInputFeeder() == &m_Feeder)
            backend->SetInputFeeder(nullptr);
    }

    void TapDriver::Fail(const std::string& screen, const std::string& button, const std::string& why)
    {
        if (const char* shot = std::getenv("VZ_DRIVE_TAPS_SHOT"); shot && m_Failure.empty())
        {
            appshell::Image image;
            std::vector<uint8_t> bytes;
            if (appshell::WindowBackend* backend = appshell::WindowBackend::Current();
                backend && backend->ReadOffscreenFrame(image) && appshell::EncodePngImage(image, bytes))
                if (FILE* f = std::fopen(shot, "wb"))
                {
                    std::fwrite(bytes.data(), 1, bytes.size(), f);
                    std::fclose(f);
                }
        }
        if (m_Failure.empty())
            m_Failure = "vezoz-player: -drive-taps: on the screen " + (screen.empty() ? std::string("(none)") : screen) + " (game week " +
                        std::to_string(m_Strategy.Week()) + "): " + why + ": " + button + "\n";
    }

    // ---- the screens' decisions ----

    namespace
    {
        // What is looked for on the screen; nothing pressed yet.
        TapDriver::Want Looking(const std::string& screen, const std::string& button)
        {
            TapDriver::Want w;
            w.screen = screen;
            w.button = button;
            return w;
        }

        TapDriver::Want Tap(const std::string& screen, const std::string& button, const std::string& path)
        {
            TapDriver::Want w = Looking(screen, button);
            w.path = path;
            return w;
        }

        // A tap in the top left corner, beside every card.
        TapDriver::Want Beside(const std::string& screen, const std::string& button)
        {
            TapDriver::Want w = Looking(screen, button);
            w.atPoint = true;
            w.x = 40;
            w.y = 40;
            return w;
        }

        // The button once it is up, else a tap beside the card to hurry what it shows.
        TapDriver::Want TapOrBeside(const std::string& screen, const std::string& button, const char* path, const std::string& beside)
        {
            return Active(path) ? Tap(screen, button, path) : Beside(screen, beside);
        }

        TapDriver::Want BackKey(const std::string& screen, const std::string& button)
        {
            TapDriver::Want w = Looking(screen, button);
            w.back = true;
            return w;
        }

        TapDriver::Want Waiting(const std::string& screen, const std::string& button)
        {
            TapDriver::Want w = Looking(screen, button);
            w.wait = true;
            return w;
        }

        constexpr bool SameName(const char16_t* a, const char16_t* b)
        {
            while (*a != 0 && *a == *b)
                ++a, ++b;
            return *a == *b;
        }

        // Each row names one thing shown, and no flow state twice (the second
        // row would never decide). The handler is not compared here: a member
        // function pointer is no constant the instrumented build can compare.
        template <class Row, size_t N>
        consteval bool RowsTellScreensApart(const Row (&rows)[N])
        {
            for (size_t i = 0; i < N; ++i)
            {
                if ((rows[i].overlay == nullptr) == (rows[i].state == nullptr))
                    return false;
                for (size_t j = 0; j < i; ++j)
                    if (rows[i].state && rows[j].state && SameName(rows[i].state, rows[j].state))
                        return false;
            }
            return true;
        }
    }

    std::span<const TapDriver::ScreenRow> TapDriver::ScreenRows()
    {
        using States = Game::UiStateNames;
        // What lies over everything first: the dialogs; then the flow's screens.
        static constexpr ScreenRow kRows[] = {
            {kDialogRoot, nullptr, &TapDriver::DecideDialog},
            {kNoticeRoot, nullptr, &TapDriver::DecideNotificationDialog},
            {kPagesContinue, nullptr, &TapDriver::DecideNotificationPages},
            {kStartButton, nullptr, &TapDriver::DecideStartScreen},
            {kNewCompanyStart, nullptr, &TapDriver::DecideNewCompany},
            {nullptr, States::ProjectBoost, &TapDriver::DecideProjectBoost},
            {nullptr, States::GameCreation, &TapDriver::DecideCreation},
            {nullptr, States::DevelopmentStage, &TapDriver::DecideStage},
            {nullptr, States::ReleaseReport, &TapDriver::DecideReleaseReport},
            {nullptr, States::ReviewReveal, &TapDriver::DecideReviews},
            {nullptr, States::FinalScore, &TapDriver::DecideFinalScore},
            {nullptr, States::EndDialog, &TapDriver::DecideEndDialog},
            {nullptr, States::YearlyEventBooking, &TapDriver::DecideYearlyBooking},
            {nullptr, States::YearlyEventResult, &TapDriver::DecideYearlyResult},
            {nullptr, States::StaffSearch, &TapDriver::DecideStaffSearch},
            {nullptr, States::HireCandidate, &TapDriver::DecideHireCandidate},
            {nullptr, States::ResearchChoice, &TapDriver::DecideResearchChoice},
            {nullptr, States::StaffResearch, &TapDriver::DecideStaffResearch},
            // The office between the screens: no state of its own, or the game's.
            {nullptr, u"", &TapDriver::DecideInGame},
            {nullptr, States::InGame, &TapDriver::DecideInGame},
        };
        static_assert(RowsTellScreensApart(kRows));
        return kRows;
    }

    TapDriver::Want TapDriver::Decide()
    {
        const std::string state = ScreenState();
        for (const ScreenRow& row : ScreenRows())
            if (row.overlay ? Active(row.overlay) : state == Name(row.state))
                return (this->*row.decide)(state);
        return Waiting(state, "a way on");
    }

    TapDriver::Want TapDriver::DecideDialog(const std::string&) { return Tap("Dialog", "FirstButton", kDialogFirst); }

    TapDriver::Want TapDriver::DecideNotificationPages(const std::string&)
    {
        if (m_SearchAsked && !m_SearchRefusedNoted)
        {
            // The hire spot answered with a hint in place of the search's booking.
            m_SearchRefusedNoted = true;
            std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the hire spot opened no staff search (it showed a hint), which the strategy wants: left out\n",
                         static_cast<long long>(m_Strategy.Week()));
        }
        m_SearchAsked = false;
        return Tap("Notification Pages", "ContinueButton", kPagesContinue);
    }

    TapDriver::Want TapDriver::DecideStartScreen(const std::string&) { return Tap("Start Screen", "ContinueButton", kStartButton); }

    TapDriver::Want TapDriver::DecideNewCompany(const std::string&) { return Tap("New Company", "StartButton", kNewCompanyStart); }

    // The welcome's boost offers: the strategy buys none.
    TapDriver::Want TapDriver::DecideProjectBoost(const std::string& state) { return BackKey(state, "the back key"); }

    TapDriver::Want TapDriver::DecideStage(const std::string& state)
    {
        // A stage whose areas ask for a member goes on only with a face on
        // each: the strategy's member for each area (as the direct driver
        // puts the team on, from the areas and their sliders as the panel
        // shows them) is dragged from the staff row onto its slot; an area
        // the strategy gives nobody takes the row's first face.
        std::vector<mrt::Ref<mrt::String>> picks;
        {
            std::string why;
            const auto panel = screenscript::ScriptAt<Game::DevelopmentStagePanel>(kStagePanel, why);
            if (panel && panel->focusItems)
            {
                Want drag;
                if (StageSliderDrag(*panel, state, drag))
                    return drag;
                const std::vector<double> sliders = panel->GetSliderPercentages();
                auto areas = mrt::New<Game::GameDirector::AreaList>();
                for (int32_t i = 0; i < panel->focusItems->Count(); ++i)
                {
                    const mrt::Ref<Game::ConfigurationItem>& item = (*panel->focusItems)[i];
                    auto shown = mrt::New<Game::ConfigurationItem>();
                    shown->id = item ? item->id : nullptr;
                    shown->Rating = static_cast<size_t>(i) < sliders.size() ? sliders[static_cast<size_t>(i)] : 0.0;
                    areas->Add(shown);
                }
                picks = m_Strategy.StageStaff(areas);
            }
        }
        Want face;
        if (StageFaceDrag(state, picks, face))
            return face;
        if (Trace())
        {
            std::string why;
            if (const auto panel = screenscript::ScriptAt<Game::DevelopmentStagePanel>(kStagePanel, why))
            {
                const std::vector<double> values = panel->GetSliderPercentages();
                std::fprintf(stderr, "taps: the stage's sliders stand at");
                for (const double value : values)
                    std::fprintf(stderr, " %.1f", value);
                std::fprintf(stderr, "\n");
            }
        }
        return Tap(state, "ConfirmButton", kStageConfirm);
    }

    bool TapDriver::StageSliderDrag(Game::DevelopmentStagePanel& panel, const std::string& state, Want& drag)
    {
        // The strategy weighs the stage's areas once, as the direct
        // driver does, and each area's slider is dragged to its
        // weight (the panel makes the three into shares).
        if (m_StageWeights.empty())
        {
            const mrt::Ref<Game::GameDirector::AreaList> weighed = m_Strategy.AnswerInterview(panel.focusItems);
            for (const mrt::Ref<Game::ConfigurationItem>& answer : *weighed)
                m_StageWeights.push_back(answer ? answer->Rating : -1.0);
        }
        const std::vector<double> values = panel.GetSliderPercentages();
        for (size_t i = 0; i < values.size() && i < m_StageWeights.size() && i < m_SliderDrags.size(); ++i)
        {
            if (m_StageWeights[i] < 0 || std::fabs(values[i] - m_StageWeights[i]) <= kSliderTolerance || m_SliderDrags[i] >= kSliderTries)
                continue;
            if (SliderDrag(std::string(kStageCard) + "FocusSliders/Focus Sliders/Focus" + std::to_string(i) + "/Focus Slider", m_StageWeights[i] / 100.0,
                           drag))
            {
                ++m_SliderDrags[i];
                drag.screen = state;
                drag.button = "the knob of Focus" + std::to_string(i) + ", to " + std::to_string(static_cast<int>(std::lround(m_StageWeights[i])));
                drag.progress = "focus" + std::to_string(i) + "|" + std::to_string(m_SliderDrags[i]);
                return true;
            }
        }
        return false;
    }

    bool TapDriver::StageFaceDrag(const std::string& state, const std::vector<mrt::Ref<mrt::String>>& picks, Want& w) const
    {
        const std::string area = std::string(kStageCard) + "StaffArea/";
        for (int32_t i = 0; i < 8; ++i)
        {
            const std::string slot = area + "FocusSlot" + std::to_string(i);
            if (!Active(slot))
                continue;
            const mrt::Ref<mrt::String> pick = static_cast<size_t>(i) < picks.size() ? picks[static_cast<size_t>(i)] : nullptr;
            const std::string held = ReadText("slot-member", slot);
            if (!pick && !held.empty())
                continue;
            // The strategy's member's face, else (nobody picked, or the
            // row shows no face of the pick) the row's first for an empty
            // slot. The row's places all bear one name: each is told by
            // the member its face shows.
            GameObject* from = nullptr;
            GameObject* first = nullptr;
            bool placed = false;
            for (GameObject* shown : RowFaces(area + "StaffArea2/StaffContainer"))
            {
                if (!first)
                    first = shown;
                const auto card = pick ? FaceOn(*shown) : nullptr;
                const mrt::Ref<Game::Character> member = card ? card->get_Character() : nullptr;
                if (!member || !mrt::String::Equals(member->id, pick))
                    continue;
                if (member->name && held == member->name->ToUtf8())
                    placed = true;
                else
                    from = shown;
                break;
            }
            if (placed)
                continue;
            if (!from && held.empty())
                from = first;
            GameObject* to = screenscript::FindObjectByPath(slot);
            appshell::Point a, b;
            std::string why;
            if (!from || !to || !screenscript::WindowPointOfObject(*from, a, why) || !screenscript::WindowPointOfObject(*to, b, why))
                continue;
            w.screen = state;
            w.button = "a face onto FocusSlot" + std::to_string(i);
            w.drag = true;
            w.x = a.x;
            w.y = a.y;
            w.toX = b.x;
            w.toY = b.y;
            w.progress = "slot" + std::to_string(i) + "|" + held;
            return true;
        }
        return false;
    }

    TapDriver::Want TapDriver::DecideReleaseReport(const std::string& state)
    {
        return TapOrBeside(state, "ReleaseButton", kReportRelease, "a tap beside the report");
    }

    TapDriver::Want TapDriver::DecideReviews(const std::string& state)
    {
        return TapOrBeside(state, "ContinueButton", kReviewsContinue, "a tap beside the reviews");
    }

    TapDriver::Want TapDriver::DecideFinalScore(const std::string& state)
    {
        // The career's end: the final score is kept as it shows.
        if (!m_FinalScoreNoted)
        {
            m_FinalScoreNoted = true;
            m_Driver.NoteFinalScore();
        }
        if (m_CareerEnd == CareerEnd::Playing)
        {
            m_CareerEnd = CareerEnd::FinalScore;
            m_FinalScoreWeek = m_Strategy.Week();
        }
        return TapOrBeside(state, "ContinueButton", kFinalContinue, "a tap beside the final score");
    }

    TapDriver::Want TapDriver::DecideEndDialog(const std::string& state)
    {
        if (!m_GameOverNoted)
        {
            m_GameOverNoted = true;
            m_Driver.NoteGameOver();
        }
        // The closing story, page by page: a page's button comes once its
        // text has typed out (a tap on the card hurries it). The last page
        // offers to play on from the last office move's save or to leave:
        // the career is over, so the player leaves to the title (playing
        // on would load a company of years ago over the one just ended).
        std::string why;
        const auto dialog = screenscript::ScriptAt<Game::GameEndDialog>(kEndDialog, why);
        Want w = Active(kEndSecondary)  ? Tap(state, "SecondaryButton", kEndSecondary)
                 : Active(kEndPrimary) ? Tap(state, "PrimaryButton", kEndPrimary)
                                       : Tap(state, "the card, to hurry its text", kEndCard);
        w.progress = "page" + std::to_string(dialog ? dialog->get_PageIndex() : -1);
        return w;
    }

    TapDriver::Want TapDriver::DecideYearlyBooking(const std::string& state)
    {
        // The yearly show: the stand the strategy books, then the confirm.
        const std::string offers = std::string(kBookingCard) + "Offers/ListItem";
        const int32_t pick = m_Strategy.YearlyOfferIndex();
        if (pick >= 0 && !m_OfferTapped)
        {
            Want w = Tap(state, "the stand " + std::to_string(pick), offers + std::to_string(pick) + "/RowButton");
            w.pressed = &m_OfferTapped;
            return w;
        }
        // No stand the strategy books, or one the cash does not cover (the
        // confirm stays off): the booking is left with the back key, booking nothing.
        if (Active(std::string(kBookingCard) + "ConfirmButton") && !Pressable(std::string(kBookingCard) + "ConfirmButton"))
            return BackKey(state, "the back key, booking no stand");
        return Tap(state, "ConfirmButton", std::string(kBookingCard) + "ConfirmButton");
    }

    TapDriver::Want TapDriver::DecideYearlyResult(const std::string& state)
    {
        if (Active(kResultContinue))
            return Tap(state, "ContinueButton", kResultContinue);
        return Waiting(state, "ContinueButton");
    }

    TapDriver::Want TapDriver::DecideStaffSearch(const std::string& state)
    {
        // Only the search the strategy asked for at the hire spot is
        // booked: one the office opened by itself (a tap on the office
        // met the hire spot lying over it) is left with the back key.
        const bool asked = m_SearchAsked;
        m_SearchAsked = false;
        if (!asked || m_Strategy.StaffSearchSlider() < 0)
            return BackKey(state, "the back key, booking no search");
        return Tap(state, "ConfirmButton", kSearchConfirm);
    }

    TapDriver::Want TapDriver::DecideHireCandidate(const std::string& state)
    {
        // The candidates of a finished search: the one the strategy hires, then the confirm.
        const std::string rows = std::string(kCandidatesCard) + "List/ListItem";
        std::string why;
        const auto panel = screenscript::ScriptAt<Game::HireCandidatePanel>("Development Canvas/Hire Candidate", why);
        const int32_t pick = panel && panel->candidates ? m_Strategy.CandidateIndex(*panel->candidates) : -1;
        // The row is picked while the panel holds no pick: a dialog that
        // came over the panel shows it again with new candidates and none
        // picked.
        const bool picked = panel && panel->candidate;
        if (pick >= 0 && !picked)
        {
            Want w = Tap(state, "the candidate " + std::to_string(pick), rows + std::to_string(pick));
            w.pressed = &m_CandidateTapped;
            return w;
        }
        // None the strategy pays for: the panel is left with the back key, hiring nobody.
        if (pick < 0 && !picked)
            return BackKey(state, "the back key, hiring nobody");
        Want w = Tap(state, "ConfirmButton", std::string(kCandidatesCard) + "ConfirmButton");
        // The hire the strategy made, for the year's line.
        w.hires = picked;
        return w;
    }

    TapDriver::Want TapDriver::PickFromSections(const std::string& screen, const std::string& card, const std::string& page, const std::string& id,
                                                bool& tapped)
    {
        Want want;
        want.screen = screen;
        const std::string strip = card + page + "Strip";
        const double now = appshell::GetClockSeconds();
        for (int32_t section = 0; section < kMaxSections && !tapped; ++section)
        {
            const std::string rows = strip + "/Content/Section" + std::to_string(section) + "/ListItem";
            for (int32_t i = 0; i < kMaxRows; ++i)
            {
                const std::string row = rows + std::to_string(i);
                if (!Active(row) || ReadText("row-model", row) != id)
                    continue;
                // A tab once tapped that leaves the row at the strip's edge (the
                // strip ends there): the row is tapped where it stands.
                if (!InStripView(strip, row) && m_TabTappedFor != row)
                {
                    m_TabTappedFor = row;
                    // The strip scrolls sideways to the section its tab names.
                    want.button = "Tab" + std::to_string(section) + ", to the row of " + id;
                    want.path = card + page + "Tabs/Tab" + std::to_string(section);
                    want.progress = "tab" + std::to_string(section);
                    return want;
                }
                want.button = "the row of " + id;
                want.path = row;
                want.pressed = &tapped;
                return want;
            }
        }
        if (tapped)
        {
            want.button = "ConfirmButton";
            want.path = card + "ConfirmButton";
            return want;
        }
        // The sections come a frame or a few apart: the list is looked at
        // whole before the screen counts as not listing the row.
        if (now - m_ListShownSince < kListFillSeconds)
        {
            want.button = "the row of " + id;
            want.wait = true;
            return want;
        }
        if (Trace())
            for (int32_t section = 0; section < kMaxSections; ++section)
                for (int32_t i = 0; i < kMaxRows; ++i)
                    if (const std::string row = strip + "/Content/Section" + std::to_string(section) + "/ListItem" + std::to_string(i); Active(row))
                        std::fprintf(stderr, "taps: %s lists %s at %s\n", screen.c_str(), ReadText("row-model", row).c_str(), row.c_str());
        if (m_UnlistedRows.insert(screen + "|" + id).second)
            std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the %s lists no %s, the strategy's pick: left out (said once)\n",
                         static_cast<long long>(m_Strategy.Week()), screen.c_str(), id.c_str());
        want.button = "the back key";
        want.back = true;
        return want;
    }

    TapDriver::Want TapDriver::DecideResearchChoice(const std::string&)
    {
        const std::string screen = "Research Choice";
        const std::string card = kResearchCard;
        Want want;
        want.screen = screen;
        if (!m_ResearchWanted.researcher)
        {
            // Nothing the strategy would start (a member went busy): closed again.
            want.button = "the back key";
            want.back = true;
            return want;
        }
        if (m_TopicsOutOfReach && !m_ResearchWanted.item && !Active(card + "TopicPage"))
        {
            m_TopicsOutOfReach = false;
            m_TabTappedFor.clear();
            m_ResearchWanted = m_Strategy.ResearchPick(false);
            m_RowTapped = false;
            if (!m_ResearchWanted.researcher)
            {
                want.button = "the back key";
                want.back = true;
                return want;
            }
        }
        if (m_ResearchWanted.item)
            return PickFromSections(screen, card, "HomePage/", IdText(m_ResearchWanted.item->Id), m_RowTapped);
        // A topic: its entry on the home page opens the topic page, whose row
        // of the topic is tapped until the panel holds it, then the confirm.
        const std::string topicPage = card + "TopicPage";
        std::string why;
        const auto panel = screenscript::ScriptAt<Game::ResearchChoicePanel>(kResearchPanel, why);
        const mrt::Ref<Game::Topic> selected = panel ? panel->GetSelectedTopic() : nullptr;
        if (selected && (IdText(selected->id) == IdText(m_ResearchWanted.topicId) || IdText(selected->id) == m_TopicTaken))
        {
            want.button = "ConfirmButton";
            want.path = card + "ConfirmButton";
            return want;
        }
        if (!Active(topicPage))
        {
            const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
            const mrt::Ref<Game::ResearchItem> entry = director ? director->GetTopicResearchItem() : nullptr;
            if (!entry)
            {
                want.button = "the back key";
                want.back = true;
                return want;
            }
            if (m_TopicEntryTapped)
            {
                // The page comes up after the tap.
                want.button = "TopicPage";
                want.wait = true;
                return want;
            }
            return PickFromSections(screen, card, "HomePage/", IdText(entry->Id), m_TopicEntryTapped);
        }
        return TopicRowTap(screen, topicPage, want);
    }

    TapDriver::Want TapDriver::TopicRowTap(const std::string& screen, const std::string& topicPage, Want want)
    {
        const std::string topicId = m_TopicTaken.empty() ? IdText(m_ResearchWanted.topicId) : m_TopicTaken;
        const std::string rows = topicPage + "/List/Viewport/Content/ListItem";
        const std::string viewport = topicPage + "/List/Viewport";
        for (int32_t i = 0; i < kMaxRows; ++i)
        {
            const std::string row = rows + std::to_string(i);
            if (!Active(row) || ReadText("row-model", row) != topicId)
                continue;
            Want drag;
            if (ScrollIntoView(viewport, row, drag))
            {
                if (drag.progress != m_TopicDragFrom)
                {
                    m_TopicDragFrom = drag.progress;
                    drag.screen = screen;
                    drag.button = "the topic list, to the row of " + topicId;
                    return drag;
                }
                // A list that a drag did not move (it stops short of its last
                // rows) keeps the row out of reach: the lowest row in view is
                // taken in its place, and the run says so once.
                for (int32_t j = i - 1; j >= 0 && m_TopicTaken.empty(); --j)
                {
                    const std::string shown = rows + std::to_string(j);
                    Want probe;
                    // A topic the company knows or researches shows, but takes no tap.
                    if (!Pressable(shown + "/RowButton") || ScrollIntoView(viewport, shown, probe))
                        continue;
                    if (m_UnlistedRows.insert(screen + "|scroll").second)
                        std::fprintf(stderr,
                                     "vezoz-player: -drive-taps: in game week %lld the research screen's topic list does not scroll to the row of %s: the lowest row in view is taken (said once)\n",
                                     static_cast<long long>(m_Strategy.Week()), topicId.c_str());
                    m_TopicTaken = ReadText("row-model", shown);
                    want.wait = true;
                    return want;
                }
            }
            if (drag.drag)
            {
                // No topic in reach: the strategy's item in its place, from the home page.
                NoteTopicsOutOfReach(topicId);
                want.button = "the back key, to the items";
                want.back = true;
                return want;
            }
            want.button = "the row of " + topicId;
            want.path = row + "/RowButton";
            return want;
        }
        // The topic drawn is not among the page's: its first row, once the page has filled.
        if (m_TopicTaken.empty() && appshell::GetClockSeconds() - m_ListShownSince >= 2 * kListFillSeconds)
        {
            for (int32_t i = 0; i < kMaxRows; ++i)
                if (const std::string row = rows + std::to_string(i); Pressable(row + "/RowButton"))
                {
                    Want probe;
                    if (ScrollIntoView(viewport, row, probe))
                        continue;
                    m_TopicTaken = ReadText("row-model", row);
                    want.wait = true;
                    return want;
                }
            NoteTopicsOutOfReach(topicId);
            want.button = "the back key, to the items";
            want.back = true;
            return want;
        }
        want.button = "the row of " + topicId;
        want.wait = true;
        return want;
    }

    void TapDriver::NoteTopicsOutOfReach(const std::string& topicId)
    {
        m_TopicsOutOfReach = true;
        if (m_UnlistedRows.insert("Research Choice|out of reach").second)
            std::fprintf(stderr,
                         "vezoz-player: -drive-taps: in game week %lld the research screen's topic page has no topic in reach for %s (its list does not scroll to its further rows): an item is researched in its place (said once)\n",
                         static_cast<long long>(m_Strategy.Week()), topicId.c_str());
    }

    TapDriver::Want TapDriver::DecideStaffResearch(const std::string&)
    {
        Want want;
        want.screen = "Staff Research";
        if (m_TrainingWanted.empty())
        {
            want.button = "the back key";
            want.back = true;
            return want;
        }
        Want pick = PickFromSections(want.screen, kStaffResearchCard, "Pages/", m_TrainingWanted, m_RowTapped);
        if (m_RowTapped && pick.button == "ConfirmButton" && !Pressable(pick.path) &&
            appshell::GetClockSeconds() - m_ListShownSince > kListFillSeconds + kMissingSeconds / 2)
        {
            // The row took no pick (the member the panel opened for cannot
            // take it): closed without it, and the run says so once.
            if (m_UnlistedRows.insert("Staff Research|no pick|" + m_TrainingWanted).second)
                std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the staff research took no pick of %s: left out (said once)\n",
                             static_cast<long long>(m_Strategy.Week()), m_TrainingWanted.c_str());
            m_TrainingWanted.clear();
            want.button = "the back key";
            want.back = true;
            return want;
        }
        if (m_RowTapped && pick.button == "ConfirmButton")
        {
            // Booked: the training line counts it, and the next opening books anew.
            pick.trains = true;
        }
        return pick;
    }

    TapDriver::Want TapDriver::DecideNotificationDialog(const std::string&)
    {
        Want want;
        want.screen = "Notification Dialog";
        const std::string replies = std::string(kNoticeContent) + "Replies/Reply";
        int32_t shown = 0;
        while (shown < 4 && Active(replies + std::to_string(shown)))
            ++shown;
        if (shown == 0)
        {
            // The body still types: a tap on the card hurries it, and then continues.
            want.button = "ContinueButton";
            want.path = std::string(kNoticeContent) + "ContinueButton";
            return want;
        }
        int32_t index = 0;
        const mrt::Ref<Game::Notification> notification = ShownNotification(shown);
        if (shown > 1 && notification)
            index = m_Strategy.ChooseAnswer(*notification);
        if (Trace())
            std::fprintf(stderr, "taps: the notification %s of %d replies (cash %.0f)\n", notification ? IdText(notification->header).c_str() : "(not known)",
                         shown, m_Strategy.Director() && m_Strategy.Director()->Company ? m_Strategy.Director()->Company->cash : 0.0);
        want.button = "Reply" + std::to_string(index);
        want.path = replies + std::to_string(index);
        return want;
    }

    void TapDriver::NoteSideNotifications()
    {
        // A handful is enough: the dialog opens as its entry leaves the bar.
        constexpr size_t kKept = 16;
        std::string why;
        const auto bar = screenscript::ScriptAt<Game::SideNotificationBar>(kSideBar, why);
        if (!bar)
            return;
        for (const mrt::Ref<Game::SideNotificationEntry>& entry : bar->Visible())
        {
            if (!entry || !entry->notification)
                continue;
            const auto known = std::find_if(m_SideNotifications.begin(), m_SideNotifications.end(),
                                            [&](const mrt::Ref<Game::Notification>& n) { return n.Get() == entry->notification.Get(); });
            if (known != m_SideNotifications.end())
                continue;
            m_SideNotifications.push_back(entry->notification);
            if (m_SideNotifications.size() > kKept)
                m_SideNotifications.erase(m_SideNotifications.begin());
        }
    }

    mrt::Ref<Game::Notification> TapDriver::ShownNotification(int32_t replies) const
    {
        // The notification whose header the dialog shows and whose replies it
        // offers: the tapped one, else the newest the side bar showed.
        std::string why;
        const auto dialog = screenscript::ScriptAt<Game::NotificationDialog>(kNoticeDialog, why);
        const mrt::Ref<mrt::String> header = dialog && dialog->headerText ? dialog->headerText->text : nullptr;
        const auto fits = [&](const mrt::Ref<Game::Notification>& n) {
            return n && (ReplyCount(*n) == replies || (replies == 1 && ReplyCount(*n) == 0)) && (!header || mrt::String::Equals(n->header, header));
        };
        if (fits(m_OpenedNotification))
            return m_OpenedNotification;
        if (!header)
            return nullptr;
        for (auto n = m_SideNotifications.rbegin(); n != m_SideNotifications.rend(); ++n)
            if (fits(*n))
                return *n;
        return nullptr;
    }

    namespace
    {
        // The platform slot the creation panel is to fill now (-1: none):
        // the first whose platform is not the chosen one; while the platform
        // page is up, the slot it was opened for (its rows fill that slot
        // only: the next slot's pick tapped there would take the slot's
        // place, and the slot would flip between the two).
        int32_t PlatformSlotToFill(const CreationChoice& choice, const Game::GameProject& project, const std::string& page)
        {
            const auto differs = [&](size_t slot) {
                const Game::Platform* held = project.platforms && slot < static_cast<size_t>(project.platforms->Count())
                                                 ? (*project.platforms)[static_cast<int32_t>(slot)].Get()
                                                 : nullptr;
                return slot < choice.platforms.size() && held != choice.platforms[slot].Get();
            };
            std::string why;
            if (Active(page))
                if (const auto shown = screenscript::ScriptAt<Game::PlatformSlotPickPage>(page, why))
                    return shown->get_Slot() >= 0 && differs(static_cast<size_t>(shown->get_Slot())) ? shown->get_Slot() : -1;
            for (size_t slot = 0; slot < choice.platforms.size(); ++slot)
                if (differs(slot))
                    return static_cast<int32_t>(slot);
            return -1;
        }
    }

    // A pick page of the creation panel: the row of the chosen entry, then back home.
    struct TapDriver::CreationPage
    {
        const char* name;
        std::string wanted;
        bool done;
    };

    TapDriver::Want TapDriver::DecideCreation(const std::string&)
    {
        Want want;
        want.screen = "Game Creation";
        const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
        Game::GameProject* project = director && director->Company ? director->Company->currentProject.Get() : nullptr;
        if (!project)
        {
            want.wait = true;
            return want;
        }
        if (project != m_CreationProject)
        {
            m_CreationProject = project;
            m_Creation = m_Strategy.ChooseCreation();
        }
        const CreationChoice& choice = m_Creation;
        const std::string card = kCreationCard;
        const std::string choices = card + "Choices/";
        if (Active(card + "Confirm"))
            return CreationConfirmTap(want);
        const mrt::Ref<Game::ContractLocks> none = mrt::New<Game::ContractLocks>();
        const Game::ContractLocks& locks = project->details && project->details->ContractLocks ? *project->details->ContractLocks : *none;
        const int32_t platformSlot = locks.PlatformLocked ? -1 : PlatformSlotToFill(choice, *project, choices + "Platform Page");

        const CreationPage pages[] = {
            {"Genre Page", choice.genre ? IdText(choice.genre->id) : "", locks.GenreLocked || !choice.genre || project->genre.Get() == choice.genre.Get()},
            {"Topic Page", choice.topic ? IdText(choice.topic->id) : "", locks.TopicLocked || !choice.topic || project->topic.Get() == choice.topic.Get()},
            {"Platform Page", platformSlot >= 0 ? IdText(choice.platforms[static_cast<size_t>(platformSlot)]->id) : "", platformSlot < 0},
        };
        for (const CreationPage& page : pages)
            if (Active(choices + page.name))
                return page.done ? BackKey(want.screen, "the back key") : CreationPageTap(page, platformSlot, want);
        m_PageShown.clear();
        if (!Active(choices + "Home"))
        {
            want.wait = true;
            return want;
        }
        return CreationHomeTap(*project, locks, !pages[0].done, !pages[1].done, platformSlot, want);
    }

    TapDriver::Want TapDriver::CreationConfirmTap(Want want)
    {
        const std::string card = kCreationCard;
        // The panel finishes a game with a feature at least: the first it lists.
        const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
        const auto selected = root ? root->get_SelectedFeatures() : nullptr;
        if (!selected || selected->Count() == 0)
        {
            want.button = "the first feature";
            want.path = card + "Confirm/List/Viewport/Content/ListItem0/RowButton";
            return want;
        }
        // The ticked feature's price counts too: a game the cash cannot
        // pay goes back home for a size smaller, while the home offers one.
        if (m_SmallerSize >= 0 && ReadNumber("shown-cost", kCreationPanel) > ReadNumber("cash", ""))
        {
            m_Creation.size = mrt::String::New(kSizeTexts[m_SmallerSize]);
            m_SmallerSize = -1;
            want.button = "the back key, for a smaller size";
            want.back = true;
            return want;
        }
        want.button = "FinishButton";
        want.path = card + "Confirm/FinishButton";
        return want;
    }

    TapDriver::Want TapDriver::CreationPageTap(const CreationPage& page, int32_t platformSlot, Want want)
    {
        const std::string at = std::string(kCreationCard) + "Choices/" + page.name;
        const std::string rows = at + "/List/Viewport/Content/ListItem";
        for (int32_t i = 0; i < kMaxRows; ++i)
        {
            const std::string row = rows + std::to_string(i);
            if (!Active(row))
                continue;
            if (ReadText("row-model", row) != page.wanted)
                continue;
            if (ScrollIntoView(at + "/List/Viewport", row, want))
            {
                want.button = "the list, to the row of " + page.wanted;
                return want;
            }
            // A platform the company does not own yet is bought from its row first.
            want.button = "the row of " + page.wanted;
            want.path = row + (Active(row + "/BuyButton") ? "/BuyButton" : "/RowButton");
            return want;
        }
        // The page lists no row of the strategy's pick (a platform off
        // the market, say): once its rows are all up (they come a few a
        // frame), the first one it lists.
        const std::string first = rows + "0";
        const double now = appshell::GetClockSeconds();
        if (m_PageShown != at)
        {
            m_PageShown = at;
            m_PageShownSince = now;
        }
        // A list that may switch its rows on as they scroll into view is
        // scrolled to its end first.
        int32_t last = -1;
        for (int32_t i = 0; i < kMaxRows; ++i)
            if (Active(rows + std::to_string(i)))
                last = i;
        if (last >= 0 && now - m_PageShownSince >= kListFillSeconds && ScrollIntoView(at + "/List/Viewport", rows + std::to_string(last), want) &&
            want.toY < want.y)
        {
            want.button = "the list, to its end, for " + page.wanted;
            return want;
        }
        want.drag = false;
        if (Active(first) && now - m_PageShownSince >= kListFillSeconds)
        {
            std::string why;
            bool taken = false;
            if (const auto genre = screenscript::ScriptAt<Game::GenreEntryView>(first, why); genre && genre->get_Data())
                taken = static_cast<bool>(m_Creation.genre = genre->get_Data());
            else if (const auto topic = screenscript::ScriptAt<Game::TopicEntryView>(first, why); topic && topic->get_Data())
                taken = static_cast<bool>(m_Creation.topic = topic->get_Data());
            else if (const auto platform = screenscript::ScriptAt<Game::PlatformEntryView>(first, why); platform && platform->get_Data() && platformSlot >= 0)
                taken = static_cast<bool>(m_Creation.platforms[static_cast<size_t>(platformSlot)] = platform->get_Data());
            if (taken && m_UnlistedNoted.insert(page.wanted).second)
                std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the creation panel's %s lists no %s, the strategy's pick: the first it lists is taken (said once for each)\n",
                             static_cast<long long>(m_Strategy.Week()), page.name, page.wanted.c_str());
            if (taken)
            {
                want.button = "the first row, for " + page.wanted;
                want.path = first + (Active(first + "/BuyButton") ? "/BuyButton" : "/RowButton");
                return want;
            }
        }
        want.button = "a row of " + page.wanted;
        want.path = rows + "?";
        return want;
    }

    TapDriver::Want TapDriver::CreationHomeTap(const Game::GameProject& project, const Game::ContractLocks& locks, bool genreDue, bool topicDue,
                                               int32_t platformSlot, Want want)
    {
        const CreationChoice& choice = m_Creation;
        const std::string choices = std::string(kCreationCard) + "Choices/";
        const std::string home = choices + "Home/";
        const int32_t size = IndexOf(kSizeTexts, 4, choice.size);
        // A size or audience the screen does not offer yet (its button
        // locked) stays as the panel has it.
        if (!locks.TextBLocked && size >= 0 && !Same(project.categoryText, choice.size) && Pressable(home + "Sizes/Size" + std::to_string(size)))
        {
            want.button = "Size" + std::to_string(size);
            want.path = home + "Sizes/" + want.button;
            return want;
        }
        const int32_t audience = IndexOf(kAudienceTexts, 3, choice.audience);
        if (!locks.TextALocked && audience >= 0 && !Same(project.audienceText, choice.audience) &&
            Pressable(home + "Audiences/Audience" + std::to_string(audience)))
        {
            want.button = "Audience" + std::to_string(audience);
            want.path = home + "Audiences/" + want.button;
            return want;
        }
        if (genreDue)
        {
            want.button = "Genre0";
            want.path = home + "Genres/Genre0";
            return want;
        }
        if (topicDue)
        {
            want.button = "TopicButton";
            want.path = home + "TopicButton";
            return want;
        }
        if (platformSlot >= 0)
        {
            want.button = "Platform" + std::to_string(platformSlot);
            want.path = home + "Platforms/" + want.button;
            return want;
        }
        // The option, on for a service game and off for any other, while the
        // home shows its toggle (none: the game is made without it).
        const bool optionOn = project.creation && project.creation->optionOn;
        if (optionOn != choice.service)
        {
            if (Pressable(home + "OptionToggle"))
            {
                want.button = "OptionToggle";
                want.path = home + want.button;
                return want;
            }
            if (choice.service)
                m_Creation.service = false;
        }
        // The cost the home shows against the cash the status bar shows: a
        // game whose cost is written in the warning colour is made a size
        // smaller while the panel offers one, as a player does on seeing it.
        // (The next smaller size the panel shows: a larger one may be researched before it.)
        int32_t smaller = locks.TextBLocked ? -1 : IndexOf(kSizeTexts, 4, project.categoryText) - 1;
        while (smaller >= 0 && !Pressable(home + "Sizes/Size" + std::to_string(smaller)))
            --smaller;
        m_SmallerSize = smaller;
        // So is one whose start the panel refuses once the choices are made
        // (its hint names a platform that cannot take the size).
        if (smaller >= 0 && (ReadNumber("shown-cost", kCreationPanel) > ReadNumber("cash", "") || !Pressable(choices + "StartButton")))
        {
            m_Creation.size = mrt::String::New(kSizeTexts[smaller]);
            // The option needs one of the two largest sizes: a smaller game is an ordinary one.
            if (Game::GameCreationPanel::GetSizeTier(m_Creation.size) < 3)
                m_Creation.service = false;
            want.button = "Size" + std::to_string(smaller);
            want.path = home + "Sizes/" + want.button;
            return want;
        }
        want.button = "StartButton";
        want.path = choices + "StartButton";
        return want;
    }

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

    // ---- the frame ----

    void TapDriver::Press(const Want& want)
    {
        std::string lines;
        std::string why;
        if (want.back)
            lines = screenscript::BackKeyLines();
        else if (want.drag)
        {
            std::string why;
            appshell::Point a{want.x, want.y}, b{want.toX, want.toY};
            lines = screenscript::DragLines(a, b, kDragSeconds, kPanelFrameSeconds);
        }
        else
        {
            appshell::Point point;
            bool placed = false;
            if (want.atPoint)
                placed = screenscript::WindowPointOfPixels(Vector3f(0, 0, 0), point, why) && ((point.x = want.x), (point.y = want.y), true);
            else if (GameObject* object = screenscript::FindObjectByPath(want.path))
            {
                placed = screenscript::WindowPointOfObject(*object, point, why);
                // What the tap meets there (a row out of its list's view meets what covers it).
                Vector3f pixels;
                if (Trace() && screenscript::ScreenPointOf(*object, pixels, why))
                    std::fprintf(stderr, "taps: the tap at %.0f,%.0f meets %s\n", pixels.x, pixels.y, FirstHitAt(pixels.x, pixels.y).c_str());
            }
            else
                why = "no object at " + want.path;
            if (!placed)
            {
                Fail(want.screen, want.button, "the button has no place on the screen (" + why + ")");
                return;
            }
            lines = screenscript::TapLines(point);
        }
        if (!m_Feeder.Load(lines))
        {
            Fail(want.screen, want.button, "the input feeder refused the input");
            return;
        }
        ++m_Inputs;
        if (want.pressed)
            *want.pressed = true;
        if (want.hires)
            ++m_Driver.YearCounts().hires;
        if (want.trains)
        {
            ++m_Driver.YearCounts().trainings;
            m_TrainingWanted.clear();
        }
        if (want.errand && !m_Errands.empty())
        {
            m_SearchAsked = m_Errands.front() == Errand::StaffSearch;
            m_Errands.erase(m_Errands.begin());
        }
        m_OfficeTapOut = want.office;
        m_Settle = kSettleFrames;
        m_LastButton = want.button;
        if (Trace())
            std::fprintf(stderr, "taps: week %lld %s: %s\n", static_cast<long long>(m_Strategy.Week()), want.screen.c_str(), want.button.c_str());
    }

    bool TapDriver::ForwardInput()
    {
        if (m_Relay == nullptr || !m_Failure.empty())
            return m_Failure.empty();
        if (!m_Relay->Forward(m_Feeder))
            Fail(ScreenState(), m_LastButton, m_Relay->Failure());
        return m_Failure.empty();
    }

    bool TapDriver::Feed(const std::string& lines)
    {
        if (!m_Feeder.Load(lines))
            return false;
        ++m_Inputs;
        return true;
    }

    void TapDriver::Resumed()
    {
        m_ScreenSince = appshell::GetClockSeconds();
        m_MissingSince = -1;
        m_ScreenKey.clear();
    }

    void TapDriver::Frame()
    {
        if (!m_Failure.empty())
            return;
        NoteSideNotifications();
        m_FrameSeconds = kPanelFrameSeconds;
        appshell::WindowBackend* backend = appshell::WindowBackend::Current();
        if (backend == nullptr || !backend->IsOpen())
        {
            Fail("", "a window", "the screens need a window or -offscreen");
            return;
        }
        if (m_Relay == nullptr && backend->GetInputFeeder() != &m_Feeder)
            backend->SetInputFeeder(&m_Feeder);
        if (!m_Feeder.IsFinished())
            return;
        if (m_Settle > 0)
        {
            --m_Settle;
            return;
        }
        {
            const mrt::Ref<Game::GameDirector>& d = m_Strategy.Director();
            m_Polished = d && d->Company && m_Strategy.PolishedEnough();
        }
        const std::string state = ScreenState();
        // The career's end: the final score, then the end dialog, page by
        // page; the run is over once the dialog has closed.
        if (m_CareerEnd == CareerEnd::FinalScore && state == Name(Game::UiStateNames::EndDialog))
            m_CareerEnd = CareerEnd::EndDialog;
        else if (m_CareerEnd == CareerEnd::EndDialog && state != Name(Game::UiStateNames::EndDialog))
        {
            // Nothing more is tapped: the title's buttons belong to the next game.
            m_CareerEnd = CareerEnd::Over;
            return;
        }
        if (m_CareerEnd == CareerEnd::Over)
            return;
        if (m_CareerEnd == CareerEnd::FinalScore && state != Name(Game::UiStateNames::FinalScore) &&
                 m_Strategy.Week() - m_FinalScoreWeek > kMonthWeeks)
        {
            Fail(state, "the end dialog", "a game month went by after the final score without the end dialog");
            return;
        }
        if (state != m_LastState)
        {
            // A screen opened anew is answered anew.
            m_LastState = state;
            m_StageWeights.clear();
            m_SliderDrags.fill(0);
            m_FinalScoreNoted = m_GameOverNoted = m_OfferTapped = m_CandidateTapped = false;
            m_RowTapped = m_TopicEntryTapped = false;
            m_TopicDragFrom.clear();
            m_TopicTaken.clear();
            m_TopicsOutOfReach = false;
            m_TabTappedFor.clear();
            m_ListShownSince = appshell::GetClockSeconds();
            // What the research screen starts is decided as it opens, for the week it opens in.
            if (state == Name(Game::UiStateNames::ResearchChoice))
                m_ResearchWanted = m_Strategy.ResearchPick();
        }
        const Want want = Decide();
        const double now = appshell::GetClockSeconds();
        // The screen as a person sees it change: its state, the week, the
        // step of the game being made and the games out.
        const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
        const Game::Company* company = director ? director->Company.Get() : nullptr;
        const std::string key = want.screen + "|" + std::to_string(m_Strategy.Week()) + "|" + std::to_string(director ? director->CreationStep : -1) + "|" +
                                std::to_string(company && company->releasedGames ? company->releasedGames->Count() : -1) + "|" +
                                std::to_string(company && company->notificationQueue ? company->notificationQueue->Count() : -1) + "|" + want.progress;
        if (key != m_ScreenKey)
        {
            m_ScreenKey = key;
            m_ScreenSince = now;
        }
        else if (now - m_ScreenSince > kMonthSeconds)
        {
            Fail(want.screen, m_LastButton.empty() ? want.button : m_LastButton, "the screen stayed a game month without a way on after");
            return;
        }
        if (want.wait)
        {
            m_MissingSince = -1;
            // While the game just runs, the driver's own step.
            if (want.screen == "Main Screen" && director && !director->IsPausedByInterface)
                m_FrameSeconds = m_Driver.FrameSeconds();
            return;
        }
        if (!want.back && !want.atPoint && !want.drag && !Pressable(want.path))
        {
            const std::string missing = want.screen + "|" + want.path;
            if (missing != m_MissingKey || m_MissingSince < 0)
            {
                m_MissingKey = missing;
                m_MissingSince = now;
            }
            else if (now - m_MissingSince > kMissingSeconds)
                Fail(want.screen, want.button, "the screen shows no button to tap");
            return;
        }
        m_MissingSince = -1;
        Press(want);
    }
}
