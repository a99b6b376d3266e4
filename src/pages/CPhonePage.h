#pragma once

#include "pages/CPageDialog.h"

// The phone page. Its controls and sequence arrive with the phone feature.
class CPhonePage : public CPageDialog {
    Q_OBJECT
public:
    explicit CPhonePage(QWidget* parent = nullptr);
};
