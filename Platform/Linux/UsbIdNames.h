#pragma once
// Vendor and product names from the system's USB ID database ("usb.ids"),
// for naming game controllers by the IDs in their SDL joystick GUIDs.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"

// The places the database is looked for, in order.
inline constexpr const char* kUsbIdDatabasePaths[] = {"/var/lib/usbutils/usb.ids", "/usr/share/misc/usb.ids",
                                                      "/usr/share/hwdata/usb.ids"};

// Adds the vendor and product lines of the database text to the name
// tables; a product ID listed under several vendors keeps the last name.
void ParseUsbIdDatabase(const char* text, size_t size);
// False when the file cannot be read whole.
bool LoadUsbIdDatabase(const EngineString& path);

// Manufacturer and product by the vendor and product IDs at bytes 4 and 8 of
// the GUID, the version at byte 12 in decimal. Loads the first database of
// kUsbIdDatabasePaths that exists when nothing is loaded yet; false, the
// texts untouched, when none can be read.
bool LookUpUsbNames(const uint8_t (&guid)[16], EngineString& manufacturer, EngineString& product,
                    EngineString& version);
// The same, looking for the database in the given places.
bool LookUpUsbNamesIn(const char* const* paths, size_t pathCount, const uint8_t (&guid)[16],
                      EngineString& manufacturer, EngineString& product, EngineString& version);

// The tables emptied; the next lookup loads the database again.
void ClearUsbNames();
size_t GetUsbVendorNameCount();
size_t GetUsbProductNameCount();
