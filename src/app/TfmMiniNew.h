#pragma once

#include <QUrl>
#include <QWidget>

struct AppContext;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

// The news window "口腔资讯": a small borderless window at the bottom right of
// the screen, always on top. Its caption is the text behind the link in
// dentra.dll [Link_info] title; the news page itself opens in the user's web
// browser, so the program needs no web engine of its own.
class TfmMiniNew : public QWidget {
    Q_OBJECT
public:
    explicit TfmMiniNew(AppContext &ctx, QWidget *parent = nullptr);

    // The link in dentra.dll; empty when none is set (then there is no news window).
    static QString linkAddress(const AppContext &ctx);
    // path on the vendor's site: the site of the link address.
    static QUrl vendorUrl(const AppContext &ctx, const QString &path);
    // Opens that page in the browser; a warning when the browser cannot be started.
    static void openVendorPage(AppContext &ctx, const QString &path);

    QString headline() const;
    bool fetching() const { return m_reply != nullptr; }

signals:
    void headlineChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fetch();
    void placeOnScreen();

    AppContext &m_ctx;
    QLabel *m_headline;
    QNetworkAccessManager *m_net;
    QNetworkReply *m_reply = nullptr;
};
