#pragma once

// The first scene's screens of the yearly show, the staff's own screens and
// the end of a career, on the "Career Canvas" (sorting order 2, below the
// dialogs). Each is stored hidden and shown by its UI state, so the first
// frames of the scene show none of them:
//
// | object                 | holds                                                                  |
// |------------------------|------------------------------------------------------------------------|
// | "Yearly Event Booking" | the title, "Offers" (the list) with its hidden "Offer Template",      |
// |                        | "ConfirmButton"                                                        |
// | "Yearly Event Result"  | "Figure" (a rolling number of nine digits), "Stands" with the four    |
// |                        | "Stand0".."Stand3" and their point areas, the hidden "Point", "Gains" |
// |                        | with "Gain0".."Gain2", "ContinueButton"                                |
// | "Final Score"          | the company's name, "Lines" with the hidden "Line Template", the      |
// |                        | hidden "Flying Line", "Score" (a rolling number), "ContinueButton"    |
// | "Game End Dialog"      | "Header", "Body" (typed), "PrimaryButton", "SecondaryButton"           |
// | "Staff List"           | the header with its "CloseButton", "Members" with the hidden          |
// |                        | "Member Template" (a staff card)                                       |
// | "Research Choice"      | "HomePage" (the category sections' strip and tabs), the hidden        |
// |                        | "TopicPage" (the topic pick page's container), "Header",              |
// |                        | "SelectionMarker", "ConfirmButton"                                     |
// | "Staff Research"       | "Member Card", "Pages" (a section per kind of work, its tabs),        |
// |                        | "ConfirmButton"                                                        |
//
// Plain pictures stand in for the booths of the stands until their art
// exists. The two research panels are not shown by their UI states yet: their
// sections do not fill on screen.

#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::Career
{
    // After the in-game screen (the panels find the dialogs and the status bar).
    bool PlanCareerScreens(Build& build, std::string& error);
}
