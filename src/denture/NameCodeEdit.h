#pragma once

#include "framework/TfmDataEdit.h"

class QLineEdit;

// A record window over a catalogue row that is just a name and its spelling
// code (processing objects, shades).
class NameCodeEdit : public TfmDataEdit {
    Q_OBJECT
public:
    QLineEdit *edtName;
    QLineEdit *edtSp;

protected:
    NameCodeEdit(AppContext &ctx, QWidget *owner, const NameRule &names, const QString &nameCaption,
                 const NameMessages &messages);

    QWidget *firstField() const override;
    void afterOpen() override;
};
