#pragma once

#include "cli/CliOptions.h"
#include "health/ModuleHealth.h"

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

class PortSession;
class ModuleSequence;
class AtSequence;

// Exit codes of quillet-cli.
enum CliExit {
    kExitOk = 0,
    kExitModule = 1,  // the module answered with an error, or not in time; health not good
    kExitUsage = 2,
    kExitPort = 3,    // a port cannot be opened
    kExitInterrupted = 130, // SIGINT (Ctrl-C), as a shell reports 128 + the signal
    kExitTerminated = 143,  // SIGTERM
};

// Runs one command of quillet-cli on its ports, in one event loop, and
// prints the results (human-readable or JSON lines) in the order of the
// ports as they come. Exec() returns the exit code.
class CliRunner : public QObject {
    Q_OBJECT
public:
    explicit CliRunner(const CliOptions& options, QObject* parent = nullptr);
    ~CliRunner() override;

    int Exec();

    // One port's work (cli/CliJob.h).
    struct Job;

private:
    void StartJob(Job& job);
    void OnJobFinished(Job& job);
    void PrintReady();
    void Report(Job& job);
    void ReportIdentify(Job& job);
    void ReportHealth(Job& job);
    void ReportAt(Job& job);
    void StartSms(Job& job);
    void StartSmsSend(Job& job);
    bool SendableSmsText();
    void ReportSms(Job& job);
    void ReportMessages(Job& job, const std::vector<struct SmsStoreEntry>& entries);
    void ReportSmsSend(Job& job);
    void ReportSmsSendFailed(Job& job, const QStringList& explanation);
    // A send's JSON fields: where it went and the parts that went.
    class QJsonObject SendJson(const Job& job, int partsSent) const;
    void ReportFailure(Job& job, const QString& error, const QStringList& explanation);
    void OnUnsolicited(Job& job, const QByteArray& line);
    void StartCall(Job& job);
    void ReportCall(Job& job);
    void StartSignalWatch(Job& job);
    void ReportReading(Job& job);
    void OnInterruptPoll();
    void OnInterruptAnswered();
    void ReportSmsSendInterrupted(Job& job);
    int PromptMs(const Job& job) const;
    void Finish();
    void Out(const QString& text);
    void Err(const QString& text);
    void OutJson(const class QJsonObject& object);
    bool Progressing() const;

    CliOptions m_options;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::size_t m_printed = 0; // jobs reported, in port order
    QTimer m_interruptPoll;
    class QEventLoop* m_loop = nullptr;
    int m_exit = kExitOk;
    bool m_interrupted = false;
    int m_signal = 0;         // the signal that interrupted the run
    std::size_t m_unanswered = 0; // ports whose interrupted exchange has not ended yet
    bool m_finishing = false;
};

// Installs SIGINT and SIGTERM handlers that ask the runner to stop.
void InstallStopHandlers();
