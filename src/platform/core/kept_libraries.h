#pragma once
#include <set>
#include <string>

namespace Quillway::Platform {

// Keeps the shared libraries loaded since it was made (a GL driver and what it needs) loaded for
// the rest of the process, past the close of the display that loaded them. A driver keeps
// one-time tables in its own globals: unloading it would unmap those with their memory still
// allocated, which the leak checker at exit then reports as leaks of no library it can name, and
// the next context would load it all again. Made before a display opens; Keep() once it is open.
class KeptLibraries {
public:
    KeptLibraries();
    void Keep() const;

private:
    std::set<std::string> before_;
};

}  // namespace Quillway::Platform
