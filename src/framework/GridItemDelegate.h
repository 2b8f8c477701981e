#pragma once

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints a grid's plain one-line cells with their text laid out once and kept:
// Qt's own item painting shapes every cell's text two or three times on every
// paint, which made a keystroke's repaint of a narrowed list the slowest part of
// a search. Cells it cannot draw the same way (check boxes, icons, wrapped or
// multi-line text, another font) are painted by Qt as before.
class GridItemDelegate : public QStyledItemDelegate {
public:
    explicit GridItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A row's height is asked of its cells whenever the rows are laid out again.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QStaticText &laidOut(const QString &text, const QFont &font) const;
    bool drawsItself(const QStyleOptionViewItem &opt) const;
    // The text cut to width with "…", as Qt cuts it; kept like the laid-out texts.
    QString elided(const QString &text, const QStyleOptionViewItem &opt, int width) const;

    mutable QFont m_font;
    // What a one-line cell in that font adds to its text's width, and its height.
    mutable QSize m_cellExtra;
    mutable QCache<QString, QStaticText> m_texts;
    mutable QCache<QPair<QString, int>, QString> m_elided;
};
