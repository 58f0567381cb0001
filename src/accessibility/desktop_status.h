#pragma once
// Whether the desktop wants programs to describe themselves to assistive technology.

namespace zintara::accessibility {

// True when the session bus's accessibility service says IsEnabled or ScreenReaderEnabled, as
// a desktop sets them while a screen reader runs. Asked once, with a private connection that
// starts no threads; false without a session bus, when the service is not running (it is not
// started for the question) or when NO_AT_BRIDGE=1.
bool desktop_accessibility_on();

}  // namespace zintara::accessibility
