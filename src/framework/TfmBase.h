#pragma once

#include "data/Database.h"
#include "common/AppContext.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QKeyEvent;
class RecordSet;

// The root of every window of the program. It sees every key before its
// controls do: F12 closes the window; Enter moves to the next control and is
// swallowed (multi-line text boxes, grids and buttons keep their own Enter).
//
// Windows are made through create()/openModal(), never by plain `new`, so that
// the wait notice, the rights check of protected windows (their own title is
// the program name) and the opening of their data run before they are shown.
// A refused window is destroyed without ever being shown.
class TfmBase : public QDialog {
    Q_OBJECT
public:
    TfmBase(AppContext &ctx, QWidget *owner);
    ~TfmBase() override;

    AppContext &ctx() const { return m_ctx; }

    // The window's rights, loaded for its title when it is created; all granted
    // for windows that check nothing.
    bool CanAppend = true;
    bool CanEdit = true;
    bool CanDelete = true;
    bool CanPrint = true;

    // Makes a window of class W (constructor W(AppContext&, QWidget*, args...)):
    // wait notice, rights check and data; nullptr when refused.
    template <class W, class... A>
    static W *create(AppContext &ctx, QWidget *owner, A &&...args)
    {
        return createWith<W>(ctx, owner, [](W *) {}, std::forward<A>(args)...);
    }
    // As create(), with setup run on the new window before its check and data.
    template <class W, class Setup, class... A>
    static W *createWith(AppContext &ctx, QWidget *owner, Setup setup, A &&...args)
    {
        auto *w = new W(ctx, owner, std::forward<A>(args)...);
        setup(w);
        if (!static_cast<TfmBase *>(w)->initialize()) {
            delete w;
            return nullptr;
        }
        return w;
    }
    // create(), then a modal run; the window is destroyed afterwards. Returns the
    // dialog result, or -1 when the window was refused.
    template <class W, class... A>
    static int openModal(AppContext &ctx, QWidget *owner, A &&...args)
    {
        W *w = create<W>(ctx, owner, std::forward<A>(args)...);
        return runModal(w);
    }
    static int runModal(TfmBase *w);

    static inline const QString kUnsaved = QStringLiteral("尚有数据未储存，您确定要离开吗？");

    // Closing asks first when a value of a row being added or edited was changed;
    // leaving discards the rows being added or edited.
    void reject() override;

protected:
    // Protected windows check the rights of their title when they are created.
    virtual bool checksRights() const { return false; }
    // The program whose rights those are: the title, unless the window shares
    // the rights of another program.
    virtual QString rightsProgram() const { return windowTitle(); }
    // Opens the window's data; runs after the rights check, under the wait
    // notice. A DbError refuses the window with the store's message.
    virtual void prepare() {}
    // Sees each key pressed in the window before its control; true swallows it.
    virtual bool previewKey(QKeyEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextControl(bool next = true);
    // RecordSets of the window that are adding or editing a row.
    QList<RecordSet *> editingSets() const;

private:
    bool initialize();

    AppContext &m_ctx;
};
