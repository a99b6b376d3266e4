#pragma once

#include "pages/CPageDialog.h"

// The TCP/IP page. Its controls and sequence arrive with the TCP/IP feature.
class CTcpIpPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CTcpIpPage(QWidget* parent = nullptr);
};
