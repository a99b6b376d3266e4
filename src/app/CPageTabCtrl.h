#pragma once

#include <QString>
#include <QWidget>

class CPageDialog;
class QTabBar;
class PageTabBar;

// The page host: a strip of tabs plus pages placed by hand below it, so that
// the tab highlight and the page shown can differ while switching is locked.
// The page shown (m_nCurPage) is the one that receives reply codes.
class CPageTabCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int MAX_PAGES = 8;
    static constexpr int kTabHeight = 25;

    explicit CPageTabCtrl(QWidget* parent = nullptr);

    // Refused (false) once MAX_PAGES pages are registered.
    bool AddPage(const QString& caption, CPageDialog* page, unsigned templateId);
    // Makes the pages children of this control, adds their tabs, shows page 0
    // and initialises every page. Once.
    void CreatePages();
    // Stores the new value; returns the previous one.
    int EnableSwitching(int enable);

    QTabBar* TabBar() const;

    // Marks a hidden page's tab: something reached the page while another
    // was shown. The mark goes when the page is shown.
    void MarkPage(int index);
    bool IsMarked(int index) const;
    // Shows a page as a tab click would, under the same lock; false when
    // switching is locked or the index is not a page.
    bool SwitchTo(int index);
    int IndexOf(const CPageDialog* page) const;

    int m_nCurPage = 0;
    int m_nPageCount = 0;
    CPageDialog* m_pPages[MAX_PAGES] = {};
    unsigned m_nTemplateIds[MAX_PAGES] = {};
    QString m_pszCaptions[MAX_PAGES];
    int m_bSwitchEnabled = 1;

Q_SIGNALS:
    // A context menu was asked for on the tab strip (the main window offers
    // the about box there).
    void TabContextMenuRequested(const QPoint& globalPos);
    // A page became the one shown.
    void PageShown(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PageTabBar;
    // A click (or key) on the strip, after the strip moved its highlight.
    void OnLButtonDown();
    void SetTabSize();
    void PlacePages();

    void ShowPage(int index);
    void UpdateCaption(int index);

    PageTabBar* m_bar = nullptr;
    bool m_bCreated = false;
    bool m_bMarked[MAX_PAGES] = {};
};
