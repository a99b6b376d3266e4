#pragma once

#include <QCoreApplication>

// The translation context of quillet-cli's own texts.
class QuilletCli {
    Q_DECLARE_TR_FUNCTIONS(QuilletCli)
};
