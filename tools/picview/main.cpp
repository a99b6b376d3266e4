// quillet-picview FILE: opens a JPEG or GIF in the picture control that the
// MMS page uses, animating a GIF of several frames, for trying it by hand.
//   --limit BYTES        byte limit of the load (default 3072000, 0: none)
//   --rect WxH           paint rectangle (default: the picture's own size)
//   --screenshot OUT.png save the window after --frames frames and quit
//   --frames N           frames to wait for before the screenshot (default 3)
#include "picture/CPictureCtrl.h"
#include "platform/DialogLook.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <memory>

// Checks the options, loads the picture, prints one line about it and then runs until the window
// closes or the screenshot is taken. The exit code is 2 for bad arguments, 1 if the picture cannot
// be loaded or the screenshot cannot be saved, and 0 otherwise.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillet-picview"));
    platform::ApplyDialogLook(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows a picture file in Quillet's picture control."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("JPEG or GIF file"));
    const QCommandLineOption limitOption(QStringLiteral("limit"),
                                         QStringLiteral("byte limit (0: none)"),
                                         QStringLiteral("BYTES"), QStringLiteral("3072000"));
    const QCommandLineOption rectOption(QStringLiteral("rect"), QStringLiteral("paint rectangle"),
                                        QStringLiteral("WxH"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("save the window to OUT.png and quit"),
                                        QStringLiteral("OUT.png"));
    const QCommandLineOption framesOption(QStringLiteral("frames"),
                                          QStringLiteral("frames drawn before the screenshot"),
                                          QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({limitOption, rectOption, shotOption, framesOption});
    parser.process(app);
    // showHelp() prints the usage and exits with code 2, so the code below can count on exactly
    // one file name.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString path = parser.positionalArguments().at(0);
    bool ok = false;
    // toUInt() rejects signs below zero, trailing letters and values too large for the type, and
    // ok reports it. Zero passes, as it stands for no limit.
    const uint limit = parser.value(limitOption).toUInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "quillet-picview: --limit wants a byte count\n");
        return 2;
    }
    // Stays a null rectangle unless --rect is given.
    QRect paintRect;
    if (parser.isSet(rectOption)) {
        // At most five digits on each side keep both numbers well inside an int. "230x134" gives a
        // rectangle 230 wide and 134 high at the origin.
        const auto match = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"))
                               .match(parser.value(rectOption));
        if (!match.hasMatch()) {
            std::fprintf(stderr, "quillet-picview: --rect wants WxH, e.g. 230x134\n");
            return 2;
        }
        paintRect = QRect(0, 0, match.captured(1).toInt(), match.captured(2).toInt());
    }
    const int frames = parser.value(framesOption).toInt(&ok);
    if (!ok || frames < 1) {
        std::fprintf(stderr, "quillet-picview: --frames wants a positive count\n");
        return 2;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("quillet-picview - %1").arg(QFileInfo(path).fileName()));
    // The window is the parent and deletes the control. The window itself sits on the stack after
    // the application object, so it goes first.
    auto* picture = new CPictureCtrl(&window);
    picture->move(12, 12);
    picture->SetPaintRect(paintRect);
    if (!picture->LoadFromFile(path, limit)) {
        std::fprintf(stderr, "quillet-picview: cannot show %s (%u raw bytes kept)\n",
                     qPrintable(path), picture->GetRawSize());
        return 1;
    }
    // Without a paint rectangle of its own, the picture is shown at its size.
    if (!parser.isSet(rectOption))
        picture->SetPaintRect(QRect(QPoint(0, 0), picture->size()));
    // Twice the 12-pixel offset used above, so the margin is equal on all sides.
    window.resize(picture->width() + 24, picture->height() + 24);
    window.show();
    const bool still = picture->StartDisplay();
    std::printf("%s: %dx%d, %s, %u bytes, %llu pixels decoded (budget %llu)\n", qPrintable(path),
                picture->width(), picture->height(),
                picture->IsAnimating()
                    ? qPrintable(QStringLiteral("animated, %1 frames").arg(picture->FrameCount()))
                    : (still ? "still" : "nothing drawn"),
                picture->GetRawSize(), static_cast<unsigned long long>(picture->DecodedPixels()),
                static_cast<unsigned long long>(picture->PixelBudget()));
    // Output to a pipe is buffered, and the event loop below may run for a long time, so the line
    // is pushed out now.
    std::fflush(stdout);

    if (parser.isSet(shotOption)) {
        const QString out = parser.value(shotOption);
        // The window and the application are captured by reference, which holds because both live
        // until exec() returns. The output name is copied, since it belongs to the inner block.
        auto save = [&window, &app, out] {
            const bool saved = window.grab().save(out);
            std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(out));
            app.exit(saved ? 0 : 1);
        };
        if (picture->IsAnimating()) {
            // The count lives on the heap because the handler captures by value and could not
            // change a plain int. Testing for equality makes the save happen once, even if more
            // frames are drawn before the loop ends.
            auto drawn = std::make_shared<int>(0);
            QObject::connect(picture, &CPictureCtrl::FrameDrawn, &window, [=](int) {
                if (++*drawn == frames)
                    save();
            });
        } else {
            // exit() has no effect before the event loop runs, so even a still picture is saved
            // from a timer that fires once exec() has started.
            QTimer::singleShot(0, &window, save);
        }
    }
    return app.exec();
}
