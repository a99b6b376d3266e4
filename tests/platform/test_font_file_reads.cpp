// The window's fonts read on demand (platform/FontFileReads.h): a face opened
// through reads loads the same glyphs as one made from the file's bytes,
// failures leave no file open, and with the executable's FT_New_Face linked
// in, Qt draws its text with no font file mapped and its CFF faces undarkened.
#include "platform/DialogLook.h"
#include "platform/FontFileReads.h"

#include FT_MODULE_H
#include FT_DRIVER_H

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Qt's FreeType library for this thread (exported by Qt Gui, not public):
// what the window's FT_New_Face must have set up.
FT_Library qt_getFreetype();

namespace {

const char* const kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

int OpenFiles() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size()); }

QStringList MappedFontFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList fonts;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && (path.endsWith(QLatin1String(".ttc")) || path.endsWith(QLatin1String(".ttf")) ||
                                   path.endsWith(QLatin1String(".otf"))))
            fonts << path;
    }
    return fonts;
}

// What FreeType made of one glyph: enough to tell a misread apart.
struct GlyphPrint {
    FT_UInt index = 0;
    FT_Pos advance = 0;
    FT_Pos width = 0;
    FT_Pos height = 0;
    int points = 0;
    std::vector<FT_Vector> outline;
    bool operator==(const GlyphPrint& o) const {
        if (index != o.index || advance != o.advance || width != o.width || height != o.height || points != o.points)
            return false;
        for (std::size_t i = 0; i < outline.size(); ++i)
            if (outline[i].x != o.outline[i].x || outline[i].y != o.outline[i].y)
                return false;
        return true;
    }
};

GlyphPrint Print(FT_Face face, char32_t c) {
    GlyphPrint p;
    p.index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, p.index, FT_LOAD_DEFAULT) != 0)
        return p;
    const FT_GlyphSlot g = face->glyph;
    p.advance = g->advance.x;
    p.width = g->metrics.width;
    p.height = g->metrics.height;
    p.points = g->outline.n_points;
    p.outline.assign(g->outline.points, g->outline.points + g->outline.n_points);
    return p;
}

} // namespace

class TestFontFileReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(FT_Init_FreeType(&m_library) == 0); }
    void cleanupTestCase() { FT_Done_FreeType(m_library); }

    void shouldLoadTheGlyphsTheFileHolds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("CJK collection, first face") << QString::fromLatin1(kCjkCollection) << 0 << QStringLiteral("短信电话Aa09");
        QTest::newRow("CJK collection, Simplified Chinese face") << QString::fromLatin1(kCjkCollection) << 2
                                                                << QStringLiteral("初始化串口号龘");
        // A TrueType (glyf) font as well as the CFF one.
        QTest::newRow("a TrueType font") << QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") << 0
                                         << QStringLiteral("QuilletAT+CSQ115200");
    }
    void shouldLoadTheGlyphsTheFileHolds() {
        QFETCH(QString, path);
        QFETCH(int, index);
        QFETCH(QString, text);
        if (!QFile::exists(path))
            QSKIP("font not installed (scripts/install-deps.sh installs fonts-noto-cjk; DejaVu comes with fontconfig)");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        FT_Face fromBytes = nullptr;
        FT_Face byReads = nullptr;
        QCOMPARE(FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(bytes.constData()), bytes.size(), index,
                                    &fromBytes),
                 0);
        QCOMPARE(platform::OpenFaceByReads(m_library, QFile::encodeName(path).constData(), index, &byReads), 0);
        QCOMPARE(byReads->num_glyphs, fromBytes->num_glyphs);
        QCOMPARE(QByteArray(byReads->family_name), QByteArray(fromBytes->family_name));
        QVERIFY(FT_Set_Pixel_Sizes(fromBytes, 0, 16) == 0 && FT_Set_Pixel_Sizes(byReads, 0, 16) == 0);
        for (const char32_t c : text.toUcs4()) {
            const GlyphPrint want = Print(fromBytes, c);
            QVERIFY2(want.index != 0 && want.points > 0, "the table's characters are in the font");
            QVERIFY2(Print(byReads, c) == want, qPrintable(QStringLiteral("glyph of U+%1").arg(uint(c), 4, 16)));
        }
        const int open = OpenFiles();
        FT_Done_Face(byReads);
        QCOMPARE(OpenFiles(), open - 1); // closing the face closes the file
        FT_Done_Face(fromBytes);
    }

    void shouldRefuseWhatIsNoFontAndLeaveNothingOpen() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString empty = dir.filePath(QStringLiteral("empty.ttf"));
        const QString junk = dir.filePath(QStringLiteral("junk.ttf"));
        QFile(empty).open(QIODevice::WriteOnly);
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, 'x'));
        }
        const int open = OpenFiles();
        for (const QString& path : {dir.filePath(QStringLiteral("missing.ttf")), dir.path(), empty, junk}) {
            FT_Face face = nullptr;
            QVERIFY2(platform::OpenFaceByReads(m_library, QFile::encodeName(path).constData(), 0, &face) != 0,
                     qPrintable(path));
            QCOMPARE(face, nullptr);
        }
        QCOMPARE(platform::OpenFaceByReads(m_library, kCjkCollection, 0, nullptr), FT_Err_Invalid_Argument);
        QCOMPARE(OpenFiles(), open);
    }

    void shouldOpenCffFacesUndarkenedInTheLibraryQtDrawsWith() {
        if (!QFile::exists(QString::fromLatin1(kCjkCollection)))
            QSKIP("fonts-noto-cjk not installed (scripts/install-deps.sh installs it)");
        // Qt's own library, as Qt leaves it: stem darkening on.
        const auto libraryAsQtSetsIt = [] {
            FT_Library library = nullptr;
            const FT_Bool darken = 0;
            if (FT_Init_FreeType(&library) != 0 || FT_Property_Set(library, "cff", "no-stem-darkening", &darken) != 0)
                qFatal("no FreeType library");
            return library;
        };
        const auto inkOf = [](FT_Face face) {
            long ink = 0;
            FT_Set_Pixel_Sizes(face, 0, 12);
            for (const char32_t c : QStringLiteral("AT+CSQ 短信").toUcs4()) {
                if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
                    return -1L;
                const FT_Bitmap& b = face->glyph->bitmap;
                for (unsigned row = 0; row < b.rows; ++row)
                    for (unsigned x = 0; x < b.width; ++x)
                        ink += b.buffer[row * b.pitch + x];
            }
            return ink;
        };
        FT_Library darkened = libraryAsQtSetsIt();
        FT_Library window = libraryAsQtSetsIt();
        FT_Face darkFace = nullptr;
        FT_Face face = nullptr;
        QCOMPARE(platform::OpenFaceByReads(darkened, kCjkCollection, 2, &darkFace), 0);
        QCOMPARE(::FT_New_Face(window, kCjkCollection, 2, &face), 0); // the window's own FT_New_Face
        FT_Bool undarkened = 0;
        QCOMPARE(FT_Property_Get(window, "cff", "no-stem-darkening", &undarkened), 0);
        QVERIFY2(undarkened, "Qt would blend this face gamma-corrected");
        // The glyphs show it: darkening widens the stems.
        const long ink = inkOf(face);
        QVERIFY(ink > 0);
        QVERIFY2(inkOf(darkFace) > ink, qPrintable(QStringLiteral("%1 vs %2").arg(inkOf(darkFace)).arg(ink)));
        FT_Done_Face(face);
        FT_Done_Face(darkFace);
        FT_Done_FreeType(window);
        FT_Done_FreeType(darkened);
    }

    void shouldDrawTheWindowsTextWithNoFontFileMapped() {
        // Glyphs drawn, so that Qt's engine has opened its faces.
        QImage image(300, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(platform::DialogFont());
            painter.setPen(Qt::black);
            painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("配置 短信 电话 AT+CSQ"));
        }
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY2(dark > 100, "the text was drawn");
        QCOMPARE(MappedFontFiles(), QStringList());
        // And Qt's own library, the one it drew with, has CFF undarkened.
        FT_Bool undarkened = 0;
        QCOMPARE(FT_Property_Get(qt_getFreetype(), "cff", "no-stem-darkening", &undarkened), 0);
        QVERIFY2(undarkened, "Qt blends the window's face gamma-corrected");
    }

private:
    FT_Library m_library = nullptr;
};

QTEST_MAIN(TestFontFileReads)
#include "test_font_file_reads.moc"
