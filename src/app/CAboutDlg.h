#pragma once

#include <QDialog>

class QPlainTextEdit;

// The about box: product name, usage and licence notice.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static QString NoticeText();

    QPlainTextEdit* m_editNotice = nullptr;
};
