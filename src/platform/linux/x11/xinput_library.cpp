/*
 * Loads the xcb-xinput library on the first call to get and fills the table with its extension id
 * and three functions. The static keeps the result, or null when loading failed, for the rest of
 * the program.
 */
#include "platform/linux/x11/xinput_library.h"

#include "core/runtime/runtime_library.h"

const XInputLibrary* XInputLibrary::get() {
    static const std::unique_ptr<XInputLibrary> xi = RuntimeLibrary::load<XInputLibrary>(
        {{"xcb-xinput", 0}}, lcLibraries(), [](RuntimeLibrary& library, XInputLibrary& table) {
            library.resolve(table.id, "xcb_input_id");
            library.resolve(table.queryVersion, "xcb_input_xi_query_version");
            library.resolve(table.queryVersionReply, "xcb_input_xi_query_version_reply");
            library.resolve(table.selectEventsChecked, "xcb_input_xi_select_events_checked");
            return true;
        });
    return xi.get();
}
