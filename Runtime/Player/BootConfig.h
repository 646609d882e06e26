#pragma once
// The player's reading of "boot.config": the data folder's file merged with
// the command line into the process's boot options (Runtime/Core's store).
class EngineString;

// False, after the warning, when the file cannot be read: the options are
// then the command line's alone.
bool LoadPlayerBootConfig(const EngineString& dataFolder, int argc, const char* const* argv);
