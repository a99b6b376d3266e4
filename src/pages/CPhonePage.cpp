#include "pages/CPhonePage.h"

CPhonePage::CPhonePage(QWidget* parent) : CPageDialog(parent) {}
