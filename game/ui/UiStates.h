#pragma once

// The names of the UI states of the screen-state host ("Screens" in the
// first scene): a panel goes to one of them when it opens another screen or
// closes back to the running game.

namespace Game
{
    struct UiStateNames
    {
        // The main screen over the office: the state panels close back to.
        static constexpr const char16_t* InGame = u"InGame";
        static constexpr const char16_t* NewGame = u"NewGame";
        // The main menu over the running game (saving, loading, settings).
        static constexpr const char16_t* MainMenu = u"MainMenu";
        static constexpr const char16_t* GamePicker = u"GamePicker";
        static constexpr const char16_t* Title = u"Title";
        static constexpr const char16_t* EndDialog = u"EndDialog";
        static constexpr const char16_t* Office = u"Office";
        static constexpr const char16_t* StaffDismissal = u"StaffDismissal";
        static constexpr const char16_t* JobList = u"JobList";

        // The panels the notification dispatcher opens.
        static constexpr const char16_t* GameCreation = u"GameCreation";
        static constexpr const char16_t* DevelopmentStage = u"DevelopmentStage";
        static constexpr const char16_t* ReleaseReport = u"ReleaseReport";
        static constexpr const char16_t* ReviewReveal = u"ReviewReveal";
        static constexpr const char16_t* YearlyEventBooking = u"YearlyEventBooking";
        static constexpr const char16_t* YearlyEventResult = u"YearlyEventResult";
        static constexpr const char16_t* ActivityBooking = u"ActivityBooking";
        static constexpr const char16_t* ResearchChoice = u"ResearchChoice";
        static constexpr const char16_t* StaffResearch = u"StaffResearch";
        static constexpr const char16_t* JobOffer = u"JobOffer";
        static constexpr const char16_t* StaffSearch = u"StaffSearch";
        static constexpr const char16_t* FeatureBuild = u"FeatureBuild";
        static constexpr const char16_t* DesignBudget = u"DesignBudget";
        static constexpr const char16_t* PresetPicker = u"PresetPicker";
        static constexpr const char16_t* HireCandidate = u"HireCandidate";
        static constexpr const char16_t* StaffList = u"StaffList";
        static constexpr const char16_t* ProjectBoost = u"ProjectBoost";
        static constexpr const char16_t* FinalScore = u"FinalScore";
        static constexpr const char16_t* NewCompany = u"NewCompany";
    };
}
