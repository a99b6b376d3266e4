#pragma once

#include <QStringList>

#include <functional>

// Names of the serial ports present, as the port can open them, in the order
// the system enumerates them (never re-sorted: as text, ttyS10 would come
// before ttyS2).
QStringList ListPresentPorts();

// The platform's usual port names, present or not, by number within each
// family: COM1..COM254 on Windows; on Linux /dev/ttyS0..31, /dev/ttyUSB0..15
// and /dev/ttyACM0..15.
QStringList ListUsualPortNames();

// Where ListPresentPorts takes the system's enumeration from; returns the
// previous source. Tests put a list of their own here.
using PortEnumerator = std::function<QStringList()>;
PortEnumerator SetPortEnumerator(PortEnumerator enumerate);
