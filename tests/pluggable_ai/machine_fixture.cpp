/*
 * Registers the tracing types under the names that content files use for them, and keeps a content
 * folder on disk for as long as its TempContent lives.
 */
#include "machine_fixture.h"

#include <fstream>

#include <gtest/gtest.h>

namespace QuillwayTest {

QW_REGISTER_BEHAVIOUR(TraceController, "Test.PluggableAI.TraceController");
QW_REGISTER_ASSET(TraceState, "Test.PluggableAI.TraceState");
QW_REGISTER_ASSET(TraceAction, "Test.PluggableAI.TraceAction");
QW_REGISTER_ASSET(TraceDecision, "Test.PluggableAI.TraceDecision");
QW_REGISTER_BEHAVIOUR(OtherController, "Test.PluggableAI.OtherController");
QW_REGISTER_ASSET(OtherState, "Test.PluggableAI.OtherState");

TempContent::TempContent(const std::string& name) {
    root_ = std::filesystem::path(testing::TempDir()) / ("quillway-ai-" + name);
    // Files left by an earlier run under the same name would otherwise mix with the new ones.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
}

TempContent::~TempContent() {
    std::error_code ec;
    // The error_code overload does not throw on a failed removal, which matters in a destructor.
    std::filesystem::remove_all(root_, ec);
}

void TempContent::Write(const std::string& relativeFile, const nlohmann::json& j) const {
    std::filesystem::path file = root_ / relativeFile;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << j.dump(2);
}

}  // namespace QuillwayTest
