#pragma once

#include "serial/CSerialPort.h"
#include "serial/LineDiscipline.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

// What a front end (the window, quillet-cli) hears of the line. Everything
// arrives on the thread that owns the ModuleLine.
class IModuleLineOwner {
public:
    virtual ~IModuleLineOwner() = default;
    // Bytes go to the port now (record them); accepted: the port took them.
    virtual void OnLineTransmit(Party sender, QByteArrayView bytes, bool binary, bool accepted) = 0;
    // A read from the module, before anyone is handed its bytes (record it).
    virtual void OnLineReceived(QByteArrayView bytes) { (void)bytes; }
    // An empty read: no line in it, only its code.
    virtual void OnLineEmptyRead(int code) { (void)code; }
    // Replies, reports and ended exchanges, in order.
    virtual void OnLineEvents(const std::vector<RouterEvent>& events) = 0;
    // The line's state changed (an exchange ended, a held command went):
    // background work may go when the line is idle.
    virtual void OnLineSettled() {}
    // The device went away; the line has ended every exchange and closed.
    virtual void OnLineLost() {}
    // The port wrote more of what it was handed.
    virtual void OnLineWritten(std::uint64_t unwritten) { (void)unwritten; }
    // The phone page has a call: the call's end codes are its.
    virtual bool CallOwnsEnds() const { return false; }

protected:
    IModuleLineOwner() = default;
};

// The one line to the module, for the window and quillet-cli alike: the
// port and its worker, the line discipline (who may send, what waits, who
// owns each reply) and the clock of its exchanges' deadlines.
class ModuleLine : public QObject, public ISerialOwner {
public:
    explicit ModuleLine(IModuleLineOwner* owner, QObject* parent = nullptr);
    ~ModuleLine() override;

    // Opens the device and starts reading; nothing is owed on a fresh line.
    bool Open(const QString& name, int baud);
    // Closes the port: the open exchange ends, held commands are dropped and
    // their senders told (PortClosed).
    void Close();
    bool IsOpen() const { return m_port.IsOpen(); }
    int Baud() const { return m_baud; }

    LineDiscipline::Outcome Send(Party sender, QByteArray bytes, bool binary);
    // See LineDiscipline::Withdraw.
    bool Withdraw(Party sender);
    bool Idle() const { return m_line.Idle(); }
    bool Holds(Party sender) const { return m_line.Holds(sender); }
    QByteArray PendingInput(Party sender) const { return m_line.PendingInput(sender); }

    void SetTimeoutCap(int ms) { m_line.SetTimeoutCap(ms); }
    void SetTimeoutOverride(int ms) { m_line.SetTimeoutOverride(ms); }
    void SetProfile(const FamilyProfile* profile) { m_line.SetProfile(profile); }

    // The bytes read before the last Close() that no read delivered.
    QByteArray TakeUndelivered() { return m_port.TakeUndelivered(); }
    CSerialPort& Port() { return m_port; }
    const CSerialPort& Port() const { return m_port; }

    // ISerialOwner (the port's worker reports here).
    void OnSerialRx(int code) override;
    void OnSerialLost() override;
    void OnSerialWritten() override;

private:
    qint64 Now() const { return m_clock.elapsed(); }
    // Hands the events on, lets the held commands whose turn it is go, and
    // follows the open exchange's deadline.
    void Settle(std::vector<RouterEvent> events);
    void ArmTimer();
    void OnTimer();

    IModuleLineOwner* m_owner;
    CSerialPort m_port;
    LineDiscipline m_line;
    QElapsedTimer m_clock;
    QTimer m_timer;
    int m_baud = 0;
    bool m_settling = false;
};
