#pragma once

#include "serial/LineFramer.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// Says in words what a reply of the module means: every "+CME ERROR" and
// "+CMS ERROR" code (numeric, AT+CMEE=1, or verbose, AT+CMEE=2), the common
// information lines (+CSQ, +CREG, +CGREG, +CPIN, +COPS, +CGATT, +CBC, +CCLK,
// STATE:, +CMGS, +CMTI, +CLIP, +CUSD), the plain result codes and the
// module's own reports. For the console, the traffic table's tooltips and the
// command-line client alike: no widgets, no state.
class ReplyExplainer {
    Q_DECLARE_TR_FUNCTIONS(ReplyExplainer)
public:
    // One line without its CR LF (blanks around it are ignored); empty when
    // the line is not a reply this class knows (an echo, data, a PDU).
    static QString ExplainLine(QByteArrayView line);
    // Each known line of CR/LF-framed bytes, in order, one text per line.
    // Lines longer than kLineMax are not replies and are skipped.
    static QStringList ExplainReply(QByteArrayView bytes);

    // The words for an error code, or "未知错误 <n>" when it is in no table.
    static QString CmeErrorText(int code);
    static QString CmsErrorText(int code);
    // The codes that have words of their own, for tests and lists.
    static QList<int> CmeCodes();
    static QList<int> CmsCodes();

    // The module's own state reports ("RDY", "Call Ready", "+CFUN: 1",
    // voltage warnings ...); empty for another line. The main window's status
    // line can say the same through this.
    static QString ModuleReportText(QByteArrayView line);

    static constexpr qsizetype kLineMax = LineFramer::kLineMax;
};
