#pragma once

#include "pages/CPageDialog.h"
#include "pages/IPageHost.h"
#include "platform/MessageBox.h"
#include "serial/ReplyCodes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

// A stand-in for the main window: hosts one page the way the real page host
// does (page -> tab -> host), records every transmit and lets a test hand the
// page replies one by one. No serial port, no log, no other pages.
class FakePageHost : public QWidget, public IPageHost {
public:
    FakePageHost() : m_buf(CMD_BUF_SIZE, 0) { m_tab = new QWidget(this); }

    // Takes the page and initialises it as the page host would.
    template <class Page> Page* Host(Page* page) {
        page->setParent(m_tab);
        page->InitPage();
        m_page = page;
        return page;
    }

    // A reply chunk for the page: the text goes into the shared buffer, the
    // code to the page, as the main window delivers it.
    bool Reply(int code, const QByteArray& text = {}) {
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), RX_READOUT_SIZE - 1);
        std::memcpy(m_buf.data(), text.constData(), n);
        m_buf[n] = 0;
        m_replyLength = n;
        return m_page->SendMessage(code);
    }

    // The commands sent so far, as text (binary payloads as their bytes).
    QList<QByteArray> sent;
    // The wParam of every transmit (0 for text).
    QList<std::uint32_t> wParams;
    // Whether the "port" takes transmits; a refusal is told as the window tells it.
    bool accept = true;
    // Runs inside every transmit, after it was recorded: a test can deliver a
    // reply there, as the worker's notification would nest.
    std::function<void()> onTransmit;

    int moduleReady = 0;
    int switching = 1;
    int clearCount = 0;
    bool portOpen = false;
    bool openSucceeds = true;
    QStringList opened; // "name@baud" for every successful open
    int lineRate = 115200;
    // The page counts as shown unless a test hides it.
    bool pageShown = true;
    bool lineIdle = true;

    // The family the pages are told is on the line.
    ModuleFamily family = ModuleFamily::Sim900;
    QString familyDescription;
    const FamilyProfile& Family() const override { return ProfileOf(family); }
    void SetFamily(const FamilyDetection& detection, const QString& description) override {
        family = detection.family;
        familyDescription = description;
    }

    int ModuleReady() const override { return moduleReady; }
    void SetModuleReady(int ready) override { moduleReady = ready; }
    std::uint8_t* CmdBuf() override { return m_buf.data(); }
    std::size_t ReplyLength() const override { return m_replyLength; }
    int LineRate() const override { return lineRate; }
    bool SerialTx(std::uint32_t wParam) override {
        const char* p = reinterpret_cast<const char*>(m_buf.data());
        const std::size_t n = wParam ? std::min<std::size_t>(wParam, CMD_BUF_SIZE) : strnlen(p, CMD_BUF_SIZE);
        sent << QByteArray(p, static_cast<qsizetype>(n));
        wParams << wParam;
        std::fill(m_buf.begin(), m_buf.end(), 0);
        const bool ok = accept && wParam <= CMD_BUF_SIZE;
        if (!ok)
            platform::MessageBox(this, QStringLiteral("请先打开串口并初始化!"));
        if (onTransmit)
            onTransmit();
        return ok;
    }
    bool IsPageShown(const QWidget* page) const override { return pageShown && page == m_page; }
    bool LineIdle() const override { return lineIdle; }
    void WatchLine(const QWidget* page, LineWatch watch) override {
        if (watch)
            m_watches[page] = std::move(watch);
        else
            m_watches.erase(page);
    }
    // Tells the watching pages what the port would: bytes still to write,
    // or (open false) that it closed; a close also zeroes the rate.
    void LineWritten(std::uint64_t unwritten) { TellWatches(unwritten, true); }
    void LineEnded() {
        lineRate = 0;
        TellWatches(0, false);
    }
    bool Watched(const QWidget* page) const { return m_watches.count(page) != 0; }
    void ClearLog() override { ++clearCount; }
    int EnableSwitching(int enable) override {
        const int previous = switching;
        switching = enable;
        return previous;
    }
    bool OpenPort(const QString& name, int baud) override {
        if (!openSucceeds)
            return false;
        portOpen = true;
        opened << QStringLiteral("%1@%2").arg(name).arg(baud);
        return true;
    }
    void ClosePort() override { portOpen = false; }

private:
    void TellWatches(std::uint64_t unwritten, bool open) {
        const auto watches = m_watches; // a watch may change them
        for (const auto& [page, watch] : watches)
            watch(unwritten, open);
    }

    std::map<const QWidget*, LineWatch> m_watches;
    std::vector<std::uint8_t> m_buf;
    std::size_t m_replyLength = 0;
    QWidget* m_tab = nullptr;
    CPageDialog* m_page = nullptr;
};

// Records message boxes for the life of the object.
struct MessageRecorder {
    QStringList messages;
    platform::MessageSink previous;
    MessageRecorder() {
        previous = platform::SetMessageSink([this](QWidget*, const QString& text) { messages << text; });
    }
    ~MessageRecorder() { platform::SetMessageSink(previous); }
};
