#pragma once

// A plain shell connection for the tests of the modules that post to the
// loopback server: each hop runs on the URL connection and reports to the
// transport in the order the shell promises. A body is sent whole (a
// streamed one is gathered first); redirects are handed back; nothing is
// asked of certificates or credentials. The shell's own connection, with
// those, is tested beside the shell.

// Makes these connections the transport's until SetShellConnectionFactory(nullptr).
void InstallLoopbackConnection();
