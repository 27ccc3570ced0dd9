/*
 * Gives the game named text saves in the cloud through callbacks. One class talks to the
 * platform's saved-games plug-in, a second offers the same operations on local files, and a third
 * signs in and lists the saves for diagnosis. The plug-in reports through events, so the adapter
 * stores the caller's callbacks in a slot per kind of request, subscribes under its own address,
 * and empties the slot when the result arrives. A fetch has to come first: it records the system
 * version that loading and saving check, and the list that loading searches. The file store
 * answers inside the call itself.
 */
#include "game/services/save/CloudSaveAdapter.h"

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/NativeServices/SavedGames.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/TextCompression.h"
#include "game/flow/AppRoot.h"
#include "game/services/PlatformServices.h"
#include "managed/engine/Debug.h"

#include <utility>

namespace Game
{
    namespace
    {
        void Warn(const char* what) { VezozEngine::Debug::LogWarning(mrt::Str(std::string("CloudSave: no ") + what + " callback")); }

        // Callbacks are optional: an empty one leaves a warning in the log that names it, and the
        // operation carries on.
        void Call(const mrt::Function<void()>& f, const char* what)
        {
            if (f)
                f();
            else
                Warn(what);
        }

        void CallWith(const mrt::Function<void(mrt::Ref<mrt::String>)>& f, const mrt::Ref<mrt::String>& text, const char* what)
        {
            if (f)
                f(text);
            else
                Warn(what);
        }

        // The bytes carry no terminator; their length is the size of the vector. OnDataLoaded
        // reads them back by that length.
        nativeservices::Bytes Utf8Bytes(const mrt::Ref<mrt::String>& text)
        {
            const std::string utf8 = mrt::ToUtf8(text);
            return nativeservices::Bytes(utf8.begin(), utf8.end());
        }

        mrt::Ref<mrt::String> MessageOf(const mrt::Thrown<mrt::Exception>& e)
        {
            // An exception may have no managed object or no message; the text from what() then
            // stands in, so the caller always gets something to show.
            const mrt::Ref<mrt::String> m = e.Get() ? e.Get()->GetMessage() : nullptr;
            return m ? m : mrt::Str(e.what());
        }

        mrt::Ref<mrt::String> ErrorText(const std::optional<nativeservices::ServiceError>& error)
        {
            return CloudSaveAdapter::FormatError(error ? &*error : nullptr);
        }
    }

    // ---- CloudSaveAdapter ----

    CloudSaveAdapter::CloudSaveAdapter() = default;

    CloudSaveAdapter::~CloudSaveAdapter()
    {
        // The plug-in outlives the adapter: leave no handler behind.
        if (nativeservices::SavedGames* p = Plugin())
        {
            p->FetchCompleted.Remove(this);
            p->SaveCompleted.Remove(this);
            p->DeleteCompleted.Remove(this);
        }
        // Load handlers sit on the individual games and not on the plug-in. The games are held
        // weakly: one that has already been released is skipped, and this list does not keep any
        // alive.
        for (const auto& weak : m_Subscribed)
            if (const auto game = weak.lock())
                game->DataLoaded.Remove(this);
    }

    // A plug-in set on the adapter wins over the platform's. It is looked up afresh on each use
    // and may be null, for which callers have to allow.
    nativeservices::SavedGames* CloudSaveAdapter::Plugin() const { return plugin ? plugin : PlatformServices::SavedGames(); }

    mrt::Ref<TallowinCommonCore::Logger> CloudSaveAdapter::Log() const
    {
        // The default logger is created on first use and deliberately never deleted, so it is
        // still there for adapters that log or are destroyed late in the shutdown.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<CloudSaveAdapter>());
        return logger ? logger : *s_Log;
    }

    void CloudSaveAdapter::AppendToMessageLog(const mrt::Ref<mrt::String>& line)
    {
        const mrt::Ref<AppRoot> root = appRoot ? appRoot : AppRoot::Get();
        // Without an app root or its panels the line is dropped, so saves also work where no such
        // interface is up.
        if (root && root->Panels)
            root->Panels->GetPanel<IMessageLogPanel>()->Append(line);
    }

    mrt::Ref<mrt::String> CloudSaveAdapter::FormatError(const nativeservices::ServiceError* error)
    {
        // A failure can arrive without error details; it then gets a fixed text.
        if (!error)
            return mrt::Str(kNoError);
        return mrt::Str(kCodeLabel) + mrt::ToString(error->code) + mrt::Str(kMessageLabel) + mrt::String::FromUtf8(error->message);
    }

    mrt::Ref<mrt::String> CloudSaveAdapter::NamesText(const std::vector<std::shared_ptr<nativeservices::SavedGame>>& games)
    {
        // The separator follows each name, including the last: games a and b give a, separator, b,
        // separator. An empty list gives an empty text.
        std::string names;
        for (const auto& game : games)
            names += game->Name() + kNameSeparator;
        return mrt::String::FromUtf8(names);
    }

    void CloudSaveAdapter::Fetch(const mrt::Function<void()>& done, const Failed& failed)
    {
        nativeservices::SavedGames* p = Plugin();
        // No plug-in is recorded as version 0. LoadBlob and SaveBlob check this stored number and
        // do not ask the device again.
        osMajorVersion = p ? p->DeviceMajorVersion() : 0;
        AppendToMessageLog(mrt::Str(kVersionLabel) + mrt::ToString(osMajorVersion) + mrt::Str(kAboveLabel) +
                           mrt::ToString(osMajorVersion > 10));
        // Version 10 is refused and 11 is the first to pass. This test also catches a missing
        // plug-in, whose version is 0, which is why p can be used below without another check.
        if (osMajorVersion <= 10)
            return CallWith(failed, mrt::Str(kUnsupported), "failed");
        pendingFetchDone = done;
        // Removing before adding keeps a single subscription when Fetch is called twice; otherwise
        // one result would be handled twice. Subscribing comes before FetchAll so that an
        // immediate answer is not missed.
        p->FetchCompleted.Remove(this);
        p->FetchCompleted.Add(this, [this](const nativeservices::FetchResult& r) { OnFetchCompleted(r); });
        p->FetchAll();
    }

    void CloudSaveAdapter::OnFetchCompleted(const nativeservices::FetchResult& result)
    {
        // The event belongs to the plug-in and fires for anyone's fetch, the diagnostics'
        // included. Unsubscribing after the first result keeps later ones from being taken for an
        // answer to this adapter.
        if (nativeservices::SavedGames* p = Plugin())
            p->FetchCompleted.Remove(this);
        if (result.success)
        {
            AppendToMessageLog(mrt::Str(kCountLabel) + mrt::ToString(static_cast<int32_t>(result.savedGames.size())) + mrt::Str(kNamesLabel) +
                               NamesText(result.savedGames));
            savedGames = result.savedGames;
        }
        else
        {
            // On failure the list from the last successful fetch is kept.
            const mrt::Ref<mrt::String> error = ErrorText(result.error);
            Log()->Error(mrt::Str(kFetchFailedLog) + error);
            AppendToMessageLog(mrt::Str(kFetchFailedLine) + error);
        }
        // Done runs after a failed fetch too; the failed callback of Fetch is reserved for an
        // unsupported system. The slot is emptied first, so the callback may start another Fetch
        // without its new callback being wiped.
        Call(std::exchange(pendingFetchDone, nullptr), "fetch done");
    }

    // Answers from the list of the last successful fetch without asking the service. Saving and
    // deleting do not change that list, so their effect shows here after the next fetch. Names
    // must match exactly, byte for byte in UTF-8.
    bool CloudSaveAdapter::Holds(const mrt::Ref<mrt::String>& name)
    {
        const std::string wanted = mrt::ToUtf8(name);
        for (const auto& game : savedGames)
            if (game->Name() == wanted)
                return true;
        return false;
    }

    void CloudSaveAdapter::LoadBlob(const mrt::Ref<mrt::String>& name, const mrt::Function<void(mrt::Ref<mrt::String>)>& loaded,
                                    const Failed& failed)
    {
        if (osMajorVersion < 11)
            return CallWith(failed, mrt::Str(kUnsupported), "failed");
        pendingLoadLoaded = loaded;
        pendingLoadFailed = failed;
        const std::string wanted = mrt::ToUtf8(name);
        std::shared_ptr<nativeservices::SavedGame> found;
        // If several games share the name, the first in the list is the one loaded.
        for (const auto& game : savedGames)
            if (game->Name() == wanted)
            {
                found = game;
                break;
            }
        if (!found)
        {
            // Answered here: a result still on its way finds the slot empty.
            pendingLoadLoaded = nullptr;
            pendingLoadFailed = nullptr;
            return CallWith(failed, mrt::Str(kNotFound) + name, "failed");
        }
        // The count is taken before the Remove below. Taken after it, the count would be zero on
        // every load, and the list would gain one more entry for the same game each time.
        if (found->DataLoaded.CountOf(this) == 0)
            m_Subscribed.push_back(found);
        found->DataLoaded.Remove(this);
        found->DataLoaded.Add(this, [this](const nativeservices::DataLoadedResult& r) { OnDataLoaded(r); });
        // The handler stays on the game after its result, ready for the next load, and the
        // destructor takes it off.
        found->LoadData();
    }

    void CloudSaveAdapter::OnDataLoaded(const nativeservices::DataLoadedResult& result)
    {
        // One result per request: the slot is emptied before its callback runs.
        const auto loaded = std::exchange(pendingLoadLoaded, nullptr);
        const auto failed = std::exchange(pendingLoadFailed, nullptr);
        // A success without a game has no data to hand over and is treated as a failure.
        if (result.success && result.savedGame)
        {
            // The text is built from pointer and size because the data is not terminated; a zero
            // byte inside it does not cut it short.
            const nativeservices::Bytes& data = result.savedGame->Data();
            CallWith(loaded, mrt::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())), "loaded");
            return;
        }
        const mrt::Ref<mrt::String> error = ErrorText(result.error);
        CallWith(failed, error, "failed");
        Log()->Error(mrt::Str(kLoadFailedLog) + error);
    }

    void CloudSaveAdapter::SaveBlob(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done,
                                    const Failed& failed)
    {
        if (osMajorVersion < 11)
            return CallWith(failed, mrt::Str(kUnsupported), "failed");
        // Saving an empty text means deleting the entry, so done then reports the deletion. The
        // version check above applies to this route too, while a direct DeleteBlob checks only
        // that there is a plug-in.
        if (mrt::String::IsNullOrEmpty(text))
            return DeleteBlob(name, done, failed);
        pendingSaveDone = done;
        pendingSaveFailed = failed;
        nativeservices::SavedGames* p = Plugin();
        // The handler is not removed when the result arrives, so it may still be there from the
        // previous save. Removing it first keeps it single.
        p->SaveCompleted.Remove(this);
        p->SaveCompleted.Add(this, [this](const nativeservices::RequestResult& r) { OnSaveCompleted(r); });
        p->Save(mrt::ToUtf8(name), Utf8Bytes(text));
    }

    void CloudSaveAdapter::DeleteBlob(const mrt::Ref<mrt::String>& name, const mrt::Function<void()>& done, const Failed& failed)
    {
        nativeservices::SavedGames* p = Plugin();
        if (!p)
            return CallWith(failed, mrt::Str(kUnsupported), "failed");
        // Deletes have slots of their own, so a save and a delete can be under way together
        // without taking each other's callbacks.
        pendingDeleteDone = done;
        pendingDeleteFailed = failed;
        p->DeleteCompleted.Remove(this);
        p->DeleteCompleted.Add(this, [this](const nativeservices::RequestResult& r) { OnDeleteCompleted(r); });
        p->Delete(mrt::ToUtf8(name));
    }

    void CloudSaveAdapter::OnSaveCompleted(const nativeservices::RequestResult& result)
    {
        Deliver(result, pendingSaveDone, pendingSaveFailed, "save done", kSaveFailedLog);
    }

    void CloudSaveAdapter::OnDeleteCompleted(const nativeservices::RequestResult& result)
    {
        Deliver(result, pendingDeleteDone, pendingDeleteFailed, "delete done", kDeleteFailedLog);
    }

    // Shared end of saving and deleting. The slots come in by reference so that they can be
    // emptied here, and the two texts tell the requests apart in the log.
    void CloudSaveAdapter::Deliver(const nativeservices::RequestResult& result, mrt::Function<void()>& pendingDone, Failed& pendingFailed,
                                   const char* what, const char* failedLog)
    {
        // Both slots are emptied before either callback runs. Suppose done calls SaveBlob again:
        // the new callbacks go into the empty slots and stay there. Clearing afterwards would lose
        // them, and the second save would never be answered.
        const auto done = std::exchange(pendingDone, nullptr);
        const auto failed = std::exchange(pendingFailed, nullptr);
        if (result.success)
            return Call(done, what);
        const mrt::Ref<mrt::String> error = ErrorText(result.error);
        CallWith(failed, error, "failed");
        Log()->Error(mrt::Str(failedLog) + error);
    }

    void CloudSaveAdapter::Bind(mrt::ClassBuilder<CloudSaveAdapter>& c)
    {
        c.Field("logger", &CloudSaveAdapter::logger).Attr<injection::InjectAttribute>();
        c.Field("osMajorVersion", &CloudSaveAdapter::osMajorVersion);
    }

    // ---- FileCloudSaveStore ----

    void CompressedBlob::Bind(mrt::ClassBuilder<CompressedBlob>& c) { c.Field("compressed", &CompressedBlob::compressed); }

    FileCloudSaveStore::FileCloudSaveStore()
        : fileStore(mrt::New<FileStore>()), unavailableMessage(mrt::Str("The cloud is not available at the moment"))
    {
    }

    // Files need no list, so done runs at once, before the call returns, even when the store is
    // offline.
    void FileCloudSaveStore::Fetch(const mrt::Function<void()>& done, const Failed&) { Call(done, "fetch done"); }

    // Turns the stored text into the text to deliver. A wrapper with content is unpacked, and an
    // empty text is returned unchanged. Text that parses but is no wrapper, or whose compressed
    // field is empty, is returned as stored without a log entry. Text that cannot be parsed or
    // unpacked is also returned as stored, but with an error in the log. SaveBlob does not wrap,
    // so plain text is an ordinary case here.
    mrt::Ref<mrt::String> FileCloudSaveStore::Unwrap(const mrt::Ref<mrt::String>& stored)
    {
        if (mrt::String::IsNullOrEmpty(stored))
            return stored;
        try
        {
            const auto wrapper = mrt::As<CompressedBlob>(jsonser::JsonSerializer().Deserialize(mrt::ToUtf8(stored), mrt::TypeOf<CompressedBlob>::Get()));
            if (wrapper && !mrt::String::IsNullOrEmpty(wrapper->compressed))
                return TextCompression::DecompressString(wrapper->compressed);
            return stored;
        }
        catch (const mrt::Thrown<mrt::Exception>&)
        {
            // Not the wrapper, or a wrapper whose data does not unpack: the
            // text is delivered as stored.
        }
        catch (const std::exception&)
        {
        }
        VezozEngine::Debug::LogError(mrt::Str(kNotAWrapper));
        return stored;
    }

    // Gives the file key for a name, or null after having already called failed. Callers just
    // return on null; calling failed again would report the same refusal twice.
    mrt::Ref<mrt::String> FileCloudSaveStore::KeyOrRefuse(const mrt::Ref<mrt::String>& name, const Failed& failed) const
    {
        if (!available)
        {
            CallWith(failed, unavailableMessage, "failed");
            return nullptr;
        }
        const mrt::Ref<mrt::String> key = mrt::Str(kBlobPrefix) + name;
        // The check covers the whole key with its prefix, since that is what reaches the file
        // store, while the message shows the name the caller gave.
        if (!FileStore::IsSafeSlotKey(key))
        {
            CallWith(failed, mrt::Str(kUnsafeName) + name, "failed");
            return nullptr;
        }
        return key;
    }

    void FileCloudSaveStore::LoadBlob(const mrt::Ref<mrt::String>& name, const mrt::Function<void(mrt::Ref<mrt::String>)>& loaded,
                                      const Failed& failed)
    {
        const mrt::Ref<mrt::String> key = KeyOrRefuse(name, failed);
        if (!key)
            return;
        // Declared outside the try so that loaded can run after it. Inside, an exception thrown by
        // the caller's own callback would be reported as a failed read, and both callbacks would
        // have run for one request.
        mrt::Ref<mrt::String> text;
        try
        {
            text = fileStore->Read(key);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            return CallWith(failed, MessageOf(e), "failed");
        }
        CallWith(loaded, Unwrap(text), "loaded");
    }

    void FileCloudSaveStore::SaveBlob(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done,
                                      const Failed& failed)
    {
        const mrt::Ref<mrt::String> key = KeyOrRefuse(name, failed);
        if (!key)
            return;
        try
        {
            fileStore->Write(key, text);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            return CallWith(failed, MessageOf(e), "failed");
        }
        // Kept out of the try for the same reason as in LoadBlob: only an exception from the write
        // counts as a failed save.
        Call(done, "save done");
    }

    void FileCloudSaveStore::GoOffline()
    {
        // The flag falls before the listener is told, so a load or save made from the listener is
        // already refused.
        available = false;
        if (listener)
        {
            // The listener is taken out before it is called, so it hears of the outage once, and a
            // second GoOffline is silent. A listener that it registers during the call is kept.
            const auto told = std::move(listener);
            listener = nullptr;
            told(unavailableMessage);
        }
    }

    void FileCloudSaveStore::Bind(mrt::ClassBuilder<FileCloudSaveStore>& c) { c.Field("available", &FileCloudSaveStore::available); }

    // ---- CloudSaveDiagnostics ----

    CloudSaveDiagnostics::~CloudSaveDiagnostics()
    {
        // The fetch handler holds a bare pointer to this object, so it must not stay behind on the
        // plug-in.
        if (nativeservices::SavedGames* p = plugin ? plugin : PlatformServices::SavedGames())
            p->FetchCompleted.Remove(this);
    }

    void CloudSaveDiagnostics::Start()
    {
        AppendLine(mrt::Str(kStartLine), false);
        AppendLine(mrt::Str(kSignInLine), false);
        nativeservices::SocialPlatform* social = PlatformServices::Social();
        // No social platform counts as a failed sign-in, so the text still ends with a result
        // line.
        if (!social)
            return OnSignIn(false);
        // The callback holds a reference, which keeps this object alive until the sign-in is
        // answered, however late. The fetch handler does without one because the destructor
        // removes it.
        mrt::Ref<CloudSaveDiagnostics> self(this);
        social->Authenticate([self](bool ok) { self->OnSignIn(ok); });
    }

    void CloudSaveDiagnostics::OnSignIn(bool success)
    {
        if (!success)
            return AppendLine(mrt::Str(kSignInFailed), true);
        AppendLine(mrt::Str(kSignedIn), false);
        nativeservices::SavedGames* p = plugin ? plugin : PlatformServices::SavedGames();
        if (!p)
            return AppendLine(mrt::Str(kFetchFailed) + mrt::Str(CloudSaveAdapter::kUnsupported), true);
        // The same plug-in event serves the adapter, so this object subscribes under its own
        // address and leaves the adapter's handler alone.
        p->FetchCompleted.Remove(this);
        p->FetchCompleted.Add(this, [this](const nativeservices::FetchResult& r) { OnFetchCompleted(r); });
        p->FetchAll();
    }

    void CloudSaveDiagnostics::OnFetchCompleted(const nativeservices::FetchResult& result)
    {
        // One result is enough for the report; staying subscribed would add a line for fetches
        // started elsewhere.
        if (nativeservices::SavedGames* p = plugin ? plugin : PlatformServices::SavedGames())
            p->FetchCompleted.Remove(this);
        if (result.success)
            AppendLine(mrt::Str(CloudSaveAdapter::kCountLabel) + mrt::ToString(static_cast<int32_t>(result.savedGames.size())) +
                           mrt::Str(CloudSaveAdapter::kNamesLabel) + CloudSaveAdapter::NamesText(result.savedGames),
                       false);
        else
            AppendLine(mrt::Str(kFetchFailed) + ErrorText(result.error), true);
    }

    void CloudSaveDiagnostics::AppendLine(const mrt::Ref<mrt::String>& line, bool isError)
    {
        // The break comes before each line, so the text starts with one. A text that is still null
        // is treated as empty for the first line.
        text = (text ? text : mrt::Str("")) + mrt::Str(kLineBreak) + mrt::Str(isError ? kErrorPrefix : kInfoPrefix) + line;
    }

    void CloudSaveDiagnostics::Bind(mrt::ClassBuilder<CloudSaveDiagnostics>& c) { c.Method("Start", &CloudSaveDiagnostics::Start); }

    void RegisterCloudSaveClasses(mrt::Assembly& a)
    {
        a.Register<CloudSaveAdapter>("Game", "CloudSaveAdapter");
        a.Register<CompressedBlob>("Game", "CompressedBlob");
        a.Register<FileCloudSaveStore>("Game", "FileCloudSaveStore");
        a.Register<CloudSaveDiagnostics>("Game", "CloudSaveDiagnostics");
    }
}
