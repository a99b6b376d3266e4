// The module's health: the readers of AT+CPIN?, AT+CSQ, AT+CREG?, AT+CGATT?
// and AT+COPS? replies, the framing of replies across reads, and the
// diagnosis each state gives.
#include "health/ModuleHealth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// gtest takes the returned text as the last part of the test's name. It must be unique within one
// suite and hold only letters, digits and underscores, so give a new case a name like
// cmeErrorText, without blanks or hyphens.
template <class T> std::string Name(const ::testing::TestParamInfo<T>& p) {
    return std::string(p.param.name);
}

// --- framing across reads ---------------------------------------------------

struct FrameCase {
    const char* name;
    // Each element is one read, and all of them go in order to the same reader. A cut may fall
    // anywhere, even between the O and the K of a result code.
    QList<QByteArray> chunks;
    // One string per reply: its lines joined by '|', then '#' and the result
    // (OK, ERROR, CME:<n>, CME:<text>, CMS:<n>).
    QList<QByteArray> replies;
};

// Flattens a reply to one byte string, so that whole lists compare in a single check and a
// mismatch prints readably. The lines "AT+CSQ" and "+CSQ: 99,99" with an Ok result become
// "AT+CSQ|+CSQ: 99,99#OK".
QByteArray Describe(const ModuleReply& r) {
    QByteArray out = r.lines.join('|') + "#";
    // Ok and Error carry no detail and return at once. The other two results only add their prefix
    // here and leave the switch for the shared last line, which adds the code or the text.
    switch (r.result) {
    case ModuleReply::Ok:
        return out + "OK";
    case ModuleReply::Error:
        return out + "ERROR";
    case ModuleReply::CmeError:
        out += "CME:";
        break;
    case ModuleReply::CmsError:
        out += "CMS:";
        break;
    }
    // A negative errorCode means that the error came as text. So "+CME ERROR: 10" gives "#CME:10",
    // while "+CME ERROR: SIM not inserted" gives "#CME:SIM not inserted".
    return out + (r.errorCode >= 0 ? QByteArray::number(r.errorCode) : r.errorText);
}

class ReplyFraming : public ::testing::TestWithParam<FrameCase> {};

// Holds only if the reader keeps both the unfinished line and the information lines gathered so
// far from one Feed call to the next.
TEST_P(ReplyFraming, ShouldGiveOneReplyPerFinalResultCodeWhateverTheReads) {
    const FrameCase& c = GetParam();
    // As the reads came, and again one byte at a time: the same replies.
    for (bool byteByByte : {false, true}) {
        // Reader and list are new for each pass. The case okWithoutItsLineEndYet leaves an
        // unfinished OK behind, which would otherwise run into the first bytes of the second pass.
        ModuleReplyReader reader;
        std::vector<ModuleReply> out;
        for (const QByteArray& chunk : c.chunks) {
            if (byteByByte)
                for (char b : chunk)
                    reader.Feed(QByteArrayView(&b, 1), out);
            else
                reader.Feed(chunk, out);
        }
        QList<QByteArray> got;
        for (const ModuleReply& r : out)
            got << Describe(r);
        // Both passes compare with the same expected list, so the added text is what tells a
        // failure of the one from a failure of the other.
        EXPECT_EQ(got, c.replies) << (byteByByte ? "byte by byte" : "as read");
    }
}

// A line counts only once its line end has come, so "\r\nOK" gives no reply yet. The result must
// be the whole line: OKAY and BROKEN end nothing. An error line ends a reply without any OK after
// it. Echoes and unsolicited lines are kept as ordinary lines, so whoever reads a reply must look
// for the prefix it wants and not take the first line. Blank lines leave no entry, and LF alone is
// enough to end a line.
INSTANTIATE_TEST_SUITE_P(
    Reads, ReplyFraming,
    ::testing::Values(
        FrameCase{"oneRead", {"\r\n+CSQ: 20,0\r\n\r\nOK\r\n"}, {"+CSQ: 20,0#OK"}},
        FrameCase{"splitInsideTheInfoLine", {"\r\n+CSQ: 2", "0,0\r\n\r\nOK\r\n"}, {"+CSQ: 20,0#OK"}},
        FrameCase{"splitInsideOk", {"\r\n+CREG: 0,1\r\n\r\nO", "K\r\n"}, {"+CREG: 0,1#OK"}},
        FrameCase{"infoAndOkInSeparateReads", {"\r\n+CGATT: 1\r\n", "\r\nOK\r\n"}, {"+CGATT: 1#OK"}},
        FrameCase{"okWithoutItsLineEndYet", {"\r\nOK"}, {}},
        FrameCase{"echoIsALine", {"AT+CSQ\r\r\n+CSQ: 99,99\r\n\r\nOK\r\n"}, {"AT+CSQ|+CSQ: 99,99#OK"}},
        FrameCase{"extraBlanksTrimmed", {"\r\n  +CPIN: READY \t\r\n\r\n OK \r\n"}, {"+CPIN: READY#OK"}},
        FrameCase{"bareLfFraming", {"\n+COPS: 0\n\nOK\n"}, {"+COPS: 0#OK"}},
        FrameCase{"plainError", {"\r\nERROR\r\n"}, {"#ERROR"}},
        FrameCase{"cmeErrorNumber", {"\r\n+CME ERROR: 10\r\n"}, {"#CME:10"}},
        FrameCase{"cmeErrorText", {"\r\n+CME ERROR: SIM not inserted\r\n"}, {"#CME:SIM not inserted"}},
        FrameCase{"cmsErrorNumber", {"\r\n+CMS ERROR:500\r\n"}, {"#CMS:500"}},
        FrameCase{"twoRepliesInOneRead",
                  {"\r\n+CSQ: 5,0\r\n\r\nOK\r\n\r\n+CREG: 0,2\r\n\r\nOK\r\n"},
                  {"+CSQ: 5,0#OK", "+CREG: 0,2#OK"}},
        FrameCase{"unsolicitedCodeAmongInfoLines",
                  {"\r\n+CMTI: \"SM\",3\r\n\r\n+CPIN: READY\r\n\r\nOK\r\n"},
                  {"+CMTI: \"SM\",3|+CPIN: READY#OK"}},
        FrameCase{"okInsideAWordIsNoResult", {"\r\nOKAY\r\nBROKEN\r\n"}, {}}),
    Name<FrameCase>);

// Both limits bound what the reader stores when the input is noise or never reaches a result code.
TEST(ReplyFramingLimits, ShouldDropOverlongLinesAndKeepFewLinesPerReply) {
    ModuleReplyReader reader;
    std::vector<ModuleReply> out;
    // The long line is dropped whole, not cut to the limit: a cut piece would take the first place
    // in the reply, where the check below expects "line".
    reader.Feed("\r\n" + QByteArray(10000, 'x') + "\r\n", out);
    // The count of lines fed here must not fall below kLinesMax, or the size check below can't
    // hold.
    for (int i = 0; i < 100; ++i)
        reader.Feed("\r\nline\r\n", out);
    // The result code must still be recognised when the store of lines is full. If the reader
    // ignored further lines at that point, the reply would never end.
    reader.Feed("\r\nOK\r\n", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].lines.size(), ModuleReplyReader::kLinesMax);
    EXPECT_EQ(out[0].lines[0], "line"); // the over-long line is no reply
    // A reset drops a half-read reply.
    reader.Feed("\r\n+CSQ: 1,0\r\n\r\nO", out);
    // Without this call the next reply would still carry "+CSQ: 1,0", and the stray O as a line of
    // its own.
    reader.Reset();
    reader.Feed("\r\nOK\r\n", out);
    // Feed appends to the list and leaves earlier replies in place, so the reply after the reset
    // is the second element.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[1].lines.isEmpty());
}

// --- information lines ------------------------------------------------------

struct CpinCase {
    const char* name;
    QByteArray line;
    // Empty means that the line gives no SIM state, either because it is another reply or because
    // its value is unknown. That differs from a SimStatus that reports trouble.
    std::optional<SimStatus> sim;
};
class CpinLine : public ::testing::TestWithParam<CpinCase> {};
TEST_P(CpinLine, ShouldTellTheSimState) { EXPECT_EQ(ParseCpin(GetParam().line), GetParam().sim); }
// The value has to be matched as a whole. A test for the beginning "SIM PIN" would also catch "SIM
// PIN2", which must count as Ready. "PH-SIM PIN", in turn, doesn't begin with "SIM PIN" and still
// has to read as Pin. A value not in the list, such as MAYBE, is refused and not mapped to a
// failure.
INSTANTIATE_TEST_SUITE_P(
    Lines, CpinLine,
    ::testing::Values(CpinCase{"ready", "+CPIN: READY", SimStatus::Ready},
                      CpinCase{"readyNoBlank", "+CPIN:READY", SimStatus::Ready},
                      CpinCase{"readyExtraBlanks", "  +CPIN:   READY  ", SimStatus::Ready},
                      CpinCase{"simPin", "+CPIN: SIM PIN", SimStatus::Pin},
                      CpinCase{"phoneSimPin", "+CPIN: PH-SIM PIN", SimStatus::Pin},
                      CpinCase{"simPuk", "+CPIN: SIM PUK", SimStatus::Puk},
                      CpinCase{"pin2IsUsable", "+CPIN: SIM PIN2", SimStatus::Ready},
                      CpinCase{"notReady", "+CPIN: NOT READY", SimStatus::NotReady},
                      CpinCase{"notInserted", "+CPIN: NOT INSERTED", SimStatus::Absent},
                      CpinCase{"unknownValue", "+CPIN: MAYBE", std::nullopt},
                      CpinCase{"otherReply", "+CSQ: 20,0", std::nullopt},
                      CpinCase{"empty", "", std::nullopt}),
    Name<CpinCase>);

struct CsqCase {
    const char* name;
    QByteArray line;
    int rssi; // -1: refused
    // Not looked at when rssi is -1; the 0 in those cases only fills the place.
    int ber;
};
class CsqLine : public ::testing::TestWithParam<CsqCase> {};
TEST_P(CsqLine, ShouldReadRssiAndBer) {
    const CsqCase& c = GetParam();
    const auto q = ParseCsq(c.line);
    // The refused cases end here, before q is dereferenced.
    if (c.rssi < 0) {
        EXPECT_FALSE(q.has_value());
        return;
    }
    // ASSERT and not EXPECT: the next lines read through q, which must not happen when it is
    // empty.
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->rssi, c.rssi);
    EXPECT_EQ(q->ber, c.ber);
}
// Accepted are an rssi of 0 to 31 or 99 and a ber of 0 to 7 or 99, with exactly two values. 32 and
// 8 lie one past the upper ends. 99999999999 doesn't fit a 32-bit integer and has to be refused,
// not wrapped into some value that looks valid. The last case is the list of supported values,
// which also starts with "+CSQ:" but is no measurement.
INSTANTIATE_TEST_SUITE_P(Lines, CsqLine,
                         ::testing::Values(CsqCase{"good", "+CSQ: 20,0", 20, 0},
                                           CsqCase{"noSignal", "+CSQ: 99,99", 99, 99},
                                           CsqCase{"zero", "+CSQ: 0,0", 0, 0},
                                           CsqCase{"top", "+CSQ: 31,7", 31, 7},
                                           CsqCase{"blanksEverywhere", "+CSQ:  12 , 3 ", 12, 3},
                                           CsqCase{"noBlank", "+CSQ:9,0", 9, 0},
                                           CsqCase{"rssiOutOfRange", "+CSQ: 32,0", -1, 0},
                                           CsqCase{"berOutOfRange", "+CSQ: 20,8", -1, 0},
                                           CsqCase{"oneValue", "+CSQ: 20", -1, 0},
                                           CsqCase{"threeValues", "+CSQ: 20,0,1", -1, 0},
                                           CsqCase{"negative", "+CSQ: -1,0", -1, 0},
                                           CsqCase{"hugeNumber", "+CSQ: 99999999999,0", -1, 0},
                                           CsqCase{"empty", "+CSQ:", -1, 0},
                                           CsqCase{"testReply", "+CSQ: (0-31,99),(0-7,99)", -1, 0}),
                         Name<CsqCase>);

struct CregCase {
    const char* name;
    QByteArray line;
    // Registration::Unknown and an empty value differ: stat 4 is a well-formed line that says
    // "unknown", whereas stat 6 makes the line itself unusable.
    std::optional<Registration> reg;
};
class CregLine : public ::testing::TestWithParam<CregCase> {};
TEST_P(CregLine, ShouldReadTheRegistration) { EXPECT_EQ(ParseCreg(GetParam().line), GetParam().reg); }
// Two shapes share this prefix. In the answer to the query the first number is the mode and the
// second the status: "+CREG: 2,1,..." is Home. In the unsolicited report the status comes first:
// "+CREG: 2" is Searching. What follows the first number decides: in "+CREG: 1,\"1806\",\"2CB3\""
// it is a quoted field and not a number, so 1 is the status. That's why cell fields without
// quotes, or with an open one, are refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, CregLine,
    ::testing::Values(CregCase{"home", "+CREG: 0,1", Registration::Home},
                      CregCase{"roaming", "+CREG: 0,5", Registration::Roaming},
                      CregCase{"searching", "+CREG: 0,2", Registration::Searching},
                      CregCase{"denied", "+CREG: 0,3", Registration::Denied},
                      CregCase{"idle", "+CREG: 0,0", Registration::NotRegistered},
                      CregCase{"unknownStat", "+CREG: 0,4", Registration::Unknown},
                      CregCase{"withCell", "+CREG: 2,1,\"1806\",\"2CB3\"", Registration::Home},
                      CregCase{"blanks", "+CREG:  1 , 5 ", Registration::Roaming},
                      CregCase{"unsolicited", "+CREG: 2", Registration::Searching},
                      CregCase{"unsolicitedWithCell", "+CREG: 1,\"1806\",\"2CB3\"", Registration::Home},
                      CregCase{"statOutOfRange", "+CREG: 0,6", std::nullopt},
                      CregCase{"modeOutOfRange", "+CREG: 3,1", std::nullopt},
                      CregCase{"unquotedCell", "+CREG: 2,1,1806,2CB3", std::nullopt},
                      CregCase{"openQuote", "+CREG: 2,1,\"1806", std::nullopt},
                      CregCase{"notANumber", "+CREG: x,1", std::nullopt},
                      CregCase{"empty", "+CREG:", std::nullopt}),
    Name<CregCase>);

struct CgattCase {
    const char* name;
    QByteArray line;
    // Three outcomes: attached, detached and refused. A detached module holds false, so test
    // has_value() first; asking only whether the optional is set would take false for attached.
    std::optional<bool> attached;
};
class CgattLine : public ::testing::TestWithParam<CgattCase> {};
TEST_P(CgattLine, ShouldReadTheAttach) { EXPECT_EQ(ParseCgatt(GetParam().line), GetParam().attached); }
// Only a bare 0 or 1 is an attach state. "(0,1)" lists the supported values and must not be read
// as detached because of its leading 0.
INSTANTIATE_TEST_SUITE_P(Lines, CgattLine,
                         ::testing::Values(CgattCase{"attached", "+CGATT: 1", true},
                                           CgattCase{"detached", "+CGATT: 0", false},
                                           CgattCase{"noBlank", "+CGATT:1", true},
                                           CgattCase{"two", "+CGATT: 2", std::nullopt},
                                           CgattCase{"testReply", "+CGATT: (0,1)", std::nullopt}),
                         Name<CgattCase>);

struct CopsCase {
    const char* name;
    QByteArray line;
    // Kept apart from the name because an empty name is a valid result: "+COPS: 0" parses and says
    // that there is no operator.
    bool parsed;
    QByteArray operatorName;
};
class CopsLine : public ::testing::TestWithParam<CopsCase> {};
TEST_P(CopsLine, ShouldReadTheOperator) {
    const auto info = ParseCops(GetParam().line);
    // Compares success itself, so a line that should be refused fails here if it parses. The body
    // below then runs only for lines that gave a value.
    ASSERT_EQ(info.has_value(), GetParam().parsed);
    if (info) {
        EXPECT_EQ(info->name, GetParam().operatorName);
    }
}
// The line has either the mode alone or at least three fields with a quoted name; "0,0" stops in
// between and is refused. Commas split fields only outside quotes, or "A,B" would come out as A.
// Blanks around the fields are dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, CopsLine,
    ::testing::Values(CopsCase{"longName", "+COPS: 0,0,\"CHINA MOBILE\"", true, "CHINA MOBILE"},
                      CopsCase{"numeric", "+COPS: 0,2,\"46000\"", true, "46000"},
                      CopsCase{"withAccessTechnology", "+COPS: 0,0,\"CMCC\",0", true, "CMCC"},
                      CopsCase{"commaInsideName", "+COPS: 0,0,\"A,B\"", true, "A,B"},
                      CopsCase{"noOperator", "+COPS: 0", true, ""},
                      CopsCase{"blanks", "+COPS:  1 , 0 , \"X\" ", true, "X"},
                      CopsCase{"unquotedName", "+COPS: 0,0,CMCC", false, ""},
                      CopsCase{"openQuote", "+COPS: 0,0,\"CMCC", false, ""},
                      CopsCase{"twoFields", "+COPS: 0,0", false, ""},
                      CopsCase{"badMode", "+COPS: 9", false, ""},
                      CopsCase{"testReply", "+COPS: (2,\"CHINA MOBILE\",\"CMCC\",\"46000\"),,(0-4),(0-2)",
                               false, ""}),
    Name<CopsCase>);

// A new bar starts at 2, 8, 12, 16 and 20, and each step is tested on both sides: 7 gives one bar,
// 8 gives two. Values that are no measurement (99, -1, 32) give -1 and not 0, so that "not known"
// stays apart from "very weak".
TEST(SignalLevel, ShouldMapRssiToBarsAndDbm) {
    const struct {
        int rssi;
        int bars;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 3}, {15, 3},
                 {16, 4}, {19, 4}, {20, 5}, {31, 5}, {99, -1}, {-1, -1}, {32, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(SignalBars(c.rssi), c.bars) << "rssi " << c.rssi;
    // The scale is -113 + 2 * rssi: 20 gives -113 + 40 = -73, and 31 gives -113 + 62 = -51.
    EXPECT_EQ(RssiToDbm(0), -113);
    EXPECT_EQ(RssiToDbm(20), -73);
    EXPECT_EQ(RssiToDbm(31), -51);
}

// --- replies to the check ---------------------------------------------------

ModuleReply Reply(const QByteArray& bytes) {
    // The reader lives for this call only, so the bytes passed in must hold one complete reply; a
    // part of one can't be continued by a second call.
    ModuleReplyReader reader;
    std::vector<ModuleReply> out;
    reader.Feed(bytes, out);
    EXPECT_EQ(out.size(), 1u) << bytes.constData();
    // The check above doesn't stop the test, so an empty reply is returned when none was read;
    // front() on an empty vector is undefined.
    return out.empty() ? ModuleReply{} : out.front();
}

// A refused AT+CPIN? still tells the SIM state through its error, as number or as text: 10 and
// "SIM not inserted" both mean Absent. Errors that name no state, like 13 or a plain ERROR, give
// Failed. An OK without any +CPIN line gives Unknown, since nothing was said. With two +CPIN lines
// the last one counts.
TEST(CheckReplies, ShouldReadTheSimStateFromCpinErrors) {
    const struct {
        QByteArray reply;
        SimStatus sim;
    } cases[] = {{"\r\n+CPIN: READY\r\n\r\nOK\r\n", SimStatus::Ready},
                 {"\r\n+CME ERROR: 10\r\n", SimStatus::Absent},
                 {"\r\n+CME ERROR: 11\r\n", SimStatus::Pin},
                 {"\r\n+CME ERROR: 12\r\n", SimStatus::Puk},
                 {"\r\n+CME ERROR: 14\r\n", SimStatus::NotReady},
                 {"\r\n+CME ERROR: 13\r\n", SimStatus::Failed},
                 {"\r\n+CME ERROR: SIM not inserted\r\n", SimStatus::Absent},
                 {"\r\n+CME ERROR: SIM PIN required\r\n", SimStatus::Pin},
                 {"\r\nERROR\r\n", SimStatus::Failed},
                 // A report that came just before the answer does not hide it.
                 {"\r\n+CPIN: NOT READY\r\n\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n", SimStatus::Pin},
                 {"\r\nOK\r\n", SimStatus::Unknown}};
    for (const auto& c : cases) {
        // A new object for each case, so that the state checked comes from this one reply and not
        // from the case before.
        ModuleHealth h;
        h.ApplyReply(HealthQuery::Cpin, Reply(c.reply));
        EXPECT_EQ(h.State().sim, c.sim) << c.reply.constData();
    }
}

// One object goes through two rounds: the first fills every item, the second must not leave an old
// value standing. A value kept from an earlier check would give a diagnosis that the module no
// longer supports.
TEST(CheckReplies, ShouldForgetAnItemWhoseQueryFailed) {
    ModuleHealth h;
    h.ApplyReply(HealthQuery::Csq, Reply("\r\n+CSQ: 20,0\r\n\r\nOK\r\n"));
    h.ApplyReply(HealthQuery::Creg, Reply("\r\n+CREG: 0,5\r\n\r\nOK\r\n"));
    h.ApplyReply(HealthQuery::Cgatt, Reply("\r\n+CGATT: 1\r\n\r\nOK\r\n"));
    h.ApplyReply(HealthQuery::Cops, Reply("\r\n+COPS: 0,0,\"CMCC\"\r\n\r\nOK\r\n"));
    EXPECT_EQ(h.State().rssi, 20);
    EXPECT_EQ(h.State().reg, Registration::Roaming);
    // An int with three values: 1 attached, 0 detached, -1 not known.
    EXPECT_EQ(h.State().attached, 1);
    EXPECT_EQ(h.State().operatorName, "CMCC");

    h.ApplyReply(HealthQuery::Csq, Reply("\r\nERROR\r\n"));
    h.ApplyReply(HealthQuery::Creg, Reply("\r\n+CME ERROR: 100\r\n"));
    // The query succeeded but brought no +CGATT line. That counts as no answer, and the attach
    // state is forgotten just as after an error.
    h.ApplyReply(HealthQuery::Cgatt, Reply("\r\nOK\r\n"));
    h.ApplyReply(HealthQuery::Cops, Reply("\r\n+COPS: 0\r\n\r\nOK\r\n"));
    // -1 and not 99: an rssi of 99 is a reading and is diagnosed as no signal, whereas a failed
    // query says nothing about the signal.
    EXPECT_EQ(h.State().rssi, -1);
    EXPECT_EQ(h.State().reg, Registration::Unknown);
    EXPECT_EQ(h.State().attached, -1);
    // This query did not fail. "+COPS: 0" is an answer, so the operator stays known and only its
    // name becomes empty.
    EXPECT_TRUE(h.State().operatorKnown);
    EXPECT_EQ(h.State().operatorName, "");
}

// --- diagnosis --------------------------------------------------------------

HealthState Registered(int rssi = 20) {
    // The healthy state that the cases below start from. A case then changes only what it is
    // about, and the diagnosis can be traced to that change. The power report and noAnswer keep
    // their defaults.
    HealthState s;
    s.sim = SimStatus::Ready;
    s.rssi = rssi;
    s.reg = Registration::Home;
    s.attached = 1;
    s.operatorKnown = true;
    s.operatorName = "CHINA MOBILE";
    return s;
}

// The state comes in by value and the default argument is built anew at each call, so no case can
// alter another's. The change may also replace the whole state: `s = {}` starts again from nothing
// known.
template <class F> HealthState With(F change, HealthState s = Registered()) {
    change(s);
    return s;
}

struct DiagnosisCase {
    const char* name;
    HealthState state;
    const char* sentence;
};
class DiagnosisTable : public ::testing::TestWithParam<DiagnosisCase> {};
// Compares the sentence the user reads, so the choice of the diagnosis and its wording are checked
// in one go. A change to either fails here.
TEST_P(DiagnosisTable, ShouldNameTheLikelyFix) {
    EXPECT_EQ(ModuleHealth::Sentence(ModuleHealth::Diagnose(GetParam().state)),
              QString::fromUtf8(GetParam().sentence));
}
// The cases also fix which trouble is named first. No answer and the power reports win over a
// state that otherwise reads as registered. A SIM problem wins over a missing signal
// (simBeatsNoSignal) and over a registration still held (simPuk). A missing signal wins over the
// search it causes. A detached GPRS is named only once the module is registered: in the case
// "searching" it is 0 as well and goes unmentioned. An unknown registration with a ready SIM
// counts as searching.
INSTANTIATE_TEST_SUITE_P(
    States, DiagnosisTable,
    ::testing::Values(
        DiagnosisCase{"nothingKnown", HealthState{}, "尚未检测: 初始化后点击“检测网络”"},
        DiagnosisCase{"registeredHome", Registered(), "已注册, 可以发送短信"},
        DiagnosisCase{"registeredRoaming", With([](HealthState& s) { s.reg = Registration::Roaming; }),
                      "已注册 (漫游), 可以发送短信"},
        DiagnosisCase{"noSignal", With([](HealthState& s) { s.rssi = 99; s.reg = Registration::Searching; }),
                      "无信号: 请检查天线"},
        DiagnosisCase{"weakSignal", Registered(5), "已注册, 但信号弱: 请调整天线位置"},
        DiagnosisCase{"gprsDetached", With([](HealthState& s) { s.attached = 0; }),
                      "已注册, 可以发送短信; GPRS 未附着, 暂时不能上网"},
        DiagnosisCase{"simPin",
                      With([](HealthState& s) { s.sim = SimStatus::Pin; s.reg = Registration::NotRegistered; }),
                      "需要 SIM 卡 PIN: 请先解锁 SIM 卡 (AT+CPIN=<PIN>)"},
        DiagnosisCase{"simPuk", With([](HealthState& s) { s.sim = SimStatus::Puk; }),
                      "SIM 卡已锁定, 需要 PUK: 请联系运营商"},
        DiagnosisCase{"noSim", With([](HealthState& s) { s.sim = SimStatus::Absent; }),
                      "未检测到 SIM 卡: 请插入 SIM 卡"},
        DiagnosisCase{"simBeatsNoSignal", With([](HealthState& s) { s.sim = SimStatus::Absent; s.rssi = 99; }),
                      "未检测到 SIM 卡: 请插入 SIM 卡"},
        DiagnosisCase{"simNotReady", With([](HealthState& s) { s.sim = SimStatus::NotReady; }),
                      "SIM 卡未就绪: 请检查 SIM 卡是否插好"},
        DiagnosisCase{"simUnreadable", With([](HealthState& s) { s.sim = SimStatus::Failed; }),
                      "无法读取 SIM 卡: 请检查 SIM 卡是否插好"},
        DiagnosisCase{"searching", With([](HealthState& s) { s.reg = Registration::Searching; s.attached = 0; }),
                      "正在搜索网络, 请稍候"},
        DiagnosisCase{"denied", With([](HealthState& s) { s.reg = Registration::Denied; }),
                      "网络拒绝注册: 请检查 SIM 卡是否停机或欠费"},
        DiagnosisCase{"notRegistered", With([](HealthState& s) { s.reg = Registration::NotRegistered; }),
                      "未注册网络: 请检查 SIM 卡和天线"},
        DiagnosisCase{"simReadyRegistrationUnknown",
                      With([](HealthState& s) { s.reg = Registration::Unknown; }), "正在搜索网络, 请稍候"},
        DiagnosisCase{"onlyGprsKnown", With([](HealthState& s) { s = {}; s.attached = 0; }),
                      "状态不明: 请重新检测"},
        DiagnosisCase{"noAnswer", With([](HealthState& s) { s.noAnswer = true; }),
                      "模块无应答: 请检查串口连接、波特率和模块电源"},
        DiagnosisCase{"underVoltage", With([](HealthState& s) { s.power = PowerReport::UnderVoltage; }),
                      "电源电压过低: 请检查电源, 发射时需要约 2 A 电流"},
        DiagnosisCase{"overVoltage", With([](HealthState& s) { s.power = PowerReport::OverVoltage; }),
                      "电源电压过高: 请检查电源"},
        DiagnosisCase{"poweredDown", With([](HealthState& s) { s = {}; s.power = PowerReport::Down; }),
                      "模块已关机: 请检查电源后重新开机"},
        DiagnosisCase{"restarted", With([](HealthState& s) { s = {}; s.power = PowerReport::Restarted; }),
                      "模块已重启: 请重新初始化"}),
    Name<DiagnosisCase>);

// --- the module's own reports -----------------------------------------------

struct ReportCase {
    const char* name;
    HealthState start;
    QList<QByteArray> reports;
    Diagnosis diagnosis;
    bool changed; // whether the last report changed the state
};
class Reports : public ::testing::TestWithParam<ReportCase> {};
// Reports are lines the module sends unasked. They go in through ApplyReport and not ApplyReply,
// as no query stands behind them.
TEST_P(Reports, ShouldMoveTheDiagnosisWithoutANewCheck) {
    const ReportCase& c = GetParam();
    ModuleHealth h;
    h.MutableState() = c.start;
    // Overwritten by each report, so only the last return value is compared. In
    // restartWithItsGreeting RDY does change the state, but the closing "Call Ready" doesn't, and
    // false is expected.
    bool changed = false;
    for (const QByteArray& line : c.reports)
        changed = h.ApplyReport(line);
    EXPECT_EQ(h.Diagnose(), c.diagnosis);
    EXPECT_EQ(changed, c.changed);
}
// Pulling the SIM also costs the registration: after NOT READY and then READY the diagnosis is
// Searching, though the start state was registered. After RDY the greeting lines, even "+CPIN:
// READY", must not hide the restart, because the module has to be initialised again. "+CGREG: 4"
// leaves the attach state as it was. The two UNDER-VOLTAGE lines begin alike but differ in
// meaning, so the beginning alone isn't enough to tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Lines, Reports,
    ::testing::Values(
        ReportCase{"simPulled", Registered(), {"+CPIN: NOT READY"}, Diagnosis::SimNotReady, true},
        ReportCase{"simBackThenSearching", Registered(), {"+CPIN: NOT READY", "+CPIN: READY"},
                   Diagnosis::Searching, true},
        ReportCase{"callReadyAfterPull", Registered(), {"+CPIN: NOT READY", "Call Ready"},
                   Diagnosis::Searching, true},
        ReportCase{"callReadyChangesNothingWhenRegistered", Registered(), {"Call Ready"},
                   Diagnosis::Registered, false},
        ReportCase{"restart", Registered(), {"RDY"}, Diagnosis::Restarted, true},
        ReportCase{"restartWithItsGreeting", Registered(),
                   {"RDY", "+CFUN: 1", "+CPIN: READY", "Call Ready"}, Diagnosis::Restarted, false},
        ReportCase{"underVoltage", Registered(), {"UNDER-VOLTAGE WARNNING"}, Diagnosis::UnderVoltage, true},
        ReportCase{"powerDown", Registered(), {"UNDER-VOLTAGE POWER DOWN"}, Diagnosis::PoweredDown, true},
        ReportCase{"normalPowerDown", Registered(), {"NORMAL POWER DOWN"}, Diagnosis::PoweredDown, true},
        ReportCase{"pinAsked", Registered(), {"+CPIN: SIM PIN"}, Diagnosis::SimPin, true},
        ReportCase{"registrationReport", Registered(), {"+CREG: 2"}, Diagnosis::Searching, true},
        ReportCase{"gprsLost", Registered(), {"+CGREG: 0"}, Diagnosis::NoGprs, true},
        ReportCase{"gprsBack", Registered(), {"+CGREG: 0", "+CGREG: 1,\"1806\",\"2CB3\""}, Diagnosis::Registered, true},
        ReportCase{"gprsUnknownSaysNothing", Registered(), {"+CGREG: 4"}, Diagnosis::Registered, false},
        ReportCase{"unrelatedLine", Registered(), {"RING"}, Diagnosis::Registered, false},
        ReportCase{"blanksAround", Registered(), {" +CPIN: NOT INSERTED "}, Diagnosis::NoSim, true}),
    Name<ReportCase>);

// Each mark has its own event that clears it: Identified ends the restart, CheckCompleted ends the
// power report and the missing answer.
TEST(HealthLifecycle, ShouldClearRestartOnIdentificationAndPowerOnACompletedCheck) {
    ModuleHealth h;
    h.ApplyReport("RDY");
    h.CheckCompleted();
    EXPECT_EQ(h.Diagnose(), Diagnosis::Restarted); // the echo is still on
    h.Identified();
    // The restart mark is gone and no reply has been applied, so nothing is known and the
    // diagnosis falls back to the first state.
    EXPECT_EQ(h.Diagnose(), Diagnosis::NotChecked);
    h.ApplyReport("UNDER-VOLTAGE WARNNING");
    // The under-voltage report still stands at this point; a check without answer is named before
    // it.
    h.CheckTimedOut();
    EXPECT_EQ(h.Diagnose(), Diagnosis::NoAnswer);
    // Has to clear both marks. If one stayed, the diagnosis would still be NoAnswer or
    // UnderVoltage.
    h.CheckCompleted();
    EXPECT_EQ(h.Diagnose(), Diagnosis::NotChecked);
}

} // namespace
