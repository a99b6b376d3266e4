#include "pages/CTcpIpPage.h"

CTcpIpPage::CTcpIpPage(QWidget* parent) : CPageDialog(parent) {}
