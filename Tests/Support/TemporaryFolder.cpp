#include "Tests/Support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace orvix::test
{
TemporaryFolder::TemporaryFolder()
{
    std::string base = std::filesystem::temp_directory_path().string() + "/orvix-test-XXXXXX";
    char* made = ::mkdtemp(base.data());
    if (made == nullptr)
        ADD_FAILURE() << "could not create a temporary folder under " << base;
    m_Path = base;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

std::string TemporaryFolder::WriteFile(const std::string& name, const std::string& bytes) const
{
    std::string path = PathOf(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TemporaryFolder::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace orvix::test
