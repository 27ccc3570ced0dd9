// What the tapped mode's screen groups share: the paths of the screens it
// reads and presses, its timings, and the reading of the screens (objects by
// path, their rows and buttons) with the wants a decision hands back.

#pragma once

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

namespace driver::taps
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

        inline bool Active(const std::string& path)
        {
            GameObject* object = screenscript::FindObjectByPath(path);
            return object != nullptr && object->IsActiveInHierarchy();
        }

        // The active places of a row of faces (the children of the object
        // at the path), in the row's order.
        inline std::vector<GameObject*> RowFaces(const std::string& path)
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
        inline mrt::Ref<Game::DraggableFace> FaceOn(GameObject& place)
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

        inline std::string ReadText(const char* value, const std::string& path)
        {
            std::string why;
            const screenscript::NamedValue* named = screenscript::FindValue(value);
            const std::optional<screenscript::Value> read = named ? named->read(path, why) : std::nullopt;
            return read && read->isText ? read->text : std::string();
        }

        inline double ReadNumber(const char* value, const std::string& path)
        {
            std::string why;
            const screenscript::NamedValue* named = screenscript::FindValue(value);
            const std::optional<screenscript::Value> read = named ? named->read(path, why) : std::nullopt;
            return read && !read->isText ? read->number : 0;
        }

        // A button that is up and takes taps (an object without a button widget counts when it is up).
        inline bool Pressable(const std::string& path)
        {
            if (!Active(path))
                return false;
            std::string why;
            const screenscript::NamedValue* named = screenscript::FindValue("interactable");
            const std::optional<screenscript::Value> read = named ? named->read(path, why) : std::nullopt;
            return !read || read->number != 0;
        }

        // A row whose middle lies within the sideways strip's view.
        inline bool InStripView(const std::string& strip, const std::string& row)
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
        inline bool SliderDrag(const std::string& slider, double value, TapDriver::Want& want)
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
        inline bool ScrollIntoView(const std::string& viewport, const std::string& row, TapDriver::Want& want);

        inline std::string IdText(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }

        inline bool Same(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return a && b && mrt::String::Equals(a, b); }

        inline int32_t IndexOf(const char16_t* const* texts, int32_t count, const mrt::Ref<mrt::String>& text)
        {
            for (int32_t i = 0; i < count; ++i)
                if (text && mrt::String::Equals(text, mrt::String::New(texts[i])))
                    return i;
            return -1;
        }

        const char16_t* const kSizeTexts[4] = {Game::WeeklyProcessor::kSize1, Game::WeeklyProcessor::kSize2, Game::WeeklyProcessor::kSize3,
                                           Game::WeeklyProcessor::kSize4};
        const char16_t* const kAudienceTexts[3] = {u"young", u"everyone", u"mature"};

        inline std::string Name(const char16_t* name) { return mrt::String::New(name)->ToUtf8(); }

        // The trace of every press on standard error, for a developer following a run.
        inline bool Trace() { return std::getenv("VZ_DRIVE_TAPS_TRACE") != nullptr; }

        // The screen's own UI state ("InGame" under the main screen).
        inline std::string ScreenState() { return ReadText("screen-state", ""); }

        // The name of the object a tap at the screen point (pixels, from the
        // lower left) meets first, as the event system finds it ("" for none).
        inline std::string FirstHitAt(float x, float y)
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
        inline bool OfficeHearsWindowPoint(double x, double y, std::string& hit)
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

        inline bool ScrollIntoView(const std::string& viewport, const std::string& row, TapDriver::Want& want)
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

        // What is looked for on the screen; nothing pressed yet.
        inline TapDriver::Want Looking(const std::string& screen, const std::string& button)
        {
            TapDriver::Want w;
            w.screen = screen;
            w.button = button;
            return w;
        }

        inline TapDriver::Want Tap(const std::string& screen, const std::string& button, const std::string& path)
        {
            TapDriver::Want w = Looking(screen, button);
            w.path = path;
            return w;
        }

        // A tap in the top left corner, beside every card.
        inline TapDriver::Want Beside(const std::string& screen, const std::string& button)
        {
            TapDriver::Want w = Looking(screen, button);
            w.atPoint = true;
            w.x = 40;
            w.y = 40;
            return w;
        }

        // The button once it is up, else a tap beside the card to hurry what it shows.
        inline TapDriver::Want TapOrBeside(const std::string& screen, const std::string& button, const char* path, const std::string& beside)
        {
            return Active(path) ? Tap(screen, button, path) : Beside(screen, beside);
        }

        inline TapDriver::Want BackKey(const std::string& screen, const std::string& button)
        {
            TapDriver::Want w = Looking(screen, button);
            w.back = true;
            return w;
        }

        inline TapDriver::Want Waiting(const std::string& screen, const std::string& button)
        {
            TapDriver::Want w = Looking(screen, button);
            w.wait = true;
            return w;
        }
}
