/*
 * Turns sway's IPC replies (JSON) into values and writes sway command text, with no connection of
 * its own. trayArea takes the focused workspace, finds its output by name, and compares the
 * workspace's usable rectangle with the output's to tell whether a bar sits at the bottom, at the
 * top or nowhere. ownWindow keeps only window events about our own process and app_id.
 * placeCommand and floatRule build commands, floatRule passing each value through exactly so that
 * sway matches it whole, and succeeded reads the reply to such a command.
 */
#include "platform/linux/sway/sway_tree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Missing keys read as 0, so an absent rect gives a zero-sized QRect, which the callers below
// treat as invalid.
QRect rectOf(const QJsonValue& v) {
    const QJsonObject r = v.toObject();
    return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                 r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt());
}

}  // namespace

QRect SwayTree::trayArea(const QByteArray& workspaces, const QByteArray& outputs) {
    const QJsonArray spaces = QJsonDocument::fromJson(workspaces).array();
    QJsonObject space;
    for (const QJsonValue& v : spaces) {
        // A later focused workspace overwrites an earlier one; with none, space stays empty and
        // the result is an empty rectangle.
        if (v.toObject().value(QLatin1String("focused")).toBool()) space = v.toObject();
    }
    if (space.isEmpty()) return {};
    const QString outputName = space.value(QLatin1String("output")).toString();
    QRect output;
    for (const QJsonValue& v : QJsonDocument::fromJson(outputs).array()) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("name")).toString() == outputName)
            output = rectOf(o.value(QLatin1String("rect")));
    }
    // The workspace's area is the output less the bars' exclusive zones.
    const QRect usable = rectOf(space.value(QLatin1String("rect")));
    // With no output of that name, the workspace's rect stands in for it, so the comparisons below
    // find no bar and take the top edge.
    if (!output.isValid()) output = usable;
    if (!output.isValid()) return {};
    const int right = output.right();
    // A bar at the bottom: e.g. output 0,0 1920x1080 and usable 0,0 1920x1050 give bottoms 1049 <
    // 1079, so the result is (1919, 1050, 1, 1), the bar's first row.
    if (usable.isValid() && usable.top() == output.top() && usable.bottom() < output.bottom())
        return QRect(right, usable.bottom() + 1, 1, 1);
    // A bar on top: usable top 30 gives y 29, the bar's last row. With no bar this is the output's
    // top, and y is one row above it.
    const int top = usable.isValid() && usable.top() > output.top() ? usable.top() : output.top();
    return QRect(right, top - 1, 1, 1);
}

std::optional<SwayTree::WindowChange> SwayTree::ownWindow(const QByteArray& event, qint64 pid,
                                                          const QString& appId) {
    const QJsonObject e = QJsonDocument::fromJson(event).object();
    const QJsonObject con = e.value(QLatin1String("container")).toObject();
    // A missing pid reads as -1, as does a missing id below, and neither is accepted.
    if (con.value(QLatin1String("pid")).toInteger(-1) != pid) return std::nullopt;
    if (con.value(QLatin1String("app_id")).toString() != appId) return std::nullopt;
    const qint64 id = con.value(QLatin1String("id")).toInteger(-1);
    if (id < 0) return std::nullopt;
    return WindowChange{e.value(QLatin1String("change")).toString(), id,
                        con.value(QLatin1String("name")).toString()};
}

// The commands run in order on the one container, floating first, so the resize and move act on it
// as a floating window.
QByteArray SwayTree::placeCommand(qint64 id, const QRect& frame) {
    return QStringLiteral(
               "[con_id=%1] floating enable, border none, resize set width %2 px height %3 px, "
               "move absolute position %4 %5")
        .arg(id)
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y())
        .toUtf8();
}

namespace {

// The whole of `text` as a criteria value: sway matches it as a regular expression
// inside double quotes.
std::optional<QString> exactly(const QString& text) {
    // Refused rather than escaped: a quote would end the quoted criterion and a backslash would
    // escape what follows.
    if (text.contains(u'"') || text.contains(u'\\')) return std::nullopt;
    QString out = QStringLiteral("^");
    for (const QChar c : text) {
        // Anchored and with each regex metacharacter escaped, so "a.b" becomes ^a\.b$ and matches
        // only that title.
        if (QStringView(u".^$|?*+()[]{}").contains(c)) out += u'\\';
        out += c;
    }
    return out + u'$';
}

}  // namespace

// Both values must be writable; a title with a quote in it gives no rule at all.
std::optional<QByteArray> SwayTree::floatRule(qint64 pid, const QString& appId,
                                              const QString& title) {
    const std::optional<QString> app = exactly(appId);
    const std::optional<QString> name = exactly(title);
    if (!app || !name) return std::nullopt;
    return QStringLiteral(
               "for_window [pid=%1 app_id=\"%2\" title=\"%3\"] floating enable, border none")
        .arg(pid)
        .arg(*app, *name)
        .toUtf8();
}

// An unparsable or empty reply counts as failure, as does any one command whose success is false
// or missing.
bool SwayTree::succeeded(const QByteArray& reply) {
    const QJsonArray results = QJsonDocument::fromJson(reply).array();
    if (results.isEmpty()) return false;
    for (const QJsonValue& r : results) {
        if (!r.toObject().value(QLatin1String("success")).toBool()) return false;
    }
    return true;
}
