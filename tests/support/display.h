#pragma once
#include <string>

namespace Quillway::Testing {

// Whether an X display is there for tests that open windows.
bool HasDisplay();

// Without a display, runs `suite` of this test binary again inside Xvfb and expects it to pass;
// skips when a display is there (the suite then runs directly) or xvfb-run is missing.
void RunSuiteUnderXvfb(const std::string& suite);

}  // namespace Quillway::Testing
