/*
 * Calls a function when the left or right mouse button is pressed anywhere on the X display.
 * watchPresses creates a monitor that opens a separate X connection, checks for XInput 2 and
 * selects raw button presses on the root window for all master devices. It then watches the
 * connection's socket. Whenever the socket is readable, drain reads every queued event and queues
 * one call of the handler if any of them was a left or right press. A failed start deletes the
 * monitor and yields null.
 */
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include "platform/linux/x11/xinput_library.h"
#include "platform/platform.h"

// Only critical messages show by default, so the warnings here stay silent unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcPresses, "zivozorid.presses", QtCriticalMsg)

namespace {

// Button presses anywhere on the X display, seen as XInput2 raw events on the root
// window over a connection of its own: they arrive whichever window has the focus
// or the pointer, and whether or not the window manager ever activated ours.
class XiPressMonitor : public QObject {
  public:
    XiPressMonitor(std::function<void()> onPress, QObject* parent)
        : QObject(parent), onPress_(std::move(onPress)) {}

    // The notifier is deleted before the connection whose descriptor it watches.
    ~XiPressMonitor() override {
        delete notifier_;
        if (c_) xcb_disconnect(c_);
    }

    bool start() {
        const XInputLibrary* xi = XInputLibrary::get();
        if (!xi) return false;
        // xcb_connect returns a connection in an error state rather than null, and the destructor
        // still disconnects it.
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) return false;
        // The extension reply is cached by xcb and owned by the connection, so it is not freed.
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, xi->id);
        if (!ext || !ext->present) return false;
        // The major opcode tells this extension's generic events apart in drain.
        opcode_ = ext->major_opcode;
        xcb_input_xi_query_version_reply_t* version =
            xi->queryVersionReply(c_, xi->queryVersion(c_, 2, 2), nullptr);
        const bool xi2 = version && version->major_version >= 2;
        free(version);
        if (!xi2) return false;

        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        if (!screen) return false;
        // The mask header is followed directly by its one 32-bit word of bits, the layout the
        // request expects with mask_len 1.
        struct {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask{};
        mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        mask.head.mask_len = 1;
        mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
        xcb_generic_error_t* error =
            xcb_request_check(c_, xi->selectEventsChecked(c_, screen->root, 1, &mask.head));
        if (error) {
            free(error);
            return false;
        }
        notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
        return true;
    }

  private:
    void drain() {
        bool pressed = false;
        // Reads until the queue is empty, since events left in xcb's buffer do not make the socket
        // readable again.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            // Raw XInput events arrive as generic events; the top bit, set on sent events, is
            // masked off.
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
                const auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
                if (ge->extension == opcode_ && ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                    const auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
                    // Left and right; the wheel's buttons 4 to 7 are no click.
                    pressed |= raw->detail == 1 || raw->detail == 3;
                }
            }
            free(event);
        }
        // On a broken connection the socket stays readable; disabling the notifier stops drain
        // from running over and over.
        if (xcb_connection_has_error(c_)) {
            qCWarning(lcPresses) << "lost the X connection watching presses";
            notifier_->setEnabled(false);
        }
        // Later, from the event loop: the handler may well delete this monitor.
        if (pressed)
            QMetaObject::invokeMethod(
                this, [this] { onPress_(); }, Qt::QueuedConnection);
    }

    std::function<void()> onPress_;
    xcb_connection_t* c_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    uint8_t opcode_ = 0;
};

}  // namespace

QObject* Platform::watchPresses(std::function<void()> onPress, QObject* parent) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* monitor = new XiPressMonitor(std::move(onPress), parent);
    if (monitor->start()) return monitor;
    qCWarning(lcPresses) << "XInput2 raw button events are not available";
    delete monitor;
    return nullptr;
}
