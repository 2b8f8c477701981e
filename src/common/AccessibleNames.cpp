/*
 * Works out a name for screen readers from the texts around a control and sets it when the control
 * is first shown. An application-wide event filter, Namer, catches Show events and calls derive(),
 * which tries its sources from the most specific to the vaguest. Both derive() and giveCaption()
 * pass texts through clean(), and neither path replaces a name already set, so a caption given
 * before the first show wins.
 */
#include "common/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Turns a caption into speakable text: rich text is flattened, shortcut markers go and trailing
// colons are cut. A doubled ampersand is parked as \x01 while single ones are removed, so "A&&B:"
// becomes "A&B" and "&Open" becomes "Open".
QString clean(QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.simplified();
    while (text.endsWith(u':') || text.endsWith(u'：'))
        text.chop(1);
    return text.trimmed();
}

bool isControl(QWidget *w)
{
    // A header is itself a QAbstractItemView, so it has to be ruled out before the test below
    // would accept it.
    if (qobject_cast<QHeaderView *>(w))
        return false;
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
           || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
           || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QSlider *>(w);
}

// Parts of a composite control (a combo's line edit) are named by the control.
bool isPart(QWidget *w)
{
    QWidget *p = w->parentWidget();
    return p && (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p));
}

// Accepts only labels with text and no picture, as an icon or an empty label would give no name.
QLabel *asLabel(QLayoutItem *item)
{
    if (!item || !item->widget())
        return nullptr;
    auto *l = qobject_cast<QLabel *>(item->widget());
    return l && !l->text().isEmpty() && l->pixmap().isNull() ? l : nullptr;
}

// The label a person reads before the control: left of it in its row, else above it.
QLabel *labelBefore(QLayout *layout, QWidget *w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *inner = item->layout()) {
            // Null can mean that the control is not in this inner layout or that it has no label
            // there; either way the search moves on to the next item.
            if (QLabel *l = labelBefore(inner, w))
                return l;
            continue;
        }
        if (item->widget() != w)
            continue;
        if (auto *form = qobject_cast<QFormLayout *>(layout))
            return qobject_cast<QLabel *>(form->labelForField(w));
        // In a grid the cell to the left is tried first, then the one above. A control at row 2,
        // column 1 looks at (2, 0), then (1, 1).
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int row, col, rs, cs;
            grid->getItemPosition(i, &row, &col, &rs, &cs);
            if (col > 0)
                if (QLabel *l = asLabel(grid->itemAtPosition(row, col - 1)))
                    return l;
            return row > 0 ? asLabel(grid->itemAtPosition(row - 1, col)) : nullptr;
        }
        return i > 0 ? asLabel(layout->itemAt(i - 1)) : nullptr;
    }
    return nullptr;
}

class Namer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w->accessibleName().isEmpty() && isControl(w) && !isPart(w)) {
                const QString name = AccessibleNames::derive(w);
                if (!name.isEmpty())
                    w->setAccessibleName(name);
            }
        }
        // The event is only observed; returning true would stop the widget from receiving its Show
        // event.
        return false;
    }
};

} // namespace

namespace AccessibleNames {

void install(QApplication &app) { app.installEventFilter(new Namer(&app)); }

// The first source that applies wins: button text, buddy label, neighbouring label, placeholder,
// tooltip, box title. A button with only an icon has no text and falls through to the later ones.
QString derive(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w); b && !clean(b->text()).isEmpty())
        return clean(b->text());
    QWidget *parent = w->parentWidget();
    if (parent) {
        for (QLabel *l : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (l->buddy() == w)
                return clean(l->text());
        if (parent->layout())
            if (QLabel *l = labelBefore(parent->layout(), w); l && !clean(l->text()).isEmpty())
                return clean(l->text());
    }
    if (auto *e = qobject_cast<QLineEdit *>(w); e && !e->placeholderText().isEmpty())
        return clean(e->placeholderText());
    if (!w->toolTip().isEmpty())
        return clean(w->toolTip());
    if (auto *box = qobject_cast<QGroupBox *>(parent); box && !clean(box->title()).isEmpty())
        return clean(box->title());
    return {};
}

void giveCaption(QWidget *control, const QString &caption)
{
    const QString text = clean(caption);
    // A label is heard by its own text, so the caption goes into the description and leaves that
    // text as the name.
    if (qobject_cast<QLabel *>(control)) {
        if (control->accessibleDescription().isEmpty())
            control->setAccessibleDescription(text);
    } else if (control->accessibleName().isEmpty()) {
        control->setAccessibleName(text);
    }
}

} // namespace AccessibleNames
