// The reader of AT+CMGL / AT+CMGR replies and the inbox built from them.
#include "codec/SmsInbox.h"
#include "codec/SmsReplyReader.h"
#include "codec/SubmitPdu.h"

#include <gtest/gtest.h>

namespace {

// Gammu-made SMS-DELIVERs (see make_sms_pdus.py): "Hi" and the two parts of
// a concatenated UCS-2 message, reference 155.
const QByteArray kHi = "0891683108100005F0000D91683119325476F800004250106150300002C834";
// Part 1 carries the first 67 characters of kLong and kPart2 the other 23. Several tests below
// depend on that cut, through mid(67), left(67) and the positions 66 and 89.
const QByteArray kPart1 =
    "0891683108100005F0400D91683119325476F80008425010615030008C0500039B0201957F77ED4FE1957F77ED4F"
    "E1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77"
    "ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE195"
    "7F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F";
const QByteArray kPart2 =
    "0891683108100005F0400D91683119325476F8000842501061503000340500039B020277ED4FE1957F77ED4FE195"
    "7F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1";
// Three characters thirty times make 90, the 67 of part 1 and the 23 of part 2 joined.
const QString kLong = QStringLiteral("长短信").repeated(30);

// The length a module declares in its header counts octets without the service centre field. Two
// hex digits make an octet, and the centre field takes 9 octets in each PDU this file passes here:
// kHi has 62 digits, so 62 / 2 - 9 = 22. A PDU with a centre number of another length would need
// another figure than 9.
int Tpdu(const QByteArray& pdu) { return static_cast<int>(pdu.size() / 2 - 9); }

// One entry as a listing gives it: a header line, then the PDU on a line of its own. The empty
// field between the two commas is the alpha field, which the reader has to accept both empty and
// filled.
QByteArray ListEntry(int index, int stat, const QByteArray& pdu) {
    return "\r\n+CMGL: " + QByteArray::number(index) + "," + QByteArray::number(stat) + ",," +
           QByteArray::number(Tpdu(pdu)) + "\r\n" + pdu + "\r\n";
}

// Events as text, one per line, for comparing whole streams.
QStringList Digest(const std::vector<SmsReplyEvent>& events) {
    // The length comes from the header as declared and not from the PDU, so a digest shows that
    // the reader passes on a length that disagrees with its PDU, as the 23 declared for the 22
    // octets of kHi.
    QStringList out;
    for (const SmsReplyEvent& e : events) {
        switch (e.kind) {
        case SmsReplyEvent::Entry:
            out << QStringLiteral("entry %1 %2 %3 %4")
                       .arg(e.entry.index)
                       .arg(e.entry.stat)
                       .arg(e.entry.length)
                       .arg(QString::fromLatin1(e.entry.pdu));
            break;
        case SmsReplyEvent::Notice:
            out << QStringLiteral("notice %1 %2").arg(QString::fromLatin1(e.mem)).arg(e.index);
            break;
        case SmsReplyEvent::Final:
            out << (e.ok ? QStringLiteral("final true") : QStringLiteral("final false"));
            break;
        case SmsReplyEvent::Line:
            out << QStringLiteral("line ") + QString::fromLatin1(e.line);
            break;
        }
    }
    return out;
}

// One reader lives through all the reads, so a line cut between two of them must be held in the
// reader until its end arrives. The events gather in one vector, and their order is therefore part
// of what is compared.
QStringList FeedInReads(const QByteArray& stream, qsizetype readSize) {
    SmsReplyReader reader;
    std::vector<SmsReplyEvent> events;
    // The last read is shortened to what is left, since sliced() must stay within the array. A
    // read size of zero would never advance.
    for (qsizetype at = 0; at < stream.size(); at += readSize)
        reader.Feed(QByteArrayView(stream).sliced(at, std::min(readSize, stream.size() - at)), events);
    return Digest(events);
}

// The bytes of a stream and the digest lines expected from it, whatever the size of the reads.
struct StreamCase {
    const char* name;
    QByteArray stream;
    QStringList events;
};

// GoogleTest finds this overload by the argument's type and prints the name of a failing row
// instead of its raw members, which for the long listing would be over ten thousand bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class ReaderTable : public testing::TestWithParam<StreamCase> {};

TEST_P(ReaderTable, ReadsTheSameHoweverTheStreamIsCut) {
    const StreamCase& c = GetParam();
    // A size one above the stream's gives everything in one read, 1 cuts between every two bytes,
    // including each CR and LF, 7 cuts at shifting places within the lines, and 1024 splits the
    // thirty-message listing into eleven reads.
    for (const qsizetype readSize : {c.stream.size() + 1, qsizetype{1}, qsizetype{7}, qsizetype{1024}})
        EXPECT_EQ(FeedInReads(c.stream, readSize), c.events) << "reads of " << readSize;
}

// Starts with the echo of the command, as a module with echo on sends it. Each entry takes about
// 360 bytes, so the listing comes to 10809.
QByteArray ThirtyMessages() {
    QByteArray s = "AT+CMGL=4\r\r\n";
    for (int i = 1; i <= 30; ++i)
        s += ListEntry(i, 1, kPart1);
    return s + "\r\nOK\r\n";
}

// The echo is no header, notice or final result, so it comes out as a plain line. The blank lines
// around the entries leave no event at all, which is why none is listed here.
QStringList ThirtyEntries() {
    QStringList out{QStringLiteral("line AT+CMGL=4")};
    for (int i = 1; i <= 30; ++i)
        out << QStringLiteral("entry %1 1 %2 %3").arg(i).arg(Tpdu(kPart1)).arg(QString::fromLatin1(kPart1));
    return out << QStringLiteral("final true");
}

// Two rows fix what happens when a header has no usable PDU after it: with a blank line and OK
// next, or with a line longer than kLineMax, the entry is still reported, with an empty PDU, and
// the final result after it is not lost. The ReadOfOne row expects index -1, because a +CMGR
// header carries no index.
INSTANTIATE_TEST_SUITE_P(
    Streams, ReaderTable,
    testing::Values(
        StreamCase{"ListingOfThirtyFarLongerThanOneRead", ThirtyMessages(), ThirtyEntries()},
        StreamCase{"ReadOfOne", "\r\n+CMGR: 0,,23\r\n" + kHi + "\r\n\r\nOK\r\n",
                   {QStringLiteral("entry -1 0 23 ") + QString::fromLatin1(kHi),
                    QStringLiteral("final true")}},
        StreamCase{"NoticeInTheMiddleOfAListing",
                   ListEntry(1, 0, kHi) + "\r\n+CMTI: \"SM\",2\r\n" + ListEntry(2, 0, kHi) + "\r\nOK\r\n",
                   {QStringLiteral("entry 1 0 22 ") + QString::fromLatin1(kHi),
                    QStringLiteral("notice SM 2"),
                    QStringLiteral("entry 2 0 22 ") + QString::fromLatin1(kHi),
                    QStringLiteral("final true")}},
        StreamCase{"HeaderWithoutItsPdu", "\r\n+CMGR: 0,,23\r\n\r\nOK\r\n",
                   {QStringLiteral("entry -1 0 23 "), QStringLiteral("final true")}},
        StreamCase{"AlphaFieldAndBlanks", "\r\n+CMGL: 4, 1,\"Mum\", 23\r\n" + kHi + "\r\nOK\r\n",
                   {QStringLiteral("entry 4 1 23 ") + QString::fromLatin1(kHi),
                    QStringLiteral("final true")}},
        StreamCase{"SmsError", "\r\n+CMS ERROR: 321\r\n", {QStringLiteral("final false")}},
        StreamCase{"PlainError", "\r\nERROR\r\n", {QStringLiteral("final false")}},
        StreamCase{"OverlongLineIsNotAPdu",
                   "\r\n+CMGR: 0,,23\r\n" + QByteArray(SmsReplyReader::kLineMax + 10, 'A') + "\r\nOK\r\n",
                   {QStringLiteral("entry -1 0 23 "), QStringLiteral("final true")}}),
    [](const testing::TestParamInfo<StreamCase>& row) { return std::string(row.param.name); });

// A list header has four fields, index, status, alpha and length, and a read header has the last
// three. Whatever does not fit is refused as a whole instead of being read in part.
TEST(SmsReplyReader, ParsesHeadersStrictly) {
    EXPECT_TRUE(SmsReplyReader::ParseListHeader("+CMGL: 1,0,,23"));
    // Three fields: without the empty alpha field, 23 cannot be taken for the length.
    EXPECT_FALSE(SmsReplyReader::ParseListHeader("+CMGL: 1,0,23"));
    EXPECT_FALSE(SmsReplyReader::ParseListHeader("+CMGL: 1,0,,23x"));
    EXPECT_FALSE(SmsReplyReader::ParseListHeader("+CMGL: 1,0,\"unterminated,23"));
    // Well formed, but the index is beyond what the parser accepts.
    EXPECT_FALSE(SmsReplyReader::ParseListHeader("+CMGL: 9999999,0,,23"));
    EXPECT_TRUE(SmsReplyReader::ParseReadHeader("+CMGR: 1,,160"));
    // A reply in text mode, with a quoted status where PDU mode has a number.
    EXPECT_FALSE(SmsReplyReader::ParseReadHeader("+CMGR: \"REC READ\",\"+86139\",,\"24/05/01\""));
    const auto notice = SmsReplyReader::ParseNewMessage("+CMTI: \"SM\",12");
    // Stops the test here on a refusal, as the lines below dereference the optional.
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->index, 12);
    EXPECT_EQ(notice->mem, QByteArray("SM"));
    EXPECT_TRUE(SmsReplyReader::ParseNewMessage("+CMTI:\"ME\", 3"));
    EXPECT_FALSE(SmsReplyReader::ParseNewMessage("+CMTI: \"SM\","));
    EXPECT_FALSE(SmsReplyReader::ParseNewMessage("+CMTI: SM,3"));
}

// A negative length asks for the one that fits the PDU. A test that needs a mismatch passes its
// own. The last member, the store, stays empty, which stands for the store the user reads.
SmsStoreEntry Entry(int index, int stat, const QByteArray& pdu, int length = -1) {
    return {index, stat, length < 0 ? Tpdu(pdu) : length, pdu, {}};
}

TEST(SmsInbox, JoinsPartsInOrderWhateverTheirIndexes) {
    SmsInbox inbox;
    // The second part has the lower index and is the unread one, so neither the order of the
    // indexes nor the status of the first part alone can give the expected row.
    inbox.ReplaceAll({Entry(1, 0, kPart2), Entry(2, 1, kHi), Entry(5, 1, kPart1)});
    const auto rows = inbox.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, kLong);
    // The indexes follow the order of the parts, not their own: part 1 lies at 5 and part 2 at 1.
    EXPECT_EQ(rows[0].indexes, (QList<int>{5, 1}));
    EXPECT_EQ(rows[0].parts, 2);
    EXPECT_EQ(rows[0].missing, 0);
    EXPECT_TRUE(rows[0].unread); // one of its parts is
    EXPECT_EQ(rows[0].sender, QStringLiteral("+8613912345678"));
    EXPECT_EQ(rows[1].text, QStringLiteral("Hi"));
    EXPECT_FALSE(rows[1].unread);
}

TEST(SmsInbox, ShowsAMissingPartAsMissing) {
    SmsInbox inbox;
    inbox.ReplaceAll({Entry(3, 1, kPart2)});
    const auto rows = inbox.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].missing, 1);
    // The placeholder stands where the missing text belongs, ahead of the 23 characters of part 2.
    // Its argument is the part's number, counted from 1.
    EXPECT_EQ(rows[0].text, SmsInbox::MissingPartText(1) + kLong.mid(67));
    // The part arrives later: the message is whole.
    inbox.Put(Entry(4, 0, kPart1));
    // The row is put together from all parts held at the time, so a part added by a single Put
    // fills the gap without a new listing.
    EXPECT_EQ(inbox.Rows()[0].text, kLong);
    EXPECT_EQ(inbox.Rows()[0].indexes, (QList<int>{4, 3}));
}

TEST(SmsInbox, KeepsBrokenPdusAsRowsThatCanBeDeleted) {
    SmsInbox inbox;
    // Three ways to be broken. The first PDU lacks its last octet, while its declared length of 21
    // fits what is left, so the fault shows only in decoding. The second is whole, with 22 octets,
    // but declares 99. The third is empty.
    inbox.ReplaceAll({Entry(1, 0, kHi.left(kHi.size() - 2)), Entry(2, 0, kHi, 99), Entry(3, 0, "")});
    const auto rows = inbox.Rows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& r : rows)
        EXPECT_TRUE(r.broken);
    // The text of the row names the declared length, so the user can see why it could not be read.
    EXPECT_TRUE(rows[1].text.contains(QStringLiteral("99")));
    inbox.Remove(2);
    EXPECT_EQ(inbox.Rows().size(), 2u);
}

TEST(SmsInbox, ListsAStoredSubmitByItsRecipient) {
    SmsInbox inbox;
    // A submit PDU has a recipient and no sender. The row shows the recipient in the sender field,
    // with an arrow in front to mark the direction.
    const QByteArray submit = "0891683108100005F011000791680180F60008AA0400480069";
    inbox.Put(Entry(7, 3, submit));
    ASSERT_EQ(inbox.Rows().size(), 1u);
    EXPECT_EQ(inbox.Rows()[0].sender, QStringLiteral("\u2192 +8610086"));
    EXPECT_EQ(inbox.Rows()[0].text, QStringLiteral("Hi"));
}

// A second long message like the first: the same sender, reference and
// count, another text (its last character) and, optionally, another time.
QByteArray Other(const QByteArray& part, bool later) {
    // Four hex digits are one UCS-2 character, so swapping the last one keeps the PDU's size, and
    // the length from Tpdu still fits.
    QByteArray pdu = part.chopped(4) + "4E2D"; // the last character: 中
    if (later)
        pdu.replace("425010615030", "425010025030"); // 20:05 instead of 16:05
    return pdu;
}
// Mirrors what Other() does to both parts. It copies kLong during static initialisation, which
// works because kLong is defined earlier in this same file.
const QString kLongOther = [] {
    QString text = kLong;
    text[66] = QChar(0x4E2D); // the end of part 1
    text[89] = QChar(0x4E2D); // the end of part 2
    return text;
}();

// Moves an entry to a named store. The entry is taken by value, so the caller's stays as it was.
SmsStoreEntry In(const QByteArray& store, SmsStoreEntry e) {
    e.store = store;
    return e;
}

// The texts and the indexes run in parallel, one element for each expected row, in the order of
// Rows().
struct GroupCase {
    const char* name;
    std::vector<SmsStoreEntry> entries;
    QStringList texts;
    QList<QList<int>> indexes;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class GroupTable : public testing::TestWithParam<GroupCase> {};

// Long messages that share a sender, a reference and a count stay apart by
// their content, and each row deletes only its own parts.
TEST_P(GroupTable, KeepsMessagesOfOneReferenceApart) {
    const GroupCase& c = GetParam();
    SmsInbox inbox;
    // Put one at a time, so the grouping has to come out right as parts arrive and not just for a
    // complete listing.
    for (const SmsStoreEntry& e : c.entries)
        inbox.Put(e);
    QStringList texts;
    QList<QList<int>> indexes;
    for (const SmsInbox::Row& r : inbox.Rows()) {
        texts << r.text;
        indexes << r.indexes;
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(indexes, c.indexes);
}

// The rows differ in what tells the messages apart. Interleaved parts are paired by time, 1 with 4
// and 2 with 3. Two second parts of the same time but different text give two rows, while an exact
// copy joins the message it repeats, so that deleting the row takes index 3 along. Parts in
// different stores are never joined, because an index means something only within its store.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupTable,
    testing::Values(
        GroupCase{"OneAfterTheOther",
                  {Entry(1, 1, kPart1), Entry(2, 1, kPart2), Entry(3, 0, Other(kPart1, true)),
                   Entry(4, 0, Other(kPart2, true))},
                  {kLong, kLongOther},
                  {{1, 2}, {3, 4}}},
        GroupCase{"InterleavedApartInTime",
                  {Entry(1, 1, kPart1), Entry(2, 0, Other(kPart1, true)), Entry(3, 0, Other(kPart2, true)),
                   Entry(4, 1, kPart2)},
                  {kLong, kLongOther},
                  {{1, 4}, {2, 3}}},
        GroupCase{"SecondPartsOnly",
                  {Entry(5, 1, kPart2), Entry(6, 1, Other(kPart2, false))},
                  {SmsInbox::MissingPartText(1) + kLong.mid(67), SmsInbox::MissingPartText(1) + kLongOther.mid(67)},
                  {{5}, {6}}},
        GroupCase{"ACopyOfAPartStaysWithItsMessage",
                  {Entry(1, 1, kPart1), Entry(2, 1, kPart2), Entry(3, 1, kPart2)},
                  {kLong},
                  {{1, 2, 3}}},
        GroupCase{"TheSameIndexInTwoStores",
                  {Entry(3, 1, kHi), In("ME", Entry(3, 0, kHi))},
                  {QStringLiteral("Hi"), QStringLiteral("Hi")},
                  {{3}, {3}}},
        GroupCase{"PartsInTwoStoresAreTwoMessages",
                  {Entry(1, 1, kPart1), In("ME", Entry(2, 1, kPart2))},
                  {kLong.left(67) + SmsInbox::MissingPartText(2), SmsInbox::MissingPartText(1) + kLong.mid(67)},
                  {{1}, {2}}}),
    [](const testing::TestParamInfo<GroupCase>& row) { return std::string(row.param.name); });

TEST(SmsInbox, KeepsTheStoresApart) {
    SmsInbox inbox;
    inbox.Put(In("ME", Entry(3, 0, kHi)));
    // Replaces the entries of the user's store and nothing else, so the one from ME makes the
    // third row, after the two of the user's.
    inbox.ReplaceAll({Entry(3, 1, kHi), Entry(4, 0, kHi)});
    // A listing of the user's store leaves what was read from another.
    ASSERT_EQ(inbox.Rows().size(), 3u);
    EXPECT_EQ(inbox.Rows().back().store, QByteArray("ME"));
    inbox.Remove("ME", 3);
    // Without a store name the user's store is meant. Both stores hold an index 3, and removing
    // one must leave the other.
    EXPECT_TRUE(inbox.Contains(3));
    EXPECT_FALSE(inbox.Contains("ME", 3));
    inbox.Put(In("ME", Entry(3, 0, kHi)));
    // An empty name is the user's store here too. Indexes 3 and 4 go, and the ME entry just put
    // back remains as the only row.
    inbox.ClearStore({});
    ASSERT_EQ(inbox.Rows().size(), 1u);
    EXPECT_TRUE(inbox.Rows()[0].unread);
    // Opened: read at once.
    EXPECT_TRUE(inbox.MarkRead("ME", 3));
    EXPECT_FALSE(inbox.Rows()[0].unread);
    // The user's store was cleared above, so there is no entry 3 to mark, and the result says so.
    EXPECT_FALSE(inbox.MarkRead({}, 3));
}

// The expected number of parts depends on the characters of the text, not on its GBK bytes.
struct ConcatCase {
    const char* name;
    QString text;
    int parts;
};

void PrintTo(const ConcatCase& c, std::ostream* os) { *os << c.name; }

class ConcatTable : public testing::TestWithParam<ConcatCase> {};

// What the page sends comes back whole through the decoder and the inbox.
TEST_P(ConcatTable, SplitsIntoPartsThatJoinToTheText) {
    const ConcatCase& c = GetParam();
    // Pure ASCII and CJK: the GBK bytes of these are plain and two-byte.
    QByteArray gbk;
    // Builds the GBK input by hand: one byte for an ASCII character and the same two bytes for any
    // other. The expected text below makes the same substitution.
    for (const QChar ch : c.text) {
        if (ch.unicode() < 0x80)
            gbk += static_cast<char>(ch.unicode());
        else
            gbk += "\xD6\xD0"; // 中
    }
    QString expected;
    for (const QChar ch : c.text)
        expected += ch.unicode() < 0x80 ? ch : QChar(0x4E2D);

    const QList<SubmitPdu> pdus = BuildConcatSubmitPdus("+8613800100500", "+8610086", gbk, 0xC3);
    ASSERT_EQ(pdus.size(), c.parts);
    // The count is taken from characters: 70 Chinese ones are 140 GBK bytes and still fit one
    // message.
    EXPECT_EQ(ConcatPartCount(static_cast<int>(c.text.size())), c.parts);
    // A text that fits one message must give the very PDU of the plain builder, without a
    // concatenation header, so the checks below would not apply.
    if (c.parts == 1) {
        EXPECT_EQ(pdus[0].pdu, BuildSubmitPdu("+8613800100500", "+8610086", gbk).pdu);
        return;
    }
    QString joined;
    for (int k = 0; k < pdus.size(); ++k) {
        // The direction has to be given, since these are PDUs on their way to the network, unlike
        // the delivered ones above.
        const SmsDecodeResult r = DecodeSmsPdu(pdus[k].pdu, SmsDirection::ToNetwork);
        ASSERT_TRUE(r.ok()) << SmsPduErrorText(r.error).toStdString();
        EXPECT_EQ(r.sms.tpduLength, pdus[k].tpduLength);
        ASSERT_TRUE(r.sms.concat);
        EXPECT_EQ(r.sms.concat->reference, 0xC3);
        EXPECT_EQ(r.sms.concat->total, c.parts);
        EXPECT_EQ(r.sms.concat->sequence, k + 1);
        // A full part reaches the limit exactly: 6 octets of header and 67 characters of 2 octets
        // make 140.
        EXPECT_LE(r.sms.userDataLength, 140);
        joined += r.sms.text;
    }
    EXPECT_EQ(joined, expected);
}

// One message holds 70 characters, but a part of several holds 67, as the header takes the room of
// three. So 71 splits into 67 and 4, 134 fills two parts, and 135 leaves one character for a
// third. In the mixed row the cut falls after the first Chinese character, where counting GBK
// bytes would put it elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcatTable,
    testing::Values(ConcatCase{"SeventyStaysOne", QString(70, QChar(0x4E2D)), 1},
                    ConcatCase{"SeventyOneTakesTwo", QString(71, QLatin1Char('a')), 2},
                    ConcatCase{"ExactlyTwoParts", QString(134, QChar(0x4E2D)), 2},
                    ConcatCase{"OneMoreTakesThree", QString(135, QChar(0x4E2D)), 3},
                    ConcatCase{"MixedAcrossTheCut",
                               QString(66, QLatin1Char('x')) + QString(10, QChar(0x4E2D)), 2}),
    [](const testing::TestParamInfo<ConcatCase>& row) { return std::string(row.param.name); });

} // namespace
