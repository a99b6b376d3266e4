#pragma once

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "app/TrafficLog.h"
#include "app/TrafficLogView.h"
#include "platform/MessageBox.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QResizeEvent>
#include <QAbstractButton>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

#include <cstring>

#include <memory>

// A main window with a fixed clock whose message boxes are recorded instead
// of shown. Each recorded message also notes how many table rows existed
// when it was shown.
struct AppFixture {
    std::unique_ptr<CMainDlg> dlg;
    QStringList messages;
    QList<int> rowsAtMessage;
    platform::MessageSink previous;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(8, 5, 3, 42), Qt::UTC);

    AppFixture() {
        previous = platform::SetMessageSink([this](QWidget*, const QString& text) {
            messages << text;
            rowsAtMessage << (dlg ? Model()->rowCount() : -1);
        });
        dlg = std::make_unique<CMainDlg>();
        dlg->SetClock([this] { return now; });
    }
    ~AppFixture() {
        dlg.reset();
        platform::SetMessageSink(previous);
    }
    // The window is never shown in tests: Qt's raster engine paints large
    // areas on pool threads of its own, which an uninstrumented Qt makes
    // ThreadSanitizer report. A resize is delivered as the window system
    // would deliver it.
    static void Resize(QWidget* w, QSize size) {
        const QSize old = w->size();
        w->resize(size);
        QResizeEvent event(w->size(), old);
        QCoreApplication::sendEvent(w, &event);
    }
    TrafficLogModel* Model() const {
        return qobject_cast<TrafficLogModel*>(
            dlg->findChild<QTableView*>(QStringLiteral("listLog"))->model());
    }
    TrafficLogView* Log() const { return dlg->findChild<TrafficLogView*>(QStringLiteral("richLog")); }
    QString Cell(int row, int column) const {
        return Model()->index(row, column).data().toString();
    }
    void ClickTab(int index) {
        QTabBar* bar = dlg->m_tab->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // Clicks the tab whose caption reads `caption`; the page then shown.
    CPageDialog* ShowPage(const QString& caption) {
        QTabBar* bar = dlg->m_tab->TabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == caption)
                ClickTab(i);
        return dlg->m_tab->m_pPages[dlg->m_tab->m_nCurPage];
    }
    void SendText(const QByteArray& text) {
        std::memcpy(dlg->m_pCmdBuf, text.constData(), static_cast<std::size_t>(text.size()));
        dlg->m_pCmdBuf[text.size()] = 0;
        dlg->OnSerialTx(0);
    }
};
