/*
 * Builds the search panel's controls in the constructor and hands their state out through small
 * getters. Clicks on the three buttons leave as signals; no query is built or run here. The owner
 * fills both field lists with setFieldLabels(), waits for findRequested(), then reads the field
 * indexes, operators, values and join. Together these supply what FindQuery needs, once the owner
 * has turned an index into a field name and type.
 */
#include "framework/FindPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Names a control for lookup and for screen readers, then returns it with its own type, so that
// creating, naming and storing it fit in one assignment. w must not be null.
template <class W>
W *named(W *w, const QString &objectName, const QString &caption)
{
    w->setObjectName(objectName);
    w->setAccessibleName(caption);
    return w;
}

} // namespace

FindPanel::FindPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("rpFind"));
    setAccessibleName(QStringLiteral("信息查找"));
    setFrameShape(QFrame::StyledPanel);
    // The rule selects by object name, so the child controls do not match it; it must stay equal
    // to the name set above.
    setStyleSheet(QStringLiteral("#rpFind { background: #f3f6fb; }"));

    const QString tip = QStringLiteral("特别说明:如果你要查询是否收费 选择收费状态 1 表示收 0 表示未收");
    rzCBFields = named(new QComboBox(this), QStringLiteral("rzCBFields"), QStringLiteral("查询项目:"));
    rzCBGX = named(new QComboBox(this), QStringLiteral("rzCBGX"), QStringLiteral("条件"));
    rzEdValue = named(new QLineEdit(this), QStringLiteral("rzEdValue"), QStringLiteral("值:"));
    ComboBox1 = named(new QComboBox(this), QStringLiteral("ComboBox1"), QStringLiteral("查询项目2"));
    ComboBox2 = named(new QComboBox(this), QStringLiteral("ComboBox2"), QStringLiteral("条件2"));
    RzEdit1 = named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("RzEdit1"), QStringLiteral("值2"));
    rzEdValue->setToolTip(tip);
    RzEdit1->setToolTip(tip);
    for (QComboBox *ops : {rzCBGX, ComboBox2}) {
        ops->addItems(FindQuery::operators());
        // Adding items to an empty combo selects the first one, so the selection is cleared again.
        // op1() and op2() then return an empty string, which Condition::hasField() refuses.
        ops->setCurrentIndex(-1);
        ops->setMinimumContentsLength(6);
    }
    for (QComboBox *fields : {rzCBFields, ComboBox1}) {
        fields->setMinimumContentsLength(8);
        fields->setMaxVisibleItems(20);
    }
    rbAnd = named(new QRadioButton(QStringLiteral("并且"), this), QStringLiteral("rbAnd"), QStringLiteral("并且"));
    rbOr = named(new QRadioButton(QStringLiteral("或者"), this), QStringLiteral("rbOr"), QStringLiteral("或者"));
    rbNone = named(new QRadioButton(QStringLiteral("无"), this), QStringLiteral("rbNone"), QStringLiteral("无"));
    // The three buttons share this panel as parent, so Qt unchecks the others when one is checked.
    // Starting here makes join() return None, with which FindQuery::build() ignores the second
    // condition.
    rbNone->setChecked(true);
    btnFind = named(new QPushButton(QStringLiteral("查询"), this), QStringLiteral("btnFind"), QStringLiteral("查询"));
    btnShowAll = named(new QPushButton(QStringLiteral("全部显示"), this), QStringLiteral("btnShowAll"), QStringLiteral("全部显示"));
    btnClose = named(new QPushButton(QStringLiteral("×"), this), QStringLiteral("btnFindClose"), QStringLiteral("关闭"));
    btnClose->setFixedWidth(28);
    btnClose->setFlat(true);
    btnClose->setToolTip(QStringLiteral("关闭"));

    auto *title = new QLabel(QStringLiteral("信息查找"), this);
    QFont bf = title->font();
    bf.setBold(true);
    title->setFont(bf);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("查询项目:"), this), 0, 0);
    grid->addWidget(rzCBFields, 0, 1);
    grid->addWidget(rzCBGX, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("值:"), this), 0, 3);
    grid->addWidget(rzEdValue, 0, 4);
    auto *joins = new QHBoxLayout;
    joins->addWidget(rbAnd);
    joins->addWidget(rbOr);
    joins->addWidget(rbNone);
    joins->addStretch();
    grid->addLayout(joins, 1, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("查询项目:"), this), 2, 0);
    grid->addWidget(ComboBox1, 2, 1);
    grid->addWidget(ComboBox2, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("值:"), this), 2, 3);
    grid->addWidget(RzEdit1, 2, 4);
    // Spare width goes to the value column, which holds both input boxes.
    grid->setColumnStretch(4, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnFind);
    buttons->addWidget(btnShowAll);
    buttons->addStretch();

    auto *head = new QHBoxLayout;
    head->addWidget(title);
    head->addStretch();
    head->addWidget(btnClose);

    auto *body = new QHBoxLayout;
    body->addLayout(grid, 1);
    body->addLayout(buttons);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 4, 8, 8);
    lay->addLayout(head);
    lay->addLayout(body);

    connect(btnFind, &QPushButton::clicked, this, &FindPanel::findRequested);
    connect(btnShowAll, &QPushButton::clicked, this, &FindPanel::showAllRequested);
    connect(btnClose, &QPushButton::clicked, this, &FindPanel::closeRequested);
}

// Both lists get the same labels in the same order, so an index means the same field in either.
// Calling it again drops the user's choices and leaves -1 until a new one is made.
void FindPanel::setFieldLabels(const QStringList &labels)
{
    for (QComboBox *fields : {rzCBFields, ComboBox1}) {
        fields->clear();
        fields->addItems(labels);
        fields->setCurrentIndex(-1);
    }
}

// The index follows the order given to setFieldLabels(), so the owner's own field list must keep
// that order.
int FindPanel::field1() const { return rzCBFields->currentIndex(); }
int FindPanel::field2() const { return ComboBox1->currentIndex(); }
QString FindPanel::op1() const { return rzCBGX->currentText(); }
QString FindPanel::op2() const { return ComboBox2->currentText(); }
QString FindPanel::value1() const { return rzEdValue->text(); }
QString FindPanel::value2() const { return RzEdit1->text(); }

// None is also the answer when no button is checked.
FindQuery::Join FindPanel::join() const
{
    if (rbAnd->isChecked())
        return FindQuery::Join::And;
    if (rbOr->isChecked())
        return FindQuery::Join::Or;
    return FindQuery::Join::None;
}
