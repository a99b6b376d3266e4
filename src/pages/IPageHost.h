#pragma once

#include "family/ModuleFamily.h"

#include <QByteArray>
#include <QString>

class QWidget;

#include <cstddef>
#include <cstdint>
#include <functional>

// What a page may use of the window that hosts it, and nothing more. The main
// dialog implements it; tests put a fake behind it so that a page's step
// machine runs with no window and no port. Pages find it through their
// parent chain at each use (page -> page host -> main dialog) and keep no
// pointer to it. Everything here runs on the UI thread.
class IPageHost {
public:
    // Whether the module has been identified; set by the configuration page.
    virtual int ModuleReady() const = 0;
    virtual void SetModuleReady(int ready) = 0;

    // The shared command buffer of CMD_BUF_SIZE bytes: the next command or
    // payload on the way out, the reply text while a reply handler runs.
    virtual std::uint8_t* CmdBuf() = 0;
    // How many bytes the last reply put into the buffer, NUL bytes included.
    virtual std::size_t ReplyLength() const = 0;

    // WM_SERIAL_TX: wParam 0 sends the NUL-terminated text in the buffer,
    // n > 0 its first n bytes. The bytes are logged and the buffer is
    // zero-filled either way. Returns whether the port took them; when it did
    // not, the user has already been told.
    virtual bool SerialTx(std::uint32_t wParam) = 0;
    // The same, sent by a page: the replies to it go back to that page
    // whatever page is shown when they come. While another page's exchange
    // is open the window holds the command back until the line is free.
    virtual bool SerialTxFrom(const QWidget* sender, std::uint32_t wParam) {
        (void)sender;
        return SerialTx(wParam);
    }

    // The family of the module identified last (a SIM900 until one is): the
    // pages take their commands and awaited replies from its profile.
    virtual const FamilyProfile& Family() const { return FallbackProfile(); }
    // The identification found the family; description names it for the
    // status line (and says when an unknown model is driven as a SIM900).
    virtual void SetFamily(const FamilyDetection& family, const QString& description) {
        (void)family;
        (void)description;
    }

    // WM_CLEAR_LOG: empties the text log.
    virtual void ClearLog() = 0;

    // Page switching lock: stores the new value, returns the previous one.
    virtual int EnableSwitching(int enable) = 0;

    // The port, for the configuration page: open (and start reading) at a
    // baud rate, and close. Open is false when the device could not be had.
    virtual bool OpenPort(const QString& name, int baud) = 0;
    virtual void ClosePort() = 0;
    // Why the port could not be opened or went away, when the port says
    // (a network port's link); empty otherwise.
    virtual QString PortProblem() const { return {}; }
    // Whether the port last opened was ever there (a network link made).
    virtual bool PortLinked() const { return true; }
    // The baud rate of the open port (0 when none is open), for estimates of
    // how long a payload takes on the line.
    virtual int LineRate() const = 0;

    // Whether this page is the one shown: solicited replies go to it only.
    // A hidden page still hears the module's unsolicited codes it owns (a
    // call, the TCP link, the message store) and must not open boxes for
    // them.
    virtual bool IsPageShown(const QWidget* page) const = 0;
    // True when no command is waiting for its final result code and none
    // is held back: a hidden page may then send its background work (a TCP
    // fetch, a status query) without holding up the page the user works on.
    virtual bool LineIdle() const = 0;
    // Follows the line for a page that hands over long payloads: the watch
    // runs with the bytes handed to the port that it has not written yet,
    // each time the port has written some, and with `open` false when the
    // port closes or is lost (its unwritten bytes are dropped then). One
    // watch per page: another replaces it, an empty one removes it.
    using LineWatch = std::function<void(std::uint64_t unwritten, bool open)>;
    virtual void WatchLine(const QWidget* page, LineWatch watch) = 0;
    // The page gives up what it waits for (a hang-up, a cancel, a reset):
    // its commands still held back for the line are dropped, and a prompt
    // its command brought is answered with ESC.
    virtual void Withdraw(const QWidget* page) { (void)page; }
    // Whether a command of the page still waits for the line (not sent yet).
    virtual bool Holds(const QWidget* page) const {
        (void)page;
        return false;
    }
    // What the page sent without a line end: not on the line yet, it goes
    // with the page's next send.
    virtual QByteArray PendingInput(const QWidget* page) const {
        (void)page;
        return {};
    }

protected:
    ~IPageHost() = default;
};
