#include "support/AppFixture.h"

#include "pages/CConfigPage.h"
#include "serial/PortList.h"

#include <QCheckBox>
#include <QLabel>

class TestConfigPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldStartClosedAt115200();
    void shouldListUsualNamesWhenExistentIsCleared();
    void shouldKeepThePortOrder_data();
    void shouldKeepThePortOrder();
    void shouldKeepTheCommandLinePortAcrossRefills();
    void shouldRefuseABadOpen_data();
    void shouldRefuseABadOpen();
    void shouldIgnoreInitAndCloseWhileClosed();
    void shouldLabelTheBoxesByTheirBuddies();

private:
    template <class T> T* Child(const char* name) {
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }
    std::unique_ptr<AppFixture> f;
    CConfigPage* m_page = nullptr;
};

void TestConfigPage::init() {
    f = std::make_unique<AppFixture>();
    m_page = qobject_cast<CConfigPage*>(f->dlg->m_tab->m_pPages[0]);
    QVERIFY(m_page);
}

void TestConfigPage::cleanup() { f.reset(); }

void TestConfigPage::shouldStartClosedAt115200() {
    QCOMPARE(m_page->m_comboBaud->count(), 8);
    QCOMPARE(m_page->m_comboBaud->currentText(), QStringLiteral("115200"));
    QCOMPARE(m_page->m_comboBaud->itemText(0), QStringLiteral("1200"));
    QVERIFY(Child<QPushButton>("btnOpenPort")->isEnabled());
    QVERIFY(!Child<QPushButton>("btnClosePort")->isEnabled());
    QVERIFY(!Child<QPushButton>("btnInitModule")->isEnabled());
    QVERIFY(Child<QPushButton>("btnClearDisplay")->isEnabled());
    QVERIFY(Child<QCheckBox>("chkExistent")->isChecked());
    QCOMPARE(m_page->Step(), 0);
    QCOMPARE(f->dlg->m_bModuleReady, 0);
    QStringList listed;
    for (int i = 0; i < m_page->m_comboPort->count(); ++i)
        listed << m_page->m_comboPort->itemText(i);
    QCOMPARE(listed, ListPresentPorts());
}

void TestConfigPage::shouldListUsualNamesWhenExistentIsCleared() {
    Child<QCheckBox>("chkExistent")->click();
    const QStringList usual = ListUsualPortNames();
    QCOMPARE(m_page->m_comboPort->count(), usual.size());
    QCOMPARE(m_page->m_comboPort->itemText(0), usual.first());
    QCOMPARE(m_page->m_comboPort->itemText(usual.size() - 1), usual.last());
    QCOMPARE(m_page->m_comboPort->currentIndex(), 0);
}

void TestConfigPage::shouldKeepThePortOrder_data() {
    QTest::addColumn<QStringList>("enumerated"); // as the system lists the ports present
    QTest::addColumn<QStringList>("listed");
    const QStringList serials{QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS10"),
                              QStringLiteral("/dev/ttyS1")};
    QTest::newRow("serial ports as enumerated") << serials << serials;
    const QStringList mixed{QStringLiteral("/dev/ttyUSB10"), QStringLiteral("/dev/ttyACM0"),
                            QStringLiteral("/dev/ttyUSB2")};
    QTest::newRow("adapters as enumerated") << mixed << mixed;
    const QStringList com{QStringLiteral("COM3"), QStringLiteral("COM10"), QStringLiteral("COM2")};
    QTest::newRow("windows names as enumerated") << com << com;
    QTest::newRow("none present") << QStringList{} << QStringList{};
}

void TestConfigPage::shouldKeepThePortOrder() {
    QFETCH(QStringList, enumerated);
    QFETCH(QStringList, listed);
    const PortEnumerator previous = SetPortEnumerator([enumerated] { return enumerated; });
    // A refill with the box checked reads the ports present again.
    Child<QCheckBox>("chkExistent")->click();
    Child<QCheckBox>("chkExistent")->click();
    SetPortEnumerator(previous);
    QVERIFY(Child<QCheckBox>("chkExistent")->isChecked());
    QStringList shown;
    for (int i = 0; i < m_page->m_comboPort->count(); ++i)
        shown << m_page->m_comboPort->itemText(i);
    QCOMPARE(shown, listed);
    QCOMPARE(m_page->m_comboPort->currentIndex(), listed.isEmpty() ? -1 : 0);

    // The usual names count up by number within each family.
    Child<QCheckBox>("chkExistent")->click();
    for (const auto& [before, after] :
         {std::pair{2, 10}, std::pair{9, 10}, std::pair{1, 2}}) {
#ifdef Q_OS_WIN
        const QString a = QStringLiteral("COM%1").arg(before), b = QStringLiteral("COM%1").arg(after);
#else
        const QString a = QStringLiteral("/dev/ttyS%1").arg(before),
                      b = QStringLiteral("/dev/ttyS%1").arg(after);
#endif
        QVERIFY2(m_page->m_comboPort->findText(a) < m_page->m_comboPort->findText(b),
                 qPrintable(a + QStringLiteral(" after ") + b));
    }
}

void TestConfigPage::shouldKeepTheCommandLinePortAcrossRefills() {
    f->dlg->AddPortName(QStringLiteral("/dev/pts/77"));
    QCOMPARE(m_page->m_comboPort->currentText(), QStringLiteral("/dev/pts/77"));
    Child<QCheckBox>("chkExistent")->click();
    QVERIFY(m_page->m_comboPort->findText(QStringLiteral("/dev/pts/77")) >= 0);
}

void TestConfigPage::shouldRefuseABadOpen_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("typedBaud");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing device") << QStringLiteral("/dev/quillet-no-such-port") << QString()
                                    << QStringLiteral("打开串口失败");
    QTest::newRow("typed baud") << QStringLiteral("/dev/quillet-no-such-port")
                                << QStringLiteral("9601") << QStringLiteral("错误的波特率");
    QTest::newRow("no port name") << QString() << QString() << QStringLiteral("请选择或输入串口号");
}

void TestConfigPage::shouldRefuseABadOpen() {
    QFETCH(QString, port);
    QFETCH(QString, typedBaud);
    QFETCH(QString, message);
    m_page->m_comboPort->setEditText(port);
    if (!typedBaud.isEmpty()) {
        m_page->m_comboBaud->lineEdit()->selectAll();
        QTest::keyClicks(m_page->m_comboBaud->lineEdit(), typedBaud);
    }
    Child<QPushButton>("btnOpenPort")->click();
    QCOMPARE(f->messages, QStringList{message});
    QCOMPARE(m_page->Step(), 0);
    QVERIFY(Child<QPushButton>("btnOpenPort")->isEnabled());
    QVERIFY(!f->dlg->Port().IsOpen());
}

void TestConfigPage::shouldIgnoreInitAndCloseWhileClosed() {
    // The buttons are disabled, but a stray activation must not start a
    // sequence or lock switching on a closed port.
    Child<QPushButton>("btnInitModule")->setEnabled(true);
    Child<QPushButton>("btnInitModule")->click();
    Child<QPushButton>("btnClosePort")->setEnabled(true);
    Child<QPushButton>("btnClosePort")->click();
    QCOMPARE(f->dlg->m_tab->m_bSwitchEnabled, 1);
    QCOMPARE(f->Model()->rowCount(), 0);
    QCOMPARE(m_page->Step(), 0);
}

void TestConfigPage::shouldLabelTheBoxesByTheirBuddies() {
    const std::pair<const char*, QString> boxes[] = {
        {"editMaker", QStringLiteral("制造商名称(AT+CGMI)")},
        {"editModel", QStringLiteral("模块型号(AT+CGMM)")},
        {"editRevision", QStringLiteral("软件版本号(AT+CGMR)")},
        {"editImei", QStringLiteral("产品序列号IMEI(AT+CGSN)")},
        {"editImsi", QStringLiteral("SIM卡IMSI(AT+CIMI)")},
        {"comboPort", QStringLiteral("串口号")},
        {"comboBaud", QStringLiteral("波特率")}};
    for (const auto& [name, label] : boxes) {
        QWidget* w = m_page->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(w, name);
        QCOMPARE(w->accessibleName(), label);
        bool hasBuddy = false;
        for (QLabel* l : m_page->findChildren<QLabel*>())
            hasBuddy = hasBuddy || l->buddy() == w;
        QVERIFY2(hasBuddy, name);
    }
}

QTEST_MAIN(TestConfigPage)
#include "test_config_page.moc"
