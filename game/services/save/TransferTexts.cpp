/*
 * Defines the constant texts that WebRequests sends, matches and shows: endpoint and form names,
 * archive entry names, status messages and the test window's captions.
 */
#include "game/services/save/TransferTexts.h"

namespace Game::TransferTexts
{
    const char* const kAddressPattern = "https://transfer.vezoz.example/saves/{0}";
    const char* const kUploadEndpoint = "upload";
    const char* const kLookupEndpoint = "lookup";
    const char* const kCodeField = "code";
    const char* const kArchiveFileName = "save.zip";
    const char* const kArchiveContentType = "application/zip";
    // PackArchive writes these names and ReadArchive matches them exactly, so after a rename an
    // archive made earlier would have its entries logged as unexpected.
    const char* const kMetadataEntry = "metadata.txt";
    // Also the form field under which Post uploads the archive, so a change here alters the
    // request too.
    const char* const kMainEntry = "main.txt";
    const char* const kPlatformEntry = "platform.txt";
    const char* const kPlatformPrefix = "Exported on ";

    const char* const kNoPackage = "There is no save to send.";
    const char* const kNoArchiveBytes = "The save could not be packed for sending.";
    const char* const kUploaded = "The save was sent.";
    const char* const kEmptyUploadAnswer = "The transfer service sent no code back.";
    const char* const kLookupPrefix = "Transfer code answered: ";
    const char* const kEmptyLookup = "No save was found for this code.";
    // Ends in a line break because ReadArchive appends the entry names after it, one to a line.
    const char* const kDownloaded = "Downloaded entries:\n";
    const char* const kUnexpectedEntry = "Unexpected entry in the transfer archive: ";
    const char* const kUnreadableArchive = "The downloaded save is damaged and could not be read.";

    const char* const kWindowImportTitle = "Import a save by its transfer code";
    const char* const kWindowPaste = "Paste";
    const char* const kWindowFetch = "Fetch the save";
    const char* const kWindowExportTitle = "Export an empty save";
    const char* const kWindowUpload = "Upload";
    const char* const kWindowCopy = "Copy";
}
