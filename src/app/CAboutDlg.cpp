/*
 * Builds a fixed-size dialog holding a read-only notice and a default button that accepts it. The
 * constructor lays both out in dialog units turned into pixels for this window, and the static
 * NoticeText supplies the translated text, so it can be had without creating a dialog.
 */
#include "app/CAboutDlg.h"

#include "platform/DialogLook.h"

#include <QPlainTextEdit>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDlg"));
    setWindowTitle(tr("关于 Quillet For SIM900 MMS V1.0"));
    // Set before the first DluToPixels call, because dialog units scale with the dialog's font.
    setFont(platform::DialogFont());

    m_editNotice = new QPlainTextEdit(this);
    m_editNotice->setObjectName(QStringLiteral("editNotice"));
    m_editNotice->setReadOnly(true);
    m_editNotice->setAccessibleName(tr("说明"));
    m_editNotice->setPlainText(NoticeText());
    m_editNotice->setGeometry(platform::DluToPixels(this, 7, 7, 167, 68));

    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName(QStringLiteral("btnAboutOk"));
    ok->setAccessibleName(ok->text());
    ok->setDefault(true);
    ok->setGeometry(platform::DluToPixels(this, 124, 78, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(platform::DluToPixels(this, 0, 0, 181, 99).size());
}

QString CAboutDlg::NoticeText() {
    return tr(
        "Quillet For SIM900 MMS V1.0\n"
        "Quillet 是一个开源的 SIM900 GSM/GPRS 模块测试工具。\n"
        "用法: 在\"配置\"页选择串口和波特率, 打开串口并初始化, 然后使用其他页面的功能。"
        "没有模块时可以使用内置的模拟器。\n"
        "本软件按\"原样\"提供, 不附带任何明示或暗示的担保; 使用、复制、修改和分发的条件以随源代码发布的许可为准。");
}
