#include "platform/ValueLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QVariant>

namespace platform {
namespace {

constexpr char kCaptionProperty[] = "quilletValueCaption";

// The label's own interface, but named by caption and value. Computed when
// asked, so it always holds the value shown; QLabel::setText tells the
// reader that the name changed (it does so while no name is set).
class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const QLabel*>(widget());
        switch (t) {
        case QAccessible::Name: {
            if (!label->accessibleName().isEmpty())
                return label->accessibleName();
            const QString value = Value(label);
            const QString caption = ValueCaption(label);
            return value.isEmpty() ? caption : caption + QLatin1Char(' ') + value;
        }
        case QAccessible::Value:
            return Value(label);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

private:
    static QString Value(const QLabel* label) {
        const QString text = label->text();
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return QTextDocumentFragment::fromHtml(text).toPlainText();
        return text;
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object && object->isWidgetType() &&
        object->property(kCaptionProperty).isValid())
        return new ValueLabelAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

void SetValueCaption(QLabel* label, const QString& caption) {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
    // Before anything that may make Qt build (and keep) the label's
    // interface; a name set earlier would hide the value.
    label->setProperty(kCaptionProperty, caption);
    if (!label->accessibleName().isEmpty())
        label->setAccessibleName(QString());
}

QString ValueCaption(const QLabel* label) { return label->property(kCaptionProperty).toString(); }

} // namespace platform
