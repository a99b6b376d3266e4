// Remembered settings: what a user typed comes back in a new window, and a
// broken or foreign settings file leaves every field at its default. Only
// files of the test's own are used; the user's settings are never touched.
#include "support/AppFixture.h"

#include "app/SettingsStore.h"
#include "pages/CIpAddressEdit.h"
#include "pages/CConfigPage.h"
#include "serial/PortList.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The fields remembered: page class name, object name.
struct FieldRef {
    const char* page;
    const char* name;
};
constexpr FieldRef kTextFields[] = {
    {"CSmsPage", "m_editCentre"},  {"CSmsPage", "m_editRecipient"}, {"CMmsPage", "m_editMmsc"},
    {"CMmsPage", "m_editRecipient"}, {"CMmsPage", "m_editCc"},      {"CMmsPage", "m_editSubject"},
    {"CTcpIpPage", "m_editPort"},
};

QWidget* Page(CMainDlg* dlg, const char* className) {
    for (QWidget* w : dlg->findChildren<QWidget*>())
        if (qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    return nullptr;
}

template <class T> T* Field(CMainDlg* dlg, const char* page, const char* name) {
    QWidget* p = Page(dlg, page);
    return p ? p->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Everything remembered, as text, in a fixed order.
QStringList Snapshot(CMainDlg* dlg) {
    QStringList out;
    for (const FieldRef& r : kTextFields)
        out << Field<QLineEdit>(dlg, r.page, r.name)->text();
    out << Field<QComboBox>(dlg, "CConfigPage", "comboPort")->currentText()
        << Field<QComboBox>(dlg, "CConfigPage", "comboBaud")->currentText()
        << Field<QComboBox>(dlg, "CTcpIpPage", "m_comboProtocol")->currentText()
        << Field<CIpAddressEdit>(dlg, "CTcpIpPage", "m_ipTarget")->Text()
        << QStringLiteral("%1x%2").arg(dlg->width()).arg(dlg->height());
    return out;
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void shouldBringBackWhatWasTyped();
    void shouldRememberTheNetworkPortsOpened();
    void shouldKeepDefaultsForABrokenFile_data();
    void shouldKeepDefaultsForABrokenFile();

private:
    QString File() const { return m_dir->filePath(QStringLiteral("quillet.conf")); }
    std::unique_ptr<QTemporaryDir> m_dir;
    PortEnumerator m_previous;
};

void TestSettingsStore::initTestCase() {
    // Anything that would reach for the platform's place lands in a test one.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettingsStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previous = SetPortEnumerator(
        [] { return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}; });
}

void TestSettingsStore::cleanup() {
    SetPortEnumerator(m_previous);
    m_dir.reset();
}

void TestSettingsStore::shouldBringBackWhatWasTyped() {
    QStringList typed;
    {
        AppFixture first;
        CMainDlg* dlg = first.dlg.get();
        int n = 0;
        for (const FieldRef& r : kTextFields)
            Field<QLineEdit>(dlg, r.page, r.name)->setText(QStringLiteral("%1").arg(7000 + n++));
        Field<QComboBox>(dlg, "CConfigPage", "comboPort")->setCurrentIndex(1);
        Field<QComboBox>(dlg, "CConfigPage", "comboBaud")->setCurrentIndex(3);
        Field<QComboBox>(dlg, "CTcpIpPage", "m_comboProtocol")->setCurrentIndex(1);
        Field<CIpAddressEdit>(dlg, "CTcpIpPage", "m_ipTarget")->SetAddress(10, 1, 2, 254);
        AppFixture::Resize(dlg, QSize(1111, 777));
        typed = Snapshot(dlg);
        QSettings settings(File(), QSettings::IniFormat);
        SettingsStore(dlg).Save(settings);
    }
    AppFixture second;
    const QStringList defaults = Snapshot(second.dlg.get());
    QVERIFY(defaults != typed);
    QSettings settings(File(), QSettings::IniFormat);
    // The fields, the window size and the zone of the log's times.
    QCOMPARE(SettingsStore(second.dlg.get()).Restore(settings), 13);
    QCOMPARE(Snapshot(second.dlg.get()), typed);
    QCOMPARE(typed.at(7), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(typed.at(8), QStringLiteral("9600"));
}

void TestSettingsStore::shouldRememberTheNetworkPortsOpened() {
    const QStringList opened{QStringLiteral("rfc2217://bench-pi:7002"), QStringLiteral("socket://10.0.0.5:7001")};
    {
        AppFixture first;
        auto* config = first.dlg->findChild<CConfigPage*>();
        config->SetRecentNetworkPorts(opened);
        auto* port = Field<QComboBox>(first.dlg.get(), "CConfigPage", "comboPort");
        port->setCurrentIndex(port->findText(opened.at(0)));
        QSettings settings(File(), QSettings::IniFormat);
        SettingsStore(first.dlg.get()).Save(settings);
    }
    {
        AppFixture second;
        QSettings settings(File(), QSettings::IniFormat);
        SettingsStore(second.dlg.get()).Restore(settings);
        QCOMPARE(second.dlg->findChild<CConfigPage*>()->RecentNetworkPorts(), opened);
        // In the list, and the one last used chosen again.
        auto* port = Field<QComboBox>(second.dlg.get(), "CConfigPage", "comboPort");
        QVERIFY(port->findText(opened.at(1)) >= 0);
        QCOMPARE(port->currentText(), opened.at(0));
    }
    // What is no network port name is not taken back.
    QSettings settings(File(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("port/recent"),
                      QStringList{QStringLiteral("rfc2217://nohost"), QStringLiteral("/dev/ttyS9"),
                                  QStringLiteral("socket://a:1\r\nAT"), opened.at(1)});
    settings.sync();
    AppFixture third;
    SettingsStore(third.dlg.get()).Restore(settings);
    QCOMPARE(third.dlg->findChild<CConfigPage*>()->RecentNetworkPorts(), QStringList{opened.at(1)});
}

void TestSettingsStore::shouldKeepDefaultsForABrokenFile_data() {
    QTest::addColumn<QByteArray>("content");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    QTest::newRow("binary garbage") << binary;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("broken lines") << QByteArray("[sms\n[[[\n=\n\xff=\xfe\n[port]]\nbaud\n");
    QTest::newRow("foreign values")
        << QByteArray("[port]\nname=/dev/ttyUSB9\nbaud=9601\n"
                      "[sms]\ncentre=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10)\nrecipient=1, 2, 3\n"
                      "[mms]\ncentre=@ByteArray(\\xff\\xfe)\n"
                      "[tcpip]\naddress=300.1.1.1\nport=http\nprotocol=SCTP\n"
                      "[window]\nsize=@Size(-5 99999999)\n");
    QTest::newRow("overlong text") << (QByteArray("[sms]\ncentre=") + QByteArray(100000, '1') + '\n');
    QTest::newRow("line break inside")
        << QByteArray("[sms]\ncentre=\"+86\\r\\nAT+CMGD=1\"\n[window]\nsize=banana\n");
}

void TestSettingsStore::shouldKeepDefaultsForABrokenFile() {
    QFETCH(QByteArray, content);
    QFile file(File());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    AppFixture fixture;
    const QStringList defaults = Snapshot(fixture.dlg.get());
    QSettings settings(File(), QSettings::IniFormat);
    QCOMPARE(SettingsStore(fixture.dlg.get()).Restore(settings), 0);
    QCOMPARE(Snapshot(fixture.dlg.get()), defaults);
}

QTEST_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
