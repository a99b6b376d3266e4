#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLineEdit;

// An IPv4 address in four fields of 0 to 255, in the manner of the Windows
// IP address control: blank means all four fields are empty; a field left
// empty counts as 0; "." or a third digit moves on to the next field.
class CIpAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit CIpAddressEdit(QWidget* parent = nullptr);

    bool IsBlank() const;
    // The fields, first to last; an empty field gives 0.
    std::array<int, 4> Fields() const;
    // "%d.%d.%d.%d" of Fields().
    QString Text() const;
    void SetAddress(int a, int b, int c, int d);
    void Clear();
    QLineEdit* Field(int index) const { return m_fields[static_cast<std::size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 4> m_fields{};
};
