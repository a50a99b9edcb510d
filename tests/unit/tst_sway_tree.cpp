// Reading sway's IPC stream and answers, and the command that places our panel.
#include <QTest>

#include "platform/linux/sway/sway_ipc.h"
#include "platform/linux/sway/sway_tree.h"

namespace {

// Builds one output object of the shape sway returns for its outputs, with a name and a layout
// rect; output("A", QRect(0, 0, 1280, 800)) gives
// {"name":"A","rect":{"x":0,"y":0,"width":1280,"height":800}}.
QByteArray output(const char* name, QRect r) {
    return QStringLiteral(R"({"name":"%1","rect":{"x":%2,"y":%3,"width":%4,"height":%5}})")
        .arg(QLatin1String(name))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toUtf8();
}

// Builds one workspace object whose rect is the area left for windows, which shrinks where a bar
// takes room; every workspace is named "1", so the rows tell them apart only by output and focus.
QByteArray space(const char* out, QRect r, bool focused) {
    return QStringLiteral(
               R"({"name":"1","output":"%1","focused":%2,"rect":{"x":%3,"y":%4,"width":%5,"height":%6}})")
        .arg(QLatin1String(out))
        .arg(focused ? QLatin1String("true") : QLatin1String("false"))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toUtf8();
}

// The comma goes before an item only once out holds more than the opening bracket, so the first
// item gets none and an empty list yields "[]".
QByteArray list(std::initializer_list<QByteArray> items) {
    QByteArray out = "[";
    for (const QByteArray& i : items) out += (out.size() > 1 ? "," : "") + i;
    return out + "]";
}

}  // namespace

class TestSwayTree : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each expected result is a 1×1 rect on the focused workspace's output, in its last column and
    // on the row just outside the workspace area where a bar would sit.
    void trayArea_data() {
        QTest::addColumn<QByteArray>("workspaces");
        QTest::addColumn<QByteArray>("outputs");
        QTest::addColumn<QRect>("expected");
        const QRect a(0, 0, 1280, 800);
        // A second output to the right, its layout size halved by scale 2.
        const QRect b(1280, 0, 960, 540);
        const QByteArray outs = list({output("A", a), output("B", b)});

        // The workspace starts at y 28, so the point is one row above it at 27; x is the output's
        // last column, 0 + 1280 − 1 = 1279.
        QTest::newRow("bar at the top: under it, at the right end")
            << list({space("A", QRect(0, 28, 1280, 772), true)}) << outs << QRect(1279, 27, 1, 1);
        // The workspace ends at 0 + 772 = 772, which is the bar's first row, so the point lands
        // there.
        QTest::newRow("bar at the bottom: on its top edge")
            << list({space("A", QRect(0, 0, 1280, 772), true)}) << outs << QRect(1279, 772, 1, 1);
        // The workspace fills the whole output, so the point goes one row above the output, at y
        // −1.
        QTest::newRow("no bar: the output's top edge")
            << list({space("A", a, true)}) << outs << QRect(1279, -1, 1, 1);
        // Workspace A is listed first but is not focused, so B decides: x = 1280 + 960 − 1 = 2239
        // and y = 28 − 1 = 27.
        QTest::newRow("the focused workspace's output, not the first")
            << list({space("A", QRect(0, 28, 1280, 772), false),
                     space("B", QRect(1280, 28, 960, 512), true)})
            << outs << QRect(2239, 27, 1, 1);
        // With no focused workspace there is no output to pick, and the result is an empty QRect.
        QTest::newRow("nothing focused") << list({space("A", a, false)}) << outs << QRect();
        // Input that does not parse as JSON also yields an empty QRect rather than a failure.
        QTest::newRow("not JSON") << QByteArray("{") << QByteArray("[") << QRect();
    }
    void trayArea() {
        QFETCH(QByteArray, workspaces);
        QFETCH(QByteArray, outputs);
        QFETCH(QRect, expected);
        QCOMPARE(SwayTree::trayArea(workspaces, outputs), expected);
    }

    // An event counts as ours only when the container's pid is 42 and its app_id is "zivozorid";
    // in rows that expect nothing, change and title are not compared.
    void ownWindow_data() {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<qint64>("id");  // -1: not ours
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("title");
        // The expected change comes from the event's top-level "change", and the title from the
        // container's "name".
        QTest::newRow("ours")
            << QByteArray(
                   R"({"change":"new","container":{"id":7,"pid":42,"app_id":"zivozorid","name":"zivozorid"}})")
            << qint64(7) << "new"
            << "zivozorid";
        QTest::newRow("another process with our app_id")
            << QByteArray(
                   R"({"change":"new","container":{"id":7,"pid":43,"app_id":"zivozorid","name":"zivozorid"}})")
            << qint64(-1) << QString() << QString();
        // XWayland windows have no app_id.
        QTest::newRow("our process, no app_id")
            << QByteArray(
                   R"({"change":"new","container":{"id":7,"pid":42,"app_id":null,"name":"zivozorid"}})")
            << qint64(-1) << QString() << QString();
        // An event without a container yields no window.
        QTest::newRow("no container")
            << QByteArray(R"({"change":"new"})") << qint64(-1) << QString() << QString();
    }
    void ownWindow() {
        QFETCH(QByteArray, event);
        QFETCH(qint64, id);
        QFETCH(QString, change);
        QFETCH(QString, title);
        const std::optional<SwayTree::WindowChange> w =
            SwayTree::ownWindow(event, 42, QStringLiteral("zivozorid"));
        // id doubles as the flag for whether any result is expected, so a non-negative id means a
        // value must come back.
        QCOMPARE(w.has_value(), id >= 0);
        if (!w) return;
        QCOMPARE(w->id, id);
        QCOMPARE(w->change, change);
        QCOMPARE(w->title, title);
    }

    // The selector comes first, then floating, border, size and an absolute move, joined by
    // commas; a negative x such as −40 is passed through unchanged.
    void placeCommand() {
        QCOMPARE(SwayTree::placeCommand(12, QRect(-40, 8, 620, 640)),
                 QByteArray("[con_id=12] floating enable, border none, resize set width 620 px "
                            "height 640 px, move absolute position -40 8"));
    }

    // The expected rule matches pid, app_id and title, each anchored with ^ and $ so that only the
    // whole value matches.
    void floatRule_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("expected");  // empty: none
        QTest::newRow("plain") << "zivozorid"
                               << QByteArray(
                                      "for_window [pid=42 app_id=\"^zivozorid$\" "
                                      "title=\"^zivozorid$\"] floating enable, border none");
        // Each of ".", "(", ")" and "*" gets a backslash, so the title matches literally; the
        // blank stays as it is.
        QTest::newRow("regex characters match themselves")
            << "a.b (c)*"
            << QByteArray(
                   "for_window [pid=42 app_id=\"^zivozorid$\" title=\"^a\\.b \\(c\\)\\*$\"] "
                   "floating enable, border none");
        // A quote would end the value and let the rest be read as commands.
        QTest::newRow("quote") << "x\"] kill; [title=\"" << QByteArray();
        // A title holding a quote or a backslash gets no rule at all, and that absence shows up
        // here as an empty expected value.
        QTest::newRow("backslash") << "x\\" << QByteArray();
    }
    void floatRule() {
        QFETCH(QString, title);
        QFETCH(QByteArray, expected);
        const std::optional<QByteArray> rule =
            SwayTree::floatRule(42, QStringLiteral("zivozorid"), title);
        // value_or turns a missing rule into an empty array, so it can be compared with the rows
        // that expect none.
        QCOMPARE(rule.value_or(QByteArray()), expected);
    }

    // The result is true only when every entry reports success; an empty array and text that is
    // not JSON both count as failure.
    void succeeded_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("all") << QByteArray(R"([{"success":true},{"success":true}])") << true;
        QTest::newRow("one failed")
            << QByteArray(R"([{"success":true},{"success":false,"error":"No matching node"}])")
            << false;
        QTest::newRow("empty") << QByteArray("[]") << false;
        QTest::newRow("garbage") << QByteArray("x") << false;
    }
    void succeeded() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QCOMPARE(SwayTree::succeeded(reply), ok);
    }

    // Messages arrive in pieces and several at once; a stream that lost its framing
    // is dropped rather than read as something else.
    void takeMessages() {
        // frame() puts the header in front of the payload, and that header starts with the
        // six-byte "i3-ipc" marker checked below.
        const QByteArray one = SwayIpc::frame(SwayIpc::kWindowEvent, R"({"change":"new"})");
        const QByteArray two = SwayIpc::frame(SwayIpc::RunCommand, R"([{"success":true}])");
        QCOMPARE(one.left(6), QByteArray("i3-ipc"));
        QByteArray buffer;
        // broken starts out true, so the loop shows that take clears it while a message is merely
        // incomplete.
        bool broken = true;
        // Feeds every byte but the last one at a time; no partial frame may come out as a message.
        for (int i = 0; i < one.size() - 1; ++i) {
            buffer += one.at(i);
            QVERIFY2(!SwayIpc::take(buffer, &broken), qPrintable(QString::number(i)));
            QVERIFY(!broken);
        }
        // The last byte arrives together with a whole second frame; two calls must return them in
        // order and leave nothing behind.
        buffer += one.back() + two;
        std::optional<SwayIpc::Message> m = SwayIpc::take(buffer);
        QVERIFY(m);
        QCOMPARE(m->type, SwayIpc::kWindowEvent);
        QCOMPARE(m->payload, QByteArray(R"({"change":"new"})"));
        m = SwayIpc::take(buffer);
        QVERIFY(m);
        QCOMPARE(m->type, quint32(SwayIpc::RunCommand));
        QCOMPARE(m->payload, QByteArray(R"([{"success":true}])"));
        QVERIFY(buffer.isEmpty());

        // A wrong marker sets broken and discards the whole buffer, including the valid frame
        // after it.
        buffer = "i3-ipX" + two;
        QVERIFY(!SwayIpc::take(buffer, &broken));
        QVERIFY(broken);
        QVERIFY(buffer.isEmpty());
        // A length no answer has: never waited for.
        buffer = QByteArray("i3-ipc") + QByteArray(4, '\xff') + QByteArray(4, '\0');
        // Only the header is present, yet broken is already set from it.
        QVERIFY(!SwayIpc::take(buffer, &broken));
        QVERIFY(broken);
    }
};

// Runs the tests without a GUI application, since only bytes and JSON are handled here.
QTEST_GUILESS_MAIN(TestSwayTree)
#include "tst_sway_tree.moc"
