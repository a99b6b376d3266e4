#pragma once

#include <QString>

// A port name as the user types it: a local device ("/dev/ttyUSB0", "COM3")
// or a serial port shared over the network, as ser2net serves one:
//   rfc2217://host:port   telnet with the COM-PORT-OPTION (the rate is set remotely)
//   socket://host:port    raw TCP (the far end's rate is its own)
// The host may be a name, a dotted address or an IPv6 address in brackets.
struct PortName {
    enum class Kind { Device, Rfc2217, Socket };
    Kind kind = Kind::Device;
    QString device; // Device: the name as given
    QString host;   // network kinds: without brackets
    quint16 port = 0;

    bool IsNetwork() const { return kind != Kind::Device; }
};

// Reads a name; a network name that is malformed gives false and, in *error,
// what is wrong in words for the user. Anything without a "scheme://" is a
// device name.
bool ParsePortName(const QString& text, PortName* out, QString* error = nullptr);
// Whether the text names a network port (starts with one of the schemes),
// well formed or not.
bool LooksLikeNetworkPort(const QString& text);
