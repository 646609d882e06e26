// Program entry of the standalone player. The start-up sequence grows here as
// the subsystems it calls are built; today the player has nothing to start.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fputs("Orvix player: no engine subsystem is started yet; nothing to run.\n", stdout);
    return 0;
}
