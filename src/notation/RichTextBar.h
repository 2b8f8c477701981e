#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

struct AppContext;
class QTextEdit;
class QToolButton;

// The formatting bar of the rich-text notes: font, bold, italic, underline,
// colour, undo, redo, copy, cut, paste, and the two tooth-symbol inserts
// ("插入牙位图", "插入乳牙图"). It acts on the note that last had the focus
// among those it follows, so one bar serves every note of a window.
class RichTextBar : public QWidget {
    Q_OBJECT
public:
    RichTextBar(AppContext &ctx, QWidget *parent);

    // The start of the message when a command finds no note to work on.
    static inline const QString kNoNote = QStringLiteral("错误信息:光标可能不在编辑区域,");

    // The bar works on edit once it gets the focus.
    void follow(QTextEdit *edit);
    void setTarget(QTextEdit *edit);
    QTextEdit *target() const { return m_target; }

    // The font and colour dialogs (tests answer them instead); nullopt when cancelled.
    std::function<std::optional<QFont>(const QFont &)> fontChooser;
    std::function<std::optional<QColor>(const QColor &)> colourChooser;

    QToolButton *btnFont;      // "字体设置"
    QToolButton *btnBold;      // "文字加粗"
    QToolButton *btnItalic;    // "文字倾斜"
    QToolButton *btnUnderline; // "加下划线"
    QToolButton *btnColour;    // "文字颜色"
    QToolButton *btnUndo;      // "撤消"
    QToolButton *btnRedo;      // "重做"
    QToolButton *btnCopy;      // "复制"
    QToolButton *btnCut;       // "剪切"
    QToolButton *btnPaste;     // "粘贴"
    QToolButton *btnTeeth;     // "插入牙位图"
    QToolButton *btnMilkTeeth; // "插入乳牙图"

    // The commands; false when nothing changed (a failure has been reported).
    bool chooseFont();
    enum class Style { Bold, Italic, Underline };
    bool setStyle(Style style);
    bool chooseColour();
    void undo();
    void redo();
    void copy();
    void cut();
    void paste();
    bool insertTeeth(bool deciduous);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *button(const char *name, const QString &caption, const QString &text);
    // The note to change, or nullptr after telling the user why (in a warning
    // box when warn, else in a plain message box).
    QTextEdit *editableTarget(bool warn);

    AppContext &m_ctx;
    QPointer<QTextEdit> m_target;
};
