// The SMS send sequence against a scripted module: the bytes it sends, what
// it says on the way, where it fails, and what a resume sends.
#include "codec/SmsPduDecoder.h"
#include "codec/SmsSendSequence.h"
#include "serial/ReplyCodes.h"
#include "serial/ReplyExplainer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const QByteArray kCentre = "+8613800100500";
const QByteArray kRecipient = "+8610086";
// 150 ASCII characters: three parts of at most 67.
const QByteArray kLongText = QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(4).left(150);

// How the scripted module answers one command, unless told otherwise.
struct Reply {
    int code = WM_RSP_OK;
    QByteArray text;
    bool cutOff = false; // the exchange ends without a result (the port closed)
};

Reply ErrorReply(const QByteArray& line) { return {WM_RSP_ERROR, "\r\n" + line + "\r\n"}; }

// A SIM900 as far as sending goes: OK to each set-up command, "> " to
// AT+CMGS, "+CMGS: <mr>" and OK to a body. The exchange numbered `failAt`
// (0: ATE0, counted over the whole run) gets `failure` instead.
struct ScriptedModule {
    int failAt = -1;
    Reply failure;
    int nextMr = 10;
    int exchanges = 0;
    QList<QByteArray> sent;

    Reply Answer(const QByteArray& bytes) {
        sent << bytes;
        if (exchanges++ == failAt)
            return failure;
        if (bytes.startsWith("AT+CMGS="))
            return {WM_RSP_PROMPT, "\r\n> "};
        if (bytes.endsWith('\x1A'))
            return {WM_RSP_OK, "\r\n+CMGS: " + QByteArray::number(nextMr++) + "\r\n\r\nOK\r\n"};
        return {WM_RSP_OK, "\r\nOK\r\n"};
    }

    // Drives the sequence from `first` until it stops running.
    void Run(SmsSendSequence& seq, QByteArray first) {
        QByteArray next = std::move(first);
        while (!next.isEmpty()) {
            const Reply r = Answer(next);
            if (r.cutOff) {
                seq.OnEnded(ExchangeEnd::PortClosed);
                return;
            }
            next = seq.OnReply(r.code, r.text);
        }
    }

    QList<QByteArray> Bodies() const {
        QList<QByteArray> out;
        for (const QByteArray& b : sent)
            if (b.endsWith('\x1A'))
                out << b.chopped(1);
        return out;
    }
};

TEST(SmsSendSequence, SendsOneMessageByteForByteAndGivesTheModulesReference) {
    SmsSendSequence seq(kCentre, kRecipient, "Hi", false, 0);
    std::vector<SmsSendEvent> events;
    seq.SetObserver([&](const SmsSendEvent& e) { events.push_back(e); });
    ScriptedModule module;
    module.nextMr = 7;
    module.Run(seq, seq.Start());
    EXPECT_EQ(module.sent, (QList<QByteArray>{"ATE0\r\n", "AT+CSCA=\"+8613800100500\"\r\n", "AT+CMGF=0\r\n",
                                              "AT+CMGS=16\r\n",
                                              "0891683108100005F011000791680180F60008AA0400480069\x1A"}));
    EXPECT_EQ(seq.state(), ModuleSequence::State::Done);
    EXPECT_EQ(seq.stage(), SmsSendSequence::Stage::Done);
    EXPECT_FALSE(seq.Concatenated());
    EXPECT_EQ(seq.References(), QList<int>{7});
    EXPECT_EQ(seq.Status(), QStringLiteral("已发送, 参考号 7"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, SmsSendEvent::PartStarted);
    EXPECT_EQ(events[1].kind, SmsSendEvent::PartSent);
    EXPECT_EQ(events[1].reference, 7);
    EXPECT_EQ(events[2].kind, SmsSendEvent::Done);
    // Over: a late reply sends nothing and cannot be resumed.
    EXPECT_TRUE(seq.OnReply(WM_RSP_OK, "\r\nOK\r\n").isEmpty());
    EXPECT_TRUE(seq.OnReply(WM_RSP_PROMPT, "\r\n> ").isEmpty());
    EXPECT_FALSE(seq.CanResume());
    EXPECT_TRUE(seq.Resume().isEmpty());
}

TEST(SmsSendSequence, SaysEachPartAsItGoesAndEveryReferenceAtTheEnd) {
    SmsSendSequence seq(kCentre, kRecipient, kLongText, true, 0x42);
    ASSERT_EQ(seq.PartCount(), 3);
    QStringList statuses;
    std::vector<SmsSendEvent> events;
    seq.SetObserver([&](const SmsSendEvent& e) {
        events.push_back(e);
        if (e.kind == SmsSendEvent::PartStarted)
            statuses << seq.Status();
    });
    ScriptedModule module;
    module.Run(seq, seq.Start());
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("正在发送第 1/3 部分"),
                                     QStringLiteral("第 1/3 部分已发出, 参考号 10; 正在发送第 2/3 部分"),
                                     QStringLiteral("第 2/3 部分已发出, 参考号 11; 正在发送第 3/3 部分")}));
    EXPECT_EQ(seq.Status(), QStringLiteral("已发送 3 部分, 参考号 10, 11, 12"));
    EXPECT_EQ(seq.References(), (QList<int>{10, 11, 12}));
    // Set-up once, then one AT+CMGS and body per part.
    EXPECT_EQ(module.sent.size(), 3 + 2 * 3);
    EXPECT_EQ(module.sent.count("ATE0\r\n"), 1);
    EXPECT_EQ(module.Bodies().size(), 3);
    int parts = 0;
    for (const SmsSendEvent& e : events) {
        if (e.kind == SmsSendEvent::PartSent) {
            EXPECT_EQ(e.part, parts++);
        }
    }
    EXPECT_EQ(events.back().kind, SmsSendEvent::Done);
}

TEST(SmsSendSequence, WaitsThroughRepliesReadBeforeTheirEnd) {
    SmsSendSequence seq(kCentre, kRecipient, "Hi", false, 0);
    ASSERT_EQ(seq.Start(), "ATE0\r\n");
    EXPECT_TRUE(seq.OnReply(WM_RSP_OTHER, "\r\nO").isEmpty());
    EXPECT_EQ(seq.OnReply(WM_RSP_OK, "\r\nOK\r\n"), "AT+CSCA=\"+8613800100500\"\r\n");
    EXPECT_EQ(seq.OnReply(WM_RSP_OK, "\r\nOK\r\n"), "AT+CMGF=0\r\n");
    EXPECT_EQ(seq.OnReply(WM_RSP_OK, "\r\nOK\r\n"), "AT+CMGS=16\r\n");
    EXPECT_TRUE(seq.OnReply(WM_RSP_OTHER, "\r\n").isEmpty());
    EXPECT_TRUE(seq.OnReply(WM_RSP_PROMPT, "\r\n> ").endsWith('\x1A'));
    // A prompt while the body is on its way asks for nothing.
    EXPECT_TRUE(seq.OnReply(WM_RSP_PROMPT, "\r\n> ").isEmpty());
    // The reference in one read, cut inside its line; OK in the next.
    EXPECT_TRUE(seq.OnReply(WM_RSP_OTHER, "\r\n+CMG").isEmpty());
    EXPECT_TRUE(seq.OnReply(WM_RSP_OTHER, "S: 3\r\n").isEmpty());
    EXPECT_TRUE(seq.Running());
    EXPECT_TRUE(seq.OnReply(WM_RSP_OK, "\r\nOK\r\n").isEmpty());
    EXPECT_EQ(seq.state(), ModuleSequence::State::Done);
    EXPECT_EQ(seq.References(), QList<int>{3});
}

struct FailureCase {
    const char* name;
    QByteArray text;
    bool concat;
    int failAt;   // exchange number, 0: ATE0
    Reply failure;
    int failedPart;
    bool cutOff;
    QString error;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SmsSendFailure : public testing::TestWithParam<FailureCase> {};

// Where a send fails it says so with the part, and a resume sends that part
// and the rest exactly as first built (one reference), after the set-up.
TEST_P(SmsSendFailure, SaysThePartAndResumesWithTheSameParts) {
    const FailureCase& c = GetParam();
    SmsSendSequence seq(kCentre, kRecipient, c.text, c.concat, 0x42);
    ScriptedModule module;
    module.failAt = c.failAt;
    module.failure = c.failure;
    std::optional<SmsSendEvent> failed;
    seq.SetObserver([&](const SmsSendEvent& e) {
        if (e.kind == SmsSendEvent::Failed)
            failed = e;
    });
    module.Run(seq, seq.Start());

    EXPECT_EQ(seq.state(), ModuleSequence::State::Failed);
    EXPECT_EQ(seq.FailedPart(), c.failedPart);
    EXPECT_EQ(seq.PartsSent(), c.failedPart);
    EXPECT_EQ(seq.CutOff(), c.cutOff);
    EXPECT_EQ(seq.Error(), c.error);
    EXPECT_EQ(seq.Status(), c.error);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->part, c.failedPart);
    EXPECT_EQ(failed->total, seq.PartCount());

    const QList<QByteArray> before = module.Bodies();
    module.sent.clear();
    ASSERT_TRUE(seq.CanResume());
    module.Run(seq, seq.Resume());
    EXPECT_EQ(seq.state(), ModuleSequence::State::Done);
    EXPECT_EQ(module.sent.mid(0, 3),
              (QList<QByteArray>{"ATE0\r\n", "AT+CSCA=\"+8613800100500\"\r\n", "AT+CMGF=0\r\n"}));
    QList<QByteArray> expected;
    for (int i = c.failedPart; i < seq.PartCount(); ++i)
        expected << seq.Parts()[i].pdu;
    EXPECT_EQ(module.Bodies(), expected);
    EXPECT_EQ(seq.PartsSent(), seq.PartCount());
    // Every part that went was built once: what went before is unchanged.
    for (int i = 0; i < before.size() && i < c.failedPart; ++i)
        EXPECT_EQ(before[i], seq.Parts()[i].pdu);
}

const QString kCms500 = ReplyExplainer::ExplainLine("+CMS ERROR: 500");
const QString kPlainError = ReplyExplainer::ExplainLine("ERROR");

INSTANTIATE_TEST_SUITE_P(
    Cases, SmsSendFailure,
    testing::Values(
        // Exchanges of a three-part message: 0 ATE0, 1 AT+CSCA, 2 AT+CMGF,
        // then per part AT+CMGS (3, 5, 7) and its body (4, 6, 8).
        FailureCase{"SecondPartRefused", kLongText, true, 6, ErrorReply("+CMS ERROR: 500"), 1, false,
                    QStringLiteral("第 2/3 部分发送失败: ") + kCms500 + QStringLiteral("; 已发出 1 部分")},
        FailureCase{"FirstPartRefused", kLongText, true, 4, ErrorReply("+CMS ERROR: 500"), 0, false,
                    QStringLiteral("第 1/3 部分发送失败: ") + kCms500 + QStringLiteral("; 已发出 0 部分")},
        FailureCase{"ThirdCmgsRefused", kLongText, true, 7, ErrorReply("ERROR"), 2, false,
                    QStringLiteral("第 3/3 部分发送失败: ") + kPlainError + QStringLiteral("; 已发出 2 部分")},
        FailureCase{"CentreRefused", kLongText, true, 1, ErrorReply("+CMS ERROR: 330"), 0, false,
                    QStringLiteral("第 1/3 部分发送失败: ") + ReplyExplainer::ExplainLine("+CMS ERROR: 330") +
                        QStringLiteral("; 已发出 0 部分")},
        FailureCase{"OkWithoutPrompt", kLongText, true, 5, Reply{WM_RSP_OK, "\r\nOK\r\n"}, 1, false,
                    QStringLiteral("第 2/3 部分发送失败: 模块没有给出输入提示符 \">\"; 已发出 1 部分")},
        FailureCase{"SecondPartCutOff", kLongText, true, 6, Reply{0, {}, true}, 1, true,
                    QStringLiteral("短信发送中断: 串口已关闭, 第 2/3 部分可能未发出; 已发出 1 部分")},
        FailureCase{"ShortMessageRefused", "Hi", false, 4, ErrorReply("+CMS ERROR: 500"), 0, false,
                    QStringLiteral("短信发送失败: ") + kCms500},
        FailureCase{"ShortMessageCutOff", "Hi", false, 4, Reply{0, {}, true}, 0, true,
                    QStringLiteral("短信发送中断: 串口已关闭, 短信可能未发出")},
        // An error without words of its own still fails the part.
        FailureCase{"ErrorCodeWithoutLine", kLongText, true, 8, Reply{WM_RSP_ERROR, "\r\n"}, 2, false,
                    QStringLiteral("第 3/3 部分发送失败: 模块返回错误; 已发出 2 部分")}),
    [](const testing::TestParamInfo<FailureCase>& row) { return row.param.name; });

TEST(SmsSendSequence, KeepsOneReferenceAcrossAResume) {
    SmsSendSequence seq(kCentre, kRecipient, kLongText, true, 0x42);
    ScriptedModule module;
    module.failAt = 6;
    module.failure = ErrorReply("+CMS ERROR: 500");
    module.Run(seq, seq.Start());
    module.Run(seq, seq.Resume());
    QList<int> references;
    QList<int> sequence;
    for (const QByteArray& body : module.Bodies()) {
        const SmsDecodeResult r = DecodeSmsPdu(body, SmsDirection::ToNetwork);
        ASSERT_TRUE(r.ok());
        ASSERT_TRUE(r.sms.concat);
        references << r.sms.concat->reference;
        sequence << r.sms.concat->sequence;
    }
    // Part 2 twice: refused, then sent again.
    EXPECT_EQ(sequence, (QList<int>{1, 2, 2, 3}));
    EXPECT_EQ(references, (QList<int>{0x42, 0x42, 0x42, 0x42}));
    EXPECT_EQ(seq.References(), (QList<int>{10, 11, 12}));
}

TEST(SmsSendSequence, RefusesATextWithTooManyPartsBeforeSendingAnything) {
    // 256 parts cannot be numbered in one octet.
    SmsSendSequence seq(kCentre, kRecipient, QByteArray(67 * 256, 'a'), true, 1);
    EXPECT_TRUE(seq.Start().isEmpty());
    EXPECT_EQ(seq.state(), ModuleSequence::State::Failed);
    EXPECT_FALSE(seq.Error().isEmpty());
    EXPECT_FALSE(seq.CanResume());
}

struct SendableCase {
    const char* name;
    QString text;
    std::optional<QByteArray> gbk;
};

void PrintTo(const SendableCase& c, std::ostream* os) { *os << c.name; }

class SmsSendableText : public testing::TestWithParam<SendableCase> {};

TEST_P(SmsSendableText, KeepsOnlyCharactersThatArriveIntact) {
    EXPECT_EQ(SmsSendSequence::SendableText(GetParam().text), GetParam().gbk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmsSendableText,
    testing::Values(SendableCase{"Ascii", QStringLiteral("Hi 5"), QByteArray("Hi 5")},
                    SendableCase{"Chinese", QStringLiteral("你好"), QByteArray("\xC4\xE3\xBA\xC3")},
                    SendableCase{"Euro", QStringLiteral("5€"), std::nullopt},
                    SendableCase{"Emoji", QStringLiteral("Hi😀"), std::nullopt},
                    SendableCase{"Thai", QStringLiteral("สวัสดี"), std::nullopt}),
    [](const testing::TestParamInfo<SendableCase>& row) { return row.param.name; });

} // namespace
