#pragma once

// The names of the UI states of the screen-state host ("Screens" in the
// first scene): a panel goes to one of them when it opens another screen or
// closes back to the running game.

namespace Game::UiStates
{
    // The main screen over the office: the state panels close back to.
    inline constexpr const char16_t* InGame = u"InGame";
    inline constexpr const char16_t* NewGame = u"NewGame";
    inline constexpr const char16_t* GamePicker = u"GamePicker";
    inline constexpr const char16_t* Title = u"Title";
    inline constexpr const char16_t* EndDialog = u"EndDialog";
    inline constexpr const char16_t* Office = u"Office";
    inline constexpr const char16_t* StaffDismissal = u"StaffDismissal";
    inline constexpr const char16_t* JobList = u"JobList";

    // The panels the notification dispatcher opens.
    inline constexpr const char16_t* GameCreation = u"GameCreation";
    inline constexpr const char16_t* DevelopmentStage = u"DevelopmentStage";
    inline constexpr const char16_t* ReleaseReport = u"ReleaseReport";
    inline constexpr const char16_t* ReviewReveal = u"ReviewReveal";
    inline constexpr const char16_t* YearlyEventBooking = u"YearlyEventBooking";
    inline constexpr const char16_t* YearlyEventResult = u"YearlyEventResult";
    inline constexpr const char16_t* ActivityBooking = u"ActivityBooking";
    inline constexpr const char16_t* ResearchChoice = u"ResearchChoice";
    inline constexpr const char16_t* StaffResearch = u"StaffResearch";
    inline constexpr const char16_t* JobOffer = u"JobOffer";
    inline constexpr const char16_t* StaffSearch = u"StaffSearch";
    inline constexpr const char16_t* FeatureBuild = u"FeatureBuild";
    inline constexpr const char16_t* DesignBudget = u"DesignBudget";
    inline constexpr const char16_t* PresetPicker = u"PresetPicker";
    inline constexpr const char16_t* HireCandidate = u"HireCandidate";
    inline constexpr const char16_t* StaffList = u"StaffList";
    inline constexpr const char16_t* ProjectBoost = u"ProjectBoost";
    inline constexpr const char16_t* FinalScore = u"FinalScore";
    inline constexpr const char16_t* NewCompany = u"NewCompany";
}
