#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// A small searchable list of the module's common commands, grouped, for the
// AT console: type to filter, arrow keys and Enter (or a double click) to
// choose. The chosen command is Chosen() once the dialog is accepted.
class CAtCatalogueDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAtCatalogueDlg(QWidget* parent = nullptr);

    QString Chosen() const { return m_strChosen; }
    // Shows only the entries that match (all for an empty text).
    void Filter(const QString& text);

    QLineEdit* m_editSearch = nullptr;
    QTreeWidget* m_treeCommands = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose(QTreeWidgetItem* item);
    QTreeWidgetItem* FirstVisibleCommand() const;

    QString m_strChosen;
};
