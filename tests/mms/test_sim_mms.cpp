// The simulator's bearer and MMS commands on the bare engine: replies,
// the raw payload after CONNECT, its time limit and what a sent message
// leaves behind.
#include "sim/Sim900Engine.h"
#include "sim/SimMms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using sim::Sim900Engine;
using sim::SimMms;

// The delays differ so that an expected moment identifies its cause: a bearer opens 10 + 300 ms
// after its command, a send finishes after 10 + 500.
constexpr int kReply = 10;
constexpr int kBearer = 300;
constexpr int kSend = 500;

const QByteArray kOk = QByteArrayLiteral("\r\nOK\r\n");
const QByteArray kError = QByteArrayLiteral("\r\nERROR\r\n");
const QByteArray kConnect = QByteArrayLiteral("\r\nCONNECT\r\n");

// Every byte value, and the patterns a careless module would act on.
QByteArray NastyPayload()
{
    QByteArray p;
    for (int i = 0; i < 256; ++i) p.append(static_cast<char>(i));
    // The explicit length, 29, is needed because a plain append would stop at the first NUL and
    // lose the ERROR line. The literal is split after \x1A because the A of AT is a hex digit and
    // would be read into the escape. With the 256 bytes before it and the final LF the payload is
    // 286 bytes.
    p.append("\r\nOK\r\n\x1A" "AT+CMMSSEND\r\n\0\0ERROR\r\n", 29);
    p.append("\n");
    return p;
}

class MmsEngine : public ::testing::Test {
protected:
    // Options() and MmsOptions() are static, so they can run before the members exist. The
    // function MmsOptions hides the type of that name inside the class, hence the sim:: prefix on
    // the type.
    MmsEngine() : e(Options()), mms(std::make_unique<SimMms>(e, MmsOptions()))
    {
        // Echo is switched off and the reply discarded, so the tests compare bare replies without
        // the command text in front.
        Run("ATE0\r\n");
    }
    static sim::EngineOptions Options()
    {
        sim::EngineOptions o;
        o.replyDelayMs = kReply;
        return o;
    }
    static sim::MmsOptions MmsOptions()
    {
        sim::MmsOptions o;
        o.bearerOpenDelayMs = kBearer;
        o.sendDelayMs = kSend;
        return o;
    }
    // Feeds the bytes now and lets everything due within settleMs out.
    QByteArray Run(const QByteArray& in, int settleMs = kSend + kReply + 50)
    {
        e.Input(in, t);
        t += settleMs;
        e.Advance(t);
        return e.TakeOutput();
    }
    // Up to and including the open edit buffer.
    void OpenEditing()
    {
        // A failed ASSERT leaves this helper but not the test that called it, so later failures in
        // such a test may be mere consequences.
        ASSERT_EQ(Run("AT+CMMSINIT\r\n"), kOk);
        ASSERT_EQ(Run("AT+CMMSCURL=\"mmsc.monternet.com\"\r\n"), kOk);
        ASSERT_EQ(Run("AT+CMMSPROTO=\"10.0.0.172\",80\r\n"), kOk);
        ASSERT_EQ(Run("AT+CMMSEDIT=1\r\n"), kOk);
    }

    // The engine must be declared before mms, which is built on it: members are constructed in
    // this order and destroyed in reverse.
    Sim900Engine e;
    std::unique_ptr<SimMms> mms;
    std::int64_t t = 1000;
};

TEST_F(MmsEngine, SessionCommandsAnswerByState)
{
    struct Step {
        const char* in;
        QByteArray out;
    };
    // The rows share one engine, so their order is part of the test: the same command is refused
    // or accepted depending on the rows above it. Inserting or moving a row can change the
    // expected replies after it.
    const Step steps[] = {
        {"AT+CMMSTERM\r\n", kError},         // no session yet
        {"AT+CMMSCURL=\"x\"\r\n", kError},   // settings need a session
        {"AT+CMMSEDIT=1\r\n", kError},
        {"AT+CMMSINIT\r\n", kOk},
        {"AT+CMMSINIT\r\n", kError},         // already open
        {"AT+CMMSCID=1\r\n", kOk},
        {"AT+CMMSCID=9\r\n", kError},
        {"AT+CMMSSENDCFG=6,3,0,0,2,4\r\n", kOk},
        {"AT+CMMSPROTO=\"10.0.0.172\",80\r\n", kOk},
        {"AT+CMMSPROTO=\"10.0.0.172\"\r\n", kError},
        {"AT+CMMSRECP=\"13800138000\"\r\n", kError}, // not editing
        {"AT+CMMSDOWN=\"TEXT\",4,1000\r\n", kError},
        {"AT+CMMSSEND\r\n", kError},
        {"AT+CMMSEDIT=1\r\n", kOk},
        {"AT+CMMSSEND\r\n", kError},         // no recipient
        {"AT+CMMSDOWN=\"SOUND\",4,1000\r\n", kError},
        {"AT+CMMSDOWN=\"PIC\",0,1000\r\n", kError},
        {"AT+CMMSDOWN=\"PIC\",4\r\n", kError},
        {"AT+CMMSEDIT=0\r\n", kOk},
        {"AT+CMMSTERM\r\n", kOk},
        {"AT+CMMSTERM\r\n", kError},
    };
    for (const Step& s : steps) EXPECT_EQ(Run(s.in), s.out) << s.in;
}

TEST_F(MmsEngine, BearerOpensOnceAfterItsDelayAndReportsItsState)
{
    EXPECT_EQ(Run("AT+SAPBR=3,1,\"Contype\",\"GPRS\"\r\n"), kOk);
    EXPECT_EQ(Run("AT+SAPBR=2,1\r\n"), "\r\n+SAPBR: 1,3,\"0.0.0.0\"\r\n" + kOk);
    // Closing is refused while the bearer is not open, just as a second open is refused further
    // down.
    EXPECT_EQ(Run("AT+SAPBR=0,1\r\n"), kError);
    // Not before the network has had its time.
    EXPECT_EQ(Run("AT+SAPBR=1,1\r\n", kReply + kBearer - 1), QByteArray());
    // The silent run above ended at 309 ms; this one adds the last millisecond, and OK is due at
    // exactly 10 + 300.
    EXPECT_EQ(Run(QByteArray(), 1), kOk);
    EXPECT_EQ(Run("AT+SAPBR=1,1\r\n"), kError);
    EXPECT_EQ(Run("AT+SAPBR=2,1\r\n"), "\r\n+SAPBR: 1,1,\"10.89.193.1\"\r\n" + kOk);
    EXPECT_EQ(Run("AT+SAPBR=0,1\r\n"), kOk);
    EXPECT_EQ(Run("AT+SAPBR=3,1,\"Contype\"\r\n"), kError);
}

TEST_F(MmsEngine, DownloadTakesExactlyTheAnnouncedBytesWhateverTheyAre)
{
    OpenEditing();
    const QByteArray payload = NastyPayload();
    const QByteArray cmd = "AT+CMMSDOWN=\"PIC\"," + QByteArray::number(payload.size()) + ",5000,\"a.gif\"\r\n";
    EXPECT_EQ(Run(cmd), kConnect);
    // One byte short: the module keeps waiting, nothing is interpreted.
    EXPECT_EQ(Run(payload.left(payload.size() - 1), 50), QByteArray());
    // The last byte is itself a LF, so this also shows that a line ending counts towards the
    // announced length like other bytes.
    EXPECT_EQ(Run(payload.right(1)), kOk);
    // The line is the interpreter's again.
    EXPECT_EQ(Run("AT+CMMSRECP=\"13800138000\"\r\n"), kOk);
    EXPECT_EQ(Run("AT+CMMSSEND\r\n"), kOk);
    ASSERT_EQ(mms->Sent().size(), 1);
    ASSERT_EQ(mms->Sent()[0].pictures.size(), 1);
    EXPECT_EQ(mms->Sent()[0].pictures[0].bytes, payload);
    EXPECT_EQ(mms->Sent()[0].pictures[0].name, QStringLiteral("a.gif"));
}

TEST_F(MmsEngine, ByteByByteEqualsBulk)
{
    const QByteArray payload = NastyPayload();
    // FF FE marks UTF-16 little endian, so 69 5F reads as U+5F69, the first character of the title
    // expected below. Ten bytes in all, as the TITLE download announces.
    const QByteArray title = QByteArray::fromHex("FFFE695FE14F4B6DD58B");
    const QByteArray session = "AT+CMMSINIT\r\nAT+CMMSEDIT=1\r\nAT+CMMSDOWN=\"PIC\","
                               + QByteArray::number(payload.size()) + ",5000\r\n" + payload
                               + "AT+CMMSDOWN=\"TITLE\",10,10000\r\n" + title
                               + "AT+CMMSRECP=\"13800138000\"\r\nAT+CMMSSEND\r\nAT+CMMSEDIT=0\r\n";
    // Bulk: everything in one write. Byte by byte: one byte a millisecond.
    Sim900Engine bulk(Options());
    SimMms bulkMms(bulk, MmsOptions());
    // Commands and payloads all arrive at time 0, before the first reply is due, so the engine has
    // to hold the later bytes until the earlier command has been dealt with.
    bulk.Input("ATE0\r\n" + session, 0);
    bulk.Advance(100000);
    Sim900Engine slow(Options());
    SimMms slowMms(slow, MmsOptions());
    std::int64_t now = 0;
    // QByteArray(1, c) keeps a NUL as a one-byte write, where a C string would turn it into an
    // empty one.
    for (const char c : "ATE0\r\n" + session) slow.Input(QByteArray(1, c), now++);
    slow.Advance(100000);

    const QByteArray out = bulk.TakeOutput();
    EXPECT_EQ(out, slow.TakeOutput());
    // The echo of ATE0 appears because echo is still on when it arrives. Three OKs answer ATE0,
    // CMMSINIT and CMMSEDIT=1, each download gives CONNECT and then OK, and the last three OKs
    // belong to the recipient, the send and CMMSEDIT=0.
    EXPECT_EQ(out, QByteArray("ATE0\r\n") + kOk + kOk + kOk + kConnect + kOk + kConnect + kOk + kOk + kOk + kOk);
    ASSERT_EQ(bulkMms.Sent().size(), 1);
    ASSERT_EQ(slowMms.Sent().size(), 1);
    for (const auto& sent : {bulkMms.Sent()[0], slowMms.Sent()[0]}) {
        EXPECT_EQ(sent.titleRaw, title);
        EXPECT_EQ(sent.title, QStringLiteral("彩信测试"));
        ASSERT_EQ(sent.pictures.size(), 1);
        EXPECT_EQ(sent.pictures[0].bytes, payload);
    }
}

TEST_F(MmsEngine, PayloadNotInWithinTheAnnouncedTimeGivesError)
{
    OpenEditing();
    // CONNECT comes 10 ms after the command and the run stops at 11. The 998 ms that follow end at
    // 1009, one short of the deadline at 10 + 1000.
    EXPECT_EQ(Run("AT+CMMSDOWN=\"TEXT\",6,1000\r\n", kReply + 1), kConnect);
    EXPECT_EQ(Run("\xFF\xFE" "A", 998), QByteArray());
    // Due at the CONNECT plus the time; the bytes still missing never count.
    EXPECT_EQ(Run(QByteArray(), 1), kError);
    // The length is given because the leading NUL would otherwise make the array empty.
    EXPECT_EQ(Run(QByteArray("\0AT\r\n", 5), 50), kError); // late bytes are a (bad) command line
    // A later download in time is taken whole.
    EXPECT_EQ(Run("AT+CMMSDOWN=\"TEXT\",4,1000\r\n"), kConnect);
    // These bytes arrive 560 ms after the command and the run lasts until 1120, past the deadline
    // at 1010, so a lone OK already shows that the timer was dropped.
    EXPECT_EQ(Run(QByteArray("\xFF\xFE" "A\0", 4)), kOk);
    // A complete payload is not failed by its old deadline.
    EXPECT_EQ(Run(QByteArray(), 2000), QByteArray());
}

TEST_F(MmsEngine, OnlyTheLineFeedOfTheCommandIsDropped)
{
    OpenEditing();
    // A LF right after the command's CR is its line ending; the next one is
    // payload.
    EXPECT_EQ(Run("AT+CMMSDOWN=\"PIC\",3,5000\r"), kConnect);
    // The first LF belongs to the command although it comes long after the CR. The second LF and X
    // make two of the three announced bytes, so there is no reply until Y.
    EXPECT_EQ(Run(QByteArray("\n\nX", 3)), QByteArray());
    EXPECT_EQ(Run("Y"), kOk);
    Run("AT+CMMSRECP=\"1\"\r\nAT+CMMSSEND\r\n");
    ASSERT_EQ(mms->Sent().size(), 1);
    EXPECT_EQ(mms->Sent()[0].pictures[0].bytes, QByteArray("\nXY"));
}

TEST_F(MmsEngine, SentMessageIsWrittenDecodedWithItsPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    mms->Options().saveDir = dir.path();
    QList<sim::SentMms> seen;
    // The lambda refers to the local list, so it is usable just as long as this test body runs.
    mms->SetSentObserver([&](const sim::SentMms& m) { seen.append(m); });
    OpenEditing();
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0jpeg\x1A\r\n", 11);
    const QByteArray text = QByteArray::fromHex("FFFE48006900") + QByteArray::fromHex("0A00") + QByteArray::fromHex("2D4E");
    Run("AT+CMMSDOWN=\"PIC\"," + QByteArray::number(jpeg.size()) + ",50000,\"image<m>.jpg\"\r\n" + jpeg);
    // No file name is given here, so the stored name has to be made up: picture-2.gif, from its
    // place among the pictures and the kind of data.
    Run("AT+CMMSDOWN=\"PIC\",4,5000\r\nGIF8");
    Run("AT+CMMSDOWN=\"TEXT\"," + QByteArray::number(text.size()) + ",10000\r\n" + text);
    Run("AT+CMMSDOWN=\"TITLE\",10,10000\r\n" + QByteArray::fromHex("FFFE695FE14F4B6DD58B"));
    Run("AT+CMMSRECP=\"13800138000\"\r\n");
    EXPECT_EQ(Run("AT+CMMSSEND\r\n", kReply + kSend - 1), QByteArray()); // the network takes its time
    EXPECT_EQ(Run(QByteArray(), 1), kOk);

    ASSERT_EQ(seen.size(), 1);
    const sim::SentMms& m = seen[0];
    EXPECT_EQ(m.title, QStringLiteral("彩信测试"));
    EXPECT_EQ(m.text, QStringLiteral("Hi\n中"));
    EXPECT_EQ(m.recipients, QStringList{QStringLiteral("13800138000")});
    EXPECT_EQ(m.mmsc, QStringLiteral("mmsc.monternet.com"));
    EXPECT_EQ(m.proto, QStringLiteral("10.0.0.172:80"));
    ASSERT_FALSE(m.folder.isEmpty()) << m.error.toStdString();
    // The marker tells a file that could not be opened from one that exists but is empty.
    auto read = [&](const QString& name) {
        QFile f(QDir(m.folder).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read(QStringLiteral("image<m>.jpg")), jpeg);
    EXPECT_EQ(read(QStringLiteral("picture-2.gif")), QByteArray("GIF8"));
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("title.txt"))), QStringLiteral("彩信测试"));
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("text.txt"))), QStringLiteral("Hi\n中"));
    const QString summary = SimMms::Summary(m);
    EXPECT_TRUE(summary.contains(QStringLiteral("13800138000"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(m.folder));
    // The text contains a line break, yet the summary has to stay on one line.
    EXPECT_FALSE(summary.contains(QLatin1Char('\n')));
}

TEST_F(MmsEngine, PictureNamesStayInsideTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    mms->Options().saveDir = dir.path();
    OpenEditing();
    // The slash becomes an underscore, giving .._x, so the name cannot climb out of the message
    // folder. The second picture asks for the name used for the decoded title and gets its
    // position in front, 2-title.txt, though no title was sent.
    Run("AT+CMMSDOWN=\"PIC\",2,5000,\"../x\"\r\nab");
    Run("AT+CMMSDOWN=\"PIC\",2,5000,\"title.txt\"\r\ncd");
    Run("AT+CMMSRECP=\"1\"\r\nAT+CMMSSEND\r\n");
    ASSERT_EQ(mms->Sent().size(), 1);
    const QDir folder(mms->Sent()[0].folder);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral(".._x"))));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("2-title.txt"))));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("x"))));
}

TEST_F(MmsEngine, FaultsApplyToMmsCommands)
{
    OpenEditing();
    e.SetError("AT+CMMSDOWN", 1);
    EXPECT_EQ(Run("AT+CMMSDOWN=\"TEXT\",2,1000\r\n"), kError);
    // Refused: the bytes that follow are command-line text, not payload.
    EXPECT_EQ(Run("AT\r\n"), kOk);
    e.SetSilent("AT+CMMSINIT", 1);
    // The single OK is the answer to CMMSTERM. The silenced CMMSINIT gives no reply and has no
    // effect either, which the state check below confirms.
    EXPECT_EQ(Run("AT+CMMSTERM\r\nAT+CMMSINIT\r\n"), kOk);
    EXPECT_FALSE(mms->Initialised());
}

} // namespace
