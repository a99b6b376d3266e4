// The window in English: the language is chosen from the locale (Chinese for
// Chinese and C/POSIX, English for any other) or by --lang; the English
// catalogue covers every text the code marks, and with it no widget of any
// page shows Chinese or a caption wider than its control.
#include "support/AppFixture.h"

#include "app/CAboutDlg.h"
#include "codec/SmsPduDecoder.h"
#include "pages/CPageDialog.h"
#include "platform/UiLanguage.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <set>

using platform::UiLanguage;
// Lets the enum be a column type in the data tables, which hold their values as QVariant. It has
// to stand outside any namespace.
Q_DECLARE_METATYPE(UiLanguage)

namespace {

// Looks at single UTF-16 units. Punctuation counts as well, so a translation that only kept a
// full-width colon is caught. Ideographs outside the basic plane come as surrogate pairs and are
// not matched.
bool HasChinese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // CJK ideographs, CJK punctuation and full-width forms.
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// One message element of a .ts file. For a text with %n, translation holds the forms joined by
// "|", so that the checks for Chinese and for placeholders see all of them at once.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
    QStringList forms; // a count's forms (English: one, more), for texts with %n
};

// Reads a .ts file into a flat list. A file that cannot be opened gives an empty list, and an XML
// error ends the loop with what was read so far, so callers must check that they got the entries
// they expect.
QList<Message> ReadCatalogue(const QString& path) {
    QList<Message> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    QXmlStreamReader xml(&file);
    // Kept from one message to the next, because a .ts file names the context once, ahead of all
    // its messages.
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            m = Message{context, {}, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            m.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // A finished translation has no type attribute and so gets an empty string.
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            // A count's text holds its forms as elements of their own.
            while (!xml.atEnd()) {
                // Walks the element by hand, since readElementText would raise an error on the
                // numerusform elements inside it.
                xml.readNext();
                if (xml.isCharacters())
                    m.translation += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    m.forms << xml.readElementText();
                else if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
            }
            // The loop above has also gathered the white space between the forms. Replacing it
            // leaves, for example, "%n day|%n days".
            if (!m.forms.isEmpty())
                m.translation = m.forms.join(QLatin1Char('|'));
            // The message is complete only here, so this relies on source standing before
            // translation, as it does in .ts files.
            list << m;
        }
    }
    return list;
}

// The %1, %2 ... a text fills in.
std::set<QString> Placeholders(const QString& text) {
    // A set, because a translation may put the values in another order or use one twice. %n is not
    // matched, as it is followed by no digit, and is checked through its forms instead.
    std::set<QString> found;
    static const QRegularExpression re(QStringLiteral("%\\d"));
    for (const auto& match : re.globalMatch(text))
        found.insert(match.captured());
    return found;
}

QStringList Args(std::initializer_list<const char*> list) {
    QStringList args;
    for (const char* a : list)
        args << QString::fromUtf8(a);
    return args;
}

// The widget's place in the window, outermost parent first. A widget without an object name
// appears under its class name, so a fault can still be traced to it.
QString Where(const QWidget* w) {
    QStringList path;
    for (const QWidget* p = w; p; p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                               : p->objectName());
    return path.join(QLatin1Char('/'));
}

QString Plain(QString text) {
    // A mnemonic's ampersand is not drawn.
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// Every text a user can read on w and the widgets in it, and whether each
// caption fits its control. Faults are collected, not stopped at, so that
// one run names them all.
void CheckTexts(QWidget* root, QStringList& faults) {
    // Takes in the hidden pages as well. Their texts are checked for Chinese on every call, but
    // their sizes only once their page is shown. The root is added by hand because findChildren
    // leaves it out.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        auto chinese = [&](const QString& what, const QString& text) {
            if (HasChinese(text))
                faults << QStringLiteral("%1: %2 in Chinese: %3").arg(Where(w), what, text);
        };
        chinese(QStringLiteral("tooltip"), w->toolTip());
        chinese(QStringLiteral("accessible name"), w->accessibleName());
        chinese(QStringLiteral("accessible description"), w->accessibleDescription());
        chinese(QStringLiteral("window title"), w->windowTitle());
        for (const QAction* a : w->actions())
            chinese(QStringLiteral("action"), a->text());
        // Captions are measured only where the control is laid out: on a
        // page that is shown, in a part of the window that is not hidden.
        const bool placed = w->isVisibleTo(root) && w->width() > 0;
        const QFontMetrics fm(w->font());
        // Measures with the widget's own font and does nothing for a widget that is not laid out,
        // whose width would mean nothing.
        auto fits = [&](const QString& text, int room) {
            if (placed && fm.horizontalAdvance(text) > room)
                faults << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                              .arg(Where(w), text)
                              .arg(fm.horizontalAdvance(text))
                              .arg(room);
        };
        // A caption made wider than the template must stay inside its page
        // and off the controls beside it.
        const bool caption = (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty()) ||
                             qobject_cast<QAbstractButton*>(w);
        // Only for widgets placed directly on a page: their geometry is then in the page's
        // coordinates and can be compared with its width and with the siblings' rectangles.
        if (placed && caption && qobject_cast<CPageDialog*>(w->parentWidget())) {
            QRect r = w->geometry();
            // A label's rectangle often runs past its text (the template's
            // right-hand column runs past the page): what counts is the text.
            if (auto* label = qobject_cast<QLabel*>(w)) {
                // The text with the label's margin and frame on both sides, but no more than the
                // label itself, as it cannot draw beyond its own rectangle.
                const int text = std::min(r.width(), fm.horizontalAdvance(label->text()) + 2 * label->margin() +
                                                         2 * label->frameWidth());
                // Shrinks the rectangle to the side where the text is drawn. QRect::right() is the
                // last pixel inside, hence the + 1: a label at 100 with width 80 ends at 179, and
                // a text of 30 then starts at 150 and is 30 wide.
                if (label->alignment() & Qt::AlignRight)
                    r.setLeft(r.right() + 1 - text);
                else if (label->alignment() & Qt::AlignHCenter)
                    r = QRect(r.center().x() - text / 2, r.y(), text, r.height());
                else
                    r.setWidth(text);
            }
            const QWidget* page = w->parentWidget();
            // As right() is the last pixel inside, a page of width 400 allows it up to 399.
            if (r.left() < 0 || r.right() >= page->width())
                faults << QStringLiteral("%1: (%2,%3 %4x%5) leaves its page of width %6")
                              .arg(Where(w))
                              .arg(r.x())
                              .arg(r.y())
                              .arg(r.width())
                              .arg(r.height())
                              .arg(page->width());
            for (QWidget* other : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Plain frames are drawn around others on purpose.
                const bool box = other->metaObject() == &QFrame::staticMetaObject || qobject_cast<QGroupBox*>(other);
                // Only w is cut down to its text; the neighbour counts with its full rectangle.
                // Frames are recognised by their exact class, because a cast to QFrame would also
                // accept labels and exempt them. Controls hidden on this page are passed over,
                // since they may share a place with a visible one.
                if (other != w && !box && other->isVisibleTo(root) && r.intersects(other->geometry()))
                    faults << QStringLiteral("%1 overlaps %2").arg(Where(w), Where(other));
            }
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            chinese(QStringLiteral("label"), label->text());
            const QRect room = label->contentsRect();
            if (placed && !label->text().isEmpty()) {
                // A wrapped label can always fit in width by taking more lines, so its height is
                // what is checked.
                if (label->wordWrap()) {
                    if (label->heightForWidth(room.width()) > room.height())
                        faults << QStringLiteral("%1: \"%2\" needs %3 px of height, has %4")
                                      .arg(Where(w), label->text())
                                      .arg(label->heightForWidth(room.width()))
                                      .arg(room.height());
                } else {
                    // Without wrapping, each line is drawn separately, so the widest one decides
                    // and not the sum of them.
                    for (const QString& line : label->text().split(QLatin1Char('\n')))
                        fits(line, room.width());
                }
            }
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            chinese(QStringLiteral("check box"), check->text());
            // The size hint includes the box and its gap as well as the text. Check boxes are
            // handled before buttons because QCheckBox is a QAbstractButton and would otherwise be
            // measured as one without its box.
            if (placed && check->sizeHint().width() > check->width())
                faults << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                              .arg(Where(w), check->text())
                              .arg(check->sizeHint().width())
                              .arg(check->width());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            chinese(QStringLiteral("button"), button->text());
            // Inside the button's frame, with a little air on each side.
            fits(Plain(button->text()),
                 button->width() - 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) -
                     button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            chinese(QStringLiteral("group title"), group->title());
            fits(group->title(), group->width() - 16);
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            // Tabs are drawn by the bar and are not widgets, so findChildren does not reach their
            // captions.
            for (int i = 0; i < bar->count(); ++i) {
                chinese(QStringLiteral("tab"), bar->tabText(i));
                fits(bar->tabText(i), bar->tabRect(i).width() - 4);
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Items are checked for language only; their width is not measured.
            for (int i = 0; i < combo->count(); ++i)
                chinese(QStringLiteral("combo item"), combo->itemText(i));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            chinese(QStringLiteral("placeholder"), edit->placeholderText());
            // What stands in an editable field is data, not a caption, so only a read-only field's
            // text is checked.
            if (edit->isReadOnly())
                chinese(QStringLiteral("read-only text"), edit->text());
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            chinese(QStringLiteral("placeholder"), text->placeholderText());
            // Editable fields hold the user's data (a message's default
            // subject is data sent as it stands), read-only ones are ours.
            if (text->isReadOnly())
                chinese(QStringLiteral("read-only text"), text->toPlainText());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            // A header may have no model yet. Using the header's own orientation lets the same
            // loop serve column headings and row headings.
            if (QAbstractItemModel* model = header->model())
                for (int i = 0; i < header->count(); ++i)
                    chinese(QStringLiteral("column"), model->headerData(i, header->orientation()).toString());
        }
    }
}

// The window at its smallest, laid out as when shown (a hidden widget gets
// its resize events only when shown, and tests never show the window).
void LayOut(AppFixture& f) {
    AppFixture::Resize(f.dlg.get(), QSize(800, 600));
    // Comes after the window has been resized, so the size read here is the one the tab control
    // has in the 800 x 600 window. It is passed back unchanged, for the sake of the layout that
    // goes with a resize.
    AppFixture::Resize(f.dlg->m_tab, f.dlg->m_tab->size());
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldChooseTheLanguageFromTheLocale_data();
    void shouldChooseTheLanguageFromTheLocale();
    void shouldTakeTheLanguageOption_data();
    void shouldTakeTheLanguageOption();
    void shouldTranslateEveryMarkedTextOfTheCode();
    void shouldShowNoChineseAndFitEveryCaptionInEnglish();
    void shouldKeepTheChineseTextsWithoutTheCatalogue();
    void shouldCountInTheFormsOfTheLanguage_data();
    void shouldCountInTheFormsOfTheLanguage();
    void shouldPrintTheHelpInTheChosenLanguage_data();
    void shouldPrintTheHelpInTheChosenLanguage();
};

// Each row gives the values in the order of the columns: four environment variables, the system
// locale, the --lang value and the language expected.
void TestTranslation::shouldChooseTheLanguageFromTheLocale_data() {
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("option");
    QTest::addColumn<UiLanguage>("expected");
    const auto zh = UiLanguage::Chinese;
    const auto en = UiLanguage::English;
    // A null string stands for a variable that is not set and for an option that was not given.
    const QString none;
    // The return type is written out because a lambda would otherwise return a copy, and QTestData
    // cannot be copied.
    auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    row("nothing set, C system locale") << none << none << none << none << "C" << none << zh;
    row("LANG=C") << none << none << "C" << none << "C" << none << zh;
    row("LANG=POSIX") << none << none << "POSIX" << none << "C" << none << zh;
    row("LANG=C.UTF-8") << none << none << "C.UTF-8" << none << "C" << none << zh;
    // A C locale means the source texts, whatever LANGUAGE lists. The rows further down, with a
    // real locale in LANG, show LANGUAGE taking effect.
    row("C locale ignores LANGUAGE") << none << none << "C" << "en_US" << "C" << none << zh;
    row("zh_CN") << none << none << "zh_CN.UTF-8" << none << "zh_CN" << none << zh;
    row("zh_TW") << none << none << "zh_TW.UTF-8" << none << "zh_TW" << none << zh;
    row("en_US") << none << none << "en_US.UTF-8" << none << "en_US" << none << en;
    row("en_GB") << none << none << "en_GB.UTF-8" << none << "en_GB" << none << en;
    row("de_DE: another language") << none << none << "de_DE.UTF-8" << none << "de_DE" << none << en;
    // This row and the next two fix the order of precedence: LC_ALL, then LC_MESSAGES, then LANG.
    row("LC_ALL beats LANG") << "zh_CN.UTF-8" << none << "en_US.UTF-8" << none << "zh_CN" << none << zh;
    row("LC_ALL=C beats LANG") << "C" << none << "en_US.UTF-8" << none << "C" << none << zh;
    row("LC_MESSAGES beats LANG") << none << "en_US.UTF-8" << "zh_CN.UTF-8" << none << "en_US" << none << en;
    // LANGUAGE is a list separated by colons. Its first entry decides here: "zh_CN:en" gives
    // Chinese though LANG is English, and the next row shows the reverse.
    row("LANGUAGE first choice") << none << none << "en_US.UTF-8" << "zh_CN:en" << "en_US" << none << zh;
    row("LANGUAGE English first") << none << none << "zh_CN.UTF-8" << "en_GB:zh_CN" << "zh_CN" << none << en;
    // The system locale differs from the variables' answer only in rows like this, where none is
    // set and it has to decide.
    row("no variable: the system locale") << none << none << none << none << "zh_CN" << none << zh;
    row("no variable: another system locale") << none << none << none << none << "fr_FR" << none << en;
    row("--lang en beats zh_CN") << none << none << "zh_CN.UTF-8" << none << "zh_CN" << "en" << en;
    row("--lang en beats C") << none << none << "C" << none << "C" << "en" << en;
    row("--lang zh beats en_US") << none << none << "en_US.UTF-8" << none << "en_US" << "zh" << zh;
}

void TestTranslation::shouldChooseTheLanguageFromTheLocale() {
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, system);
    QFETCH(QString, option);
    QFETCH(UiLanguage, expected);
    // Filled by position with five strings, so a swapped pair would still compile. The order must
    // stay that of the structure.
    const platform::LocaleEnvironment env{lcAll, lcMessages, lang, language, system};
    // An empty option must parse to no language at all, so that the locale decides. A parser that
    // fell back to some language would break the rows without --lang.
    QCOMPARE(platform::ChooseUiLanguage(env, platform::ParseUiLanguage(option)), expected);
}

// rest is what must remain of the arguments after the option is taken out. For the refused rows it
// is not used.
void TestTranslation::shouldTakeTheLanguageOption_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<QString>("forced"); // "", "zh" or "en"
    const QStringList none;
    QTest::newRow("absent") << Args({"quillet", "/dev/pts/3"}) << true
                            << Args({"quillet", "/dev/pts/3"}) << QString();
    QTest::newRow("two words") << Args({"quillet", "--lang", "en", "/dev/pts/3"}) << true
                               << Args({"quillet", "/dev/pts/3"}) << "en";
    QTest::newRow("after the port") << Args({"quillet", "/dev/pts/3", "--lang", "zh"}) << true
                                    << Args({"quillet", "/dev/pts/3"}) << "zh";
    QTest::newRow("one word") << Args({"quillet", "--lang=en"}) << true << Args({"quillet"}) << "en";
    // Both options are removed, not only the one that takes effect; otherwise the other would be
    // left among the arguments, where the port name is expected.
    QTest::newRow("last one wins") << Args({"quillet", "--lang=en", "--lang", "zh"}) << true
                                   << Args({"quillet"}) << "zh";
    QTest::newRow("unknown language") << Args({"quillet", "--lang", "fr"}) << false << none << QString();
    QTest::newRow("no value") << Args({"quillet", "--lang"}) << false << none << QString();
    QTest::newRow("empty value") << Args({"quillet", "--lang="}) << false << none << QString();
}

void TestTranslation::shouldTakeTheLanguageOption() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QStringList, rest);
    QFETCH(QString, forced);
    // TakeLanguageOption edits args in place, so a copy is needed to compare with.
    const QStringList given = args;
    std::optional<UiLanguage> chosen;
    QCOMPARE(platform::TakeLanguageOption(args, &chosen), ok);
    // On refusal the arguments must be just as they were given, not half taken apart.
    QCOMPARE(args, ok ? rest : given);
    // An empty forced value parses to no language, so this one comparison also checks that nothing
    // is chosen when the option is absent or refused.
    QCOMPARE(chosen, platform::ParseUiLanguage(forced));
}

void TestTranslation::shouldTranslateEveryMarkedTextOfTheCode() {
    // The committed catalogue against a fresh scan of the code: a text
    // marked since the catalogue was last updated would show in Chinese.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh_en.ts"));
    QProcess lupdate;
    // Writes a new catalogue into the temporary folder, so the committed one is not touched. Both
    // the window's code and the simulator's are scanned.
    lupdate.start(QStringLiteral(QUILLET_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-extensions"), QStringLiteral("cpp,h"),
                   QStringLiteral(QUILLET_SOURCE_DIR "/src"), QStringLiteral(QUILLET_SOURCE_DIR "/sim"),
                   QStringLiteral("-ts"), fresh});
    // Also false when lupdate cannot be started, so a missing tool fails the test here.
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);
    // Keyed by context and source together, since the same text can be marked in two classes and
    // needs an entry in each.
    std::set<std::pair<QString, QString>> marked;
    for (const Message& m : ReadCatalogue(fresh))
        marked.insert({m.context, m.source});
    // Guards against a scan that found little or nothing, with which the final loop would pass
    // without checking anything.
    QVERIFY(marked.size() > 300);

    const QList<Message> catalogue = ReadCatalogue(QStringLiteral(QUILLET_CATALOGUE));
    // The catalogue compiled into the program. It is compared with the .ts file as well, because
    // an out-of-date build would show other texts than the file says.
    QTranslator built;
    QVERIFY(platform::LoadUiCatalogue(UiLanguage::English, built));
    std::set<std::pair<QString, QString>> translated;
    // Entries kept for texts that have gone from the code are skipped before they enter
    // translated, so they cannot count as covering a marked text.
    for (const Message& m : catalogue) {
        if (m.type == QLatin1String("vanished") || m.type == QLatin1String("obsolete"))
            continue;
        const QString what = m.context + QStringLiteral(": ") + m.source;
        translated.insert({m.context, m.source});
        QVERIFY2(m.type.isEmpty() && !m.translation.isEmpty(), qPrintable(what + QStringLiteral(" is unfinished")));
        QVERIFY2(!HasChinese(m.translation), qPrintable(what + QStringLiteral(" keeps Chinese")));
        QVERIFY2(Placeholders(m.translation) == Placeholders(m.source),
                 qPrintable(what + QStringLiteral(" fills in other values: ") + m.translation));
        // The catalogue built into the program says the same; a count has
        // a form for one and one for more, as English counts.
        const QByteArray context = m.context.toUtf8();
        const QByteArray source = m.source.toUtf8();
        // QTranslator::translate picks the form for the number but leaves %n in the text, so the
        // result can be compared with the form as it stands in the file. The counts 1 and 2 are
        // enough to reach both forms.
        if (m.source.contains(QLatin1String("%n"))) {
            QVERIFY2(m.forms.size() == 2 && m.forms[0] != m.forms[1], qPrintable(what));
            QCOMPARE(built.translate(context.constData(), source.constData(), nullptr, 1), m.forms[0]);
            QCOMPARE(built.translate(context.constData(), source.constData(), nullptr, 2), m.forms[1]);
        } else {
            QVERIFY2(m.forms.isEmpty(), qPrintable(what + QStringLiteral(" has forms but no %n")));
            QCOMPARE(built.translate(context.constData(), source.constData()), m.translation);
        }
    }
    // Only this direction is checked: each marked text must have an entry.
    for (const auto& [context, source] : marked)
        QVERIFY2(translated.count({context, source}),
                 qPrintable(QStringLiteral("not in the catalogue (run the update_translations target): %1: %2")
                                .arg(context, source)));
}

void TestTranslation::shouldShowNoChineseAndFitEveryCaptionInEnglish() {
    QTranslator english;
    QVERIFY(platform::LoadUiCatalogue(UiLanguage::English, english));
    // Must come before the window is built, since captions set while it is built are translated at
    // that moment.
    QCoreApplication::installTranslator(&english);
    QStringList faults;
    {
        // The inner block destroys the windows before the translator is removed, so they are not
        // told of a language change while they are being checked.
        AppFixture f;
        LayOut(f);
        for (int page = 0; page < 6; ++page) {
            // Switching makes the page visible within the window, which is what lets CheckTexts
            // measure its captions.
            f.dlg->m_tab->SwitchTo(page);
            CheckTexts(f.dlg.get(), faults);
        }
        // A child of the window, but declared after it and so destroyed first. In the other order
        // the window would delete a dialog that lives on the stack.
        CAboutDlg about(f.dlg.get());
        CheckTexts(&about, faults);
    }
    QCoreApplication::removeTranslator(&english);
    // Every pass checks all the pages for Chinese, so one untranslated text is reported up to six
    // times.
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestTranslation::shouldKeepTheChineseTextsWithoutTheCatalogue() {
    // The C locale installs no catalogue: the texts are the source texts, and
    // they fit as well.
    QStringList faults;
    AppFixture f;
    LayOut(f);
    // Two known captions show that the Chinese texts really are in use. Otherwise a catalogue left
    // installed by an earlier test would go unnoticed.
    QCOMPARE(f.dlg->m_tab->TabBar()->tabText(0), QStringLiteral("配置"));
    QCOMPARE(f.dlg->findChild<QPushButton*>(QStringLiteral("btnOpenPort"))->text(), QStringLiteral("打开串口"));
    for (int page = 0; page < 6; ++page) {
        f.dlg->m_tab->SwitchTo(page);
        CheckTexts(f.dlg.get(), faults);
    }
    // CheckTexts also reports every Chinese text, which is right here, so only the faults of size
    // and place are kept. They are picked by their wording: a change to the words "needs",
    // "leaves" or "overlaps" there must be made here too.
    faults = faults.filter(QRegularExpression(QStringLiteral("needs|leaves|overlaps")));
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The two --lang rows set the option against the locale, one in each direction and each in another
// spelling, to show that the simulator takes the option as well.
void TestTranslation::shouldPrintTheHelpInTheChosenLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("C locale") << "C" << Args({"--help"}) << QByteArray("用法: quillet-sim");
    QTest::newRow("en_US") << "en_US.UTF-8" << Args({"--help"}) << QByteArray("usage: quillet-sim");
    QTest::newRow("zh_CN") << "zh_CN.UTF-8" << Args({"--help"}) << QByteArray("用法: quillet-sim");
    QTest::newRow("--lang en over C") << "C" << Args({"--lang", "en", "--help"})
                                      << QByteArray("usage: quillet-sim");
    QTest::newRow("--lang=zh over en_US") << "en_US.UTF-8" << Args({"--lang=zh", "--help"})
                                          << QByteArray("用法: quillet-sim");
}

void TestTranslation::shouldPrintTheHelpInTheChosenLanguage() {
    QFETCH(QString, lang);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These take precedence over LANG, so a value inherited from the machine running the tests
    // would override the row's own.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(QUILLET_SIM_EXE), args);
    QVERIFY(sim.waitForFinished(30000));
    QCOMPARE(sim.exitCode(), 0);
    const QByteArray out = sim.readAllStandardOutput();
    // Only the beginning is compared, which is enough to tell the language and does not tie the
    // test to the list of options.
    QVERIFY2(out.startsWith(expected), out.left(80).constData());
}

// The validity is the raw byte of the message. Up to 143 it counts steps of five minutes from one:
// 0 is 5 minutes, 11 is 60 and 23 is 120. From 144 to 167 it adds half hours to 12 hours, so 167
// is 24 hours. From 168 it is days, less 166, so 168 is 2 days.
void TestTranslation::shouldCountInTheFormsOfTheLanguage_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<int>("validity"); // TP-VP, relative
    QTest::addColumn<int>("length");   // TP-UDL of 8-bit data
    QTest::addColumn<QStringList>("lines");
    const auto en = UiLanguage::English;
    const auto zh = UiLanguage::Chinese;
    auto lines = [](const char* a, const char* b) { return QStringList{QString::fromUtf8(a), QString::fromUtf8(b)}; };
    QTest::newRow("en: one day, one byte") << en << 167 << 1 << lines("Validity: 1 day", "User data length: 1 byte");
    QTest::newRow("en: two days, two bytes") << en << 168 << 2 << lines("Validity: 2 days", "User data length: 2 bytes");
    QTest::newRow("en: one hour") << en << 11 << 140 << lines("Validity: 1 hour", "User data length: 140 bytes");
    // Zero takes the form for more than one in English: "0 bytes".
    QTest::newRow("en: two hours") << en << 23 << 0 << lines("Validity: 2 hours", "User data length: 0 bytes");
    QTest::newRow("en: five minutes") << en << 0 << 1 << lines("Validity: 5 minutes", "User data length: 1 byte");
    // Chinese has one form for all counts, so these rows show the source texts with the number
    // filled in.
    QTest::newRow("zh: one day") << zh << 167 << 1 << lines("有效期: 1 天", "用户数据长度: 1 字节");
    QTest::newRow("zh: two hours") << zh << 23 << 2 << lines("有效期: 2 小时", "用户数据长度: 2 字节");
}

void TestTranslation::shouldCountInTheFormsOfTheLanguage() {
    QFETCH(UiLanguage, language);
    QFETCH(int, validity);
    QFETCH(int, length);
    QFETCH(QStringList, lines);
    QTranslator english;
    // The Chinese rows install nothing, as the source texts are Chinese already.
    if (language == UiLanguage::English) {
        QVERIFY(platform::LoadUiCatalogue(UiLanguage::English, english));
        QCoreApplication::installTranslator(&english);
    }
    DecodedSms sms;
    sms.kind = SmsKind::Submit;
    sms.alphabet = SmsAlphabet::EightBit;
    sms.dcs = 0x04;
    // Format 2 is the relative one, in which the validity is a single byte. The coding 0x04 agrees
    // with the 8-bit alphabet set above, so the length counts bytes and not characters.
    sms.validityFormat = 2;
    // 167 and 168 do not fit a signed char, but the cast keeps their bits, and the decoder has to
    // read the byte as unsigned.
    sms.validity = QByteArray(1, static_cast<char>(validity));
    sms.userDataLength = length;
    sms.data = QByteArray(length, 'x');
    const QStringList described = DescribeSms(sms).split(QLatin1Char('\n'));
    // Removed before the checks, because a failing QVERIFY returns at once. For the Chinese rows,
    // where it was not installed, the call does nothing.
    QCoreApplication::removeTranslator(&english);
    // Compares whole lines, so "Validity: 1 day" is not satisfied by "Validity: 1 days".
    for (const QString& line : lines)
        QVERIFY2(described.contains(line), qPrintable(described.join(QLatin1Char('\n'))));
}

// Makes the QApplication before any test runs, which the windows and the installing of translators
// both need.
QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
