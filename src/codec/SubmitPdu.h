#pragma once

#include <QByteArray>

// An SMS-SUBMIT PDU in hex, service-centre address in front, as AT+CMGS takes
// it in PDU mode, and the TPDU length (octets without the service-centre part)
// that AT+CMGS announces.
struct SubmitPdu {
    QByteArray pdu;
    int tpduLength = 0;
};

// Builds the PDU from the centre and recipient as typed in the SMS page (the
// first character of each, normally "+", is dropped; the rest is copied into
// semi-octets unchecked) and GBK text sent as UCS-2. Both numbers are marked
// international; validity period relative, four days. TP-UDL is the user
// data's octet count modulo 256.
SubmitPdu BuildSubmitPdu(const QByteArray& centre, const QByteArray& recipient,
                         const QByteArray& text);
