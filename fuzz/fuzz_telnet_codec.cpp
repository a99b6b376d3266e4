// Fuzzes the telnet framing of network serial ports and the COM-PORT-OPTION
// client behind it. The first byte picks where the wire is split. Checks:
// any wire bytes decode without a fault into bounded commands; the input
// taken as data comes back byte for byte through Escape and Decode, however
// it is split; the negotiation answers whatever commands came.
#include "serial/TelnetCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 17;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    // Outside bytes, as a server may send them.
    TelnetCodec codec;
    ComPortNegotiation negotiation(true, 115200);
    negotiation.Start();
    QByteArray got;
    for (qsizetype at = 0; at < input.size(); at += static_cast<qsizetype>(step)) {
        std::vector<TelnetCodec::Command> commands;
        codec.Decode(input.sliced(at, std::min<qsizetype>(static_cast<qsizetype>(step), input.size() - at)),
                     &got, &commands);
        for (const TelnetCodec::Command& c : commands)
            if (c.sub.size() > TelnetCodec::kMaxSub)
                std::abort();
        negotiation.OnCommands(commands);
    }
    if (got.size() > input.size())
        std::abort();

    // The same bytes as data: escaped and decoded, all of them come back.
    const QByteArray wire = TelnetCodec::Escape(input);
    TelnetCodec back;
    QByteArray out;
    std::vector<TelnetCodec::Command> commands;
    for (qsizetype at = 0; at < wire.size(); at += static_cast<qsizetype>(step))
        back.Decode(wire.sliced(at, std::min<qsizetype>(static_cast<qsizetype>(step), wire.size() - at)), &out,
                    &commands);
    if (out != input || !commands.empty())
        std::abort();
    return 0;
}
