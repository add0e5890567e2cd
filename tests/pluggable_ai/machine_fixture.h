#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/reflect.h"
#include "pluggable_ai/character_state_controller.h"
#include "pluggable_ai/decision.h"
#include "pluggable_ai/state.h"

// A controller whose actions and decisions write what happens into its own trace, and whose
// decisions answer from its own table: the shared assets keep nothing per controller.
namespace QuillwayTest {

class TraceController : public Quillway::Character::PluggableAI::CharacterStateController<TraceController> {
public:
    std::vector<std::string> trace;
    std::map<std::string, bool> answers;  // by decision name; false when absent

    std::string CurrentStateName() const { return currentState ? currentState->AssetName() : "none"; }
    void Mark() { trace.push_back("|"); }
};

class TraceState : public Quillway::PluggableAI::State<TraceController> {};

class TraceAction : public Quillway::PluggableAI::Action<TraceController> {
public:
    void Act(TraceController& c) override { c.trace.push_back(AssetName() + ".act"); }
    void OnBegin(TraceController& c) override { c.trace.push_back(AssetName() + ".begin"); }
    void OnExit(TraceController& c) override { c.trace.push_back(AssetName() + ".exit"); }
};

class TraceDecision : public Quillway::PluggableAI::Decision<TraceController> {
public:
    bool Decide(TraceController& c) override {
        c.trace.push_back(AssetName() + "@" + c.CurrentStateName());
        auto it = c.answers.find(AssetName());
        return it != c.answers.end() && it->second;
    }
};

// Another character's machine, to check that states do not cross between controller types.
class OtherController : public Quillway::PluggableAI::AStateController<OtherController> {};
class OtherState : public Quillway::PluggableAI::State<OtherController> {};

// Writes content files into a fresh temporary content folder, removed with the object.
class TempContent {
public:
    explicit TempContent(const std::string& name);
    ~TempContent();
    const std::filesystem::path& Root() const { return root_; }
    void Write(const std::string& relativeFile, const nlohmann::json& j) const;

private:
    std::filesystem::path root_;
};

}  // namespace QuillwayTest
