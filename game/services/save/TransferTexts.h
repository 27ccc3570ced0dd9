#pragma once

// The save transfer's fixed texts: the service's address and forms, the
// archive's entry names and the messages of the requests.

namespace Game::TransferTexts
{
    // The service's address pattern ("{0}" the endpoint); the settings hold
    // it (WebRequests::addressPattern), this is its value.
    extern const char* const kAddressPattern;
    extern const char* const kUploadEndpoint;
    extern const char* const kLookupEndpoint;
    extern const char* const kCodeField;
    extern const char* const kArchiveFileName;
    extern const char* const kArchiveContentType;
    // Entry names.
    extern const char* const kMetadataEntry;
    extern const char* const kMainEntry;
    extern const char* const kPlatformEntry;
    extern const char* const kPlatformPrefix;

    extern const char* const kNoPackage;
    extern const char* const kNoArchiveBytes;
    extern const char* const kUploaded;
    extern const char* const kEmptyUploadAnswer;
    extern const char* const kLookupPrefix;
    extern const char* const kEmptyLookup;
    extern const char* const kDownloaded;
    extern const char* const kUnexpectedEntry;
    extern const char* const kUnreadableArchive;

    // The developers' test window.
    extern const char* const kWindowImportTitle;
    extern const char* const kWindowPaste;
    extern const char* const kWindowFetch;
    extern const char* const kWindowExportTitle;
    extern const char* const kWindowUpload;
    extern const char* const kWindowCopy;
}
