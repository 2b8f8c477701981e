#include "framework/GridItemDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace {

// Enough for every cell of a few screens, so scrolling back and forth and
// repainting a selection lay nothing out again.
constexpr int kKeptTexts = 20000;

bool drawnAsPlainLine(const QStyleOptionViewItem &o)
{
    if (o.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
                      | QStyleOptionViewItem::WrapText))
        return false;
    if (o.state & QStyle::State_Editing)
        return false;
    for (QChar c : o.text)
        if (c == u'\n' || c == QChar::LineSeparator || c == u'\r')
            return false;
    return true;
}

} // namespace

GridItemDelegate::GridItemDelegate(QObject *parent) : QStyledItemDelegate(parent), m_texts(kKeptTexts), m_elided(kKeptTexts) {}

const QStaticText &GridItemDelegate::laidOut(const QString &text, const QFont &font) const
{
    if (!(font == m_font)) {
        m_texts.clear();
        m_elided.clear();
        m_font = font;
        m_cellExtra = {};
    }
    if (QStaticText *kept = m_texts.object(text))
        return *kept;
    auto *st = new QStaticText(text);
    st->setTextFormat(Qt::PlainText);
    st->prepare(QTransform(), font);
    m_texts.insert(text, st);
    return *st;
}

QString GridItemDelegate::elided(const QString &text, const QStyleOptionViewItem &opt, int width) const
{
    const QPair<QString, int> key(text, width * 4 + int(opt.textElideMode)); // four modes
    if (const QString *kept = m_elided.object(key))
        return *kept;
    const QString e = QFontMetrics(opt.font).elidedText(text, opt.textElideMode, width);
    m_elided.insert(key, new QString(e));
    return e;
}

bool GridItemDelegate::drawsItself(const QStyleOptionViewItem &opt) const
{
    // Cells in a font of their own (the bold group rows) are few: Qt paints them.
    const QFont viewFont = opt.widget ? opt.widget->font() : QApplication::font();
    return drawnAsPlainLine(opt) && opt.font == viewFont;
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!drawsItself(opt) || index.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    const QString text = opt.text;
    if (!(opt.font == m_font) || !m_cellExtra.isValid()) {
        laidOut(QString(), opt.font); // a new font starts a new cache
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        opt.text = QStringLiteral("中");
        const QSize sample = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
        m_cellExtra = QSize(sample.width() - qCeil(laidOut(opt.text, opt.font).size().width()), sample.height());
    }
    return {qCeil(laidOut(text, opt.font).size().width()) + m_cellExtra.width(), m_cellExtra.height()};
}

void GridItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!drawsItself(opt)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QString text = opt.text;
    opt.text.clear();
    // Background, selection and focus exactly as Qt draws them; a cell with
    // none of them has nothing to draw there (the row's own background is drawn by the view).
    const bool bare = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver))
        && opt.backgroundBrush.style() == Qt::NoBrush;
    if (!bare)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty())
        return;

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    if (textRect.width() <= 0)
        return;
    const QStaticText *st = &laidOut(text, opt.font);
    if (st->size().width() > textRect.width())
        st = &laidOut(elided(text, opt, textRect.width()), opt.font);
    QPalette::ColorGroup cg = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active))
        cg = QPalette::Inactive;
    // Placed as Qt places a cell's text line: vertically by whole pixels, along
    // the line to the fraction of a pixel.
    const QSizeF size = st->size();
    const QRect box = QStyle::alignedRect(opt.direction, opt.displayAlignment, size.toSize(), textRect);
    const Qt::Alignment h = QStyle::visualAlignment(opt.direction, opt.displayAlignment) & Qt::AlignHorizontal_Mask;
    qreal x = textRect.left();
    if (h & Qt::AlignRight)
        x += textRect.width() - size.width();
    else if (h & Qt::AlignHCenter)
        x += (textRect.width() - size.width()) / 2;
    // Saving the whole painter state for each cell cost more than drawing its text.
    const QPen pen = painter->pen();
    const QFont font = painter->font();
    painter->setPen(opt.palette.color(cg, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    if (painter->hasClipping() || !textRect.contains(QRect(QPoint(int(x), box.top()), box.size()))) {
        painter->save();
        painter->setClipRect(textRect, Qt::IntersectClip);
        painter->drawStaticText(QPointF(x, box.top()), *st);
        painter->restore();
    } else {
        painter->drawStaticText(QPointF(x, box.top()), *st);
    }
    painter->setFont(font);
    painter->setPen(pen);
}
