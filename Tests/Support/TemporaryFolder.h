#pragma once
// A folder of its own for one test, removed with everything in it afterwards.
#include <string>

namespace orvix::test
{
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // Path of a name inside the folder; nothing is created.
    std::string PathOf(const std::string& name) const { return m_Path + "/" + name; }
    // Writes bytes to a file in the folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;
    static std::string ReadFile(const std::string& path);

private:
    std::string m_Path;
};
} // namespace orvix::test
