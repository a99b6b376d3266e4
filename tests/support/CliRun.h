#pragma once

// quillet-cli run as a script runs it, for the client's end-to-end tests;
// the test defines QUILLET_CLI_EXE.
#include "support/SimProgram.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace testsupport {

struct CliResult {
    int exit = -1;
    QString out;
    QString err;
    // stdout read as JSON lines.
    QList<QJsonObject> Objects() const {
        QList<QJsonObject> list;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            list << QJsonDocument::fromJson(line.toUtf8()).object();
        return list;
    }
};

// Runs quillet-cli to its end, in Chinese (the source texts) unless the
// arguments choose; `meanwhile` runs once it has started (a simulator in
// this process may need to act), in `started` when given.
inline CliResult RunCli(QStringList args, QProcess* started = nullptr, const std::function<void()>& meanwhile = {}) {
    if (!args.join(QLatin1Char(' ')).contains(QStringLiteral("--lang")))
        args.prepend(QStringLiteral("--lang=zh"));
    QProcess own;
    QProcess& cli = started ? *started : own;
    cli.start(QStringLiteral(QUILLET_CLI_EXE), args);
    if (meanwhile)
        meanwhile();
    CliResult r;
    if (!cli.waitForFinished(kSimGenerous * 3)) {
        cli.kill();
        cli.waitForFinished();
    }
    r.exit = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    r.out = QString::fromUtf8(cli.readAllStandardOutput());
    r.err = QString::fromUtf8(cli.readAllStandardError());
    return r;
}

// A usage refusal: exit 2, the reason on standard error, nothing on
// standard output.
inline void VerifyRefusedAsUsage(const QStringList& args, const QString& said) {
    const CliResult r = RunCli(args);
    QCOMPARE(r.exit, 2);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

} // namespace testsupport
