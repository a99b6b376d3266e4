#pragma once

#include <QByteArray>

// Whether `part` is a subsequence of `whole`: a party's bytes keep the
// order they came in.
inline bool InOrder(const QByteArray& part, const QByteArray& whole) {
    qsizetype j = 0;
    for (qsizetype i = 0; i < whole.size() && j < part.size(); ++i)
        if (whole[i] == part[j])
            ++j;
    return j == part.size();
}
