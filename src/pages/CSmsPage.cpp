#include "pages/CSmsPage.h"

CSmsPage::CSmsPage(QWidget* parent) : CPageDialog(parent) {}
