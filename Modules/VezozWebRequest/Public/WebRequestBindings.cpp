// The internal calls of the managed web-request classes. Each wrapper keeps
// its native object's address in its first field; an S call whose wrapper
// or address is null raises ArgumentNullException for "_vezoz_self".

#include <mutex>

#include "Modules/VezozWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandlerFile.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandlerFile.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"
#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// Must be defined before the two headers below are included. The registration at the end of the
// file names the same list, and both have to stay equal so that the declared and the registered
// calls match.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/VezozWebRequestModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    // A null text becomes a null managed string, not an empty one. GetWebErrorString depends on
    // this for codes without a text, such as 0 and 1.
    mrt::Ref<mrt::String> NewString(const char* text)
    {
        return text != nullptr ? mrt::String::FromUtf8(text) : mrt::Ref<mrt::String>();
    }

    // The length is passed along, so the text is not cut at an embedded zero byte.
    mrt::Ref<mrt::String> NewString(const core::string& text)
    {
        return mrt::String::FromUtf8(std::string_view(text.c_str(), text.size()));
    }

    // Raises when the wrapper or its address is null, so callers use the result without a check.
    VezozWebRequest* RequestOf(mrt::Object* self) { return ScriptingBindingHandleSelf<VezozWebRequest>(self); }

    // For handlers a script may leave out: a null wrapper, and a wrapper whose address is null,
    // both come out as null instead of raising.
    template <class T>
    T* OptionalHandler(mrt::Object* handler)
    {
        // The cast is unchecked. The Create calls hand the address out as void*, so the T base has
        // to start at the address of the whole object, and the wrapper has to be of the matching
        // kind.
        return handler != nullptr ? static_cast<T*>(ScriptingObjectGetCachedPtr(handler)) : nullptr;
    }
}

// Gives up the managed side's reference only. The address in the wrapper is not cleared here, so
// the managed caller has to see to it that this runs once per wrapper.
void CertificateHandlerBindings::Release(mrt::Object* self) { ScriptingBindingHandleSelf<CertificateHandler>(self)->Release(); }

// A request that took the handler holds a reference of its own, so the handler can outlive this
// call.
void DownloadHandlerBindings::Release(mrt::Object* self) { ScriptingBindingHandleSelf<DownloadHandler>(self)->Release(); }

mrt::Ref<mrt::String> DownloadHandlerBindings::GetContentType(mrt::Object* self)
{
    return NewString(ScriptingBindingHandleSelf<DownloadHandler>(self)->GetContentType());
}

// The handler comes as a plain argument, not as self, so a null one raises a null reference
// exception instead of the "_vezoz_self" one.
mrt::Ref<mrt::Array<uint8_t>> DownloadHandlerBindings::InternalGetByteArray(mrt::Object* handler)
{
    DownloadHandler* native = handler != nullptr ? static_cast<DownloadHandler*>(ScriptingObjectGetCachedPtr(handler)) : nullptr;
    // Covers both a null wrapper and a wrapper whose native object is gone; GetDataCopy answers a
    // null handler with the same message.
    if (native == nullptr)
        RaiseScriptingException(CreateNullReferenceExceptionFormat("DownloadHandler has already been destroyed"));
    return DownloadHandler::GetDataCopy(native);
}

// The native handler keeps only a weak handle to the wrapper, so it does not hold the managed
// object alive.
void* DownloadHandlerBufferBindings::Create(mrt::Object* managed) { return DownloadHandlerBuffer::Create(managed); }

// Null when the file cannot be opened; the managed constructor says so.
void* DownloadHandlerFileBindings::Create(mrt::Object* managed, mrt::String* path, bool append)
{
    // A null path answers like a file that cannot be opened, before any conversion is tried.
    if (path == nullptr)
        return nullptr;
    // The local keeps the converted path in place until Create has returned.
    IcallStringArgument text(path);
    return DownloadHandlerFile::Create(managed, text.ToString().c_str(), append);
}

void DownloadHandlerFileBindings::SetRemoveFileOnAbort(mrt::Object* self, bool remove)
{
    ScriptingBindingHandleSelf<DownloadHandlerFile>(self)->SetRemoveFileOnAbort(remove);
}

// The leading :: picks the free function; without it the member of the same name would be found.
// Success codes and codes outside the table give a null string.
mrt::Ref<mrt::String> VezozWebRequestBindings::GetWebErrorString(int32_t code) { return NewString(::GetWebErrorString(code)); }

// Never passes null on: a status that is not in the table gives the "Unknown HTTP status" text.
mrt::Ref<mrt::String> VezozWebRequestBindings::GetHTTPStatusString(int64_t status)
{
    return NewString(::GetHTTPStatusString(status));
}

void* VezozWebRequestBindings::Create() { return VezozWebRequest::Create(); }

void VezozWebRequestBindings::Release(mrt::Object* self) { RequestOf(self)->Release(); }

// Creates the managed wrapper, attaches a native operation to the request, sends, and ties wrapper
// and operation together only if sending succeeded. A null result means that no wrapper could be
// made or that the request was aborted; other failures raise.
mrt::Ref<mrt::Object> VezozWebRequestBindings::BeginWebRequest(mrt::Object* self)
{
    VezozWebRequest* request = RequestOf(self);
    // Checked before anything is allocated, so a second send raises with nothing to undo.
    if (!request->IsModifiable())
        RaiseScriptingException(
            CreateInvalidOperationException("VezozWebRequest has already been sent; cannot begin sending the request again"));
    // The wrapper comes first: without it nobody could follow the request,
    // so it is not sent.
    ScriptingClassPtr klass = GetVezozWebRequestScriptingClasses().vezozWebRequestAsyncOperation;
    // The class entry is null when the lookup did not find it, for example without the module's
    // assembly.
    ScriptingObjectPtr managed = klass != nullptr ? ScriptingObjectNew(klass) : ScriptingObjectPtr();
    if (managed.Get() == nullptr)
        return nullptr;
    // This call's reference; the request keeps one of its own.
    VezozWebRequestAsyncOperation* operation = NewAsyncOperation<VezozWebRequestAsyncOperation>(kMemWebRequest, request);
    // Attached before Send, so the request already has its operation when the transfer begins.
    request->SetAsyncOperation(operation);
    const int32_t code = request->Send();
    if (code == kWebErrorOK || code == kWebErrorOKCached)
    {
        // The wrapper takes this call's reference; the operation holds the
        // wrapper until its completion has run.
        ScriptingObjectSetCachedPtr(managed.Get(), operation);
        operation->SetManagedObject(managed.Get());
        return mrt::Ref<mrt::Object>(managed.Get());
    }
    // After a failed send the wrapper was never given the operation, so this call's reference has
    // to be dropped here or it would leak.
    operation->Release();
    // An aborted request answers null without a fuss.
    if (code != kWebErrorAborted)
        RaiseScriptingException(CreateInvalidOperationException("%s", ::GetWebErrorString(code)));
    return nullptr;
}

void VezozWebRequestBindings::Abort(mrt::Object* self) { RequestOf(self)->Abort(); }

// Like the other setters that return a number, this hands the native result code back and does not
// raise for it; GetWebErrorString turns the code into text.
int32_t VezozWebRequestBindings::SetMethod(mrt::Object* self, int32_t method) { return RequestOf(self)->SetMethod(method); }

int32_t VezozWebRequestBindings::SetCustomMethod(mrt::Object* self, mrt::String* method)
{
    // The wrapper is resolved first, so a null one raises before the string is converted.
    VezozWebRequest* request = RequestOf(self);
    IcallStringArgument text(method);
    return request->SetCustomMethod(text.ToString());
}

// The result codes run from 0 to 38, so the narrowing loses nothing.
int32_t VezozWebRequestBindings::GetError(mrt::Object* self) { return (int32_t)RequestOf(self)->GetResult(); }

mrt::Ref<mrt::String> VezozWebRequestBindings::GetErrorDetail(mrt::Object* self)
{
    // Kept in a local so that the empty test and the conversion work on the same text. No detail
    // is reported as null, not as an empty string.
    const core::string detail = RequestOf(self)->GetErrorDetail();
    return detail.empty() ? mrt::Ref<mrt::String>() : NewString(detail);
}

mrt::Ref<mrt::String> VezozWebRequestBindings::GetUrl(mrt::Object* self) { return NewString(RequestOf(self)->GetUrl()); }

int32_t VezozWebRequestBindings::SetUrl(mrt::Object* self, mrt::String* url)
{
    VezozWebRequest* request = RequestOf(self);
    IcallStringArgument text(url);
    return request->SetUrl(text.ToString());
}

int64_t VezozWebRequestBindings::get_responseCode(mrt::Object* self) { return RequestOf(self)->GetResponseCode(); }
bool VezozWebRequestBindings::get_isModifiable(mrt::Object* self) { return RequestOf(self)->IsModifiable(); }
bool VezozWebRequestBindings::get_isDone(mrt::Object* self) { return RequestOf(self)->IsDone(); }
bool VezozWebRequestBindings::get_isNetworkError(mrt::Object* self) { return RequestOf(self)->IsNetworkError(); }
bool VezozWebRequestBindings::get_isHttpError(mrt::Object* self) { return RequestOf(self)->IsHttpError(); }

int32_t VezozWebRequestBindings::SetChunked(mrt::Object* self, bool chunked)
{
    return RequestOf(self)->SetChunkedTransfer(chunked);
}

int32_t VezozWebRequestBindings::InternalSetRequestHeader(mrt::Object* self, mrt::String* name, mrt::String* value)
{
    VezozWebRequest* request = RequestOf(self);
    // Both converted strings have to live until the call returns, because it receives pointers
    // into the two of them. As C strings, name and value end at their first zero byte.
    IcallStringArgument nameText(name);
    IcallStringArgument valueText(value);
    return request->SetRequestHeader(nameText.ToString().c_str(), valueText.ToString().c_str());
}

// A null handler is a valid argument and reaches the request as null; only a null request wrapper
// raises.
int32_t VezozWebRequestBindings::SetUploadHandler(mrt::Object* self, mrt::Object* handler)
{
    VezozWebRequest* request = RequestOf(self);
    return request->SetUploadHandler(OptionalHandler<UploadHandler>(handler));
}

int32_t VezozWebRequestBindings::SetDownloadHandler(mrt::Object* self, mrt::Object* handler)
{
    VezozWebRequest* request = RequestOf(self);
    return request->SetDownloadHandler(OptionalHandler<DownloadHandler>(handler));
}

void UploadHandlerBindings::Release(mrt::Object* self) { ScriptingBindingHandleSelf<UploadHandler>(self)->Release(); }

void UploadHandlerBindings::InternalSetContentType(mrt::Object* self, mrt::String* type)
{
    UploadHandler* handler = ScriptingBindingHandleSelf<UploadHandler>(self);
    IcallStringArgument text(type);
    handler->SetContentType(text.ToString().c_str(), text.ToString().size());
}

void* UploadHandlerRawBindings::Create(mrt::Object* managed, mrt::Array<uint8_t>* bytes)
{
    // A null array and an empty one are treated alike: the handler is created with no data and
    // length 0, so the array's data pointer is not asked for.
    if (bytes == nullptr || bytes->LongLength() == 0)
        return UploadHandlerRaw::Create(managed, nullptr, 0);
    return UploadHandlerRaw::Create(managed, bytes->Data(), (uint64_t)bytes->LongLength());
}

void* UploadHandlerFileBindings::Create(mrt::Object* managed, mrt::String* path)
{
    // Answers null as an unusable file would, in the same way as the download side.
    if (path == nullptr)
        return nullptr;
    IcallStringArgument text(path);
    return UploadHandlerFile::Create(managed, text.ToString().c_str());
}

// May be called repeatedly and from several threads: call_once runs the registration a single
// time, and later callers return once it is complete.
void RegisterVezozWebRequestBindings()
{
    static std::once_flag s_Registered;
    std::call_once(s_Registered, [] {
// The include below expands inside the lambda body, so the list has to be named directly before
// it.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/VezozWebRequestModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
    });
}
