#pragma once

// The result codes every part of a web request shares, and the two fixed
// text tables scripts see: one for result codes, one for HTTP status codes.

#include <cstdint>

enum VezozWebRequestError : int32_t
{
    kWebErrorOK = 0,
    kWebErrorOKCached = 1,
    kWebErrorUnknown = 2,
    kWebErrorSDKError = 3,
    kWebErrorUnsupportedProtocol = 4,
    kWebErrorMalformattedUrl = 5,
    kWebErrorCannotResolveProxy = 6,
    kWebErrorCannotResolveHost = 7,
    kWebErrorCannotConnectToHost = 8,
    kWebErrorAccessDenied = 9,
    kWebErrorGenericHttpError = 10,
    kWebErrorWriteError = 11,
    kWebErrorReadError = 12,
    kWebErrorOutOfMemory = 13,
    kWebErrorTimeout = 14,
    kWebErrorHTTPPostError = 15,
    kWebErrorSSLCannotConnect = 16,
    kWebErrorAborted = 17,
    kWebErrorTooManyRedirects = 18,
    kWebErrorReceivedNoData = 19,
    kWebErrorSSLNotSupported = 20,
    kWebErrorFailedToSendData = 21,
    kWebErrorFailedToReceiveData = 22,
    kWebErrorSSLCertificateError = 23,
    kWebErrorSSLCipherNotAvailable = 24,
    kWebErrorSSLCACertError = 25,
    kWebErrorUnrecognizedContentEncoding = 26,
    kWebErrorLoginFailed = 27,
    kWebErrorSSLShutdownFailed = 28,
    kWebErrorRedirectLimitInvalid = 29,
    kWebErrorInvalidRedirect = 30,
    kWebErrorCannotModifyRequest = 31,
    kWebErrorHeaderNameContainsInvalidCharacters = 32,
    kWebErrorHeaderValueContainsInvalidCharacters = 33,
    kWebErrorCannotOverrideSystemHeaders = 34,
    kWebErrorAlreadySent = 35,
    kWebErrorInvalidMethod = 36,
    kWebErrorNotImplemented = 37,
    kWebErrorNoInternetConnection = 38,
};

// Codes below this are success; the first code at or above it wins.
constexpr int64_t kWebErrorFirstFailure = kWebErrorUnknown;

// Null for 0, 1 and anything outside 2..38.
const char* GetWebErrorString(int64_t code);
// The reason phrase of an HTTP status, "Unknown HTTP status" for the rest.
const char* GetHTTPStatusString(int64_t status);
