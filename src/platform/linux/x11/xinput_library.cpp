#include "platform/linux/x11/xinput_library.h"

#include <QLibrary>
#include <memory>

namespace {

std::unique_ptr<XInputLibrary> load() {
    // A loaded library stays loaded when its QLibrary goes.
    QLibrary library(QStringLiteral("xcb-xinput"), 0);
    if (!library.load()) return nullptr;
    auto xi = std::make_unique<XInputLibrary>();
    xi->id = reinterpret_cast<xcb_extension_t*>(library.resolve("xcb_input_id"));
    xi->queryVersion =
        reinterpret_cast<decltype(xi->queryVersion)>(library.resolve("xcb_input_xi_query_version"));
    xi->queryVersionReply = reinterpret_cast<decltype(xi->queryVersionReply)>(
        library.resolve("xcb_input_xi_query_version_reply"));
    xi->selectEventsChecked = reinterpret_cast<decltype(xi->selectEventsChecked)>(
        library.resolve("xcb_input_xi_select_events_checked"));
    const bool complete =
        xi->id && xi->queryVersion && xi->queryVersionReply && xi->selectEventsChecked;
    return complete ? std::move(xi) : nullptr;
}

}  // namespace

const XInputLibrary* XInputLibrary::get() {
    static const std::unique_ptr<XInputLibrary> xi = load();
    return xi.get();
}
