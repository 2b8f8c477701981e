#pragma once

#include "framework/TfmBase.h"
#include "notation/ToothSymbols.h"

#include <QHash>
#include <QImage>

class QAbstractButton;
class QPushButton;

// The window behind both symbol pickers: one toggle button per tooth on the
// quadrant cross and "确定". Callers read selection() after "确定" (symbol()
// is no longer null) and draw the symbol for their own screen; nothing is
// pasted from the clipboard. The clipboard is still handed the 1x symbol for
// the user to paste elsewhere: emptied when the window opens, it holds exactly
// that picture after "确定" and nothing after any other close.
class ToothSymbolWindow : public TfmBase {
    Q_OBJECT
public:
    // The button of a quadrant's tooth ("zs1" … "yx8").
    QAbstractButton *toothButton(ToothSymbols::Quadrant q, int tooth) const;
    ToothSymbols::Selection selection() const;
    // The symbol "确定" produced (a null image until then).
    QImage symbol() const { return m_symbol; }

    QPushButton *btnOK;

protected:
    ToothSymbolWindow(AppContext &ctx, QWidget *owner, ToothSymbols::Dentition dentition);
    void showEvent(QShowEvent *event) override;

private:
    void confirm();

    ToothSymbols::Dentition m_dentition;
    QHash<QString, QAbstractButton *> m_buttons;
    QImage m_symbol;
    bool m_cleared = false;
};
