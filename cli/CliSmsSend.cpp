// quillet-cli's sms send.
#include "cli/CliJob.h"
#include "cli/CliRunner.h"
#include "cli/QuilletCli.h"

void CliRunner::StartSmsSend(Job& job) {
    job.done = true;
    ReportFailure(job, QStringLiteral("sms send"), {});
}

void CliRunner::ReportSmsSend(Job& job) { (void)job; }
