/*
 * Builds a cross of toggle buttons whose checked states are the record of the choice; selection()
 * reads them back into bit masks. Each button is stored under quadrant key plus tooth number, so
 * the constructor and toothButton() must compose the same name. Showing the window empties the
 * clipboard once, and confirm() draws the masks, keeps the image for symbol(), copies it out and
 * accepts.
 */
#include "notation/ToothSymbolWindow.h"

#include "common/WindowRoutines.h"

#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ToothSymbols;

namespace {

QFrame *line(QFrame::Shape shape)
{
    auto *f = new QFrame;
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Plain);
    f->setLineWidth(1);
    f->setStyleSheet(QStringLiteral("color: #3d5f93;"));
    return f;
}

QLabel *centred(const QString &text)
{
    auto *l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

ToothSymbolWindow::ToothSymbolWindow(AppContext &ctx, QWidget *owner, Dentition dentition)
    : TfmBase(ctx, owner), m_dentition(dentition)
{
    setStyleSheet(QStringLiteral(
        "QPushButton[tooth=\"true\"] { min-width: 26px; max-width: 26px; min-height: 26px; max-height: 26px;"
        " border: 1px solid #9fb3cf; border-radius: 3px; background: #f7f9fc; }"
        "QPushButton[tooth=\"true\"]:hover { background: #e3ecf8; }"
        "QPushButton[tooth=\"true\"]:checked { background: #3d5f93; color: white; border-color: #2f4b78; }"));

    const int n = toothCount(dentition);
    // Columns: "右", left-half teeth n..1, the vertical line, right-half teeth 1..n, "左".
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    // With n = 8 the line sits in column 9: left tooth 1 is in column 8 and left tooth 8 in column
    // 1, right teeth fill 10 to 17, and the side labels take 0 and 18. That makes 2 * n + 3 = 19
    // columns, the span of the jaw labels.
    const int lineCol = n + 1;
    grid->addWidget(centred(QStringLiteral("上颌")), 0, 0, 1, 2 * n + 3);
    grid->addWidget(centred(QStringLiteral("右")), 1, 0, 3, 1);
    grid->addWidget(centred(QStringLiteral("左")), 1, 2 * n + 2, 3, 1);
    grid->addWidget(line(QFrame::VLine), 1, lineCol, 3, 1);
    grid->addWidget(line(QFrame::HLine), 2, 1, 1, 2 * n + 1);
    grid->addWidget(centred(QStringLiteral("下颌")), 4, 0, 1, 2 * n + 3);

    for (int q = 0; q < 4; ++q) {
        const bool left = q == zs || q == zx;
        // Row 2 holds the horizontal line, so upper quadrants go in row 1 and lower ones in row 3.
        const int row = (q == zs || q == ys) ? 1 : 3;
        for (int t = 1; t <= n; ++t) {
            const QString name = kQuadrantKeys[size_t(q)] + QString::number(t);
            // Heard as the tooth a doctor names: "左上6".
            static const std::array<QString, 4> kQuadrantNames{QStringLiteral("左上"), QStringLiteral("左下"),
                                                               QStringLiteral("右上"), QStringLiteral("右下")};
            auto *b = Named(new QPushButton(caption(dentition, t)), name, kQuadrantNames[size_t(q)] + caption(dentition, t));
            b->setCheckable(true);
            b->setAutoDefault(false);
            // A mouse click toggles a tooth without moving the focus to it; the Tab key still
            // reaches it.
            b->setFocusPolicy(Qt::TabFocus);
            // The style sheet selects on this property, which keeps the small square look off
            // btnOK.
            b->setProperty("tooth", true);
            grid->addWidget(b, row, left ? lineCol - t : lineCol + t);
            m_buttons.insert(name, b);
        }
    }

    btnOK = Named(new QPushButton(QStringLiteral("确定")), QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(90);
    connect(btnOK, &QPushButton::clicked, this, &ToothSymbolWindow::confirm);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->setSpacing(12);
    lay->addLayout(grid);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnOK);
    row->addStretch(1);
    lay->addLayout(row);
    MakeFixedDialog(this);
}

QAbstractButton *ToothSymbolWindow::toothButton(Quadrant q, int tooth) const
{
    // An unknown name, such as tooth 6 of a deciduous quadrant, gives a null pointer, so callers
    // must test the result.
    return m_buttons.value(kQuadrantKeys[size_t(q)] + QString::number(tooth));
}

Selection ToothSymbolWindow::selection() const
{
    Selection s;
    s.dentition = m_dentition;
    for (int q = 0; q < 4; ++q)
        for (int t = 1; t <= toothCount(m_dentition); ++t)
            if (QAbstractButton *b = toothButton(Quadrant(q), t); b && b->isChecked())
                s.set(Quadrant(q), t);
    return s;
}

void ToothSymbolWindow::showEvent(QShowEvent *event)
{
    // The symbol is left on the clipboard for the user to paste elsewhere; a
    // close without "确定" must not leave an older picture there in its place.
    if (!m_cleared) {
        // A window can be shown more than once, for instance after being hidden; the flag limits
        // the clearing to the first time.
        m_cleared = true;
        if (QClipboard *cb = QGuiApplication::clipboard())
            cb->clear();
    }
    TfmBase::showEvent(event);
}

void ToothSymbolWindow::confirm()
{
    // Stored before accept(), so symbol() is already filled when the caller regains control.
    m_symbol = draw(selection(), 1.0);
    if (QClipboard *cb = QGuiApplication::clipboard()) {
        cb->clear();
        cb->setImage(m_symbol);
    }
    accept();
}
