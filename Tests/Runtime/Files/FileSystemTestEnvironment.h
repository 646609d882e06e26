#pragma once
// The engine core creates the file system at start-up; test binaries that
// reach files include this header, which creates it once before the tests run.
#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem.h"

namespace orvix::test
{
class FileSystemEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { CreateFileSystem(); }
    void TearDown() override { DestroyFileSystem(); }
};

inline ::testing::Environment* const g_FileSystemEnvironment =
    ::testing::AddGlobalTestEnvironment(new FileSystemEnvironment);
} // namespace orvix::test
