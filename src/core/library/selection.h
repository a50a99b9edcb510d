#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <optional>

// The one multi-selection of shot files in the browser.
class Selection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QUrl> urls READ urls WRITE setUrls NOTIFY urlsChanged)

  public:
    // The only two modifier keys that matter to a click.
    enum Flag { Shift = 0x1, Command = 0x2 };
    Q_DECLARE_FLAGS(Flags, Flag)

    using QObject::QObject;

    static Selection& shared();
    static void setShared(Selection* selection);

    const QSet<QUrl>& urls() const { return urls_; }
    // Every assignment is published, also an unchanged one.
    void setUrls(const QSet<QUrl>& urls);

    const std::optional<QUrl>& anchor() const { return anchor_; }
    const QList<QUrl>& order() const { return order_; }
    // Notifies nobody.
    void setOrder(const QList<QUrl>& order) { order_ = order; }

    void click(const QUrl& url, Flags flags);
    QList<QUrl> targets(const QUrl& url) const;
    void clear();

  Q_SIGNALS:
    void urlsChanged();

  private:
    QSet<QUrl> urls_;
    std::optional<QUrl> anchor_;
    QList<QUrl> order_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Selection::Flags)
