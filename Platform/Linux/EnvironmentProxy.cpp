#include "Platform/Linux/EnvironmentProxy.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
const char* ProxyVariable(const char* upperCase, const char* lowerCase)
{
    const char* value = std::getenv(upperCase);
    return value != nullptr ? value : std::getenv(lowerCase);
}
} // namespace

bool GetProxyFromEnvironment(const EngineString& url, EngineString& proxy, EngineString& credentials)
{
    const std::string_view address(url.c_str(), url.size());
    if (address.size() < 7)
        return false;
    const char* value = nullptr;
    if (address.starts_with("http://"))
        value = ProxyVariable("HTTP_PROXY", "http_proxy");
    else if (address.starts_with("https://"))
        value = ProxyVariable("HTTPS_PROXY", "https_proxy");
    else
        return false;
    if (value == nullptr)
        return false;

    const std::string_view text(value, std::strlen(value));
    const size_t scheme = text.find("://");
    if (text.size() <= 2 || scheme == std::string_view::npos)
        return false;
    const size_t hostStart = scheme + 3;
    const size_t at = text.find('@', hostStart);
    if (at == std::string_view::npos)
    {
        proxy = EngineString(text.data(), text.size(), kMemString);
        return true;
    }
    credentials = EngineString(text.data() + hostStart, at - hostStart, kMemString);
    EngineString withoutCredentials(text.data(), hostStart, kMemString);
    withoutCredentials.append(text.data() + at + 1, text.size() - at - 1);
    proxy = withoutCredentials;
    return true;
}
