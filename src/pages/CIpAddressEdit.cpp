/*
 * Builds a row of four line edits with dots between them and treats them as one IPv4 address. The
 * edits hold the only copy of the value: reading parses their text and setting writes it back.
 * Typing passes through the event filter first, for "." and Backspace, then through the validator,
 * and a third digit moves the focus on.
 */
#include "pages/CIpAddressEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

CIpAddressEdit::CIpAddressEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only what can still become 0..255 may be typed.
    auto* validator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?")), this);
    static const char* const kNames[] = {"field1", "field2", "field3", "field4"};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(kNames[i]));
        field->setValidator(validator);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setAccessibleName(QStringLiteral("IP %1").arg(i + 1));
        field->installEventFilter(this);
        m_fields[static_cast<std::size_t>(i)] = field;
        layout->addWidget(field, 1);
        // The last field has no successor; i + 1 would index past the array.
        if (i < 3) {
            // textEdited fires for user edits only, so SetAddress and Clear do not move the focus.
            connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
                if (text.size() == 3)
                    m_fields[static_cast<std::size_t>(i + 1)]->setFocus();
            });
        }
    }
    setFocusProxy(m_fields[0]);
}

bool CIpAddressEdit::IsBlank() const {
    for (const QLineEdit* f : m_fields)
        if (!f->text().isEmpty())
            return false;
    return true;
}

std::array<int, 4> CIpAddressEdit::Fields() const {
    std::array<int, 4> out{};
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = m_fields[i]->text().toInt(); // empty gives 0
    return out;
}

QString CIpAddressEdit::Text() const {
    const auto f = Fields();
    return QStringLiteral("%1.%2.%3.%4").arg(f[0]).arg(f[1]).arg(f[2]).arg(f[3]);
}

// Out-of-range values are clamped, since setText does not apply the validator: 300 becomes 255 and
// -1 becomes 0.
void CIpAddressEdit::SetAddress(int a, int b, int c, int d) {
    const int values[] = {a, b, c, d};
    for (std::size_t i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number(std::clamp(values[i], 0, 255)));
}

void CIpAddressEdit::Clear() {
    for (QLineEdit* f : m_fields)
        f->clear();
}

bool CIpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (std::size_t i = 0; i < 4; ++i) {
            if (watched != m_fields[i])
                continue;
            // The dot is consumed in every field, even where it moves nothing: an empty field
            // keeps the focus, so "1..2" typed skips no field.
            if (key->text() == QStringLiteral(".")) {
                if (i < 3 && !m_fields[i]->text().isEmpty()) {
                    m_fields[i + 1]->setFocus();
                    m_fields[i + 1]->selectAll();
                }
                return true;
            }
            // At the start of a field Backspace only steps back, to the end of the previous one;
            // the next press deletes there. With a selection the edit handles the key and deletes
            // the selected text.
            if (key->key() == Qt::Key_Backspace && i > 0 && m_fields[i]->cursorPosition() == 0 &&
                !m_fields[i]->hasSelectedText()) {
                m_fields[i - 1]->setFocus();
                m_fields[i - 1]->end(false);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
