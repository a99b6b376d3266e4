// The store's sequences (list, read one, delete some or all), reply by reply:
// what each sends, in which store, and what it reports.
#include "codec/SmsStoreSequence.h"
#include "serial/ReplyCodes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

namespace {

const QByteArray kHi = "0891683108100005F0000D91683119325476F800004250106150300002C834";
// Defined ahead of the replies below, which are built from it during static initialisation, in the
// order of their definitions.
const QByteArray kOk = "\r\nOK\r\n";
// The answer to the query AT+CPMS?. The first of the three names is the store that reading and
// deleting use, and the one the sequence has to return to.
const QByteArray kCpmsSm = "\r\n+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30\r\n" + kOk;
const QByteArray kCpmsMe = "\r\n+CPMS: \"ME\",1,50,\"SM\",3,30,\"SM\",3,30\r\n" + kOk;
// The answer to selecting a store has counts but no names, so it can confirm a switch but never
// tell which store is in use.
const QByteArray kCpmsSet = "\r\n+CPMS: 1,50,3,30,3,30\r\n" + kOk;
const QByteArray kCmsError = "\r\n+CMS ERROR: 321\r\n";

// A negative index leaves that field out, which gives the header of a +CMGR reply. With an index
// it is the header of a +CMGL entry. The length is the TPDU's: 62 hex digits are 31 octets, less 9
// for the service centre, so 22.
QByteArray Header(const char* tag, int index, int stat) {
    const QByteArray length = QByteArray::number(kHi.size() / 2 - 9);
    if (index < 0)
        return "\r\n" + QByteArray(tag) + ": " + QByteArray::number(stat) + ",," + length + "\r\n";
    return "\r\n" + QByteArray(tag) + ": " + QByteArray::number(index) + "," + QByteArray::number(stat) + ",," +
           length + "\r\n";
}

struct Reply {
    int code;
    QByteArray text;
};

// A script for one sequence: the replies fed to it, the commands it must send and the state it
// must end in. The sequence is made by a function because it changes as it runs, and each test
// needs a fresh one of the right class.
struct SequenceCase {
    const char* name;
    std::function<std::unique_ptr<SmsStoreSequence>()> make;
    QList<Reply> replies;
    QList<QByteArray> sent;
    ModuleSequence::State state;
    const char* errorHas = ""; // a piece of the error, when it failed
    // Checks of what it reports; empty when none.
    std::function<void(const SmsStoreSequence&)> check;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Feeds every reply, even after the sequence has ended. A case can therefore hold one reply too
// many, to show that a finished or failed sequence sends nothing more. An empty result means there
// is nothing to send and is left out of the list.
QList<QByteArray> RunScript(SmsStoreSequence& s, const QList<Reply>& replies) {
    QList<QByteArray> sent;
    const QByteArray first = s.Start();
    if (!first.isEmpty())
        sent << first;
    for (const Reply& r : replies) {
        const QByteArray next = s.OnReply(r.code, r.text);
        if (!next.isEmpty())
            sent << next;
    }
    return sent;
}

// The cast is to a reference, so a check that names the wrong class throws and fails its test
// instead of reading a wrong object.
template <class T> const T& As(const SmsStoreSequence& s) { return dynamic_cast<const T&>(s); }

// Echo, entry 2, a notice of a new message at 9, entry 5, and the final OK. The notice falls
// between two entries, where it must neither end the listing nor count as an entry.
const QByteArray kListing = "AT+CMGL=4\r\r\n" + Header("+CMGL", 2, 1) + kHi + "\r\n\r\n+CMTI: \"SM\",9\r\n" +
                            Header("+CMGL", 5, 0) + kHi + "\r\n" + kOk;

std::vector<SequenceCase> Cases() {
    using S = ModuleSequence::State;
    auto list = [] { return std::make_unique<SmsListSequence>(); };
    // The lambda returned here runs long after this call has ended, so it captures the arguments
    // by copy. An empty store means the user's own.
    auto read = [](int index, QByteArray store = {}, QByteArray user = "SM") {
        return [=] { return std::make_unique<SmsReadSequence>(index, store, user); };
    };
    auto del = [](std::vector<int> indexes, QByteArray store = {}) {
        return [=] { return std::make_unique<SmsDeleteSequence>(indexes, store); };
    };
    // A read in another store, in full: ask which store is in use, select ME, set PDU mode, read,
    // and select the first store again. Cases that fail early expect just the start of this list.
    const QList<QByteArray> readMe = {"AT+CPMS?\r\n", "AT+CPMS=\"ME\"\r\n", "AT+CMGF=0\r\n", "AT+CMGR=3\r\n",
                                      "AT+CPMS=\"SM\"\r\n"};
    // Some rules show only across the rows. A listing ends with its final line and not with the
    // code of a read, so it may arrive in pieces with any codes. A refused listing drops the
    // entries it had already read. A bad index or store name fails before anything is sent, and
    // deleting nothing is done at once, without a reply.
    return {
        {"a listing with a notice inside",
         list,
         {{WM_RSP_OK, kOk}, {WM_RSP_OK, kListing}},
         {"AT+CMGF=0\r\n", "AT+CMGL=4\r\n"},
         S::Done,
         "",
         [](const SmsStoreSequence& s) {
             const auto& entries = As<SmsListSequence>(s).Entries();
             ASSERT_EQ(entries.size(), 2u);
             EXPECT_EQ(entries[0].index, 2);
             EXPECT_EQ(entries[1].index, 5);
             EXPECT_EQ(entries[1].stat, 0);
             EXPECT_EQ(entries[1].pdu, kHi);
             // An empty store marks an entry of the user's own store, whatever that store is
             // called.
             EXPECT_TRUE(entries[1].store.isEmpty());
             // The notice is kept apart from the entries, so its index 9 can be read afterwards.
             ASSERT_EQ(s.Notices().size(), 1u);
             EXPECT_EQ(s.Notices()[0].index, 9);
             // A listing works in whatever store is selected and never queries it, so the name
             // stays unknown.
             EXPECT_TRUE(s.UserStore().isEmpty()); // never asked
         }},
        {"a listing in reads cut anywhere, whatever their codes",
         list,
         {{WM_RSP_OK, kOk},
          {WM_RSP_OTHER, kListing.left(40)},
          {WM_RSP_PROMPT, kListing.mid(40, 50)},
          {WM_RSP_OTHER, kListing.mid(90, 3)},
          {WM_RSP_OK, kListing.mid(93)}},
         {"AT+CMGF=0\r\n", "AT+CMGL=4\r\n"},
         S::Done,
         "",
         [](const SmsStoreSequence& s) { EXPECT_EQ(As<SmsListSequence>(s).Entries().size(), 2u); }},
        {"a listing whose format is refused",
         list,
         {{WM_RSP_ERROR, "\r\nERROR\r\n"}, {WM_RSP_OK, kOk}},
         {"AT+CMGF=0\r\n"},
         S::Failed,
         "模块返回错误", {}},
        {"a listing refused: nothing listed",
         list,
         {{WM_RSP_OK, kOk}, {WM_RSP_OTHER, Header("+CMGL", 2, 1) + kHi + "\r\n"}, {WM_RSP_ERROR, kCmsError}},
         {"AT+CMGF=0\r\n", "AT+CMGL=4\r\n"},
         S::Failed,
         "读取失败",
         [](const SmsStoreSequence& s) { EXPECT_TRUE(As<SmsListSequence>(s).Entries().empty()); }},
        {"a read from the user's store",
         read(3),
         {{WM_RSP_OK, kOk}, {WM_RSP_OK, Header("+CMGR", -1, 0) + kHi + "\r\n" + kOk}},
         {"AT+CMGF=0\r\n", "AT+CMGR=3\r\n"},
         S::Done,
         "",
         [](const SmsStoreSequence& s) {
             const auto& entry = As<SmsReadSequence>(s).Entry();
             ASSERT_TRUE(entry);
             // The reply has no index of its own. The 3 is the one that was asked for.
             EXPECT_EQ(entry->index, 3);
             EXPECT_EQ(entry->pdu, kHi);
             EXPECT_TRUE(entry->store.isEmpty());
         }},
        {"a read naming the user's store switches nothing",
         read(3, "sm"),
         {{WM_RSP_OK, kOk}, {WM_RSP_OK, Header("+CMGR", -1, 0) + kHi + "\r\n" + kOk}},
         {"AT+CMGF=0\r\n", "AT+CMGR=3\r\n"},
         S::Done, "", {}},
        {"a read of an empty slot",
         read(7),
         {{WM_RSP_OK, kOk}, {WM_RSP_OK, kOk}},
         {"AT+CMGF=0\r\n", "AT+CMGR=7\r\n"},
         S::Done,
         "",
         [](const SmsStoreSequence& s) {
             // A bare OK is a valid answer for an empty slot: the sequence is done, without an
             // entry. Answered() tells this from a read that never got a reply.
             EXPECT_FALSE(As<SmsReadSequence>(s).Entry());
             EXPECT_TRUE(As<SmsReadSequence>(s).Answered());
         }},
        {"a read from ME, and back to SM",
         read(3, "ME"),
         {{WM_RSP_OK, kCpmsSm},
          {WM_RSP_OK, kCpmsSet},
          {WM_RSP_OK, kOk},
          {WM_RSP_OK, Header("+CMGR", -1, 0) + kHi + "\r\n" + kOk},
          {WM_RSP_OK, kCpmsSet}},
         readMe,
         S::Done,
         "",
         [](const SmsStoreSequence& s) {
             const auto& entry = As<SmsReadSequence>(s).Entry();
             ASSERT_TRUE(entry);
             // The entry carries the name of the store it was read from, since index 3 in SM is
             // another message.
             EXPECT_EQ(entry->store, QByteArray("ME"));
             EXPECT_EQ(entry->index, 3);
             EXPECT_EQ(s.UserStore(), QByteArray("SM"));
             // False because the module confirmed the last command, the switch back to SM.
             EXPECT_FALSE(s.LeftInOtherStore());
         }},
        {"a read from ME when the user reads ME already",
         read(3, "ME"),
         {{WM_RSP_OK, kCpmsMe}, {WM_RSP_OK, kOk}, {WM_RSP_OK, Header("+CMGR", -1, 0) + kHi + "\r\n" + kOk}},
         {"AT+CPMS?\r\n", "AT+CMGF=0\r\n", "AT+CMGR=3\r\n"},
         S::Done,
         "",
         [](const SmsStoreSequence& s) {
             // The module reports ME as the store in use, so nothing is switched and the entry
             // counts as the user's own. The report outweighs the SM that the sequence was made
             // with.
             EXPECT_TRUE(As<SmsReadSequence>(s).Entry()->store.isEmpty());
             EXPECT_EQ(s.UserStore(), QByteArray("ME"));
         }},
        {"a read from ME refused: the user's store comes back all the same",
         read(3, "ME"),
         {{WM_RSP_OK, kCpmsSm}, {WM_RSP_OK, kCpmsSet}, {WM_RSP_OK, kOk}, {WM_RSP_ERROR, kCmsError},
          {WM_RSP_OK, kCpmsSet}},
         readMe,
         S::Failed,
         "读取失败",
         [](const SmsStoreSequence& s) {
             // The refusal does not end the sequence at once. It still sends the switch back, and
             // reports the failed read after that.
             EXPECT_FALSE(s.LeftInOtherStore());
             EXPECT_TRUE(As<SmsReadSequence>(s).Answered()); // refused, by the module
         }},
        {"a store the module will not select",
         read(3, "ME"),
         {{WM_RSP_OK, kCpmsSm}, {WM_RSP_ERROR, "\r\n+CMS ERROR: 302\r\n"}},
         readMe.mid(0, 2),
         S::Failed,
         "ME",
         [](const SmsStoreSequence& s) { EXPECT_FALSE(As<SmsReadSequence>(s).Answered()); }},
        {"the user's store refused on the way back",
         read(3, "ME"),
         {{WM_RSP_OK, kCpmsSm},
          {WM_RSP_OK, kCpmsSet},
          {WM_RSP_OK, kOk},
          {WM_RSP_OK, Header("+CMGR", -1, 0) + kHi + "\r\n" + kOk},
          {WM_RSP_ERROR, "\r\nERROR\r\n"}},
         readMe,
         S::Failed,
         "未能切换回短信存储 SM", {}},
        {"a query without a store report",
         read(3, "ME"),
         {{WM_RSP_OK, kOk}},
         {"AT+CPMS?\r\n"},
         S::Failed,
         "AT+CPMS?", {}},
        {"a store name that would break the command",
         read(3, "S\"M"),
         {{WM_RSP_OK, kOk}},
         {},
         S::Failed,
         "短信存储名称无效", {}},
        {"no index 0",
         read(0),
         {{WM_RSP_OK, kOk}},
         {},
         S::Failed,
         "短信位置无效", {}},
        {"deleting the parts of one message",
         del({6, 2}),
         {{WM_RSP_OK, kOk}, {WM_RSP_OK, kOk}, {WM_RSP_OK, kOk}},
         {"AT+CMGD=6\r\n", "AT+CMGD=2\r\n"},
         S::Done,
         "",
         [](const SmsStoreSequence& s) {
             // Deleted in the order given, not sorted. In the next case index 2 is refused, so 4
             // is never tried, and the list holds just the 6 that is really gone.
             EXPECT_EQ(As<SmsDeleteSequence>(s).Deleted(), (std::vector<int>{6, 2}));
         }},
        {"a delete refused half-way",
         del({6, 2, 4}),
         {{WM_RSP_OK, kOk}, {WM_RSP_ERROR, kCmsError}, {WM_RSP_OK, kOk}},
         {"AT+CMGD=6\r\n", "AT+CMGD=2\r\n"},
         S::Failed,
         "2",
         [](const SmsStoreSequence& s) { EXPECT_EQ(As<SmsDeleteSequence>(s).Deleted(), std::vector<int>{6}); }},
        {"deleting from ME",
         del({4}, "ME"),
         {{WM_RSP_OK, kCpmsSm}, {WM_RSP_OK, kCpmsSet}, {WM_RSP_OK, kOk}, {WM_RSP_OK, kCpmsSet}},
         {"AT+CPMS?\r\n", "AT+CPMS=\"ME\"\r\n", "AT+CMGD=4\r\n", "AT+CPMS=\"SM\"\r\n"},
         S::Done, "", {}},
        {"deleting nothing sends nothing", del({}), {}, {}, S::Done, "", {}},
        {"deleting all",
         [] { return std::make_unique<SmsDeleteAllSequence>(); },
         {{WM_RSP_OK, kOk}, {WM_RSP_OK, kOk}},
         {"AT+CMGD=1,4\r\n"},
         S::Done, "", {}},
    };
}

class StoreSequenceTable : public testing::TestWithParam<SequenceCase> {};

TEST_P(StoreSequenceTable, SendsAndReports) {
    const SequenceCase& c = GetParam();
    std::unique_ptr<SmsStoreSequence> s = c.make();
    // Runs the whole script, so the checks below see the sequence in its final state.
    EXPECT_EQ(RunScript(*s, c.replies), c.sent);
    EXPECT_EQ(s->state(), c.state);
    // The error must contain the given piece, and a sequence that is done must have no error at
    // all. The pieces are UTF-8 literals, partly Chinese, hence the conversion.
    if (c.state == ModuleSequence::State::Failed) {
        EXPECT_TRUE(s->Error().contains(QString::fromUtf8(c.errorHas))) << s->Error().toStdString();
    } else {
        EXPECT_TRUE(s->Error().isEmpty()) << s->Error().toStdString();
    }
    // Holds for every case: once a sequence has ended, by success or failure, it no longer claims
    // to be reading.
    EXPECT_FALSE(s->ReadingMessages());
    // Calling an empty std::function would throw, and several cases have no check.
    if (c.check)
        c.check(*s);
}

INSTANTIATE_TEST_SUITE_P(Store, StoreSequenceTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SequenceCase>& row) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, so "no index 0" becomes "no_index_0". Names must still differ
                             // after this, as duplicates are refused.
                             std::string name = row.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Walks the sequence by hand up to the point where ME is selected and the read has been sent, then
// ends the exchange before the reply.
TEST(SmsStoreSequence, CutOffInAnotherStoreSaysSo) {
    SmsReadSequence s(3, "ME");
    s.Start();
    s.OnReply(WM_RSP_OK, kCpmsSm);
    s.OnReply(WM_RSP_OK, kCpmsSet);
    // The OK to the PDU mode command brings out the read itself, and from here until its reply the
    // sequence is reading messages.
    EXPECT_EQ(s.OnReply(WM_RSP_OK, kOk), QByteArray("AT+CMGR=3\r\n"));
    EXPECT_TRUE(s.ReadingMessages());
    s.OnEnded(ExchangeEnd::PortClosed);
    EXPECT_EQ(s.state(), ModuleSequence::State::Failed);
    // With the port closed, the switch back can no longer be sent. The module may stay in ME, so
    // the error has to give both the reason for the end and the name of the store.
    EXPECT_TRUE(s.LeftInOtherStore());
    EXPECT_TRUE(s.Error().contains(DescribeExchangeEnd(ExchangeEnd::PortClosed)));
    EXPECT_TRUE(s.Error().contains(QStringLiteral("ME")));
    // A late reply moves nothing.
    EXPECT_TRUE(s.OnReply(WM_RSP_OK, Header("+CMGR", -1, 0) + kHi + "\r\n" + kOk).isEmpty());
    // The reply above was complete and valid, so an entry here would mean that the ended sequence
    // had still taken it in.
    EXPECT_FALSE(s.Entry());
}

// The name found here is what a sequence later sends to switch back, so a doubtful report must
// give nothing instead of a guess.
TEST(SmsStoreSequence, ReadsTheStoreReportStrictly) {
    EXPECT_EQ(SmsStoreSequence::ParseStoreReport("+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30"), QByteArray("SM"));
    // The blank after the colon is optional, and a name may contain an underscore.
    EXPECT_EQ(SmsStoreSequence::ParseStoreReport("+CPMS:\"ME_P\",0,50"), QByteArray("ME_P"));
    EXPECT_FALSE(SmsStoreSequence::ParseStoreReport("+CPMS: 1,50,3,30,3,30")); // the set command's reply
    // The closing quote is missing, so the name could have been cut short.
    EXPECT_FALSE(SmsStoreSequence::ParseStoreReport("+CPMS: \"SM"));
    // A comma within the quotes is refused as part of a name.
    EXPECT_FALSE(SmsStoreSequence::ParseStoreReport("+CPMS: \"S,M\",3,30"));
    // The fields look right, but the line answers another command.
    EXPECT_FALSE(SmsStoreSequence::ParseStoreReport("+CMGL: \"SM\",3,30"));
}

} // namespace
