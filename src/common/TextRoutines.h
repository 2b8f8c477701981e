#pragma once

#include <QString>
#include <QStringList>

// Text routines shared by every window.

// First letters of the pinyin of each Chinese character, by the GBK tables the
// program has always used; ASCII is kept unchanged, other symbols are dropped.
QString GetPinyinInitials(const QString &text);

// The amount in Chinese capital numerals, as printed on receipts ("壹佰元整").
QString MoneyToChinese(double amount);

// Splits at a one-character delimiter; an empty text gives an empty list, a
// trailing delimiter an empty last element.
QStringList SplitString(const QString &text, QChar delimiter);

QString SpaceString(int count);
