#pragma once

#include <QByteArrayView>

#include <optional>
#include <vector>

// Small readers of the fields of one information line from the module
// ("+CSQ: 20,0", "+CREG: 1,\"1A2B\",\"0C3D\""), shared by the health check and
// the reply explainer. They never read past the view they are given.
namespace replyfields {

bool IsBlank(char c);
QByteArrayView TrimBlanks(QByteArrayView s);

// The text after "<tag>" (which ends in a colon), blanks trimmed; empty when
// the line is not that reply.
std::optional<QByteArrayView> ValueOf(QByteArrayView line, QByteArrayView tag);

// Comma-separated fields, commas inside double quotes kept; each trimmed.
// Empty when a quote is left open.
std::optional<std::vector<QByteArrayView>> Fields(QByteArrayView value);

// A decimal number of one to maxDigits digits (at most 9).
std::optional<int> Number(QByteArrayView field, int maxDigits = 3);

// The text between the quotes of a quoted field; empty when not quoted or
// when it holds another quote.
std::optional<QByteArrayView> Quoted(QByteArrayView field);

} // namespace replyfields
