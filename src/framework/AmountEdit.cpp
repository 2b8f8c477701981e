/*
 * Colours a line edit by what its AmountRule makes of the text, and turns the same reading into a
 * message on request. No parsed value is stored, so value and text cannot disagree.
 */
#include "framework/AmountEdit.h"

#include "prompt/Prompter.h"

#include <QPalette>

AmountEdit::AmountEdit(const AmountRule &rule, QWidget *parent) : QLineEdit(parent), m_rule(rule)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textChanged also fires for setText(), so setValue() needs no colouring call of its own.
    connect(this, &QLineEdit::textChanged, this, &AmountEdit::showValidity);
}

void AmountEdit::setRule(const AmountRule &rule)
{
    m_rule = rule;
    // The text stays the same, so no textChanged comes, yet the new rule may read it differently.
    showValidity();
}

void AmountEdit::setValue(const std::optional<qint64> &value)
{
    setText(value ? m_rule.text(*value) : QString());
}

QString AmountEdit::problem() const
{
    return m_rule.message(accessibleName(), text(), reading());
}

bool AmountEdit::check(Prompter &prompter)
{
    const QString message = problem();
    if (message.isEmpty())
        return true;
    prompter.MsgWarn(message);
    setFocus();
    selectAll();
    return false;
}

bool AmountEdit::checkAll(Prompter &prompter, const QList<AmountEdit *> &boxes)
{
    // Stopping here gives one message and leaves the focus on the refused box.
    for (AmountEdit *box : boxes)
        if (!box->check(prompter))
            return false;
    return true;
}

void AmountEdit::showValidity()
{
    // Empty counts as valid here: a required box says so when it is checked.
    const AmountRule::Reading r = reading();
    const bool bad = !r.ok() && r.problem != AmountRule::Problem::Empty;
    if (!bad) {
        setPalette(QPalette()); // the inherited colours again
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Text, Qt::red);
    setPalette(p);
}
