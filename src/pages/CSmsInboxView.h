#pragma once

#include "codec/SmsInbox.h"
#include "codec/SmsStoreSequence.h"
#include "serial/ReplyRouter.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The SMS page's inbox: the messages of the module's store in a list, the
// one chosen shown whole below it, and the store's work: listing it
// ("读取短信"), reading a message a "+CMTI" announced (from the store the
// notice names), deleting one message (all its parts) or, once the user
// confirmed the count of a fresh listing, all of them. The work runs as the
// core's store sequences; the page holds the line for it, hands it the
// replies of its exchanges and tells it when the line is free.
class CSmsInboxView : public QWidget {
    Q_OBJECT
public:
    // What the view asks of the page that holds it.
    struct PageLink {
        // Sends a command; false when the port refused it (the window has
        // told the user).
        std::function<bool(const QByteArray&)> transmit;
        std::function<bool()> moduleReady;
        // Whether the user's work may start: the page's own send is not
        // running.
        std::function<bool()> mayStart;
        // Whether work nobody asked for just now (a read a notice left) may
        // start: the page is shown, the line is free and the page's own
        // send is not running.
        std::function<bool()> mayRunOwed;
        // The view's work takes the line (true) or gives it back (false).
        std::function<void(bool)> holdLine;
    };

    // Columns of the list.
    enum Column { ColState, ColSender, ColTime, ColText };

    CSmsInboxView(PageLink link, QWidget* parent);

    // Whether the view's work holds the line (a sequence, or the question
    // before deleting all).
    bool Busy() const { return m_sequence != nullptr || m_bAsking; }
    // A reply of the view's exchange, with its code; false when the view
    // has no exchange in flight.
    bool OnReply(int code, const QByteArray& text);
    // A "+CMTI" notice (the reply text that holds it).
    void OnNotice(const QByteArray& text);
    void OnExchangeEnded(ExchangeEnd why);
    // Starts what a notice or the user left owed, when the page allows.
    void RunOwedWork();
    // Forgets what notices left owed: the port refused a command, so they
    // would only be refused again.
    void DropOwedWork();
    // The page's own send runs (false) or ended (true).
    void EnableButtons(bool enable);

    // Where the view goes on the page at least; it widens and lengthens to
    // the page's width and foot as the page changes size.
    void PlaceIn(const QRect& least);

    // The first of its widgets, for the page's tab order.
    QPushButton* ReadButton() const { return m_btnRead; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Work { None, List, ListBeforeDeleteAll, Read, Delete, DeleteAll };

    void OnRead();
    void OnDelete();
    void OnDeleteAll();
    void OnSelectMessage();

    void Start(Work work, std::unique_ptr<SmsStoreSequence> sequence);
    // Sends the sequence's next bytes; false when the port refused them
    // (everything owed is dropped: it would only be refused again).
    bool Send(const QByteArray& bytes);
    // After every reply: what the sequence found, and its end.
    void Advance(const QByteArray& next);
    void Finish();
    void End(const QString& status);
    void AskToDeleteAll();
    void TakeNotices();
    void NoteNotice(const QByteArray& mem, int index);
    void NoteNewMessages(const QByteArray& text);
    // A message read after its notice: told once, when it is whole, or
    // when its parts stop coming (kWholeWaitMs) with what is missing.
    void NoteArrival(const SmsInbox::Slot& slot);
    void AnnounceArrivals(bool evenIfPartial);
    void ShowInbox();
    void ShowCount();
    void Place();
    void FitColumns();
    void FitToPage();

    PageLink m_link;
    QRect m_least;
    QLabel* m_labelInbox = nullptr;
    QPushButton* m_btnRead = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnDeleteAll = nullptr;
    QTreeWidget* m_listInbox = nullptr;
    QPlainTextEdit* m_editMessage = nullptr;

    SmsInbox m_inbox;
    std::unique_ptr<SmsStoreSequence> m_sequence;
    Work m_work = Work::None;
    std::size_t m_noticesTaken = 0;     // of the sequence's notices
    std::size_t m_deletedTaken = 0;     // of the delete sequence's deletions
    SmsInbox::Slot m_readSlot;          // the announced message being read
    QString m_strStatus;                // how the last work ended, when it failed
    std::set<SmsInbox::Slot> m_pendingReads; // announced, not yet read ("" the user's store)
    std::map<SmsInbox::Slot, int> m_readFailures; // reads that failed before the module answered them
    bool m_bListOwed = false;           // a notice whose index was lost: list all
    bool m_bListed = false;             // the user's store was listed once
    bool m_bAsking = false;             // the question before deleting all is open
    bool m_bNewWhileAsking = false;     // a notice came while it was
    QByteArray m_userStore = QByteArrayLiteral("SM"); // the store the user's commands read, as known
    std::set<SmsInbox::Slot> m_arrived;   // read after a notice, not yet told
    std::set<SmsInbox::Slot> m_announced; // parts of messages told
    QString m_strNews;                    // the last message told, for the inbox line
    QTimer* m_wholeWait = nullptr;        // how long the parts of a long message may take

public:
    // How long the rest of a long message is waited for before it is told
    // as it stands; a network delivers the parts of one message together.
    static constexpr int kWholeWaitMs = 60'000;
};
