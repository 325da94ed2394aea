#pragma once

// Draws a table cell's text wrapped at any character, vertically centred and
// left aligned, and nothing else (no background, selection or focus frame).

#include <QStyledItemDelegate>

class wrapDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit wrapDelegate(QObject* parent = nullptr);
    ~wrapDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
