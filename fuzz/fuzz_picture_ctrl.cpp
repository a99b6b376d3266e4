// libFuzzer target: the picture control's whole load path over arbitrary
// bytes (signature test, frame walk, pixel budget, frame decoding, surface),
// then showing and stopping what loaded. One control takes every input, as
// the MMS page's control takes picture after picture. Besides the sanitizers'
// checks it asserts what the rest of the program relies on.
#include "picture/CPictureCtrl.h"
#include "platform/MessageBox.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

namespace {
// Small enough that every input runs quickly; the accounting is the same.
constexpr std::uint64_t kFuzzBudget = std::uint64_t{1} << 16;
int g_messages = 0;

void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    platform::SetMessageSink([](QWidget*, const QString&) { ++g_messages; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CPictureCtrl* ctrl = [] {
        auto* c = new CPictureCtrl;
        c->SetPixelBudget(kFuzzBudget);
        c->SetPaintRect(QRect(0, 0, 230, 134)); // the MMS page's preview
        return c;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::uint32_t rawBefore = ctrl->GetRawSize();
    const int messagesBefore = g_messages;

    const bool loaded = ctrl->LoadFromMemory(bytes);
    const bool refused = g_messages != messagesBefore;
    Check(!(loaded && refused));
    // A refusal keeps the previous bytes; anything else keeps these.
    Check(ctrl->GetRawSize() == (refused ? rawBefore : static_cast<std::uint32_t>(size)));
    Check(ctrl->DecodedPixels() <= ctrl->PixelBudget());
    if (loaded) {
        Check(!ctrl->SurfaceSnapshot().isNull());
        ctrl->StartDisplay();
        ctrl->StopAnimation();
        Check(!ctrl->IsAnimating());
    }
    // The animation's notices, delivered as the event loop would.
    QCoreApplication::sendPostedEvents();
    return 0;
}
