#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/field_codec.h"
#include "pluggable_ai/decision.h"

namespace Quillway::PluggableAI {

template <class T>
class State;

// One entry of a state's transitions: ask `decision`, then go to `succeedState` when it says
// true and to `failState` when it says false. Held by value inside the state asset.
template <class T>
struct Transition {
    Decision<T>* decision = nullptr;
    State<T>* succeedState = nullptr;
    State<T>* failState = nullptr;
};

}  // namespace Quillway::PluggableAI

namespace Quillway::Platform {

// Authored as {"decision": "ai/...", "succeedState": "ai/...", "failState": "ai/..." or null}.
// A transition is generic over its controller type, so it is read here rather than registered
// once as a named record.
template <class T>
struct FieldCodec<PluggableAI::Transition<T>> {
    static void Read(const nlohmann::json& j, PluggableAI::Transition<T>& out, LoadContext& ctx,
                     const std::string& path) {
        if (!j.is_object()) {
            ctx.Error(path,
                      "expected a transition {\"decision\", \"succeedState\", \"failState\"}, got " + JsonTypeName(j));
            return;
        }
        for (auto& [key, value] : j.items())
            if (key != "decision" && key != "succeedState" && key != "failState" && key != "comment")
                ctx.Error(path + "/" + key, "unknown field of a transition (decision, succeedState, failState)");
        if (!j.contains("decision") || j["decision"].is_null())
            ctx.Error(path + "/decision",
                      "a transition needs a decision: the path of a decision asset made for this state's character");
        else
            FieldCodec<PluggableAI::Decision<T>*>::Read(j["decision"], out.decision, ctx, path + "/decision");
        if (j.contains("succeedState"))
            FieldCodec<PluggableAI::State<T>*>::Read(j["succeedState"], out.succeedState, ctx, path + "/succeedState");
        if (j.contains("failState"))
            FieldCodec<PluggableAI::State<T>*>::Read(j["failState"], out.failState, ctx, path + "/failState");
    }
    static nlohmann::json Write(const PluggableAI::Transition<T>&) {
        return {{"decision", nullptr}, {"succeedState", nullptr}, {"failState", nullptr}};
    }
};

}  // namespace Quillway::Platform
