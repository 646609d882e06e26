#pragma once
// The TLS library of web requests, started by a runtime entry before any
// transfer runs. Releases before 1.1 also need a lock per library lock and
// the thread callbacks, which this entry installs and its clean-up removes;
// later releases lock by themselves.

// Whether the runtime entry has started the TLS library since the last
// clean-up.
bool IsWebRequestTLSInitialized();
