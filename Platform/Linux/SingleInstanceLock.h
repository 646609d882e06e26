#pragma once
// An exclusive lock on the file "Lock" in a folder, held for the life of the
// process, that tells whether another player of the same game runs.
#include "Runtime/Core/EngineString.h"

class SingleInstanceLock
{
public:
    // Opens or creates the file; "Error opening %s: %s\n" when that fails,
    // and the lock then never blocks.
    explicit SingleInstanceLock(const EngineString& folder);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock when it is free (and keeps it); true when another
    // process holds it or taking it fails ("Error acquiring lock on %s: %s\n").
    bool IsHeldByAnotherInstance();

private:
    EngineString m_Path;
    int m_File = -1;
    bool m_Held = false;
};
