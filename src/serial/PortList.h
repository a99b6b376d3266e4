#pragma once

#include <QStringList>

// Names of the serial ports present, as the port can open them.
QStringList ListPresentPorts();

// The platform's usual port names, present or not: COM1..COM254 on Windows;
// on Linux /dev/ttyS0..31, /dev/ttyUSB0..15 and /dev/ttyACM0..15.
QStringList ListUsualPortNames();
