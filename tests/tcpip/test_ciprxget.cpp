#include "serial/CipRxGet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a run of events says, with data gathered: lines and markers in order,
// data as one string, so that any split of the input must give the same.
struct Digest {
    std::vector<std::string> marks;
    std::string data;
    bool operator==(const Digest&) const = default;
};

Digest Digestify(const std::vector<CipEvent>& events) {
    Digest d;
    for (const CipEvent& e : events) {
        switch (e.kind) {
        case CipEvent::Line:
            d.marks.push_back("line:" + e.bytes.toStdString());
            break;
        case CipEvent::Prompt:
            d.marks.push_back("prompt");
            break;
        case CipEvent::Data:
            if (d.marks.empty() || d.marks.back() != "data")
                d.marks.push_back("data");
            d.data += e.bytes.toStdString();
            break;
        case CipEvent::FetchDone:
            d.marks.push_back("done:" + std::to_string(e.left));
            break;
        }
    }
    return d;
}

Digest FeedInPieces(const QByteArray& stream, const std::vector<qsizetype>& cuts) {
    CipRxGetReader reader;
    std::vector<CipEvent> events;
    qsizetype at = 0;
    for (const qsizetype cut : cuts) {
        reader.Feed(QByteArrayView(stream).sliced(at, cut - at), events);
        at = cut;
    }
    reader.Feed(QByteArrayView(stream).sliced(at), events);
    return Digestify(events);
}

QByteArray FetchReply(const QByteArray& data, int left) {
    return "\r\n+CIPRXGET:2," + QByteArray::number(data.size()) + ',' + QByteArray::number(left) +
           "\r\n" + data + "\r\nOK\r\n";
}

// A web page that holds every keyword the module's replies are made of.
QByteArray TrickyPage(int size) {
    QByteArray page = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>"
                      "\r\nOK\r\n\r\nERROR\r\nCONNECT OK\r\n\r\nCLOSED\r\n\r\n> \r\n+CIPRXGET:1\r\n"
                      "+CIPRXGET:2,5,0\r\nSEND OK SHUT OK CLOSE OK NO CARRIER +PDP: DEACT";
    while (page.size() < size)
        page += "<p>a > b; CONNECT; OK</p>\r\n";
    page.truncate(size);
    return page;
}

} // namespace

TEST(CipRxGetReader, FetchedDataIsDataAtEverySplitPoint) {
    const QByteArray data = TrickyPage(300);
    const QByteArray stream = "\r\nSEND OK\r\n\r\n+CIPRXGET:1\r\n" + FetchReply(data, 7) + "\r\nCLOSED\r\n";
    const Digest expected{{"line:SEND OK", "line:+CIPRXGET:1", "data", "done:7", "line:CLOSED"},
                          data.toStdString()};
    ASSERT_EQ(FeedInPieces(stream, {}), expected);
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        ASSERT_EQ(FeedInPieces(stream, {cut}), expected) << "cut at " << cut;
    std::vector<qsizetype> everyByte;
    for (qsizetype i = 1; i < stream.size(); ++i)
        everyByte.push_back(i);
    EXPECT_EQ(FeedInPieces(stream, everyByte), expected);
}

TEST(CipRxGetReader, AFullFetchSpansTwoReadsOfTheSerialPort) {
    const QByteArray data = TrickyPage(1460);
    const QByteArray stream = FetchReply(data, 0) + FetchReply("tail", 0);
    std::vector<qsizetype> reads;
    for (qsizetype at = 1024; at < stream.size(); at += 1024)
        reads.push_back(at);
    const Digest got = FeedInPieces(stream, reads);
    EXPECT_EQ(got.marks, (std::vector<std::string>{"data", "done:0", "data", "done:0"}));
    EXPECT_EQ(got.data, (data + "tail").toStdString());
}

TEST(CipRxGetReader, RepliesAroundFetches) {
    struct Case {
        const char* name;
        QByteArray stream;
        std::vector<std::string> marks;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"empty fetch", "\r\n+CIPRXGET:2,0,0\r\n\r\nOK\r\n", {"done:0"}, ""},
        {"blank after colon", "\r\n+CIPRXGET: 2, 3, 4\r\nabc\r\nOK\r\n", {"data", "done:4"}, "abc"},
        {"error instead of OK", "\r\n+CIPRXGET:2,2,0\r\nab\r\nERROR\r\n", {"data", "done:0", "line:ERROR"}, "ab"},
        {"echoed command first", "AT+CIPRXGET=2,1460\r\r\n+CIPRXGET:2,1,0\r\nx\r\nOK\r\n",
         {"line:AT+CIPRXGET=2,1460", "data", "done:0"}, "x"},
        {"data starting with LF", "\r\n+CIPRXGET:2,2,0\r\n\n\n\r\nOK\r\n", {"data", "done:0"}, "\n\n"},
        {"header too long to be one fetch", "\r\n+CIPRXGET:2,1461,0\r\nOK\r\n",
         {"line:+CIPRXGET:2,1461,0", "line:OK"}, ""},
        // Hex: two characters a byte, so 731 bytes would be more than one read.
        {"hex header too long to be one fetch", "\r\n+CIPRXGET:3,731,0\r\nOK\r\n",
         {"line:+CIPRXGET:3,731,0", "line:OK"}, ""},
        // Only a fetch reply carries data here: noise that reads as another
        // command's data header must not swallow the replies after it.
        {"HTTP data header", "\r\n+HTTPREAD: 4\r\nOK\r\n", {"line:+HTTPREAD: 4", "line:OK"}, ""},
        {"header without left", "\r\n+CIPRXGET:2,5\r\n", {"line:+CIPRXGET:2,5"}, ""},
        {"prompt", "\r\n> ", {"prompt"}, ""},
        {"bare prompt", "\r\n>", {"prompt"}, ""},
        {"prompt with text after it", "\r\n>abc\r\n", {"prompt", "line:abc"}, ""},
        {"prompt with a notice in the same read", "\r\n> \r\n+CIPRXGET: 1\r\n",
         {"prompt", "line:+CIPRXGET: 1"}, ""},
        {"prompt with codes in the same read", "\r\n> \r\nRING\r\n\r\nCLOSED\r\n",
         {"prompt", "line:RING", "line:CLOSED"}, ""},
        {"two replies in one read", "\r\nOK\r\n\r\nCONNECT OK\r\n", {"line:OK", "line:CONNECT OK"}, ""},
    };
    for (const Case& c : cases) {
        const Digest got = FeedInPieces(c.stream, {});
        EXPECT_EQ(got.marks, c.marks) << c.name;
        EXPECT_EQ(got.data, c.data) << c.name;
    }
}

TEST(CipRxGetReader, PromptSplitFromItsFraming) {
    CipRxGetReader reader;
    std::vector<CipEvent> events;
    reader.Feed("\r\n", events);
    EXPECT_TRUE(events.empty());
    reader.Feed("> ", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, CipEvent::Prompt);
}

TEST(CipRxGetReader, ResetAfterAFetchCutShortReadsLaterRepliesAsLines) {
    CipRxGetReader reader;
    std::vector<CipEvent> events;
    // 1460 bytes announced, 100 came: the port closed mid-reply.
    reader.Feed("\r\n+CIPRXGET:2,1460,0\r\n" + QByteArray(100, 'd'), events);
    EXPECT_EQ(reader.DataPending(), 1360);
    reader.Reset();
    EXPECT_EQ(reader.DataPending(), 0);
    events.clear();
    reader.Feed("\r\nSHUT OK\r\n", events);
    EXPECT_EQ(Digestify(events).marks, std::vector<std::string>{"line:SHUT OK"});
}

TEST(CipRxGetReader, DataNoticeForms) {
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"+CIPRXGET:1", true},   {"+CIPRXGET: 1", true},  {"+CIPRXGET:1 ", true},
        {"+CIPRXGET:12", false}, {"+CIPRXGET:1,0", true},  {"+CIPRXGET: 1, 3", true},
        {"+CIPRXGET: 1,x", false}, {"+CIPRXGET: 1,", false}, {"+CIPRXGET:2,1,0", false},
        {"AT+CIPRXGET=1", false}, {"+CIPRXGET:", false},  {"", false},
    };
    for (const auto& [line, notice] : cases)
        EXPECT_EQ(CipRxGetReader::IsDataNotice(line), notice) << line.constData();
}

TEST(CipRxGetReader, OverlongLinesAreDroppedNotGrown) {
    CipRxGetReader reader;
    std::vector<CipEvent> events;
    const QByteArray junk(100000, 'x');
    reader.Feed(junk, events);
    reader.Feed("\r\nOK\r\n", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bytes, "OK");
}

TEST(CipRxGetReader, TwoFetchRepliesInOneReadEndEachByItsOwnCount) {
    // The first reply's data ends in the read that starts the next reply's
    // data: its end still counts from its own header, wherever reads end.
    const QByteArray stream = FetchReply("abc", 0) + FetchReply("defgh", 0);
    const std::vector<std::string> expected{"data", "done:0", "data", "done:0"};
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        const Digest got = FeedInPieces(stream, {cut});
        EXPECT_EQ(got.marks, expected) << "cut at " << cut;
        EXPECT_EQ(got.data, "abcdefgh") << "cut at " << cut;
    }
}
