// The telnet framing and the COM-PORT-OPTION client of network serial
// ports, and the port names that select them. Wire constants are restated
// here on purpose.
#include "serial/PortName.h"
#include "serial/TelnetCodec.h"

#include <gtest/gtest.h>

namespace {

QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

struct DecodeCase {
    const char* name;
    QByteArray wire;
    QByteArray data;
    std::vector<TelnetCodec::Command> commands;
};

std::vector<DecodeCase> DecodeCases() {
    return {
        {"plain", "AT\r\nOK\r\n", "AT\r\nOK\r\n", {}},
        {"doubledIac", B({'A', 0xFF, 0xFF, 'B'}), B({'A', 0xFF, 'B'}), {}},
        {"mmsHeader", B({0xFF, 0xFF, 0xFE, 0x00}), B({0xFF, 0xFE, 0x00}), {}},
        {"manyIac", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), B({0xFF, 0xFF, 0xFF}), {}},
        {"will", B({'x', 0xFF, 0xFB, 0x01, 'y'}), "xy", {{0xFB, 1, {}}}},
        {"doDontWont", B({0xFF, 0xFD, 0x00, 0xFF, 0xFE, 0x05, 0xFF, 0xFC, 0x03}), "",
         {{0xFD, 0, {}}, {0xFE, 5, {}}, {0xFC, 3, {}}}},
        {"sub", B({0xFF, 0xFA, 44, 101, 0, 1, 0xC2, 0, 0xFF, 0xF0, 'Z'}), "Z",
         {{0xFA, 44, B({101, 0, 1, 0xC2, 0})}}},
        {"subWithIac", B({0xFF, 0xFA, 44, 101, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xF0}), "",
         {{0xFA, 44, B({101, 0xFF, 0, 0, 0})}}},
        {"nopAndGa", B({'a', 0xFF, 0xF1, 'b', 0xFF, 0xF9, 'c'}), "abc", {}},
        {"strayIacInSub", B({0xFF, 0xFA, 44, 7, 0xFF, 0x01, 8, 0xFF, 0xF0}), "", {{0xFA, 44, B({7, 8})}}},
    };
}

TEST(TelnetCodec, DecodesEveryCaseWholeAndSplitAtEveryByte) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        for (qsizetype cut = 0; cut <= c.wire.size(); ++cut) {
            TelnetCodec codec;
            QByteArray data;
            std::vector<TelnetCodec::Command> commands;
            codec.Decode(QByteArrayView(c.wire).first(cut), &data, &commands);
            codec.Decode(QByteArrayView(c.wire).sliced(cut), &data, &commands);
            EXPECT_EQ(data, c.data) << "cut at " << cut;
            EXPECT_EQ(commands, c.commands) << "cut at " << cut;
        }
        // Byte by byte as well.
        TelnetCodec codec;
        QByteArray data;
        std::vector<TelnetCodec::Command> commands;
        for (char b : c.wire)
            codec.Decode(QByteArrayView(&b, 1), &data, &commands);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(commands, c.commands);
    }
}

TEST(TelnetCodec, EscapeDoublesEveryIacAndDecodeGivesEveryByteBack) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    all += B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF});
    const QByteArray wire = TelnetCodec::Escape(all);
    EXPECT_EQ(wire.size(), all.size() + all.count(static_cast<char>(0xFF)));
    EXPECT_EQ(TelnetCodec::Escape(B({0xFF, 0xFE})), B({0xFF, 0xFF, 0xFE}));
    TelnetCodec codec;
    QByteArray data;
    std::vector<TelnetCodec::Command> commands;
    codec.Decode(wire, &data, &commands);
    EXPECT_EQ(data, all);
    EXPECT_TRUE(commands.empty());
}

TEST(TelnetCodec, ALongSubNegotiationIsBoundedAndEndsAtItsSe) {
    QByteArray wire = B({0xFF, 0xFA, 44});
    wire += QByteArray(10000, 'q');
    wire += B({0xFF, 0xF0, 'k'});
    TelnetCodec codec;
    QByteArray data;
    std::vector<TelnetCodec::Command> commands;
    codec.Decode(wire, &data, &commands);
    EXPECT_EQ(data, "k");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].sub.size(), TelnetCodec::kMaxSub);
}

TEST(TelnetCodec, SubFramesItsPayloadWithIacsDoubled) {
    EXPECT_EQ(TelnetCodec::Sub(44, B({1, 0, 0, 0xFF, 0xFF})),
              B({0xFF, 0xFA, 44, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}));
}

// The server's side of a negotiation as ser2net answers it.
QByteArray Confirm(int command, QByteArray value) { return TelnetCodec::Sub(44, B({command}) + value); }

std::vector<TelnetCodec::Command> Decoded(const QByteArray& wire) {
    TelnetCodec codec;
    QByteArray data;
    std::vector<TelnetCodec::Command> commands;
    codec.Decode(wire, &data, &commands);
    return commands;
}

TEST(ComPortNegotiation, SetsTheRateAnd8N1WithoutFlowControlAndIsReadyWhenAllAreConfirmed) {
    ComPortNegotiation n(true, 115200);
    const QByteArray start = n.Start();
    EXPECT_TRUE(start.contains(B({0xFF, 0xFB, 44})));  // WILL COM-PORT-OPTION
    EXPECT_TRUE(start.contains(B({0xFF, 0xFB, 0})));   // WILL BINARY
    EXPECT_TRUE(start.contains(B({0xFF, 0xFD, 0})));   // DO BINARY
    EXPECT_EQ(n.state(), ComPortNegotiation::State::Negotiating);

    // ser2net's opening: options, DO COM-PORT-OPTION and a modem state.
    const QByteArray answer = n.OnCommands(Decoded(
        B({0xFF, 0xFB, 3, 0xFF, 0xFD, 3, 0xFF, 0xFB, 1, 0xFF, 0xFE, 1, 0xFF, 0xFD, 0, 0xFF, 0xFB, 0, 0xFF,
           0xFD, 44, 0xFF, 0xFA, 44, 107, 0, 0xFF, 0xF0})));
    // The settings, each once, and DONT ECHO.
    EXPECT_TRUE(answer.contains(B({0xFF, 0xFA, 44, 1, 0x00, 0x01, 0xC2, 0x00, 0xFF, 0xF0})));
    EXPECT_TRUE(answer.contains(B({0xFF, 0xFA, 44, 2, 8, 0xFF, 0xF0})));
    EXPECT_TRUE(answer.contains(B({0xFF, 0xFA, 44, 3, 1, 0xFF, 0xF0})));
    EXPECT_TRUE(answer.contains(B({0xFF, 0xFA, 44, 4, 1, 0xFF, 0xF0})));
    EXPECT_TRUE(answer.contains(B({0xFF, 0xFA, 44, 5, 1, 0xFF, 0xF0})));
    EXPECT_TRUE(answer.contains(B({0xFF, 0xFE, 1})));
    EXPECT_TRUE(n.BinaryIn());
    EXPECT_TRUE(n.BinaryOut());
    EXPECT_EQ(n.state(), ComPortNegotiation::State::Negotiating);

    n.OnCommands(Decoded(Confirm(101, B({0, 1, 0xC2, 0})) + Confirm(102, B({8})) + Confirm(103, B({1})) +
                         Confirm(104, B({1}))));
    EXPECT_EQ(n.state(), ComPortNegotiation::State::Negotiating); // flow control not yet confirmed
    EXPECT_TRUE(n.OnCommands(Decoded(Confirm(105, B({1})))).isEmpty());
    EXPECT_EQ(n.state(), ComPortNegotiation::State::Ready);
    // A second DO does not send the settings again.
    EXPECT_TRUE(n.OnCommands(Decoded(B({0xFF, 0xFD, 44}))).isEmpty());
}

struct RefusalCase {
    const char* name;
    QByteArray server;
    const char* problemHas;
};

TEST(ComPortNegotiation, AServerThatRefusesASettingGivesAClearProblem) {
    const RefusalCase cases[] = {
        {"noRfc2217", B({0xFF, 0xFE, 44}), "RFC 2217"},
        {"otherRate", B({0xFF, 0xFD, 44}) + Confirm(101, B({0, 0, 0x25, 0x80})), "9600"},
        {"rateNotUnderstood", B({0xFF, 0xFD, 44}) + Confirm(101, B({0})), ""},
        {"parity", B({0xFF, 0xFD, 44}) + Confirm(103, B({2})), "8N1"},
        {"flowControl", B({0xFF, 0xFD, 44}) + Confirm(105, B({3})), "8N1"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComPortNegotiation n(true, 115200);
        n.Start();
        n.OnCommands(Decoded(c.server));
        EXPECT_EQ(n.state(), ComPortNegotiation::State::Refused);
        EXPECT_FALSE(n.Problem().isEmpty());
        EXPECT_TRUE(n.Problem().contains(QString::fromLatin1(c.problemHas))) << n.Problem().toStdString();
    }
}

TEST(ComPortNegotiation, ARawTelnetLinkIsReadyAtOnceAndRefusesUnknownOptions) {
    ComPortNegotiation n(false, 9600);
    EXPECT_FALSE(n.Start().contains(B({0xFF, 0xFB, 44})));
    EXPECT_EQ(n.state(), ComPortNegotiation::State::Ready);
    EXPECT_EQ(n.OnCommands(Decoded(B({0xFF, 0xFD, 24, 0xFF, 0xFB, 31}))), B({0xFF, 0xFC, 24, 0xFF, 0xFE, 31}));
}

struct NameCase {
    const char* text;
    bool ok;
    PortName::Kind kind;
    const char* host;
    int port;
};

TEST(PortName, ReadsDevicesAndNetworkPorts) {
    const NameCase cases[] = {
        {"/dev/ttyUSB0", true, PortName::Kind::Device, "", 0},
        {"COM3", true, PortName::Kind::Device, "", 0},
        {"rfc2217://127.0.0.1:7001", true, PortName::Kind::Rfc2217, "127.0.0.1", 7001},
        {"  RFC2217://bench-pi.local:2000 ", true, PortName::Kind::Rfc2217, "bench-pi.local", 2000},
        {"socket://localhost:65535", true, PortName::Kind::Socket, "localhost", 65535},
        {"socket://[::1]:4001", true, PortName::Kind::Socket, "::1", 4001},
        {"rfc2217://host", false, PortName::Kind::Device, "", 0},
        {"rfc2217://:7000", false, PortName::Kind::Device, "", 0},
        {"rfc2217://host:0", false, PortName::Kind::Device, "", 0},
        {"rfc2217://host:70000", false, PortName::Kind::Device, "", 0},
        {"rfc2217://host:+80", false, PortName::Kind::Device, "", 0},
        {"socket://host:80/path", false, PortName::Kind::Device, "", 0},
        {"socket://a b:80", false, PortName::Kind::Device, "", 0},
        {"socket://user@host:80", false, PortName::Kind::Device, "", 0},
        {"socket://[::1:80", false, PortName::Kind::Device, "", 0},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        PortName p;
        QString error;
        EXPECT_EQ(ParsePortName(QString::fromLatin1(c.text), &p, &error), c.ok);
        EXPECT_EQ(LooksLikeNetworkPort(QString::fromLatin1(c.text)), c.kind != PortName::Kind::Device || !c.ok);
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.host, QString::fromLatin1(c.host));
        EXPECT_EQ(p.port, c.port);
    }
}

} // namespace
