#pragma once

// What the MMS page puts on the line for one send with the default fields.

#include "pages/CMmsPage.h"
#include "support/MmsPictures.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace mmstest {

// "彩信测试" with its byte-order mark.
inline const QByteArray kTitlePayload = QByteArray::fromHex("FFFE695FE14F4B6DD58B");
inline const QString kDefaultText = QStringLiteral("Quillet SIM900 彩信测试");

// From ATE0 to the open edit buffer.
inline QList<QByteArray> SetUpCommands() {
    return {"ATE0\r\n",
            "AT+CMMSTERM\r\n",
            "AT+CMMSINIT\r\n",
            "AT+CMMSCURL=\"mmsc.monternet.com\"\r\n",
            "AT+CMMSCID=1\r\n",
            "AT+CMMSPROTO=\"10.0.0.172\",80\r\n",
            "AT+CMMSSENDCFG=6,3,0,0,2,4\r\n",
            "AT+SAPBR=3,1,\"Contype\",\"GPRS\"\r\n",
            "AT+SAPBR=1,1\r\n",
            "AT+SAPBR=2,1\r\n",
            "AT+CMMSEDIT=1\r\n"};
}

// After the picture: text, title, recipient, send, close.
inline QList<QByteArray> ComposeCommands(const QString& text = kDefaultText) {
    const QByteArray textPayload = Utf16LeWithBom(text + CMmsPage::Footer());
    return {"AT+CMMSDOWN=\"TEXT\"," + QByteArray::number(textPayload.size()) + ",10000\r\n",
            textPayload,
            "AT+CMMSDOWN=\"TITLE\",10,10000\r\n",
            kTitlePayload,
            "AT+CMMSRECP=\"13800138000\"\r\n",
            "AT+CMMSSEND\r\n",
            "AT+CMMSEDIT=0\r\n"};
}

inline QByteArray Joined(const QList<QByteArray>& parts) {
    QByteArray out;
    for (const QByteArray& p : parts)
        out += p;
    return out;
}

} // namespace mmstest
