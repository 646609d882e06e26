#pragma once
// The calls that libraries below the player leave open for it, installed in
// one place at start-up, after the runtime initialisers and before the job
// system starts.
void InstallPlayerHooks();
