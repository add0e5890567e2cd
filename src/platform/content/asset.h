#pragma once
#include <string>

#include "platform/core/object.h"

namespace Quillway::Platform {

struct LoadContext;

// An authored data object that lives outside any scene (configuration records, camera and AI
// states, animation controllers, textures). Loaded once from content/ and shared read-only by
// every reader for the life of the process.
class Asset : public Object {
public:
    const std::string& AssetPath() const { return path_; }  // relative to content/, without ".json"
    const std::string& AssetName() const { return name_; }  // the file name without extension
    const std::string& ClassName() const { return className_; }

    // Called once after the fields were read: the asset checks what one field cannot check alone
    // (names that refer to each other) and reports problems through ctx with their JSON paths.
    virtual void OnLoaded(LoadContext& ctx) {}

private:
    friend class ContentDatabase;
    std::string path_, name_, className_;
};

}  // namespace Quillway::Platform
