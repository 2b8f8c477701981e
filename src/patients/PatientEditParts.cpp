/*
 * Builds three parts of the patient record window: the date ticks with their sample number, a pick
 * list placed beside a field, and the photo box with its width. A click on a date tick goes
 * through partClicked to apply, which keeps the stored prefix and the controls in step; a picked
 * entry leaves through the chosen signal. The push buttons are only created here, and the window
 * connects them.
 */
#include "patients/PatientEditParts.h"

#include "common/WindowRoutines.h"
#include "framework/PictureBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// --- record numbers ---------------------------------------------------------------

RecordNumberPanel::RecordNumberPanel(QWidget *page, std::function<QDate()> today)
    : FloatingPanel(QStringLiteral("病历号设置"), page), m_today(std::move(today))
{
    setObjectName(QStringLiteral("pnlBlh"));
    auto tick = [this](const QString &caption, const QString &name) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(name);
        return c;
    };
    cbYear = tick(QStringLiteral("年"), QStringLiteral("cbYear"));
    cbMonth = tick(QStringLiteral("月"), QStringLiteral("cbMonth"));
    cbDay = tick(QStringLiteral("日"), QStringLiteral("cbDay"));
    cbSeparator = tick(QStringLiteral("分隔符_"), QStringLiteral("cbSeparator"));
    cbSeparator->setChecked(true);
    cbSeparator->setEnabled(false); // the underscore is always there
    edtSample = NewControl<QLineEdit>(this, QStringLiteral("edtSample"));
    edtSample->setReadOnly(true);
    edtSample->setAccessibleName(QStringLiteral("病历号样式"));
    rbSequence = new QRadioButton(QStringLiteral("重设病历号为顺序数(1,2,3...)"), this);
    rbSequence->setObjectName(QStringLiteral("rbSequence"));
    rbAppend = new QRadioButton(QStringLiteral("重设:在现有的病历号后补加顺序数_1,2,3"), this);
    rbAppend->setObjectName(QStringLiteral("rbAppend"));
    // Neither is chosen at first; once one is, they exclude each other.
    rbSequence->setAutoExclusive(false);
    // With this off, a click can also clear a chosen button, which Qt's automatic exclusion would
    // refuse.
    rbAppend->setAutoExclusive(false);
    // Clearing the other button fires its toggled with false, which its handler ignores, so the
    // two handlers do not call each other in a loop.
    connect(rbSequence, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbAppend->setChecked(false);
    });
    connect(rbAppend, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbSequence->setChecked(false);
    });
    btnSaveSetting = NewPushButton(this, QStringLiteral("保存设置"), QStringLiteral("btnSaveSetting"));
    btnRenumber = NewPushButton(this, QStringLiteral("重设病历号"), QStringLiteral("btnRenumber"));

    auto *parts = new QHBoxLayout;
    for (QCheckBox *c : {cbYear, cbMonth, cbDay, cbSeparator})
        parts->addWidget(c);
    parts->addStretch();
    auto *sampleRow = new QHBoxLayout;
    sampleRow->addWidget(new QLabel(QStringLiteral("样式:"), this));
    sampleRow->addWidget(edtSample, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSaveSetting);
    buttons->addWidget(btnRenumber);
    body()->addLayout(parts);
    body()->addLayout(sampleRow);
    body()->addWidget(rbSequence);
    body()->addWidget(rbAppend);
    body()->addLayout(buttons);

    // clicked, unlike toggled, is not sent by setChecked, so apply can set the boxes without
    // coming back into partClicked.
    connect(cbYear, &QCheckBox::clicked, this, [this](bool on) { partClicked(RecordNumbers::Part::Year, on); });
    connect(cbMonth, &QCheckBox::clicked, this, [this](bool on) { partClicked(RecordNumbers::Part::Month, on); });
    connect(cbDay, &QCheckBox::clicked, this, [this](bool on) { partClicked(RecordNumbers::Part::Day, on); });
}

// Boxes and sample are set from the same value that is stored, so prefix() matches what is shown.
// The separator box and the two renumber choices are left alone.
void RecordNumberPanel::apply(const RecordNumbers::Prefix &p)
{
    m_prefix = p;
    cbYear->setChecked(p.year);
    cbMonth->setChecked(p.month);
    cbDay->setChecked(p.day);
    edtSample->setText(p.sample);
}

// The box has already changed when this runs. The new prefix is worked out from the stored one and
// apply sets every date box from it, so that result wins over the click itself. The date is asked
// for at each click, not kept from construction.
void RecordNumberPanel::partClicked(RecordNumbers::Part part, bool on)
{
    // The sample is used by the next new patient at once, saved or not.
    apply(RecordNumbers::toggled(m_prefix, part, on, m_today()));
}

// Sequence is also the answer when neither button is chosen, so a caller that needs a choice has
// to look at the buttons first.
RecordNumbers::RenumberMode RecordNumberPanel::renumberMode() const
{
    return rbAppend->isChecked() ? RecordNumbers::RenumberMode::AppendSequence : RecordNumbers::RenumberMode::Sequence;
}

void RecordNumberPanel::showUnder(QWidget *field)
{
    QWidget *page = parentWidget();
    adjustSize();
    // Placed anew each time it opens from hidden; a panel already open keeps its position and is
    // only resized and raised.
    if (isHidden()) {
        const QPoint at = field->mapTo(page, QPoint(0, field->height() + 4));
        // On a page 800 wide, a panel 300 wide under a field at 600 is moved left to 500. The
        // inner qMax keeps the upper limit from going below 0 when the panel is larger than the
        // page; it then starts at 0.
        move(qBound(0, at.x(), qMax(0, page->width() - width())), qBound(0, at.y(), qMax(0, page->height() - height())));
    }
    show();
    raise();
}

// --- pick lists -------------------------------------------------------------------

PickListPanel::PickListPanel(QWidget *page) : FloatingPanel(QStringLiteral(" 选择所需信息/添加修改信息"), page)
{
    setObjectName(QStringLiteral("pnlPick"));
    lstPick = NewControl<QListWidget>(this, QStringLiteral("lstPick"));
    lstPick->setAccessibleName(QStringLiteral("可选条目"));
    lstPick->setMinimumSize(200, 160);
    edtPickText = NewControl<QLineEdit>(this, QStringLiteral("edtPickText"));
    edtPickText->setAccessibleName(QStringLiteral("新条目"));
    btnPickAdd = NewPushButton(this, QStringLiteral("增加 &T"), QStringLiteral("btnPickAdd"));
    btnPickAdd->setToolTip(QStringLiteral("在上方的文本框中录入新条目\n再单击该按钮可实现信息添加!"));
    btnPickDelete = NewPushButton(this, QStringLiteral("删除 &X"), QStringLiteral("btnPickDelete"));
    btnPickDelete->setToolTip(QStringLiteral("删除指定条目(在左侧框中选中想要删除\n的条目再点击该按钮)!"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPickAdd);
    buttons->addWidget(btnPickDelete);
    body()->addWidget(lstPick, 1);
    body()->addWidget(edtPickText);
    body()->addLayout(buttons);
    resize(240, 300);
    // Only reports the entry; filling in the field or closing the panel is up to the receiver.
    connect(lstPick, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (item)
            emit chosen(item->text());
    });
}

void PickListPanel::showFor(QWidget *field, const QStringList &entries, const QString &current)
{
    lstPick->clear();
    lstPick->addItems(entries);
    // The whole text must match, and of equal entries the first is taken. Without a match no entry
    // is left current or selected.
    const QList<QListWidgetItem *> same = lstPick->findItems(current, Qt::MatchExactly);
    lstPick->setCurrentItem(same.isEmpty() ? nullptr : same.first());
    if (same.isEmpty())
        lstPick->clearSelection();
    edtPickText->clear();

    // Below the field; near the bottom of the page it opens upwards instead.
    QWidget *page = parentWidget();
    const QPoint top = field->mapTo(page, QPoint(0, 0));
    int x = this->x();
    int y;
    // With a panel 300 high on a page 700 high, a field at 500 would need 800, so y becomes 350. A
    // field at 395 needs 695 and passes, gets 415, and the bound below brings it back to 400.
    if (top.y() + height() > page->height()) {
        y = top.y() - height() / 2;
    } else {
        x = top.x();
        y = top.y() + 20;
    }
    // Always whole on the page.
    x = qBound(0, x, qMax(0, page->width() - width()));
    y = qBound(0, y, qMax(0, page->height() - height()));
    move(x, y);
    show();
    raise();
    lstPick->setFocus();
}

// --- photo ------------------------------------------------------------------------

PatientPhotoBox::PatientPhotoBox(QWidget *page) : QGroupBox(QStringLiteral("相片处理"), page)
{
    setObjectName(QStringLiteral("gbPhoto"));
    imgPhoto = NewControl<PictureBox>(this, QStringLiteral("imgPhoto"));
    imgPhoto->setAccessibleName(QStringLiteral("患者相片"));
    imgPhoto->setEmptyText(QStringLiteral("请上传患者相片"));
    imgPhoto->setMinimumSize(180, 220);
    edtPhotoSize = NewControl<QLineEdit>(this, QStringLiteral("edtPhotoSize"));
    edtPhotoSize->setText(QStringLiteral("200"));
    edtPhotoSize->setAccessibleName(QStringLiteral("大小"));
    // The validator lets unfinished input, such as an empty box or a single 1, stand while typing,
    // so photoWidth checks the lower limit again.
    edtPhotoSize->setValidator(new QIntValidator(16, 4000, edtPhotoSize));
    edtPhotoSize->setMaximumWidth(60);
    edtPhotoSize->setToolTip(QStringLiteral("载入相片时缩放到的宽度(像素)"));
    btnLoadPhoto = NewPushButton(this, QStringLiteral("载入文件 &L"), QStringLiteral("btnLoadPhoto"));
    btnClearPhoto = NewPushButton(this, QStringLiteral("清空 &X"), QStringLiteral("btnClearPhoto"));
    btnPastePhoto = NewPushButton(this, QStringLiteral("粘贴 &V"), QStringLiteral("btnPastePhoto"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(imgPhoto, 1);
    auto *sizeRow = new QHBoxLayout;
    auto *sizeLabel = new QLabel(QStringLiteral("大小:"), this);
    sizeLabel->setBuddy(edtPhotoSize);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(edtPhotoSize);
    sizeRow->addStretch();
    lay->addLayout(sizeRow);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnLoadPhoto);
    buttons->addWidget(btnClearPhoto);
    buttons->addWidget(btnPastePhoto);
    lay->addLayout(buttons);
}

// toInt gives 0 for empty text, so an empty box and 15 both give 200, while 16 is taken as typed.
int PatientPhotoBox::photoWidth() const
{
    const int width = edtPhotoSize->text().toInt();
    return width < 16 ? 200 : width;
}
