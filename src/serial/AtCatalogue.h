#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

// The module's common commands, grouped, each with its syntax and one line
// of meaning, for the console's picker (and any other front end). No widgets.
class AtCatalogue {
    Q_DECLARE_TR_FUNCTIONS(AtCatalogue)
public:
    struct Entry {
        QString group;   // translated group name
        QString syntax;  // as the manual writes it: "AT+CMGR=<index>"
        QString command; // what goes into the buffer: "AT+CMGR=1"
        QString meaning; // translated, one line
    };
    static QList<Entry> Entries();
    // Whether an entry matches a search text: any of its syntax, command,
    // meaning or group holds every blank-separated word, case ignored.
    static bool Matches(const Entry& e, const QString& search);
};
