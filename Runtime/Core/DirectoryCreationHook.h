#pragma once
// The file utilities sit above this library; code here that must create a
// folder (the log files) reaches them through the function they register.
class EngineString;

using CreateDirectoryRecursiveFunction = bool (*)(const EngineString& path);

void SetCreateDirectoryRecursiveHook(CreateDirectoryRecursiveFunction function);
// False while no file system has registered.
bool CreateDirectoryRecursiveThroughHook(const EngineString& path);
