#include "platform/PlainHeader.h"

#include <QStyle>

namespace platform {

QSize PlainHeader::sectionSizeFromContents(int logicalIndex) const {
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const QFontMetrics fm(font());
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return QSize(fm.horizontalAdvance(text) + 2 * margin, fm.height() + 2 * margin);
}

} // namespace platform
