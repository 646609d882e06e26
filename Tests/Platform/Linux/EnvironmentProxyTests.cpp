#include "Platform/Linux/EnvironmentProxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
constexpr const char* kVariables[] = {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy"};

// The four proxy variables as one case sets them; the old values come back.
class ProxyEnvironment
{
public:
    ProxyEnvironment(const char* const (&values)[4])
    {
        for (int i = 0; i < 4; ++i)
        {
            const char* old = std::getenv(kVariables[i]);
            m_Had[i] = old != nullptr;
            m_Old[i] = old != nullptr ? old : "";
            if (values[i] != nullptr)
                setenv(kVariables[i], values[i], 1);
            else
                unsetenv(kVariables[i]);
        }
    }
    ~ProxyEnvironment()
    {
        for (int i = 0; i < 4; ++i)
        {
            if (m_Had[i])
                setenv(kVariables[i], m_Old[i].c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    bool m_Had[4] = {};
    std::string m_Old[4];
};

struct ProxyCase
{
    const char* name;
    const char* url;
    // HTTP_PROXY, http_proxy, HTTPS_PROXY, https_proxy.
    const char* values[4];
    bool found;
    const char* proxy;
    const char* credentials;
};

const ProxyCase kCases[] = {
    {"upper case wins", "http://example.org/", {"http://upper:1", "http://lower:2", nullptr, nullptr}, true,
     "http://upper:1", "(kept)"},
    {"lower case alone", "http://example.org/", {nullptr, "http://lower:2", nullptr, nullptr}, true, "http://lower:2",
     "(kept)"},
    {"scheme in capitals", "HTTPS://h", {"http://p:1", "http://p:1", "http://p:1", "http://p:1"}, false, "(kept)",
     "(kept)"},
    {"https with only http_proxy", "https://example.org/", {nullptr, "http://p:1", nullptr, nullptr}, false, "(kept)",
     "(kept)"},
    {"https lower case", "https://example.org/", {nullptr, nullptr, nullptr, "https://secure:443"}, true,
     "https://secure:443", "(kept)"},
    {"credentials taken out", "http://example.org/", {"http://user:pw@host:3128", nullptr, nullptr, nullptr}, true,
     "http://host:3128", "user:pw"},
    {"first at sign after the scheme", "http://x.org", {"http://a@b@host:1", nullptr, nullptr, nullptr}, true,
     "http://b@host:1", "a"},
    {"host and port only", "http://example.org/", {"host:3128", nullptr, nullptr, nullptr}, false, "(kept)",
     "(kept)"},
    {"a bare scheme separator", "http://example.org/", {"://", nullptr, nullptr, nullptr}, true, "://", "(kept)"},
    {"two characters", "http://example.org/", {"h:", nullptr, nullptr, nullptr}, false, "(kept)", "(kept)"},
    {"no variable", "http://example.org/", {nullptr, nullptr, nullptr, nullptr}, false, "(kept)", "(kept)"},
    {"short url", "http:/", {"http://p:1", nullptr, nullptr, nullptr}, false, "(kept)", "(kept)"},
    {"other scheme", "ftp://example.org/", {"http://p:1", "http://p:1", "http://p:1", "http://p:1"}, false,
     "(kept)", "(kept)"},
};

TEST(EnvironmentProxyTest, TheProxyComesFromTheVariableOfTheUrlsScheme)
{
    for (const ProxyCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ProxyEnvironment environment(c.values);
        EngineString proxy("(kept)");
        EngineString credentials("(kept)");
        EXPECT_EQ(GetProxyFromEnvironment(EngineString(c.url), proxy, credentials), c.found);
        EXPECT_STREQ(proxy.c_str(), c.proxy);
        EXPECT_STREQ(credentials.c_str(), c.credentials);
    }
}
} // namespace
