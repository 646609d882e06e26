#include "Platform/Linux/InstanceLockFile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Logging/LogMessage.h"

InstanceLockFile::InstanceLockFile(const EngineString& folder) : path(JoinPath(folder, EngineString("Lock")))
{
    // As creat does, but kept from child processes: a program the player
    // starts must not hold the lock after the player has ended.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (fd < 0)
        LogPrintf("Error opening %s: %s\n", path.c_str(), strerror(errno));
}

InstanceLockFile::~InstanceLockFile()
{
    if (fd == -1)
        return;
    flock(fd, LOCK_UN | LOCK_NB);
    close(fd);
}

bool InstanceLockFile::IsAnotherInstanceRunning()
{
    if (fd == -1)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;
    if (errno != EWOULDBLOCK)
        LogPrintf("Error acquiring lock on %s: %s\n", path.c_str(), strerror(errno));
    return true;
}
