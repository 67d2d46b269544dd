// RTLD_NODELETE on every library already loaded, in sanitizer builds only.
#include "app/desktop/leak_reports.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// Walks the loaded libraries and opens each named one again, so that closing it later does not
// unmap it.
#define HR_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HR_LEAK_CHECKED 1
#endif
#endif

namespace desktop {

void keep_libraries_for_leak_reports() {
#ifdef HR_LEAK_CHECKED
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            // RTLD_NOLOAD brings in nothing new; the main program's empty name is skipped.
            if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace desktop
