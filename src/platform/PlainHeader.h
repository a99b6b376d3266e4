#pragma once

#include <QHeaderView>

namespace platform {

// A header that sizes its sections in its own font. The style measures
// them in bold, as for a sorted column; ours never are, and a bold CJK face
// costs megabytes of memory for a few captions.
class PlainHeader : public QHeaderView {
    Q_OBJECT
public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

} // namespace platform
