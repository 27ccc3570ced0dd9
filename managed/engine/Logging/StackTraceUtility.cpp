/*
 * Builds the text of managed stack traces and exception chains. Frames come from the caller or
 * from an installable capture function, and ExtractFormattedStackTrace writes a line for each
 * known one; ExtractStringFromExceptionInternal joins the traces of a chain and adds the current
 * stack through the same formatter. The project folder and the capture function are shared by the
 * whole program, the first under a mutex, the second as an atomic.
 */
#include "managed/engine/Logging/StackTraceUtility.h"

#include <atomic>
#include <mutex>

namespace VezozEngine
{
    namespace
    {
        const char* const kNamespaceSeparator = ".";
        const char* const kClassMethodSeparator = ":";
        const char* const kOpenBracket = "(";
        const char* const kCloseBracket = ")";
        const char* const kParameterSeparator = ", ";
        const char* const kLocationOpen = " (at ";
        const char* const kLineBreak = "\n";
        const char* const kMessageSeparator = ": ";
        const char* const kRethrowPrefix = "Rethrow as ";
        // Paths are compared with forward slashes whatever wrote them.
        const char* const kPathSeparatorFrom = "\\";
        const char* const kPathSeparatorTo = "/";

        std::mutex s_FolderMutex;
        std::string s_ProjectFolder;
        std::atomic<StackCaptureFunction> s_Capture{nullptr};

        std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
        {
            // The search resumes behind the inserted text, so a replacement that contains the
            // searched text is not replaced again. The searched text must not be empty, or the
            // loop would never end.
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
            return text;
        }

        // Frames of the logging front itself keep their line in the trace but get no file
        // location. MonoBehaviour counts only for print, so its other methods keep theirs.
        bool IsEngineLoggingFrame(const StackFrameRecord& frame)
        {
            if (frame.declaringNamespace == "VezozEngine")
            {
                if (frame.declaringClass == "Debug" || frame.declaringClass == "DebugLogger" || frame.declaringClass == "DebugLogHandler")
                    return true;
                if (frame.declaringClass == "MonoBehaviour" && frame.method == "print")
                    return true;
            }
            return frame.declaringNamespace == "VezozEngine.Assertions" && frame.declaringClass == "Assert";
        }

        StackFrameList CaptureCurrent(int32_t skip)
        {
            // Loaded once into a local, so that a swap between the null test and the call cannot
            // make the call go through null.
            StackCaptureFunction capture = s_Capture.load();
            return capture != nullptr ? capture(skip) : StackFrameList();
        }

        bool IsBlank(const std::string& text)
        {
            return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
        }
    }

    void StackTraceUtility::SetProjectFolder(mrt::Ref<mrt::String> folder)
    {
        std::string text = folder ? folder->ToUtf8() : std::string();
        if (!text.empty())
            text = ReplaceAll(text, kPathSeparatorFrom, kPathSeparatorTo);
        // The text is converted before the lock is taken, so the lock covers only the move. A null
        // folder has become an empty text, which turns path shortening off.
        std::lock_guard<std::mutex> lock(s_FolderMutex);
        s_ProjectFolder = std::move(text);
    }

    std::string StackTraceUtility::GetProjectFolder()
    {
        std::lock_guard<std::mutex> lock(s_FolderMutex);
        return s_ProjectFolder;
    }

    StackCaptureFunction StackTraceUtility::SetStackCapture(StackCaptureFunction capture) { return s_Capture.exchange(capture); }

    mrt::Ref<mrt::String> StackTraceUtility::ExtractStackTrace() { return ExtractFormattedStackTrace(CaptureCurrent(1)); }

    mrt::Ref<mrt::String> StackTraceUtility::ExtractFormattedStackTrace(const StackFrameList& trace)
    {
        // One copy serves the whole trace, so a folder set meanwhile cannot shorten some lines and
        // not others.
        const std::string folder = GetProjectFolder();
        std::string text;
        text.reserve(255);
        for (const std::optional<StackFrameRecord>& entry : trace)
        {
            // A missing entry ends the whole call, whereas a frame with an unknown method or class
            // is just passed over below.
            if (!entry)
                mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
            const StackFrameRecord& frame = *entry;
            if (!frame.hasMethod || !frame.hasDeclaringClass)
                continue;
            if (!frame.declaringNamespace.empty())
            {
                text += frame.declaringNamespace;
                text += kNamespaceSeparator;
            }
            text += frame.declaringClass;
            text += kClassMethodSeparator;
            text += frame.method;
            text += kOpenBracket;
            for (size_t i = 0; i < frame.parameterTypes.size(); ++i)
            {
                if (i > 0)
                    text += kParameterSeparator;
                text += frame.parameterTypes[i];
            }
            text += kCloseBracket;
            if (!frame.fileName.empty() && !IsEngineLoggingFrame(frame))
            {
                text += kLocationOpen;
                std::string file = frame.fileName;
                if (!folder.empty() && ReplaceAll(file, kPathSeparatorFrom, kPathSeparatorTo).rfind(folder, 0) == 0)
                    file = file.substr(folder.size());
                text += file;
                text += kClassMethodSeparator;
                text += std::to_string(frame.line);
                text += kCloseBracket;
            }
            text += kLineBreak;
        }
        return mrt::Str(text.c_str());
    }

    void StackTraceUtility::ExtractStringFromExceptionInternal(mrt::Ref<mrt::Object> exception, mrt::Out<mrt::Ref<mrt::String>> message,
                                                               mrt::Out<mrt::Ref<mrt::String>> stackTrace)
    {
        if (!exception)
            mrt::Throw<mrt::ArgumentException>(mrt::Str("ExtractStringFromExceptionInternal called with null exception"));
        mrt::Ref<mrt::Exception> e = mrt::As<mrt::Exception>(exception);
        if (!e)
            mrt::Throw<mrt::ArgumentException>(mrt::Str("ExtractStringFromExceptionInternal called with an object that is not an exception"));

        const mrt::Ref<mrt::String> outerTrace = e->GetStackTrace();
        std::string builder;
        builder.reserve(outerTrace ? 2 * static_cast<size_t>(outerTrace->Length()) : 512);
        std::string lastMessage;
        std::string trace;
        // Walks from the outer exception inwards and puts each inner trace in front. For B "b"
        // with trace T1 around A "a" with trace T2, the first pass gives "Rethrow as B: b" and T1,
        // the second T2, "Rethrow as B: b" and T1, each on a new line; lastMessage ends as "A: a".
        for (mrt::Ref<mrt::Exception> current = e; current; current = current->GetInnerException())
        {
            const mrt::Ref<mrt::String> ownTrace = current->GetStackTrace();
            const std::string ownText = ownTrace ? ownTrace->ToUtf8() : std::string();
            // Empty on the first pass only, since a further pass finds at least the rethrow line.
            trace = trace.empty() ? ownText : ownText + kLineBreak + trace;

            std::string thisMessage = current->GetClass()->Name();
            const mrt::Ref<mrt::String> text = current->GetMessage();
            const std::string messageText = text ? text->ToUtf8() : std::string();
            if (!IsBlank(messageText))
                thisMessage += kMessageSeparator + messageText;
            lastMessage = thisMessage;
            if (current->GetInnerException())
                trace = kRethrowPrefix + thisMessage + kLineBreak + trace;
        }
        // The reporting code's stack follows on a new line; without a capture function it is empty
        // and the text ends with the line break.
        builder += trace;
        builder += kLineBreak;
        builder += ExtractFormattedStackTrace(CaptureCurrent(1))->ToUtf8();
        message = mrt::Str(lastMessage.c_str());
        stackTrace = mrt::Str(builder.c_str());
    }

    void StackTraceUtility::Bind(mrt::ClassBuilder<StackTraceUtility>& c)
    {
        c.Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal);
        c.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
        c.Method("SetProjectFolder", &StackTraceUtility::SetProjectFolder);
    }
}
