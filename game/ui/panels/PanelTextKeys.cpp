// The keys of the start, title, menu and save screens and of the status displays.

#include "game/foundation/core/TextKeys.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/panels/ContinuePanel.h"
#include "game/ui/panels/DevelopmentProgressHud.h"
#include "game/ui/panels/MainMenuPanel.h"
#include "game/ui/panels/NewsletterPanel.h"
#include "game/ui/panels/SaveSlotsPanel.h"
#include "game/ui/saves/SaveSlotController.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "game/ui/saves/SaveTransferDialog.h"

namespace Game
{
    // Adds the whole set on every call, without conditions, so a second call on the same list
    // passes each key to Add again. The keys are constants of the classes named here: a changed
    // value carries over by itself, but a new constant is listed only once it is added below.
    void AddPanelTextKeys(TextKeyList& list)
    {
        // Keys that carry a number are added one by one, because the loops pass the key alone.
        // Moving such a key into a loop would drop its number.
        list.Add(ContinuePanel::kTimeoutTitleKey, 1);
        list.Add(ContinuePanel::kTimeoutTextKey, 1);
        for (const char16_t* k : {ContinuePanel::kKeepWaitingKey, ContinuePanel::kGoOnKey, ContinuePanel::kContinueKey, ContinuePanel::kNewGameKey,
                                  ContinuePanel::kLoadingKey})
            list.Add(k);
        list.Add(CompanyStatusBar::kFansPatternKey, 1);
        list.Add(CompanyStatusBar::kDatePatternKey, 3);
        list.Add(CompanyStatusBar::kCashCaptionKey);
        for (const char16_t* k : {SlotListRow::kAutosaveTitleKey, SlotListRow::kNewGameRowKey, SaveSlotsPanel::kNewGameTitleKey, SaveSlotsPanel::kLoadTitleKey,
                                  SaveSlotsPanel::kChoiceTitleKey, SaveSlotsPanel::kOverwriteKey, SaveSlotsPanel::kRetryKey})
            list.Add(k);
        for (const char16_t* k : {DevelopmentProgressHud::kIdleKey, DevelopmentProgressHud::kPresetKey, DevelopmentProgressHud::kPresetNoteKey,
                                  DevelopmentProgressHud::kFeatureBuildKey, CompanyStatusHud::kAudienceLabelKey, CompanyStatusHud::kHireHintHeaderKey})
            list.Add(k);
        // Walks the class's own array, so a kind added there is listed without a change here,
        // unlike the lists in braces, which have to be extended by hand.
        for (const char16_t* k : DevelopmentProgressHud::kKindKeys)
            list.Add(k);
        list.Add(CompanyStatusHud::kCounterKey, 1);
        list.Add(CompanyStatusHud::kHireHintTextKey, 1);
        // The captions come from an array too and need no upkeep here.
        for (const char16_t* k : MainMenuPanel::kCaptionKeys)
            list.Add(k);
        list.Add(MainMenuPanel::kStartBroadcastKey);
        list.Add(MainMenuPanel::kStopBroadcastKey);
        list.Add(MainMenuPanel::kSignOutTitleKey, 1);
        list.Add(MainMenuPanel::kSignOutTextKey, 1);
        list.Add(NewsletterPanel::kDefaultEmailKey);
        list.Add(NewsletterPanel::kSendCaptionKey);
        list.Add(SaveSlotEntry::kSpecialSlotNameKey);
        list.Add(SaveSlotEntry::kAudiencePatternKey, 1);
        // A separate constant from the status bar's kDatePatternKey, though both pass 3; changing
        // one leaves the other as it was.
        list.Add(SaveSlotEntry::kDatePatternKey, 3);
        for (const char16_t* k : {SlotActionsPopup::kExportKey, SlotActionsPopup::kImportKey, SlotActionsPopup::kDeleteKey})
            list.Add(k);
        list.Add(SaveSlotController::kDeleteQuestionKey);
        for (const char16_t* k : {SaveTransferDialog::kExportExplanationKey, SaveTransferDialog::kCodeExplanationKey, SaveTransferDialog::kImportExplanationKey,
                                  SaveTransferDialog::kImportOptionKey, SaveTransferDialog::kReplaceKey, SaveTransferDialog::kCloseKey,
                                  SaveTransferDialog::kWaitingKey})
            list.Add(k);
        // Stays outside the loop above for the number it carries.
        list.Add(SaveTransferDialog::kTermsSentenceKey, 1);
    }
}
