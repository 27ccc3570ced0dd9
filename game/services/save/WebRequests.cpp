/*
 * Runs the two exchanges of a save transfer and draws a small test window over them. Post packs a
 * package into an archive, sends it and hands the answered code to its callback. Get runs as a
 * chain: the lookup's answer gives an address, a second request fetches from it, and ReadArchive
 * turns the bytes into a package. The transport's callbacks hold the requester weakly and drop an
 * answer that finds it gone. The busy flags and status texts are shared with the window, which
 * disables its controls while a flag is set.
 */
#include "game/services/save/WebRequests.h"

#include <vector>

#include "game/services/save/TransferArchive.h"
#include "game/services/save/TransferTexts.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace Game
{
    namespace
    {
        using TallowinCommonCore::CommonUtils;
        // PackArchive puts this mark on the platform entry alone; ReadEntryText drops it from
        // whatever entry it leads.
        constexpr const char* kTransferBom = "\xEF\xBB\xBF";

        // A null string packs as empty text, so a package without metadata still yields its
        // metadata entry.
        std::string TransferTextOf(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : std::string(); }
        bool IsEmptyTransferText(const mrt::Ref<mrt::String>& s) { return !s || s->Length() == 0; }

        mrt::Ref<mrt::String> WindowText(const mrt::Ref<mrt::String>& s) { return s ? s : mrt::Str(""); }

        VezozEngine::GUILayoutOptions WindowRow() { return VezozEngine::GUILayout::Options({VezozEngine::GUILayout::Height(60.0f)}); }
        VezozEngine::GUILayoutOptions WindowField()
        {
            return VezozEngine::GUILayout::Options({VezozEngine::GUILayout::Height(60.0f), VezozEngine::GUILayout::Width(300.0f)});
        }

        WebRequests::TextCallback LogWindowResult()
        {
            return mrt::Action<mrt::Ref<mrt::String>>::FromCallable([](mrt::Ref<mrt::String> text) { VezozEngine::Debug::Log(WindowText(text)); });
        }

        std::string TransferPlatformName(int32_t platform)
        {
            // The player reports itself as the phone player.
            return platform == 8 ? "IPhonePlayer" : std::to_string(platform);
        }
    }

    std::string WebRequests::addressPattern = TransferTexts::kAddressPattern;

    // A reference that still locks shows only that the managed object is held somewhere. Its
    // engine object may be destroyed already, so the answers test both before touching any state.
    bool WebRequests::Alive() const { return VezozEngine::Object::IsNativeObjectAlive(mrt::RefTo(const_cast<WebRequests*>(this))); }

    // Chosen anew for each request, so a transport set later serves the next one. Without one of
    // its own, the requester needs a current transport to exist.
    IWebTransport& WebRequests::Transport()
    {
        if (!transport)
            return *WebTransports::Current();
        return *transport;
    }

    bool WebRequests::HasError(const WebResponse& response) { return !response.error.empty() || response.httpError || response.networkError; }

    // The body wins over the transport's text: an HTTP error with the body "expired" gives
    // "expired", whatever the error field says. The result is empty when neither holds text.
    std::string WebRequests::GetErrorText(const WebResponse& response)
    {
        if (response.hasBody && !response.body.empty())
            return response.body;
        return response.error;
    }

    // Replaces the first {0} only, and 3 is the length of that mark. With the pattern "x/{0}", the
    // endpoint "lookup" gives "x/lookup". A pattern without the mark comes back unchanged, so both
    // endpoints would share one address.
    std::string WebRequests::BuildUrl(const std::string& endpoint)
    {
        std::string url = addressPattern;
        const size_t at = url.find("{0}");
        if (at != std::string::npos)
            url.replace(at, 3, endpoint);
        return url;
    }

    mrt::Ref<mrt::String> WebRequests::ReadEntryText(const std::string& bytes)
    {
        // Input shorter than three bytes, empty included, compares unequal and passes through
        // whole.
        if (bytes.compare(0, 3, kTransferBom) == 0)
            return mrt::Str(std::string_view(bytes).substr(3));
        return mrt::Str(bytes);
    }

    // Metadata and main text go in even when empty, the four parts only when they have text. With
    // part1 and part3 set, the entries are metadata.txt, main.txt, L1 and L3: the digit keeps the
    // part's place, so a gap does not shift the later parts.
    std::string WebRequests::PackArchive(const SaveSlotPackage& package, bool withPlatform)
    {
        std::vector<TransferArchive::Entry> entries;
        if (withPlatform)
            entries.emplace_back(TransferTexts::kPlatformEntry,
                                 kTransferBom + std::string(TransferTexts::kPlatformPrefix) + TransferPlatformName(VezozEngine::Application::get_platform()));
        entries.emplace_back(TransferTexts::kMetadataEntry, TransferTextOf(package.metadata));
        entries.emplace_back(TransferTexts::kMainEntry, TransferTextOf(package.mainText));
        const mrt::Ref<mrt::String>* parts[] = {&package.part1, &package.part2, &package.part3, &package.part4};
        for (int k = 0; k < 4; ++k)
            if (!IsEmptyTransferText(*parts[k]))
                entries.emplace_back(std::string("L") + std::to_string(k + 1), TransferTextOf(*parts[k]));
        return TransferArchive::Write(entries);
    }

    void WebRequests::Post(const mrt::Ref<SaveSlotPackage>& package, const TextCallback& onCode, const TextCallback& failed)
    {
        if (!package)
            return CommonUtils::SafeInvokeWithArg(failed, mrt::Str(TransferTexts::kNoPackage));
        // Raised before Send, so an answer that arrives at once still finds it set and clears it
        // last.
        uploadBusy = true;
        const std::string bytes = PackArchive(*package, visible);
        // Empty bytes are how Write reports failure. Nothing is sent then, and the caller hears of
        // it through failed.
        if (bytes.empty())
        {
            VezozEngine::Debug::LogError(mrt::Str(TransferTexts::kNoArchiveBytes));
            uploadStatus = mrt::Str(TransferTexts::kNoArchiveBytes);
            CommonUtils::SafeInvokeWithArg(failed, uploadStatus);
            uploadBusy = false;
            return;
        }
        WebRequest request = WebRequest::Post(BuildUrl(TransferTexts::kUploadEndpoint));
        request.AddFile(TransferTexts::kMainEntry, bytes, TransferTexts::kArchiveFileName, TransferTexts::kArchiveContentType);
        // The transport holds the answer's callback while the request runs:
        // it names the requester weakly, or the two would keep each other.
        const mrt::WeakRef<WebRequests> requester(mrt::RefTo(this));
        // The callbacks are captured by value, because Post may return while the request still
        // runs. If the requester is gone, neither of them is called.
        Transport().Send(request, [requester, onCode, failed](const WebResponse& response) {
            const mrt::Ref<WebRequests> self = requester.Lock();
            if (!self || !self->Alive())
                return;
            if (HasError(response))
            {
                self->uploadStatus = mrt::Str(GetErrorText(response));
                CommonUtils::SafeInvokeWithArg(failed, self->uploadStatus);
            }
            else if (response.hasBody && !response.body.empty())
            {
                self->uploadStatus = mrt::Str(TransferTexts::kUploaded);
                self->lastCode = mrt::Str(response.body);
                CommonUtils::SafeInvokeWithArg(onCode, self->lastCode);
            }
            else
                CommonUtils::SafeInvokeWithArg(failed, mrt::Str(TransferTexts::kEmptyUploadAnswer));
            self->uploadBusy = false;
        });
    }

    void WebRequests::Get(const mrt::Ref<mrt::String>& code, const PackageCallback& onPackage, const TextCallback& failed)
    {
        // Stays set across both requests: LookupAnswered clears it when the chain ends there,
        // otherwise the download's answer does.
        lookupBusy = true;
        if (IsEmptyTransferText(code))
        {
            // No request: the empty answer's path.
            WebResponse none = WebResponse::Ok(std::string());
            // An empty code thus ends in failed with the no-save message, and lookupBusy is
            // cleared on the way.
            LookupAnswered(none, onPackage, failed);
            return;
        }
        WebRequest request = WebRequest::Post(BuildUrl(TransferTexts::kLookupEndpoint));
        request.AddText(TransferTexts::kCodeField, mrt::ToUtf8(code));
        const mrt::WeakRef<WebRequests> requester(mrt::RefTo(this));
        Transport().Send(request, [requester, onPackage, failed](const WebResponse& response) {
            if (const mrt::Ref<WebRequests> self = requester.Lock(); self && self->Alive())
                self->LookupAnswered(response, onPackage, failed);
        });
    }

    void WebRequests::LookupAnswered(const WebResponse& response, const PackageCallback& onPackage, const TextCallback& failed)
    {
        if (HasError(response))
        {
            downloadStatus = mrt::Str(GetErrorText(response));
            CommonUtils::SafeInvokeWithArg(failed, downloadStatus);
            lookupBusy = false;
            return;
        }
        const std::string address = response.body;
        const std::string line = TransferTexts::kLookupPrefix + address;
        VezozEngine::Debug::Log(mrt::Str(line));
        // The status takes this line even when the address is empty, so the window then shows the
        // bare prefix while failed gets the no-save text.
        downloadStatus = mrt::Str(line);
        if (address.empty())
        {
            CommonUtils::SafeInvokeWithArg(failed, mrt::Str(TransferTexts::kEmptyLookup));
            lookupBusy = false;
            return;
        }
        const mrt::WeakRef<WebRequests> requester(mrt::RefTo(this));
        Transport().Send(WebRequest::Get(address), [requester, onPackage, failed](const WebResponse& answer) {
            const mrt::Ref<WebRequests> self = requester.Lock();
            if (!self || !self->Alive())
                return;
            self->DownloadAnswered(answer, onPackage, failed);
            self->lookupBusy = false;
        });
    }

    // Leaves lookupBusy to its caller, which clears it after either outcome.
    void WebRequests::DownloadAnswered(const WebResponse& response, const PackageCallback& onPackage, const TextCallback& failed)
    {
        if (HasError(response))
        {
            downloadStatus = mrt::Str(GetErrorText(response));
            CommonUtils::SafeInvokeWithArg(failed, downloadStatus);
            return;
        }
        ReadArchive(response.body, onPackage, failed);
    }

    // All entries are read before the package is made, so a refused archive hands out no partial
    // package. Status and failed get the fixed text; the detailed reason goes to the log alone.
    void WebRequests::ReadArchive(const std::string& bytes, const PackageCallback& onPackage, const TextCallback& failed)
    {
        std::string status = TransferTexts::kDownloaded;
        std::vector<TransferArchive::Entry> entries;
        std::string reason;
        // An archive that cannot be read ends in failed, not in silence.
        if (!TransferArchive::Read(bytes, entries, reason))
        {
            VezozEngine::Debug::LogError(mrt::Str(std::string(TransferTexts::kUnreadableArchive) + " (" + reason + ")"));
            downloadStatus = mrt::Str(TransferTexts::kUnreadableArchive);
            CommonUtils::SafeInvokeWithArg(failed, downloadStatus);
            return;
        }
        auto package = mrt::New<SaveSlotPackage>();
        // These point into the package itself, so the digit of an entry name picks the field: L3
        // gives index 2, which is part3. The name test below admits only the digits 1 to 4 and so
        // keeps the index inside the array.
        mrt::Ref<mrt::String>* parts[] = {&package->part1, &package->part2, &package->part3, &package->part4};
        // A repeated name overwrites the earlier text. An unknown name, such as platform.txt from
        // a test upload, is logged and skipped but still listed in the status, and the remaining
        // entries are read as usual.
        for (const TransferArchive::Entry& e : entries)
        {
            status += e.first + "\n";
            if (e.first == TransferTexts::kMetadataEntry)
                package->metadata = ReadEntryText(e.second);
            else if (e.first == TransferTexts::kMainEntry)
                package->mainText = ReadEntryText(e.second);
            else if (e.first.size() == 2 && e.first[0] == 'L' && e.first[1] >= '1' && e.first[1] <= '4')
                *parts[e.first[1] - '1'] = ReadEntryText(e.second);
            else
                VezozEngine::Debug::LogError(mrt::Str(TransferTexts::kUnexpectedEntry + e.first));
        }
        downloadStatus = mrt::Str(status);
        CommonUtils::SafeInvokeWithArg(onPackage, package);
    }

    void WebRequests::OnGUI()
    {
        if (!visible)
            return;
        namespace VE = VezozEngine;
        VE::GUILayout::Space(150.0f);
        VE::GUILayout::Label(mrt::Str(TransferTexts::kWindowImportTitle));

        // The enabled state applies to the controls drawn after it until it is set again: here the
        // import half, below the export half. The last call restores it for whatever is drawn
        // next.
        VE::GUI::set_enabled(!lookupBusy);
        VE::GUILayout::BeginHorizontal();
        codeInput = VE::GUILayout::TextField(WindowText(codeInput), WindowField());
        VE::GUILayout::FlexibleSpace();
        if (VE::GUILayout::Button(mrt::Str(TransferTexts::kWindowPaste), WindowRow()))
            codeInput = VE::GUIUtility::get_systemCopyBuffer();
        VE::GUILayout::EndHorizontal();
        // The code goes out as typed: only the save-slot screen adds the prefix.
        if (VE::GUILayout::Button(mrt::Str(TransferTexts::kWindowFetch), WindowRow()))
            Get(codeInput, mrt::Action<mrt::Ref<SaveSlotPackage>>::FromCallable([](mrt::Ref<SaveSlotPackage> package) {
                    VE::Debug::Log(WindowText(package ? package->mainText : nullptr));
                }),
                LogWindowResult());
        VE::GUILayout::Label(WindowText(downloadStatus));
        VE::GUILayout::Space(10.0f);
        VE::GUILayout::Label(mrt::Str(TransferTexts::kWindowExportTitle));

        VE::GUI::set_enabled(!uploadBusy);
        // Sends a fresh package, so the exchange can be tried without a player's save. As the
        // window is visible here, the archive also carries the platform entry.
        if (VE::GUILayout::Button(mrt::Str(TransferTexts::kWindowUpload), WindowRow()))
            Post(mrt::New<SaveSlotPackage>(), LogWindowResult(), LogWindowResult());
        VE::GUILayout::BeginHorizontal();
        // Shown to be selected and copied by hand; what is typed there is not kept.
        VE::GUILayout::TextField(WindowText(lastCode), WindowField());
        VE::GUILayout::FlexibleSpace();
        // The button stands first in the condition, so it is drawn even when there is no code to
        // copy.
        if (VE::GUILayout::Button(mrt::Str(TransferTexts::kWindowCopy), WindowRow()) && !IsEmptyTransferText(lastCode))
            VE::GUIUtility::set_systemCopyBuffer(lastCode);
        VE::GUILayout::EndHorizontal();
        VE::GUILayout::Label(WindowText(uploadStatus));
        VE::GUI::set_enabled(true);
    }

    void WebRequests::Bind(mrt::ClassBuilder<WebRequests>& c)
    {
        c.Field("visible", &WebRequests::visible);
        c.Field("codeInput", &WebRequests::codeInput);
        c.Field("lastCode", &WebRequests::lastCode);
        c.Field("lookupBusy", &WebRequests::lookupBusy);
        c.Field("uploadBusy", &WebRequests::uploadBusy);
        c.Field("downloadStatus", &WebRequests::downloadStatus);
        c.Field("uploadStatus", &WebRequests::uploadStatus);
        c.Method("OnGUI", &WebRequests::OnGUI);
    }

    void RegisterWebRequestClasses(mrt::Assembly& a) { a.Register<WebRequests>("Game", "WebRequests"); }
}
