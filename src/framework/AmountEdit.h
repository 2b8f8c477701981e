#pragma once

#include "common/AmountRule.h"

#include <QLineEdit>
#include <QList>
#include <optional>

class Prompter;

// The one box for an amount of money or a count: a line edit read through its
// AmountRule. What it shows is what is read from it: text the rule refuses is
// shown in red and reads as no value, and check() tells the user what is wrong.
// Its caption (the accessible name) names it in the messages.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(const AmountRule &rule, QWidget *parent = nullptr);

    const AmountRule &rule() const { return m_rule; }
    void setRule(const AmountRule &rule);

    AmountRule::Reading reading() const { return m_rule.read(text()); }
    bool isValid() const { return reading().ok(); }
    // The value typed; nothing when the box is empty or what it holds is refused.
    std::optional<qint64> value() const { return reading().value; }
    // Shows a value as the rule writes it; nothing empties the box.
    void setValue(const std::optional<qint64> &value);
    // The message for what the box holds now; empty when it is valid.
    QString problem() const;

    // False when the box does not hold a valid value: the user is told what is
    // wrong and the box gets the focus.
    bool check(Prompter &prompter);
    // check() on each box in turn; false at the first refusal.
    static bool checkAll(Prompter &prompter, const QList<AmountEdit *> &boxes);

private:
    void showValidity();

    AmountRule m_rule;
};
