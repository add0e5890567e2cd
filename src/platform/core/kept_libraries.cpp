#include "platform/core/kept_libraries.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

namespace Quillway::Platform {

namespace {

std::set<std::string> Loaded() {
    std::set<std::string> names;
#ifndef __EMSCRIPTEN__
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name) static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
            return 0;
        },
        &names);
#endif
    return names;
}

}  // namespace

KeptLibraries::KeptLibraries() : before_(Loaded()) {}

void KeptLibraries::Keep() const {
#ifndef __EMSCRIPTEN__
    for (const std::string& name : Loaded())
        if (!before_.count(name)) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace Quillway::Platform
