#pragma once

#include "pages/CPageDialog.h"

// The MMS page. Its controls and sequence arrive with the MMS feature.
class CMmsPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CMmsPage(QWidget* parent = nullptr);
};
