#pragma once
// An exclusive lock on the file "Lock" in a folder, held for the life of the
// process, that tells whether another player of the same game runs.
#include "Runtime/Core/EngineString.h"

class InstanceLockFile
{
public:
    // Creates (or truncates) the file; "Error opening %s: %s\n" when that
    // fails, and the lock then never blocks.
    explicit InstanceLockFile(const EngineString& folder);
    virtual ~InstanceLockFile();
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    // Takes the lock without waiting (and keeps it); true when another
    // process holds it, or when taking it fails for another reason
    // ("Error acquiring lock on %s: %s\n").
    bool IsAnotherInstanceRunning();

    EngineString path;
    int fd = -1;
};
