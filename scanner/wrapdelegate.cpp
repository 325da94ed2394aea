/*
 * Replaces the styled item painting with a single text draw in the painter's current font and pen;
 * `option` contributes only its rectangle.
 */
#include "wrapdelegate.h"

#include <QPainter>

wrapDelegate::wrapDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

wrapDelegate::~wrapDelegate() = default;

void wrapDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere,
                      index.data(Qt::DisplayRole).toString());
}
