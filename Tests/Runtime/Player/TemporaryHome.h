#pragma once
// Points HOME at a folder of the test's own, with empty player preferences,
// and puts the old value back afterwards.
#include <cstdlib>
#include <string>

#include "Platform/Linux/PlayerPrefsFolder.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Tests/Support/TemporaryFolder.h"

namespace orvix::test
{
class TemporaryHome
{
public:
    TemporaryHome()
    {
        const char* home = std::getenv("HOME");
        m_HadHome = home != nullptr;
        m_Home = home != nullptr ? home : "";
        setenv("HOME", m_Folder.Path().c_str(), 1);
        ForgetUserFolders();
        PlayerPrefsStore::Reset();
    }
    ~TemporaryHome()
    {
        PlayerPrefsStore::Reset();
        ForgetUserFolders();
        if (m_HadHome)
            setenv("HOME", m_Home.c_str(), 1);
        else
            unsetenv("HOME");
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::string& Path() const { return m_Folder.Path(); }
    std::string UserFolder() const { return m_Folder.Path() + "/.config/orvix3d/unknown/unknown"; }

private:
    TemporaryFolder m_Folder;
    bool m_HadHome = false;
    std::string m_Home;
};
} // namespace orvix::test
