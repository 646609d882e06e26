#pragma once
// The HTTP or HTTPS proxy that the environment names for a URL, for the
// web requests that have no proxy of their own.
#include "Runtime/Core/EngineString.h"

// "HTTP_PROXY" (else "http_proxy") for an "http://" URL, "HTTPS_PROXY" (else
// "https_proxy") for an "https://" one; the schemes are matched with case.
// A value of the form "scheme://user:password@host:port" gives the proxy
// without "user:password@" and the credentials "user:password"; the
// credentials are left alone when the value has none. False, with both
// outputs untouched, for other URLs and when no usable value is set (one
// without "://", or of two characters or fewer).
bool GetProxyFromEnvironment(const EngineString& url, EngineString& proxy, EngineString& credentials);
