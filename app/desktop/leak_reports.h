// Leak reports that can name the GL driver. SDL unloads the driver's libraries when the
// window closes; blocks they keep until exit then belong to no module by the time
// LeakSanitizer looks, and no suppression can name them. Under AddressSanitizer the
// libraries loaded once the window is open stay loaded; otherwise this does nothing.
#pragma once

namespace desktop {

void keep_libraries_for_leak_reports();

}  // namespace desktop
