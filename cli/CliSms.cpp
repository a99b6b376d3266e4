// quillet-cli's sms commands.
#include "cli/CliRunner.h"

#include "cli/PortSession.h"
#include "cli/QuilletCli.h"

void CliRunner::StartSms(Job& job) {
    (void)job;
}

void CliRunner::ReportSms(Job& job) {
    (void)job;
}
