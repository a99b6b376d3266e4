// The port list follows ports that come and go while the program runs: a
// simulator's pseudo-terminal appearing and vanishing stands for a USB
// adapter being plugged in and pulled out (the listing function is the
// test's: the system's listing does not show pseudo-terminals).
#include "support/AppFixture.h"

#include "pages/CConfigPage.h"
#include "serial/OpenFailure.h"
#include "serial/PortList.h"
#include "sim/SimulatorHost.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractItemView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {
const QString kFixed = QStringLiteral("/dev/ttyS0"); // listed whether present or not
// Generous: the watcher polls, and a loaded machine (many e2e tests at once) delays it.
constexpr int kWaitMs = 30000;
} // namespace

class TestPortWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldFollowPortsAppearingAndGoingAway();
    void shouldFollowAPortWhileTheDirectoryKeepsChanging();
    void shouldNeverChangeThePortOfAnOpenConnection();
    void shouldKeepATypedName();
    void shouldWarnOnceAboutAModemManager();

private:
    std::unique_ptr<sim::SimulatorHost> StartSim() {
        sim::SimOptions options;
        options.replyDelayMs = 5;
        auto s = std::make_unique<sim::SimulatorHost>(options);
        QString error;
        if (!s->Start(&error))
            qWarning("simulator: %s", qPrintable(error));
        m_candidates << s->DevicePath();
        return s;
    }
    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < m_page->m_comboPort->count(); ++i)
            names << m_page->m_comboPort->itemText(i);
        return names;
    }
    // The page with the port list dropped down (for the README's picture;
    // only when asked for: tests do not show windows).
    void SavePicture(const QString& file) {
        f->dlg->show();
        QComboBox* combo = m_page->m_comboPort;
        combo->showPopup();
        QWidget* popup = combo->view()->window();
        QTRY_VERIFY(popup->isVisible());
        QPixmap picture = m_page->grab();
        QPainter painter(&picture);
        painter.drawPixmap(m_page->mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
        painter.end();
        picture.save(file);
        combo->hidePopup();
        f->dlg->hide();
    }
    QPushButton* Button(const char* name) {
        return m_page->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    QStringList m_candidates; // paths the listing reports while they exist
    QStringList m_hidden;     // left out of the listing though they exist
    PortEnumerator m_previous;
    std::unique_ptr<AppFixture> f;
    CConfigPage* m_page = nullptr;
};

void TestPortWatch::init() {
    m_candidates = {kFixed};
    m_hidden.clear();
    m_previous = SetPortEnumerator([this] {
        QStringList present;
        for (const QString& p : std::as_const(m_candidates))
            if ((p == kFixed || QFileInfo::exists(p)) && !m_hidden.contains(p))
                present << p;
        return present;
    });
    f = std::make_unique<AppFixture>();
    m_page = qobject_cast<CConfigPage*>(f->dlg->m_tab->m_pPages[0]);
    QVERIFY(m_page);
    // The simulator's pseudo-terminals come and go in /dev/pts, as an
    // adapter's node does in /dev.
    QVERIFY(m_page->Watcher()->SetWatchedDirectories({QStringLiteral("/dev/pts")}));
}

void TestPortWatch::cleanup() {
    f.reset();
    SetPortEnumerator(m_previous);
}

void TestPortWatch::shouldFollowPortsAppearingAndGoingAway() {
    QCOMPARE(Listed(), QStringList{kFixed});
    QCOMPARE(m_page->m_comboPort->currentText(), kFixed);

    auto a = StartSim();
    QTRY_COMPARE_WITH_TIMEOUT(Listed(), (QStringList{kFixed, a->DevicePath()}), kWaitMs);
    QCOMPARE(m_page->m_comboPort->currentText(), kFixed); // the selection stays
    if (const QString shot = qEnvironmentVariable("QUILLET_PORTS_SHOT"); !shot.isEmpty())
        SavePicture(shot);

    m_page->m_comboPort->setCurrentIndex(1);
    auto b = StartSim();
    QTRY_COMPARE_WITH_TIMEOUT(Listed(), (QStringList{kFixed, a->DevicePath(), b->DevicePath()}), kWaitMs);
    QCOMPARE(m_page->m_comboPort->currentText(), a->DevicePath());

    // The selected one is pulled: the list drops it and selects the first.
    a->Vanish();
    QTRY_COMPARE_WITH_TIMEOUT(Listed(), (QStringList{kFixed, b->DevicePath()}), kWaitMs);
    QCOMPARE(m_page->m_comboPort->currentText(), kFixed);
    QVERIFY(f->messages.isEmpty());
}

void TestPortWatch::shouldFollowAPortWhileTheDirectoryKeepsChanging() {
    // Other nodes come and go faster than the watcher's settle time, as
    // they can in /dev: the new port is still listed while they do.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(m_page->Watcher()->SetWatchedDirectories({dir.path()}));
    const QString other = dir.filePath(QStringLiteral("other"));
    QTimer churn;
    QObject::connect(&churn, &QTimer::timeout, &churn, [&other] {
        QFile node(other);
        if (node.exists())
            node.remove();
        else if (node.open(QIODevice::WriteOnly))
            node.close();
    });
    churn.start(50);
    const QString port = dir.filePath(QStringLiteral("ttyUSB0"));
    m_candidates << port;
    QFile node(port);
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    QTRY_COMPARE_WITH_TIMEOUT(Listed(), (QStringList{kFixed, port}), kWaitMs);
    churn.stop();
}

void TestPortWatch::shouldNeverChangeThePortOfAnOpenConnection() {
    auto a = StartSim();
    QTRY_COMPARE_WITH_TIMEOUT(Listed(), (QStringList{kFixed, a->DevicePath()}), kWaitMs);
    m_page->m_comboPort->setCurrentIndex(1);
    Button("btnOpenPort")->click();
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
    QCOMPARE(m_page->Step(), 1);

    // Another port comes and the open one leaves the listing (a flaky
    // enumeration): the open connection's port stays shown and selected.
    m_hidden << a->DevicePath();
    auto b = StartSim();
    QTRY_VERIFY_WITH_TIMEOUT(Listed().contains(b->DevicePath()), kWaitMs);
    QCOMPARE(m_page->m_comboPort->currentText(), a->DevicePath());
    QVERIFY(f->dlg->Port().IsOpen());
    // The connection still talks to the port it opened.
    f->SendText("AT\r\n");
    QVERIFY(a->WaitForReceived("AT\r\n", kWaitMs));
    QVERIFY(!b->WaitForReceived("AT", 50));

    // Closed, the port the listing no longer has goes.
    Button("btnClosePort")->click();
    QCOMPARE(Listed(), (QStringList{kFixed, b->DevicePath()}));
}

void TestPortWatch::shouldKeepATypedName() {
    m_page->m_comboPort->setEditText(QStringLiteral("/dev/ttyUSB7"));
    auto a = StartSim();
    QTRY_COMPARE_WITH_TIMEOUT(Listed(), (QStringList{kFixed, a->DevicePath()}), kWaitMs);
    QCOMPARE(m_page->m_comboPort->currentText(), QStringLiteral("/dev/ttyUSB7"));
}

void TestPortWatch::shouldWarnOnceAboutAModemManager() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SystemView view;
    view.procRoot = dir.path();
    view.lockDirs = {};
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("321"))));
    QFile comm(dir.filePath(QStringLiteral("321/comm")));
    QVERIFY(comm.open(QIODevice::WriteOnly));
    comm.write("ModemManager\n");
    comm.close();
    const SystemView previous = SetSystemView(view);

    // A pseudo-terminal is never probed: no warning for it.
    m_page->m_comboPort->setEditText(QStringLiteral("/dev/pts/quillet-none"));
    Button("btnOpenPort")->click();
    m_page->m_comboPort->setEditText(QStringLiteral("/dev/ttyUSB-quillet-none"));
    Button("btnOpenPort")->click();
    Button("btnOpenPort")->click();
    SetSystemView(previous);
    QCOMPARE(f->messages, (QStringList{QStringLiteral("打开串口失败"), ModemManagerWarning(),
                                       QStringLiteral("打开串口失败"), QStringLiteral("打开串口失败")}));
}

QTEST_MAIN(TestPortWatch)
#include "test_port_watch.moc"
