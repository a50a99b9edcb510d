#pragma once

#include <QByteArray>
#include <QUrl>
#include <optional>

// The update server's feed document: a JSON object whose "build" (a number, or text
// holding a decimal integer) is the build on offer and whose "url" is its archive.
struct UpdateOffer {
    qint64 build = 0;
    QUrl url;

    // None for anything but an object with a usable "build" and an absolute "url".
    static std::optional<UpdateOffer> parse(const QByteArray& body);
};

// Where the feed of `slug` lives under the update server's address `base`. None unless
// the address is https (plain http only on the loopback interface) and ends in "/".
std::optional<QUrl> updateFeedUrl(const QString& base, const QString& slug);
