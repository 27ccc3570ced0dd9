#pragma once

// The save manager's cloud store over the platform's saved games
// (CloudSaveAdapter), a store of the same blobs in local files
// (FileCloudSaveStore), and the behaviour that walks through sign-in and a
// fetch and prints each step (CloudSaveDiagnostics).

#include <memory>
#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/SaveManager.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace nativeservices
{
    class SavedGame;
    class SavedGames;
    struct DataLoadedResult;
    struct FetchResult;
    struct RequestResult;
    struct ServiceError;
}

namespace Game
{
    class AppRoot;

    class CloudSaveAdapter final : public ICloudSaveStore
    {
        MRT_CLASS(CloudSaveAdapter, ICloudSaveStore)
    public:
        static constexpr const char* kUnsupported = "Cloud saves need iOS 11 or later";
        static constexpr const char* kNotFound = "No cloud saved game named ";
        static constexpr const char* kNoError = "no error information";
        static constexpr const char* kCodeLabel = "error code ";
        static constexpr const char* kMessageLabel = ", message: ";
        static constexpr const char* kVersionLabel = "Cloud: system version ";
        static constexpr const char* kAboveLabel = ", above 10: ";
        static constexpr const char* kCountLabel = "Cloud: saved games ";
        static constexpr const char* kNamesLabel = ": ";
        static constexpr const char* kNameSeparator = ", ";
        static constexpr const char* kFetchFailedLog = "Cloud fetch failed: ";
        static constexpr const char* kFetchFailedLine = "Cloud: the fetch failed: ";
        static constexpr const char* kSaveFailedLog = "Cloud save failed: ";
        static constexpr const char* kDeleteFailedLog = "Cloud delete failed: ";
        static constexpr const char* kLoadFailedLog = "Cloud load failed: ";

        bool Holds(const mrt::Ref<mrt::String>& name) override;

        CloudSaveAdapter();
        ~CloudSaveAdapter() override;

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<AppRoot> appRoot;
        // The platform's saved games; the installed one when null.
        nativeservices::SavedGames* plugin = nullptr;

        mrt::Function<void()> pendingSaveDone;
        Failed pendingSaveFailed;
        mrt::Function<void(mrt::Ref<mrt::String>)> pendingLoadLoaded;
        Failed pendingLoadFailed;
        mrt::Function<void()> pendingDeleteDone;
        Failed pendingDeleteFailed;
        std::vector<std::shared_ptr<nativeservices::SavedGame>> savedGames;
        mrt::Function<void()> pendingFetchDone;
        int32_t osMajorVersion = 0;
        // The pending callbacks are single slots: a new request replaces the
        // callbacks of an unfinished one, and a slot is emptied when its
        // result is delivered, so no request hears two results.

        bool IsAvailable() override { return osMajorVersion > 10; }
        void Fetch(const mrt::Function<void()>& done, const Failed& failed) override;
        void SaveBlob(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done,
                      const Failed& failed) override;
        void LoadBlob(const mrt::Ref<mrt::String>& name, const mrt::Function<void(mrt::Ref<mrt::String>)>& loaded,
                      const Failed& failed) override;
        void DeleteBlob(const mrt::Ref<mrt::String>& name, const mrt::Function<void()>& done, const Failed& failed);

        void OnFetchCompleted(const nativeservices::FetchResult& result);
        void OnSaveCompleted(const nativeservices::RequestResult& result);
        void OnDeleteCompleted(const nativeservices::RequestResult& result);
        void OnDataLoaded(const nativeservices::DataLoadedResult& result);
        // Null: the no-error text.
        static mrt::Ref<mrt::String> FormatError(const nativeservices::ServiceError* error);
        // Each saved game's name and the separator.
        static mrt::Ref<mrt::String> NamesText(const std::vector<std::shared_ptr<nativeservices::SavedGame>>& games);

        static void Bind(mrt::ClassBuilder<CloudSaveAdapter>& c);

    private:
        nativeservices::SavedGames* Plugin() const;
        void AppendToMessageLog(const mrt::Ref<mrt::String>& line);
        // A save's or a delete's result to its pending callbacks, which are emptied.
        void Deliver(const nativeservices::RequestResult& result, mrt::Function<void()>& pendingDone, Failed& pendingFailed, const char* what,
                     const char* failedLog);
        mrt::Ref<TallowinCommonCore::Logger> Log() const;
        // The saved games whose data-loaded event the handler is on.
        std::vector<std::weak_ptr<nativeservices::SavedGame>> m_Subscribed;
    };

    // The compressed form a blob may be stored in.
    class CompressedBlob final : public mrt::Object
    {
        MRT_CLASS(CompressedBlob, mrt::Object)
    public:
        mrt::Ref<mrt::String> compressed;
        static void Bind(mrt::ClassBuilder<CompressedBlob>& c);
    };

    class FileCloudSaveStore final : public ICloudSaveStore
    {
        MRT_CLASS(FileCloudSaveStore, ICloudSaveStore)
    public:
        static constexpr const char16_t* kBlobPrefix = u"cloud_";
        static constexpr const char* kNotAWrapper = "FileCloudSaveStore: the blob is not in the compressed form, it is read as stored";
        static constexpr const char* kUnsafeName = "FileCloudSaveStore: refused the blob name ";

        FileCloudSaveStore();

        mrt::Ref<FileStore> fileStore;
        bool available = true;
        mrt::Function<void(mrt::Ref<mrt::String>)> listener;
        mrt::Ref<mrt::String> unavailableMessage;

        bool IsAvailable() override { return available; }
        bool get_Available() const { return available; }
        void set_Available(bool value) { available = value; }
        void Fetch(const mrt::Function<void()>& done, const Failed& failed) override;
        void SaveBlob(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done,
                      const Failed& failed) override;
        void LoadBlob(const mrt::Ref<mrt::String>& name, const mrt::Function<void(mrt::Ref<mrt::String>)>& loaded,
                      const Failed& failed) override;
        void GoOffline();

        // The text a stored blob stands for: the unpacked text of the
        // compressed form, else the text as stored (with one log line).
        static mrt::Ref<mrt::String> Unwrap(const mrt::Ref<mrt::String>& stored);
        // The blob's file key, or null after telling failed why not (offline,
        // or a name that could leave the data folder).
        mrt::Ref<mrt::String> KeyOrRefuse(const mrt::Ref<mrt::String>& name, const Failed& failed) const;

        static void Bind(mrt::ClassBuilder<FileCloudSaveStore>& c);
    };

    // Prints sign-in and a saved-games fetch step by step.
    class CloudSaveDiagnostics final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CloudSaveDiagnostics, VezozEngine::MonoBehaviour)
    public:
        static constexpr const char* kStartLine = "Cloud diagnostics started";
        static constexpr const char* kSignInLine = "Signing in to the platform";
        static constexpr const char* kSignInFailed = "Sign-in failed";
        static constexpr const char* kSignedIn = "Signed in; fetching the saved games";
        static constexpr const char* kFetchFailed = "Fetch failed: ";
        static constexpr const char* kLineBreak = "\n";
        static constexpr const char* kErrorPrefix = "[error] ";
        static constexpr const char* kInfoPrefix = "[info] ";

        ~CloudSaveDiagnostics() override;
        // The text component's text (the mesh-text component sets it).
        mrt::Ref<mrt::String> text;
        nativeservices::SavedGames* plugin = nullptr;

        void Start();
        void OnSignIn(bool success);
        void OnFetchCompleted(const nativeservices::FetchResult& result);
        void AppendLine(const mrt::Ref<mrt::String>& line, bool isError);

        static void Bind(mrt::ClassBuilder<CloudSaveDiagnostics>& c);
    };

    void RegisterCloudSaveClasses(mrt::Assembly& assembly);
}
