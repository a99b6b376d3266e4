#include "pages/CSignalChart.h"

#include "health/SignalHistory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

class SignalChartAccessible : public QAccessibleWidget {
public:
    explicit SignalChartAccessible(CSignalChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
    QString text(QAccessible::Text t) const override {
        auto* chart = static_cast<CSignalChart*>(widget());
        switch (t) {
        case QAccessible::Name:
            return chart->accessibleName().isEmpty() ? CSignalChart::tr("信号曲线") : chart->accessibleName();
        case QAccessible::Description:
        case QAccessible::Value:
            return chart->Spoken();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("CSignalChart") && object && object->isWidgetType())
        return new SignalChartAccessible(static_cast<CSignalChart*>(object));
    return nullptr;
}

// Weak bands reddish, strong ones green; light, so the line stands out.
QColor BandColour(int bars) {
    static const QColor colours[] = {QColor(240, 200, 195), QColor(245, 220, 190), QColor(245, 238, 190),
                                     QColor(225, 240, 195), QColor(205, 235, 200), QColor(190, 228, 195)};
    return colours[std::clamp(bars, 0, 5)];
}

} // namespace

void InstallSignalChartAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

CSignalChart::CSignalChart(const SignalHistory& history, QWidget* parent) : QWidget(parent), m_history(history) {
    InstallSignalChartAccessible();
    setObjectName(QStringLiteral("signalChart"));
    setMinimumSize(120, 80);
}

QString CSignalChart::Spoken() const {
    const QString range = SignalText::Range(m_history);
    const QString spoken = SignalText::Spoken(m_history);
    return range.isEmpty() ? spoken : tr("%1; 最近10分钟 %2").arg(spoken, range);
}

void CSignalChart::Changed() {
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CSignalChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool rsrp = m_history.IsLte();
    const std::vector<SignalBand> bands = SignalBands(rsrp);
    const int lowest = bands.front().low;
    const int highest = bands.back().high;
    const QFontMetrics fm(font());
    // Room for the level axis on the left and the time axis below.
    const QRectF plot(fm.horizontalAdvance(QStringLiteral("-140")) + 6, 2,
                      width() - fm.horizontalAdvance(QStringLiteral("-140")) - 8, height() - fm.height() - 6);
    if (plot.width() < 10 || plot.height() < 10)
        return;
    auto yOf = [&](double level) {
        return plot.bottom() - (level - lowest) / double(highest - lowest) * plot.height();
    };
    p.fillRect(rect(), palette().color(QPalette::Base));
    // The bands: from a band's lower edge to the next one's.
    // A caption only where it fits: the bands of no and one bar are thin.
    double lastLabel = 1e9;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const double top = i + 1 < bands.size() ? bands[i + 1].low : highest;
        const QRectF band(plot.left(), yOf(top), plot.width(), yOf(bands[i].low) - yOf(top));
        p.fillRect(band, BandColour(bands[i].bars));
        p.setPen(QColor(110, 110, 110));
        if (band.height() >= fm.height())
            p.drawText(band.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tr("%1格").arg(bands[i].bars));
        const double y = yOf(bands[i].low);
        if (lastLabel - y >= fm.height()) {
            p.drawText(QRectF(0, y - fm.height(), plot.left() - 3, fm.height()), Qt::AlignRight | Qt::AlignBottom,
                       QString::number(bands[i].low));
            lastLabel = y;
        }
    }
    p.setPen(QColor(150, 150, 130));
    p.drawRect(plot);
    // The time axis spans what is held, in half minutes, up to the whole
    // window: the first minutes of a session are not squeezed to the right.
    const auto& readings = m_history.Readings();
    constexpr qint64 kStepMs = 30 * 1000;
    const qint64 held = readings.empty() ? 0 : readings.front().time.msecsTo(readings.back().time);
    const qint64 spanMs = std::clamp((held + kStepMs - 1) / kStepMs * kStepMs, kStepMs, SignalHistory::kWindowMs);
    p.setPen(palette().color(QPalette::Text));
    const QRectF timeAxis(plot.left(), plot.bottom() + 2, plot.width(), fm.height());
    auto minutes = [](qint64 ms) { return QString::number(ms / 60000.0, 'g', 3); };
    p.drawText(timeAxis, Qt::AlignLeft | Qt::AlignTop, tr("-%1 分钟").arg(minutes(spanMs)));
    p.drawText(timeAxis, Qt::AlignHCenter | Qt::AlignTop, tr("-%1 分钟").arg(minutes(spanMs / 2)));
    p.drawText(timeAxis, Qt::AlignRight | Qt::AlignTop, tr("最新"));

    if (readings.empty())
        return;
    const QDateTime right = readings.back().time;
    auto xOf = [&](const QDateTime& t) {
        const double ago = t.msecsTo(right);
        return plot.right() - ago / spanMs * plot.width();
    };
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath line;
    bool drawing = false;
    QPointF last;
    for (const SignalSample& r : readings) {
        const std::optional<int> level = r.Level();
        if (!level) {
            // No signal: a red tick on the floor, and the line breaks.
            drawing = false;
            p.setPen(QPen(QColor(192, 57, 43), 2));
            const double x = xOf(r.time);
            p.drawLine(QPointF(x, plot.bottom() - 6), QPointF(x, plot.bottom()));
            continue;
        }
        const QPointF pt(xOf(r.time), yOf(std::clamp(*level, lowest, highest)));
        if (drawing)
            line.lineTo(pt);
        else
            line.moveTo(pt);
        drawing = true;
        last = pt;
    }
    p.setPen(QPen(QColor(30, 70, 160), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    if (readings.back().Level()) {
        p.setBrush(QColor(30, 70, 160));
        p.drawEllipse(last, 3, 3);
    }
}
