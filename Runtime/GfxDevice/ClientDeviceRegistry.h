#pragma once
// The client devices made for graphics-job threads in front of the main
// device. None are made yet, so releasing them finds an empty registry.

class ClientDeviceRegistry
{
public:
    // Releases every client device of the main device.
    static void ReleaseAll();
};
