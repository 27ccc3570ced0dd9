#pragma once

// The log entries of the allocators, in one place: allocation code must not
// allocate while it reports, so the messages are fixed texts or formatted on
// the stack.
enum AllocatorMessageMode
{
    kAllocatorMessageError = 0x1,
    kAllocatorMessageFatal = 0x11,
    kAllocatorMessageWarning = 0x200,
    kAllocatorMessageWarningNoStackTrace = 0x40200,
    kAllocatorMessageFatalReport = 0x8011,
};

void ReportAllocatorMessage(const char* message, int mode);
void ReportAllocatorMessageFormat(int mode, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Plain console output of an already formatted text.
void PrintAllocatorConsole(const char* text);
