/*
 * Places the app's own windows under sway, sending commands over one long-lived IPC connection
 * that is also subscribed to window events. place records an unknown window as waiting_, with its
 * frame, until a window event whose title matches a visible waiting window supplies its container
 * id. From then on containers_ maps the window to that id, so later place calls send the command
 * at once. A Hide or a close event drops the mapping, so the next showing waits for a fresh id.
 * read handles both command replies and events, keeping any partial message in buffer_ across
 * chunks.
 */
#include "platform/linux/sway/sway_placer.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QLoggingCategory>

#include "platform/linux/sway/sway_ipc.h"
#include "platform/linux/sway/sway_tree.h"

// Only warnings are printed by default; the command log appears only when the category is enabled
// at debug level.
Q_LOGGING_CATEGORY(lcSway, "zivozorid.sway", QtWarningMsg)

SwayPlacer::SwayPlacer(QString socket) : socket_(std::move(socket)) {
    connect(&events_, &QLocalSocket::readyRead, this, &SwayPlacer::read);
    events_.connectToServer(socket_);
    if (events_.waitForConnected(1000))
        events_.write(SwayIpc::frame(SwayIpc::Subscribe, R"(["window"])"));
    else
        qCWarning(lcSway) << "cannot reach sway at" << socket_ << events_.errorString();
}

void SwayPlacer::place(QWindow* window, const QRect& frame) {
    if (!window) return;
    window->installEventFilter(this);
    // The float rule goes out once per distinct title, so a window that changes its title gets a
    // second rule.
    if (!ruled_.contains(window->title())) {
        ruled_.insert(window->title());
        // Sent before the window's first frame reaches sway, this floats it from the
        // first showing on; the one showing that loses the race is tiled for a moment.
        if (const std::optional<QByteArray> rule = SwayTree::floatRule(
                qint64(::getpid()), QGuiApplication::desktopFileName(), window->title()))
            send(*rule);
    }
    const auto known = containers_.constFind(window);
    if (known != containers_.cend()) {
        if (waiting_ == window) waiting_ = nullptr;
        send(SwayTree::placeCommand(*known, frame));
        return;
    }
    // Only one window waits at a time: a later place for another unknown window replaces both
    // waiting_ and frame_.
    waiting_ = window;
    frame_ = frame;
}

bool SwayPlacer::eventFilter(QObject* watched, QEvent* event) {
    // Forgetting the id on Hide makes the next place wait for a fresh window event.
    if (event->type() == QEvent::Hide) containers_.remove(qobject_cast<QWindow*>(watched));
    return QObject::eventFilter(watched, event);
}

// Two blocking requests, each on a connection of its own with up to one second, which keeps the
// event socket free; an empty rect if either fails.
QRect SwayPlacer::trayArea() {
    const std::optional<QByteArray> spaces =
        SwayIpc::request(socket_, SwayIpc::GetWorkspaces, QByteArray());
    const std::optional<QByteArray> outputs =
        SwayIpc::request(socket_, SwayIpc::GetOutputs, QByteArray());
    if (!spaces || !outputs) return {};
    return SwayTree::trayArea(*spaces, *outputs);
}

void SwayPlacer::send(const QByteArray& command) {
    qCDebug(lcSway) << "command" << command;
    events_.write(SwayIpc::frame(SwayIpc::RunCommand, command));
}

void SwayPlacer::read() {
    buffer_ += events_.readAll();
    bool broken = false;
    // take runs until no whole message is left, so several messages in one read are all handled
    // and a partial one stays in buffer_.
    while (std::optional<SwayIpc::Message> m = SwayIpc::take(buffer_, &broken)) {
        if (m->type == SwayIpc::RunCommand && !SwayTree::succeeded(m->payload))
            qCWarning(lcSway) << "sway refused to place a window:" << m->payload;
        if (m->type != SwayIpc::kWindowEvent) continue;
        const std::optional<SwayTree::WindowChange> w =
            SwayTree::ownWindow(m->payload, qint64(::getpid()), QGuiApplication::desktopFileName());
        if (!w) continue;
        if (w->change == QLatin1String("close")) {
            containers_.removeIf([&](const auto& entry) { return entry.value() == w->id; });
            continue;
        }
        // sway announces a new window before its title, in a "title" event of its own.
        const bool named = w->change == QLatin1String("new") || w->change == QLatin1String("title");
        if (!named || !waiting_ || !waiting_->isVisible() || waiting_->title() != w->title)
            continue;
        containers_.insert(waiting_, w->id);
        waiting_ = nullptr;
        send(SwayTree::placeCommand(w->id, frame_));
    }
    if (broken) {
        qCWarning(lcSway) << "unreadable answer from sway; windows stay where sway puts them";
        // Once the stream is broken, the buffer can no longer be trusted to start at a message
        // boundary, so the connection is dropped.
        events_.disconnectFromServer();
    }
}
