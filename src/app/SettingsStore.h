#pragma once

#include <QString>

class QSettings;
class QWidget;

// Remembers between runs what a user would otherwise type again at every
// start: the port and baud rate, the SMS centre and recipient, the MMS and
// TCP/IP fields, the console's recent commands, the zone of the log's times,
// and the window size. It finds the widgets in the main window by their
// object names (the console by its class), so the pages know nothing of it;
// a value that is missing, of the wrong kind or not acceptable to its field
// leaves the field's default in place.
class SettingsStore {
public:
    explicit SettingsStore(QWidget* window) : m_window(window) {}

    // Sets the fields from the settings; returns how many were taken.
    int Restore(QSettings& settings) const;
    void Save(QSettings& settings) const;

    // A value longer than this is not a setting anyone typed.
    static constexpr int kMaxTextLength = 4096;

private:
    QWidget* m_window;
};
