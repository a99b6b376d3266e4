#include "app/SettingsStore.h"

#include "pages/CAtCmdPage.h"
#include "pages/CConfigPage.h"
#include "pages/CIpAddressEdit.h"
#include "pages/CMmsPage.h"
#include "pages/CSmsPage.h"
#include "pages/CTcpIpPage.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QValidator>

#include <algorithm>

namespace {

enum class PageKind { Config, Sms, Mms, TcpIp };

struct Field {
    const char* key;
    PageKind page;
    const char* objectName;
};

// Message bodies and the module's identity are not settings: only what
// names where to connect and to whom.
constexpr Field kFields[] = {
    {"port/name", PageKind::Config, "comboPort"},
    {"port/baud", PageKind::Config, "comboBaud"},
    {"sms/centre", PageKind::Sms, "m_editCentre"},
    {"sms/recipient", PageKind::Sms, "m_editRecipient"},
    {"mms/centre", PageKind::Mms, "m_editMmsc"},
    {"mms/recipient", PageKind::Mms, "m_editRecipient"},
    {"mms/cc", PageKind::Mms, "m_editCc"},
    {"mms/subject", PageKind::Mms, "m_editSubject"},
    {"tcpip/address", PageKind::TcpIp, "m_ipTarget"},
    {"tcpip/port", PageKind::TcpIp, "m_editPort"},
    {"tcpip/protocol", PageKind::TcpIp, "m_comboProtocol"},
};

QWidget* FindPage(QWidget* window, PageKind kind) {
    switch (kind) {
    case PageKind::Config:
        return window->findChild<CConfigPage*>();
    case PageKind::Sms:
        return window->findChild<CSmsPage*>();
    case PageKind::Mms:
        return window->findChild<CMmsPage*>();
    case PageKind::TcpIp:
        return window->findChild<CTcpIpPage*>();
    }
    return nullptr;
}

QWidget* FindField(QWidget* window, const Field& f) {
    QWidget* page = FindPage(window, f.page);
    return page ? page->findChild<QWidget*>(QString::fromLatin1(f.objectName)) : nullptr;
}

// A stored text, if it is one and a sane one.
bool StoredText(const QSettings& s, const char* key, QString* out) {
    const QVariant v = s.value(QString::fromLatin1(key));
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return false;
    const QString text = v.toString();
    if (text.size() > SettingsStore::kMaxTextLength || text.contains(QLatin1Char('\r')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QChar(0)))
        return false;
    *out = text;
    return true;
}

bool RestoreInto(QWidget* w, const QString& text) {
    if (auto* ip = qobject_cast<CIpAddressEdit*>(w)) {
        static const QRegularExpression dotted(
            QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
        const QRegularExpressionMatch m = dotted.match(text);
        if (!m.hasMatch())
            return false;
        int parts[4];
        for (int i = 0; i < 4; ++i) {
            parts[i] = m.captured(i + 1).toInt();
            if (parts[i] > 255)
                return false;
        }
        ip->SetAddress(parts[0], parts[1], parts[2], parts[3]);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Only an entry of the list: a port that is not present now, or a
        // rate the program does not offer, is not chosen for the user.
        const int index = combo->findText(text, Qt::MatchExactly);
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (text.size() > edit->maxLength())
            return false;
        if (const QValidator* v = edit->validator()) {
            QString copy = text;
            int pos = 0;
            if (v->validate(copy, pos) == QValidator::Invalid)
                return false;
        }
        edit->setText(text);
        return true;
    }
    return false;
}

QString CurrentText(QWidget* w) {
    if (auto* ip = qobject_cast<CIpAddressEdit*>(w))
        return ip->IsBlank() ? QString() : ip->Text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return {};
}

} // namespace

int SettingsStore::Restore(QSettings& settings) const {
    int taken = 0;
    // The network ports opened before, into the port list first, so that the
    // port last used can be chosen among them.
    if (auto* config = m_window->findChild<CConfigPage*>()) {
        const QVariant recent = settings.value(QStringLiteral("port/recent"));
        if (recent.typeId() == QMetaType::QStringList || recent.typeId() == QMetaType::QString) {
            config->SetRecentNetworkPorts(recent.toStringList());
            if (!config->RecentNetworkPorts().isEmpty())
                ++taken;
        }
    }
    for (const Field& f : kFields) {
        QString text;
        QWidget* w = FindField(m_window, f);
        if (w && StoredText(settings, f.key, &text) && RestoreInto(w, text))
            ++taken;
    }
    // The console's recent commands: a list of texts; the page drops what is
    // not a one-line command.
    if (auto* console = m_window->findChild<CAtCmdPage*>()) {
        const QVariant recent = settings.value(QStringLiteral("console/recent"));
        if (recent.typeId() == QMetaType::QStringList || recent.typeId() == QMetaType::QString) {
            console->SetRecentCommands(recent.toStringList());
            if (!console->RecentCommands().isEmpty())
                ++taken;
        }
    }
    // The zone of the log's times: a yes or no, nothing else.
    const QVariant local = settings.value(QStringLiteral("log/localTime"));
    QAction* localTime = m_window->findChild<QAction*>(QStringLiteral("actionLocalTime"));
    // An INI file gives back "true" and "false" as text.
    const QString word = local.typeId() == QMetaType::QString ? local.toString() : QString();
    if (localTime && (local.typeId() == QMetaType::Bool || word == QLatin1String("true") ||
                      word == QLatin1String("false"))) {
        localTime->setChecked(local.typeId() == QMetaType::Bool ? local.toBool() : word == QLatin1String("true"));
        ++taken;
    }
    const QVariant size = settings.value(QStringLiteral("window/size"));
    if (size.typeId() == QMetaType::QSize) {
        const QSize s = size.toSize();
        const QSize min = m_window->minimumSize();
        if (s.isValid() && s.width() <= 16384 && s.height() <= 16384) {
            m_window->resize(s.expandedTo(min));
            ++taken;
        }
    }
    return taken;
}

void SettingsStore::Save(QSettings& settings) const {
    for (const Field& f : kFields) {
        if (QWidget* w = FindField(m_window, f)) {
            const QString text = CurrentText(w);
            if (text.isEmpty())
                settings.remove(QString::fromLatin1(f.key));
            else
                settings.setValue(QString::fromLatin1(f.key), text);
        }
    }
    if (auto* console = m_window->findChild<CAtCmdPage*>()) {
        const QStringList recent = console->RecentCommands();
        if (recent.isEmpty())
            settings.remove(QStringLiteral("console/recent"));
        else
            settings.setValue(QStringLiteral("console/recent"), recent);
    }
    if (auto* config = m_window->findChild<CConfigPage*>()) {
        const QStringList recent = config->RecentNetworkPorts();
        if (recent.isEmpty())
            settings.remove(QStringLiteral("port/recent"));
        else
            settings.setValue(QStringLiteral("port/recent"), recent);
    }
    if (QAction* localTime = m_window->findChild<QAction*>(QStringLiteral("actionLocalTime")))
        settings.setValue(QStringLiteral("log/localTime"), localTime->isChecked());
    settings.setValue(QStringLiteral("window/size"), m_window->size());
    settings.sync();
}
