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
// | "Yearly Event Result"  | "Figure" (a rolling number of nine digits), "Description" (the panel's |
// |                        | header), "Stands" with the show's "Hall" and the four "Stand0"..       |
// |                        | "Stand3", each its "Picture" and point areas, the hidden "Point" (a    |
// |                        | visitor's silhouette), "Gains" with "Gain0".."Gain2", "ContinueButton" |
// | "Final Score"          | the company's name, "Lines" with the hidden "Line Template", the      |
// |                        | hidden "Flying Line", "Score" (a rolling number), "ContinueButton"    |
// | "Game End Dialog"      | "Header", "Body" (typed), "PrimaryButton", "SecondaryButton"           |
// | "Staff List"           | the header with its "CloseButton", "Members" with the hidden          |
// |                        | "Member Template" (a staff card)                                       |
// | "Research Choice"      | "HomePage" (its "Title", the category sections' strip and tabs), the  |
// |                        | hidden "TopicPage" (the topic pick page's container), "Header",       |
// |                        | "SelectionMarker", "ConfirmButton"                                     |
// | "Staff Research"       | "Title", "Member Card", "Pages" (a section per kind of work, its tabs),|
// |                        | "ConfirmButton"                                                        |
//
// The stands are drawn in the generated art's flat shapes (a booth's wall,
// banner, screens and counter; the main hall's stage, big screen and
// posters). The two research panels are not shown by their UI states yet:
// their sections do not fill on screen.

#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::Career
{
    // After the in-game screen (the panels find the dialogs and the status bar).
    bool PlanCareerScreens(Build& build, std::string& error);
}
