/*
 * Asks the session bus whether the desktop's accessibility is on. The environment is checked
 * first, so a refusal or a missing bus address costs no connection. Then one private connection
 * carries up to two blocking property reads, the second only if the first says no, and is closed
 * again. A failure on the way counts as "off".
 */
#include "accessibility/desktop_status.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <cstring>

namespace zintara::accessibility {

namespace {

// A boolean property of org.a11y.Status; false when it cannot be read.
bool status_flag(DBusConnection* bus, const char* property) {
    DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                     "org.freedesktop.DBus.Properties", "Get");
    if (call == nullptr) return false;
    // A desktop without a running accessibility service has it off: do not start one to ask.
    dbus_message_set_auto_start(call, FALSE);
    const char* interface = "org.a11y.Status";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                             DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    constexpr int kTimeoutMs = 500;
    // Blocks the caller for at most half a second, so a service that does not answer can cost
    // about one second for both properties.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kTimeoutMs, &error);
    dbus_message_unref(call);
    dbus_error_free(&error);
    if (reply == nullptr) return false;
    bool on = false;
    DBusMessageIter args;
    // Properties.Get wraps its answer in a variant, so the boolean lies one level down.
    if (dbus_message_iter_init(reply, &args) &&
        dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
        DBusMessageIter value;
        dbus_message_iter_recurse(&args, &value);
        if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_BOOLEAN) {
            // D-Bus writes a four-byte boolean; a C++ bool would be too small for it.
            dbus_bool_t flag = FALSE;
            dbus_message_iter_get_basic(&value, &flag);
            on = flag != FALSE;
        }
    }
    dbus_message_unref(reply);
    return on;
}

}  // namespace

bool desktop_accessibility_on() {
    const char* refused = std::getenv("NO_AT_BRIDGE");
    if (refused != nullptr && std::strcmp(refused, "1") == 0) return false;
    // Without an address libdbus would try to launch a bus through X11.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') return false;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (bus == nullptr) return false;
    // libdbus otherwise ends the process when a bus connection is lost.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    const bool on = status_flag(bus, "IsEnabled") || status_flag(bus, "ScreenReaderEnabled");
    // A private connection must be closed before its last reference is dropped.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return on;
}

}  // namespace zintara::accessibility
