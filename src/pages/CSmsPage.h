#pragma once

#include "platform/PageDialog.h"

// The SMS page. Its controls and sequence arrive with the SMS feature.
class CSmsPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CSmsPage(QWidget* parent = nullptr);
};
