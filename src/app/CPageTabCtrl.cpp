#include "app/CPageTabCtrl.h"

#include "pages/CPageDialog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

namespace {
constexpr QChar kNewsDot(0x25CF);
} // namespace

// The strip itself: fixed tab sizes, and every click or key is passed on to
// the host after the strip has moved its highlight.
class PageTabBar : public QTabBar {
public:
    explicit PageTabBar(CPageTabCtrl* host) : QTabBar(host), m_host(host) {
        setExpanding(false);
        setUsesScrollButtons(false);
        setElideMode(Qt::ElideNone);
        setDrawBase(false);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize m_tabSize{44, CPageTabCtrl::kTabHeight};

protected:
    QSize tabSizeHint(int) const override { return m_tabSize; }
    QSize minimumTabSizeHint(int) const override { return m_tabSize; }
    void mousePressEvent(QMouseEvent* event) override {
        QTabBar::mousePressEvent(event);
        if (event->button() == Qt::LeftButton)
            m_host->OnLButtonDown();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Keyboard users move the highlight and switch like a click would,
        // under the same lock.
        const int before = currentIndex();
        QTabBar::keyPressEvent(event);
        if (currentIndex() != before)
            m_host->OnLButtonDown();
    }
    void paintEvent(QPaintEvent*) override {
        // The fixed tab width leaves no room for the style's label margins,
        // which cut captions such as "TCP/IP": draw the shape as the style
        // does and centre the caption over the whole tab.
        QStylePainter painter(this);
        const int current = currentIndex();
        for (int pass = 0; pass < 2; ++pass) { // the current tab last, on top
            for (int i = 0; i < count(); ++i) {
                if ((i == current) != (pass == 1))
                    continue;
                QStyleOptionTab opt;
                initStyleOption(&opt, i);
                painter.drawControl(QStyle::CE_TabBarTabShape, opt);
                painter.setPen(palette().color(QPalette::WindowText));
                // The news dot (the caption's first character, so that a
                // screen reader hears it too) is drawn small in the tab's
                // corner: as a character beside the caption it pushed
                // "TCP/IP" past the tab's edge.
                QString caption = opt.text;
                if (caption.startsWith(kNewsDot)) {
                    caption.remove(0, 1);
                    const int d = std::max(4, fontMetrics().height() / 4);
                    painter.save();
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(QColor(200, 0, 0));
                    painter.drawEllipse(QRect(opt.rect.left() + 3, opt.rect.top() + 2, d, d));
                    painter.restore();
                }
                painter.drawText(opt.rect, Qt::AlignCenter | Qt::TextSingleLine, caption);
            }
        }
    }
    void wheelEvent(QWheelEvent* event) override {
        // The wheel would move the highlight with no way to follow it; ignore.
        event->ignore();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        Q_EMIT m_host->TabContextMenuRequested(event->globalPos());
    }

private:
    CPageTabCtrl* m_host;
};

CPageTabCtrl::CPageTabCtrl(QWidget* parent) : QWidget(parent), m_bar(new PageTabBar(this)) {
    m_bar->setObjectName(QStringLiteral("pageTabBar"));
    m_bar->setAccessibleName(tr("页面"));
    m_bar->setGeometry(0, 0, width(), kTabHeight);
}

QTabBar* CPageTabCtrl::TabBar() const { return m_bar; }

bool CPageTabCtrl::AddPage(const QString& caption, CPageDialog* page, unsigned templateId) {
    if (m_nPageCount >= MAX_PAGES || !page || m_bCreated)
        return false;
    m_pPages[m_nPageCount] = page;
    m_nTemplateIds[m_nPageCount] = templateId;
    m_pszCaptions[m_nPageCount] = caption;
    ++m_nPageCount;
    return true;
}

void CPageTabCtrl::CreatePages() {
    if (m_bCreated)
        return;
    m_bCreated = true;
    for (int i = 0; i < m_nPageCount; ++i) {
        CPageDialog* page = m_pPages[i];
        page->hide();
        page->setParent(this);
        page->setAutoFillBackground(true);
        m_bar->addTab(m_pszCaptions[i]);
        page->InitPage();
    }
    m_bar->setCurrentIndex(0);
    m_nCurPage = 0;
    SetTabSize();
    // Until the first resize: below tab 0, inside the border.
    const QRect c = rect();
    const QRect r = m_bar->tabRect(0);
    const QRect pageRect(r.left(), r.bottom() + 1 + 1, c.right() + 1 - r.left() - 2,
                         c.bottom() + 1 - (r.bottom() + 1 + 1) - 2);
    for (int i = 0; i < m_nPageCount; ++i) {
        m_pPages[i]->setGeometry(pageRect);
        m_pPages[i]->setVisible(i == 0);
    }
    if (m_nPageCount > 0)
        m_pPages[0]->raise();
}

int CPageTabCtrl::EnableSwitching(int enable) {
    const int previous = m_bSwitchEnabled;
    m_bSwitchEnabled = enable;
    return previous;
}

void CPageTabCtrl::OnLButtonDown() {
    if (!m_bSwitchEnabled)
        return;
    const int focused = m_bar->currentIndex();
    if (focused == m_nCurPage || focused < 0 || focused >= m_nPageCount)
        return;
    ShowPage(focused);
}

void CPageTabCtrl::ShowPage(int index) {
    m_pPages[m_nCurPage]->hide();
    m_nCurPage = index;
    m_pPages[m_nCurPage]->show();
    m_pPages[m_nCurPage]->raise();
    if (m_bMarked[index]) {
        m_bMarked[index] = false;
        UpdateCaption(index);
    }
    m_pPages[m_nCurPage]->OnPageShown();
    Q_EMIT PageShown(index);
}

bool CPageTabCtrl::SwitchTo(int index) {
    if (!m_bSwitchEnabled || index < 0 || index >= m_nPageCount || !m_bCreated)
        return false;
    m_bar->setCurrentIndex(index);
    if (index != m_nCurPage)
        ShowPage(index);
    return true;
}

int CPageTabCtrl::IndexOf(const CPageDialog* page) const {
    for (int i = 0; i < m_nPageCount; ++i)
        if (m_pPages[i] == page)
            return i;
    return -1;
}

void CPageTabCtrl::MarkPage(int index) {
    if (index < 0 || index >= m_nPageCount || index == m_nCurPage || m_bMarked[index])
        return;
    m_bMarked[index] = true;
    UpdateCaption(index);
}

bool CPageTabCtrl::IsMarked(int index) const {
    return index >= 0 && index < m_nPageCount && m_bMarked[index];
}

void CPageTabCtrl::UpdateCaption(int index) {
    if (!m_bCreated)
        return;
    // A dot ahead of the caption; the strip paints it in the tab's corner.
    m_bar->setTabText(index, m_bMarked[index] ? QString(kNewsDot) + m_pszCaptions[index] : m_pszCaptions[index]);
}

void CPageTabCtrl::SetTabSize() {
    if (m_nPageCount <= 0)
        return;
    const int w = std::max(1, width() / m_nPageCount - 3);
    m_bar->m_tabSize = QSize(w, kTabHeight);
    // Make the strip recompute its tab rectangles.
    m_bar->setIconSize(m_bar->iconSize());
    m_bar->updateGeometry();
    m_bar->adjustSize();
    m_bar->setGeometry(0, 0, width(), kTabHeight);
}

void CPageTabCtrl::PlacePages() {
    const QRect c = rect();
    for (int i = 0; i < m_nPageCount; ++i)
        m_pPages[i]->setGeometry(c.left(), c.top() + kTabHeight, c.width(),
                                 c.height() - kTabHeight);
}

void CPageTabCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_bar->setGeometry(0, 0, width(), kTabHeight);
    if (!m_bCreated)
        return;
    PlacePages();
    SetTabSize();
}
