#include "pages/CAtCatalogueDlg.h"

#include "serial/AtCatalogue.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kCommandRole = Qt::UserRole + 1;
}

CAtCatalogueDlg::CAtCatalogueDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgAtCatalogue"));
    setWindowTitle(tr("常用命令"));

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("搜索(&S):"), this);
    m_editSearch = new QLineEdit(this);
    m_editSearch->setObjectName(QStringLiteral("editSearch"));
    m_editSearch->setPlaceholderText(tr("命令或说明中的文字, 如 CSQ 或 信号"));
    m_editSearch->setAccessibleName(tr("搜索"));
    m_editSearch->setClearButtonEnabled(true);
    label->setBuddy(m_editSearch);
    layout->addWidget(label);
    layout->addWidget(m_editSearch);

    m_treeCommands = new QTreeWidget(this);
    m_treeCommands->setObjectName(QStringLiteral("treeCommands"));
    m_treeCommands->setAccessibleName(tr("常用命令"));
    m_treeCommands->setColumnCount(2);
    m_treeCommands->setHeaderLabels({tr("命令"), tr("含义")});
    m_treeCommands->setRootIsDecorated(true);
    // A long meaning wraps onto more lines rather than end in "…".
    m_treeCommands->setUniformRowHeights(false);
    m_treeCommands->setWordWrap(true);
    m_treeCommands->setTextElideMode(Qt::ElideNone);
    layout->addWidget(m_treeCommands, 1);

    QTreeWidgetItem* group = nullptr;
    for (const AtCatalogue::Entry& e : AtCatalogue::Entries()) {
        if (!group || group->text(0) != e.group) {
            group = new QTreeWidgetItem(m_treeCommands, {e.group});
            group->setFlags(Qt::ItemIsEnabled);
            group->setFirstColumnSpanned(true);
        }
        auto* item = new QTreeWidgetItem(group, {e.syntax, e.meaning});
        item->setData(0, kCommandRole, e.command);
        item->setToolTip(1, e.meaning);
    }
    m_treeCommands->expandAll();
    m_treeCommands->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("放入命令缓冲区"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Choose(m_treeCommands->currentItem()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_editSearch, &QLineEdit::textChanged, this, &CAtCatalogueDlg::Filter);
    connect(m_editSearch, &QLineEdit::returnPressed, this, [this] {
        QTreeWidgetItem* current = m_treeCommands->currentItem();
        Choose(current && !current->isHidden() && current->parent() ? current : FirstVisibleCommand());
    });
    connect(m_treeCommands, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { Choose(item); });
    // Down from the search field walks into the list.
    m_editSearch->installEventFilter(this);

    resize(720, 480);
    m_editSearch->setFocus();
}

bool CAtCatalogueDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_PageDown) {
            if (QTreeWidgetItem* first = FirstVisibleCommand())
                m_treeCommands->setCurrentItem(first);
            m_treeCommands->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CAtCatalogueDlg::Filter(const QString& text) {
    const QList<AtCatalogue::Entry> entries = AtCatalogue::Entries();
    int n = 0;
    for (int g = 0; g < m_treeCommands->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_treeCommands->topLevelItem(g);
        bool any = false;
        for (int i = 0; i < group->childCount(); ++i, ++n) {
            const bool show = n < entries.size() && AtCatalogue::Matches(entries[n], text);
            group->child(i)->setHidden(!show);
            any = any || show;
        }
        group->setHidden(!any);
    }
    QTreeWidgetItem* current = m_treeCommands->currentItem();
    if (!current || current->isHidden())
        m_treeCommands->setCurrentItem(FirstVisibleCommand());
}

QTreeWidgetItem* CAtCatalogueDlg::FirstVisibleCommand() const {
    for (int g = 0; g < m_treeCommands->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_treeCommands->topLevelItem(g);
        if (group->isHidden())
            continue;
        for (int i = 0; i < group->childCount(); ++i)
            if (!group->child(i)->isHidden())
                return group->child(i);
    }
    return nullptr;
}

void CAtCatalogueDlg::Choose(QTreeWidgetItem* item) {
    if (!item || !item->parent())
        return; // a group heading, or nothing matches
    m_strChosen = item->data(0, kCommandRole).toString();
    accept();
}
