/*
 * Turns clicks into a set of selected URLs, using the list from setOrder for Shift ranges and an
 * anchor kept from the last plain or Command click; every change emits urlsChanged through
 * setUrls.
 */
#include "core/library/selection.h"

namespace {
Selection* sharedSelection = nullptr;
}

Selection& Selection::shared() {
    Q_ASSERT(sharedSelection);
    return *sharedSelection;
}

void Selection::setShared(Selection* selection) {
    sharedSelection = selection;
}

void Selection::setUrls(const QSet<QUrl>& urls) {
    urls_ = urls;
    Q_EMIT urlsChanged();
}

void Selection::click(const QUrl& url, Flags flags) {
    // Anchor at index 5, click at 2: indices 2 to 5 are selected, joining the current set with
    // Command; the anchor stays put.
    if (flags.testFlag(Shift) && anchor_) {
        const qsizetype a = order_.indexOf(*anchor_);
        const qsizetype b = order_.indexOf(url);
        if (a >= 0 && b >= 0) {
            QSet<QUrl> run = flags.testFlag(Command) ? urls_ : QSet<QUrl>{};
            for (qsizetype i = std::min(a, b); i <= std::max(a, b); ++i) run.insert(order_.at(i));
            setUrls(run);
            return;
        }
    }
    if (flags.testFlag(Command)) {
        QSet<QUrl> next = urls_;
        if (!next.remove(url)) next.insert(url);
        anchor_ = url;
        setUrls(next);
        return;
    }
    anchor_ = url;
    setUrls({url});
}

QList<QUrl> Selection::targets(const QUrl& url) const {
    // A click outside the selection, or on its only member, acts on that URL alone.
    if (!urls_.contains(url) || urls_.size() < 2) return {url};
    QList<QUrl> result;
    for (const QUrl& u : order_)
        if (urls_.contains(u)) result.push_back(u);
    return result;
}

void Selection::clear() {
    anchor_.reset();
    setUrls({});
}
