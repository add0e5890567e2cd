#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/asset.h"
#include "platform/core/load_context.h"
#include "platform/core/template.h"

namespace Quillway::Platform {

class Scene;

// Everything authored lives as files under one content folder: scenes/, templates/, Config/ and
// the other asset folders. The database reads them on demand, keeps each asset and template for
// its own life (a content reload replaces the whole database), and reports every problem with its
// file and JSON path.
class ContentDatabase {
public:
    explicit ContentDatabase(std::filesystem::path root);
    ~ContentDatabase();

    const std::filesystem::path& Root() const { return root_; }

    // Bounds that keep broken content from hanging or exhausting the game: a file larger than
    // any sensible content file, and objects in one scene (50 times a shipped level is about
    // 20000; refusing at the cap costs well under 64 MB).
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static constexpr std::size_t kMaxObjectsPerScene = 100000;
    // Templates being expanded, outermost first: a template met again inside its own expansion
    // includes itself.
    std::vector<std::string>& ExpandingTemplates() { return expanding_; }

    // A scene by name: only a file directly inside scenes/ qualifies. Nullptr and errors otherwise.
    std::unique_ptr<Scene> LoadScene(std::string_view name, std::vector<LoadError>& errors);
    std::vector<std::string> SceneNames() const;
    // Every template a scene can copy, as scenes name them ("templates/level/rock"), sorted: the
    // catalogue that asset_tool list prints and the level editor adds from.
    std::vector<std::string> TemplatePaths() const;
    static bool IsValidSceneName(std::string_view name);

    // An asset by path relative to the content folder ("camera/FollowState", ".json" optional).
    Asset* LoadAsset(std::string_view path, std::vector<LoadError>& errors);
    const Template* LoadTemplate(std::string_view path, std::vector<LoadError>& errors);

    // Every asset whose class is T (or derives from it) in a folder, in file-name order.
    template <class T>
    std::vector<T*> LoadAll(std::string_view folder, std::vector<LoadError>& errors) {
        std::vector<T*> out;
        for (Asset* a : LoadFolder(folder, errors))
            if (auto* t = dynamic_cast<T*>(a)) out.push_back(t);
        return out;
    }
    std::vector<Asset*> LoadFolder(std::string_view folder, std::vector<LoadError>& errors);

    // Loaders for assets stored in other formats, by file extension (".png" for textures).
    using FileLoader = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file, std::string& error)>;
    static void RegisterFileLoader(std::string extension, FileLoader loader);

    // Reads a JSON file under the content folder; reports a missing or malformed file.
    std::optional<nlohmann::json> ReadJson(const std::string& relativeFile, std::vector<LoadError>& errors) const;
    // Checks a relative content path: no "..", no absolute paths, no backslashes.
    static bool IsSafeRelativePath(std::string_view path);
    // Whether a safe relative path names a file the database would read (FolderFile's rule).
    bool HasFile(std::string_view relativeFile) const;
    // Reads `text` in place of the file's contents: how the editor checks an edit before writing it.
    void SetOverlay(std::string relativeFile, std::string text) {
        overlays_[std::move(relativeFile)] = std::move(text);
    }
    void RemoveOverlay(const std::string& relativeFile) { overlays_.erase(relativeFile); }

private:
    struct CachedAsset {
        std::unique_ptr<Asset> asset;
        std::vector<LoadError> errors;
    };
    std::filesystem::path root_;
    std::map<std::string, CachedAsset, std::less<>> assets_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::map<std::string, std::vector<LoadError>, std::less<>> templateErrors_;
    std::vector<std::string> expanding_;
    std::map<std::string, std::string, std::less<>> overlays_;
};

// Builds scene objects from the "objects" array of a scene or template file.
// Returns the object that has no parent in the file (a template's root), or nullptr.
SceneObject* BuildObjects(const nlohmann::json& objects, LoadContext& ctx, Transform* parent, int depth);

// Drops the errors from `from` on that repeat an earlier one of that range (same file, path, message).
void RemoveRepeatedErrors(std::vector<LoadError>& errors, size_t from);

std::filesystem::path FindContentRoot(const char* argv0);

}  // namespace Quillway::Platform
