#include "Platform/Linux/SingleInstanceLock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Logging/LogMessage.h"

SingleInstanceLock::SingleInstanceLock(const EngineString& folder) : m_Path(JoinPath(folder, EngineString("Lock")))
{
    // Read and write for the owner only: the lock file is no program.
    m_File = open(m_Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_File < 0)
        LogPrintf("Error opening %s: %s\n", m_Path.c_str(), strerror(errno));
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_File >= 0)
        close(m_File);
}

bool SingleInstanceLock::IsHeldByAnotherInstance()
{
    if (m_File < 0 || m_Held)
        return false;
    if (flock(m_File, LOCK_EX | LOCK_NB) == 0)
    {
        m_Held = true;
        return false;
    }
    if (errno != EWOULDBLOCK)
        LogPrintf("Error acquiring lock on %s: %s\n", m_Path.c_str(), strerror(errno));
    return true;
}
