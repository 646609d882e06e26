#pragma once
// Stores a command line for the length of a test and empties it afterwards.
// Header-only: the binaries that use it link the core library themselves.
#include <string>
#include <vector>

#include "Runtime/Core/CommandLine.h"

namespace orvix::test
{
class CommandLineScope
{
public:
    CommandLineScope() = default;
    // The program path comes first, as in a real command line.
    explicit CommandLineScope(std::vector<std::string> arguments) { Use(std::move(arguments)); }
    ~CommandLineScope() { SetupCommandLine(0, nullptr); }
    CommandLineScope(const CommandLineScope&) = delete;
    CommandLineScope& operator=(const CommandLineScope&) = delete;

    void Use(std::vector<std::string> arguments)
    {
        m_Arguments = std::move(arguments);
        m_Pointers.clear();
        for (const std::string& argument : m_Arguments)
            m_Pointers.push_back(argument.c_str());
        SetupCommandLine(static_cast<int32_t>(m_Pointers.size()), m_Pointers.data());
    }

    // The array handed to the store.
    const char* const* Argv() const { return m_Pointers.data(); }

private:
    std::vector<std::string> m_Arguments;
    std::vector<const char*> m_Pointers;
};
} // namespace orvix::test
