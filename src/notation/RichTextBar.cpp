/*
 * Formats, edits and inserts tooth pictures into whichever note was last focused. follow installs
 * an event filter on a box, and each FocusIn there makes that box m_target; setTarget chooses one
 * directly. Formatting and picture commands first pass through editableTarget, which explains to
 * the user why a note can't be changed, while undo, redo, cut, copy and paste simply do nothing
 * when they don't apply. The buttons take no focus, so the note keeps its selection while a
 * command runs on it.
 */
#include "notation/RichTextBar.h"

#include "common/AppContext.h"
#include "common/WindowRoutines.h"
#include "framework/RichNote.h"
#include "notation/TfmpicGen.h"
#include "notation/TfmpicGenRuYa.h"
#include "notation/ToothSymbols.h"

#include <QColorDialog>
#include <QEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <memory>

RichTextBar::RichTextBar(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("barRichText"));
    // Both choosers return nullopt for a cancelled dialog, and their callers then leave the note
    // untouched.
    fontChooser = [this](const QFont &initial) -> std::optional<QFont> {
        bool ok = false;
        // A cancelled dialog returns the initial font, so only ok tells whether the user chose
        // one.
        const QFont f = QFontDialog::getFont(&ok, initial, window(), QStringLiteral("字体设置"));
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };
    colourChooser = [this](const QColor &initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, window(), QStringLiteral("文字颜色"));
        // QColorDialog has no ok flag; a cancelled dialog returns an invalid colour.
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    btnFont = button("btnFont", QStringLiteral("字体设置"), QStringLiteral("字体"));
    btnBold = button("btnBold", QStringLiteral("文字加粗"), QStringLiteral("B"));
    btnItalic = button("btnItalic", QStringLiteral("文字倾斜"), QStringLiteral("I"));
    btnUnderline = button("btnUnderline", QStringLiteral("加下划线"), QStringLiteral("U"));
    btnColour = button("btnColour", QStringLiteral("文字颜色"), QStringLiteral("颜色"));
    // Each of the three buttons shows its letter in the style it applies. The font is taken from
    // the button itself, so only that one property differs.
    QFont f = btnBold->font();
    f.setBold(true);
    btnBold->setFont(f);
    f = btnItalic->font();
    f.setItalic(true);
    btnItalic->setFont(f);
    f = btnUnderline->font();
    f.setUnderline(true);
    btnUnderline->setFont(f);
    btnUndo = button("btnUndo", QStringLiteral("撤消"), QStringLiteral("撤消"));
    btnRedo = button("btnRedo", QStringLiteral("重做"), QStringLiteral("重做"));
    btnCopy = button("btnCopy", QStringLiteral("复制"), QStringLiteral("复制"));
    btnCut = button("btnCut", QStringLiteral("剪切"), QStringLiteral("剪切"));
    btnPaste = button("btnPaste", QStringLiteral("粘贴"), QStringLiteral("粘贴"));
    btnTeeth = button("btnTeeth", QStringLiteral("插入牙位图"), QStringLiteral("插入牙位图"));
    btnMilkTeeth = button("btnMilkTeeth", QStringLiteral("插入乳牙图"), QStringLiteral("插入乳牙图"));
    // Replaces the tooltip that button() set from the caption; the caption given to Named stays as
    // it is.
    btnTeeth->setToolTip(QStringLiteral("添加方位符"));
    btnMilkTeeth->setToolTip(QStringLiteral("添加方位符"));
    for (QToolButton *b : {btnFont, btnBold, btnItalic, btnUnderline, btnColour})
        lay->addWidget(b);
    lay->addSpacing(8);
    for (QToolButton *b : {btnUndo, btnRedo, btnCopy, btnCut, btnPaste})
        lay->addWidget(b);
    lay->addSpacing(8);
    lay->addWidget(btnTeeth);
    lay->addWidget(btnMilkTeeth);
    lay->addStretch(1);

    connect(btnFont, &QToolButton::clicked, this, &RichTextBar::chooseFont);
    connect(btnBold, &QToolButton::clicked, this, [this] { setStyle(Style::Bold); });
    connect(btnItalic, &QToolButton::clicked, this, [this] { setStyle(Style::Italic); });
    connect(btnUnderline, &QToolButton::clicked, this, [this] { setStyle(Style::Underline); });
    connect(btnColour, &QToolButton::clicked, this, &RichTextBar::chooseColour);
    connect(btnUndo, &QToolButton::clicked, this, &RichTextBar::undo);
    connect(btnRedo, &QToolButton::clicked, this, &RichTextBar::redo);
    connect(btnCopy, &QToolButton::clicked, this, &RichTextBar::copy);
    connect(btnCut, &QToolButton::clicked, this, &RichTextBar::cut);
    connect(btnPaste, &QToolButton::clicked, this, &RichTextBar::paste);
    connect(btnTeeth, &QToolButton::clicked, this, [this] { insertTeeth(false); });
    connect(btnMilkTeeth, &QToolButton::clicked, this, [this] { insertTeeth(true); });
}

QToolButton *RichTextBar::button(const char *name, const QString &caption, const QString &text)
{
    auto *b = Named(new QToolButton(this), QString::fromLatin1(name), caption);
    b->setText(text);
    b->setToolTip(caption);
    b->setAutoRaise(true);
    // The note keeps the focus (and its selection) while the bar is used.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Can be called for several boxes, which then share the bar; the one focused last is the target.
// edit must not be null.
void RichTextBar::follow(QTextEdit *edit)
{
    edit->installEventFilter(this);
}

// Takes effect without any focus change, and lasts until a followed box gets the focus.
void RichTextBar::setTarget(QTextEdit *edit)
{
    m_target = edit;
}

bool RichTextBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only gaining the focus counts. Losing it keeps the target, so the bar still knows its note
    // while a dialog is open. The event is passed on, not swallowed, so the box handles its focus
    // as usual.
    if (event->type() == QEvent::FocusIn)
        if (auto *edit = qobject_cast<QTextEdit *>(watched))
            m_target = edit;
    return QWidget::eventFilter(watched, event);
}

QTextEdit *RichTextBar::editableTarget(bool warn)
{
    // Doubles as the verdict: while it stays empty the target can be edited. Otherwise it says
    // whether no box was chosen or the note is read-only, and null is returned after the message.
    QString why;
    if (!m_target)
        why = QStringLiteral("请先单击要编辑的文本框。");
    else if (m_target->isReadOnly())
        why = QStringLiteral("记录不在新增或修改状态,不能修改文本。");
    if (why.isEmpty())
        return m_target;
    const QString message = kNoNote + QLatin1Char('\n') + why;
    if (warn)
        m_ctx.prompter.MsgWarn(message);
    else
        m_ctx.prompter.ShowMessage(message);
    return nullptr;
}

bool RichTextBar::chooseFont()
{
    QTextEdit *edit = editableTarget(false);
    if (!edit)
        return false;
    const std::optional<QFont> font = fontChooser(edit->currentFont());
    if (!font)
        return false;
    // Without a selection the whole note takes the font, as the box's font.
    QTextCursor c = edit->textCursor();
    // Widens only this copy of the cursor. It is not set back on the box, so the user sees no new
    // selection and the caret stays put.
    if (!c.hasSelection())
        c.select(QTextCursor::Document);
    QTextCharFormat f;
    // Takes over only the properties set explicitly in the chosen font; the merge leaves the
    // others in the text alone.
    f.setFont(*font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    c.mergeCharFormat(f);
    // Sets the font for what is typed next. In an empty note the merge above has no text to act
    // on, so this line alone makes the choice stick.
    edit->mergeCurrentCharFormat(f);
    return true;
}

bool RichTextBar::setStyle(Style style)
{
    QTextEdit *edit = editableTarget(false);
    if (!edit)
        return false;
    // Exactly the one style; a second click on text that has just that style
    // takes it off again, so a mistaken click can be undone from the bar.
    const QTextCharFormat now = edit->currentCharFormat();
    // Any weight above Normal counts as bold, a DemiBold font from the font dialog included.
    const bool bold = now.fontWeight() > QFont::Normal;
    const bool italic = now.fontItalic(), underline = now.fontUnderline(), strike = now.fontStrikeOut();
    // True only when the text has this style and no other. Bold italic text clicked with B is not
    // a match and becomes just bold; a second click matches and makes it plain.
    const bool already = !strike && bold == (style == Style::Bold) && italic == (style == Style::Italic)
                         && underline == (style == Style::Underline);
    // A merge changes only the properties present in f, so all four are set, the false ones too;
    // one left out would survive in the text. Strikeout has no button here but can come in through
    // chooseFont, and any style click clears it.
    QTextCharFormat f;
    f.setFontWeight(!already && style == Style::Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(!already && style == Style::Italic);
    f.setFontUnderline(!already && style == Style::Underline);
    f.setFontStrikeOut(false);
    edit->mergeCurrentCharFormat(f);
    return true;
}

bool RichTextBar::chooseColour()
{
    QTextEdit *edit = editableTarget(false);
    if (!edit)
        return false;
    const std::optional<QColor> colour = colourChooser(edit->textColor());
    if (!colour)
        return false;
    QTextCharFormat f;
    f.setForeground(*colour);
    // Unlike chooseFont, this does not widen to the whole note: without a selection only the text
    // typed next takes the colour.
    edit->mergeCurrentCharFormat(f);
    return true;
}

void RichTextBar::undo()
{
    // No message here, unlike the formatting commands: without an editable target the click has no
    // effect.
    if (m_target && !m_target->isReadOnly())
        m_target->undo();
}

void RichTextBar::redo()
{
    if (m_target && !m_target->isReadOnly())
        m_target->redo();
}

void RichTextBar::copy()
{
    // Works on a read-only note too, since copying changes nothing.
    if (m_target)
        m_target->copy();
}

void RichTextBar::cut()
{
    if (m_target && !m_target->isReadOnly())
        m_target->cut();
}

void RichTextBar::paste()
{
    if (m_target && !m_target->isReadOnly())
        m_target->paste();
}

bool RichTextBar::insertTeeth(bool deciduous)
{
    // Passing true shows a refusal as a warning instead of the plain message.
    QTextEdit *edit = editableTarget(true);
    if (!edit)
        return false;
    // The cast gives both arms of the conditional the common base type. create can yield null, in
    // which case no window is shown and nothing is inserted.
    ToothSymbolWindow *w = deciduous ? static_cast<ToothSymbolWindow *>(TfmBase::create<TfmpicGenRuYa>(m_ctx, window()))
                                     : TfmBase::create<TfmpicGen>(m_ctx, window());
    if (!w)
        return false;
    // The window is read after it has closed, so it must not delete itself on closing; keep owns
    // it instead and frees it on each way out. Without this line keep would delete it a second
    // time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<ToothSymbolWindow> keep(w);
    w->exec();
    // Closed without "确定": nothing to insert.
    if (w->symbol().isNull() || !edit)
        return false;
    // Drawn for the screen the note is on, kept at the symbol's own size.
    QTextCursor c = edit->textCursor();
    // symbol() only told whether the user confirmed; the picture is drawn afresh from the
    // selection, at the pixel ratio of the note's screen.
    RichNote::insertPicture(c, ToothSymbols::draw(w->selection(), edit->devicePixelRatioF()));
    // textCursor() returned a copy, so the caret moves past the picture only when the copy is set
    // back.
    edit->setTextCursor(c);
    // The symbol window took the focus; returning it lets the user type on after the picture.
    edit->setFocus();
    return true;
}
