#pragma once

#include "family/ModuleFamily.h"
#include "serial/ReplyRouter.h"

#include <QWidget>

class QLabel;

#include <cstdint>
#include <functional>
#include <map>

class IPageHost;

// Base of the six pages. A page is a child of the page host (m_pTab), whose
// parent is the main dialog; a page reaches the main dialog, through the
// IPageHost interface only, along that chain at each use and keeps no
// pointer to it. Reply codes are dispatched
// through a small per-page message map: a code without a handler does
// nothing.
class CPageDialog : public QWidget {
    Q_OBJECT
public:
    explicit CPageDialog(QWidget* parent = nullptr);

    // The width the main window gives a page: narrower than the template's
    // 180 dialog units, whose right-hand controls run past it.
    static constexpr int kShownWidth = 286;

    // Delivers a reply code (or a message the page sends itself) to its
    // handler; false when the page has none for it.
    bool SendMessage(int msg);

    // Called once by the page host after it made the page its child.
    void InitPage();

    // The page became the one shown (a tab click or a switch by code).
    virtual void OnPageShown() {}
    // The window found the line idle after a received chunk was handled: a
    // page with background work (a fetch owed while hidden) may send now.
    virtual void OnLineIdle() {}
    // One of the module's own state reports ("RDY", "+CPIN: NOT READY",
    // "Call Ready", "UNDER-VOLTAGE WARNNING" ...), a line without CR LF,
    // told to the configuration page whatever tab is shown.
    virtual void OnModuleReport(const QByteArray& line) { (void)line; }
    // The window opened or closed the port (or the device vanished): what
    // was in flight on the line is gone.
    virtual void OnPortChanged(bool open) { (void)open; }
    // An exchange this page started ended without its final result: it
    // timed out, the port closed, or the module restarted. The page returns
    // to a usable state and says what ended it. Its replies so far have been
    // delivered.
    virtual void OnExchangeEnded(ExchangeEnd why, const QByteArray& command) {
        (void)why;
        (void)command;
    }

protected:
    // Builds the controls; m_pTab is set before it runs.
    virtual void OnInitDialog() {}

    template <class Page> void MapMessage(int msg, void (Page::*handler)()) {
        m_messageMap[msg] = [this, handler] { (static_cast<Page*>(this)->*handler)(); };
    }

    // The hosting window, found through the parent chain (null when the page
    // is not hosted).
    IPageHost* Host() const;

public:
    // The family of the module identified (the fallback before any, and for
    // a page not hosted).
    const FamilyProfile& Family() const;

protected:
    // Writes a NUL-terminated command line into the shared buffer and sends
    // WM_SERIAL_TX with wParam 0. False when the port did not take it (the
    // host has told the user) or when it does not fit the buffer with its
    // NUL (refused here with a message, nothing sent). The answer comes from
    // this very send, so a nested send made while a refusal box is up cannot
    // change it.
    bool SendText(const QByteArray& text);
    // Writes count bytes into the shared buffer and sends WM_SERIAL_TX with
    // wParam count. False as for SendText.
    bool SendPayload(const void* bytes, std::uint32_t count);
    // A static label at a template rectangle (dialog units). A text wider
    // than the rectangle (fallback fonts run wider) widens the label, towards
    // the left for right-aligned text. With a buddy, the label also names it
    // for screen readers: its text without the trailing colon.
    QLabel* AddLabel(const QString& text, int x, int y, int cx, int cy, Qt::Alignment align,
                     QWidget* buddy = nullptr);

    // Whether this page is the one shown (true when not hosted by a window
    // that says otherwise).
    bool IsShownPage() const;
    // Whether no command of any page waits for its final result.
    bool LineIdle() const;
    // A message for the user about this page's work: a box while the page
    // is shown; a hidden page opens no box, so it is kept for when the page
    // is next shown (TellLater() gives it then).
    void Tell(const QString& text);
    void TellLater();

    // The reply text in the shared buffer (up to its first NUL).
    QByteArray ReplyText() const;
    // The whole reply in the shared buffer, NUL bytes included: for pages
    // whose replies carry data.
    QByteArray ReplyBytes() const;

    QWidget* m_pTab = nullptr;
    int m_nStep = 0;

private:
    std::map<int, std::function<void()>> m_messageMap;
    QString m_strToldLater;
};
