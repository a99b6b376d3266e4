#include "pages/CMmsPage.h"

CMmsPage::CMmsPage(QWidget* parent) : CPageDialog(parent) {}
